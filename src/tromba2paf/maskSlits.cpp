#include "maskSlits.h"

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
        mask.records.push_back(record);
        if (record.f == 'R')
            ++mask.nref;
        if (record.f == 'A')
            ++mask.narc;
    }
}
