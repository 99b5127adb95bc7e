// Sexagesimal object lists as quiran_dim reads them: records, then the
// position tokens turned into degrees and written as an object list.
#include "fuzzInput.h"
#include "objectList.h"
#include "sexagesimal.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* sink = std::fopen("/dev/null", "w");
    FieldScanner in(fuzzText(data, size));
    for (;;) {
        sexagesimal_cat record;
        if (readSexagesimal(in, record) != ReadStatus::Ok)
            break;
        catalog out;
        out.ID = record.ID;
        out.ra = raTokenToDegrees(record.ra);
        out.dec = decTokenToDegrees(record.dec);
        out.x = record.x;
        out.y = record.y;
        out.d = record.d;
        out.f = record.f;
        writeCatalog(sink, out);
    }
    in.line();
    std::fclose(sink);
    return 0;
}
