// Gzip data (inflate): any input decodes or fails with a code, and its size
// can be asked. Compressing runs the gzip program, a process per input, so
// only inputs that start with a zero byte also take the round trip: the
// decoder is searched at full speed, the round trip still sees every shape
// of text.
#include "compressFuzz.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string out;
    decodeAll(data, size, "GZIP", out);
    int told = 0;
    unpress_msize(reinterpret_cast<const char*>(data), static_cast<int>(size), &told, "GZIP");
    if (size > 0 && data[0] == 0)
        roundTrip(fuzzText(data, size), "GZIP");
    return 0;
}
