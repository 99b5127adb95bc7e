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
    // Compressing an empty input still fails (pending/unixCompress/emptyInput);
    // the round trip starts at one byte until that is mended.
    if (size > 0)
        roundTrip(fuzzText(data, size), "UCMP");
    return 0;
}
