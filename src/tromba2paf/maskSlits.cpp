#include "maskSlits.h"

#include <cmath>

namespace {

// The values the mask's file is written from; one that is not finite
// would be written as "nan" or "inf".
bool finiteSlit(const output_cat& r)
{
    if (!std::isfinite(r.ra) || !std::isfinite(r.dec))
        return false;
    for (float v : {r.x, r.y, r.xslit, r.yslit, r.dxslit, r.dyslit})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

ListRead readSlitList(const std::string& text, MaskSlits& mask)
{
    mask = MaskSlits();
    FieldScanner in(text);
    for (;;) {
        output_cat record;
        const ReadStatus status = readSlit(in, record);
        if (status == ReadStatus::End)
            return ListRead{};
        if (status != ReadStatus::Ok)
            return ListRead{status, in.line()};
        if (!finiteSlit(record))
            return ListRead{ReadStatus::Malformed, in.line()};
        mask.records.push_back(record);
        if (record.f == 'R')
            ++mask.nref;
        if (record.f == 'A')
            ++mask.narc;
    }
}
