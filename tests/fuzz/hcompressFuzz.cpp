// Hcompress streams: the first byte sets smoothing (bit 0) and the output
// format (bits 1-2: fits, raw, net, hhh); the rest is the stream.
#include "compressFuzz.h"
#include "fuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const formats[] = {"fits", "raw", "net", "hhh"};
    press_setopt("HCMP", 0, data[0] & 1, 0, formats[(data[0] >> 1) & 3], 0, 0);
    std::string out;
    decodeAll(data + 1, size - 1, "HCMP", out);
    return 0;
}
