// Gzip data (inflate): any input decodes or fails with a code, its size can
// be asked, and the input itself survives a round trip.
#include "compressFuzz.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string out;
    decodeAll(data, size, "GZIP", out);
    int told = 0;
    unpress_msize(reinterpret_cast<const char*>(data), static_cast<int>(size), &told, "GZIP");
    roundTrip(fuzzText(data, size), "GZIP");
    return 0;
}
