// Unix compress (.Z) data: any input decodes or fails with a code, its size
// can be asked, and the input itself survives a round trip.
#include "compressFuzz.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string out;
    decodeAll(data, size, "UCMP", out);
    int told = 0;
    unpress_msize(reinterpret_cast<const char*>(data), static_cast<int>(size), &told, "UCMP");
    // The compressor refuses an empty input with -7 and hands back nothing;
    // every other input must survive the round trip.
    if (size == 0) {
        char* packed = nullptr;
        int packedSize = 64;
        if (press_m2m("", 0, &packed, &packedSize, "UCMP") != PR_E_EOI || packed != nullptr
            || packedSize != 64)
            std::abort();
        return 0;
    }
    roundTrip(fuzzText(data, size), "UCMP");
    return 0;
}
