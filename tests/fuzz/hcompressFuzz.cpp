// Hcompress streams: the first byte sets smoothing (bit 0) and the output
// format (bits 1-2: fits, raw, net, hhh); the rest is the stream.
#include "compressFuzz.h"
#include "fuzzInput.h"

namespace {

// Most pixels a stream may claim here. A few bytes can describe a large
// all-zero image, and the memory writer grows its buffer a fixed step at a
// time (corpus/hcompress/slowMemoryOutput): a megapixel output then takes
// seconds of copying under the sanitizers and stalls the search.
const uint64_t kMostPixels = 1u << 16;

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The stream starts with two magic bytes, then the sides as 32-bit numbers
// (sides below 1 are the decoder's to refuse).
bool claimsHugeImage(const uint8_t* stream, size_t size)
{
    if (size < 10)
        return false;
    const int32_t nx = static_cast<int32_t>(bigEndian32(stream + 2));
    const int32_t ny = static_cast<int32_t>(bigEndian32(stream + 6));
    return nx > 0 && ny > 0 && uint64_t(nx) * uint64_t(ny) > kMostPixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || claimsHugeImage(data + 1, size - 1))
        return 0;
    static const char* const formats[] = {"fits", "raw", "net", "hhh"};
    press_setopt("HCMP", 0, data[0] & 1, 0, formats[(data[0] >> 1) & 3], 0, 0);
    std::string out;
    decodeAll(data + 1, size - 1, "HCMP", out);
    return 0;
}
