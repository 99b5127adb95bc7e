// Slit lists: quiran_tromba2paf's reader with its count of reference boxes
// and curved slits, each record written back in the list's format, and the
// identifiers the optimiser takes as placed from a list's text.
#include "fuzzInput.h"
#include "maskSlits.h"
#include "slitList.h"
#include <stdexcept>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MaskSlits mask;
    readSlitList(fuzzText(data, size), mask);
    if (mask.nref + mask.narc > mask.count() || mask.rectangularCount() < 0)
        std::abort();
    FILE* sink = std::fopen("/dev/null", "w");
    for (const output_cat& record : mask.records)
        writeSlit(sink, record);
    std::fclose(sink);

    try {
        placedIds(fuzzText(data, size), "fuzz input");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
