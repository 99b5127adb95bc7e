// Image output of the hcompress decoder.
#include <cstring>
#include <vector>

#include "hcompress.h"

namespace {

int16_t clamp16(int32_t v)
{
    // Values outside the 16-bit range saturate at its limits.
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

} // namespace

int h_put_data(char_out out, const int32_t* a, int nx, int ny, const char* format)
{
    if (!format)
        format = "";
    const bool fits = strcmp(format, "fits") == 0;
    const bool net = fits || strcmp(format, "net") == 0;
    if (!net && strcmp(format, "raw") != 0 && strcmp(format, "hhh") != 0) {
        pr_format_message(PR_E_FORMAT);
        return PR_E_FORMAT;
    }
    // Only "fits" and "net" are byte-swapped, and only when test_swap reports it; "raw" and "hhh"
    // are written in native order.
    const bool swap = net && test_swap();
    // One row of ny 16-bit values is built and written per out call.
    std::vector<char> row(size_t(ny) * 2);
    for (int i = 0; i < nx; i++) {
        const int32_t* src = a + size_t(i) * ny;
        for (int j = 0; j < ny; j++) {
            int16_t v = clamp16(src[j]);
            memcpy(row.data() + 2 * j, &v, 2);
        }
        if (swap)
            swap_bytes(row.data(), 2 * ny);
        int32_t r = out(row.data(), 2 * ny);
        if (r < 0)
            return r;
    }
    if (!fits)
        return 0;
    // Zero values up to a whole number of 2880-byte blocks.
    const int64_t n = int64_t(nx) * ny;
    // 1440 values make one 2880-byte block; n = 1 gives 1439 values of padding, and n = 1440 gives
    // 0.
    const int64_t pad = 1439 - (n - 1) % 1440;
    if (pad == 0)
        return 0;
    std::vector<char> zeros(size_t(pad) * 2, 0);
    int32_t r = out(zeros.data(), int32_t(zeros.size()));
    return r < 0 ? r : 0;
}
