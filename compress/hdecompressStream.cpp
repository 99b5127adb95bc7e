// Start of an hcompress stream: the optional FITS header, the magic, the
// image size, the scale, the sum and the plane counts.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "hcompress.h"

namespace {

const int CARD = 80;
const int CARDS_PER_BLOCK = 36;

int fail(int code)
{
    pr_format_message(code);
    return code;
}

// Exactly n bytes, however the reader splits them; PR_E_EOI when short.
int32_t read_exact(char_in in, char* buf, int n)
{
    int32_t r = press_read_full(in, buf, n);
    if (r < 0)
        return r;
    return r == n ? 0 : PR_E_EOI;
}

int32_t read_or_report(char_in in, char* buf, int n)
{
    int32_t r = read_exact(in, buf, n);
    if (r == PR_E_EOI)
        pr_format_message(PR_E_EOI);
    return r;
}

// The header after its first card: copied through END and blank-filled to
// whole blocks when `copy`, else read and dropped.
int fitspass(char_in in, char_out out, const char* first, bool copy)
{
    int32_t r = 0;
    int ncards = 1;
    if (copy && (r = out(first, CARD)) < 0)
        return r;
    char card[CARD];
    do {
        if ((r = read_or_report(in, card, CARD)) < 0)
            return r;
        ncards++;
        if (copy && (r = out(card, CARD)) < 0)
            return r;
    } while (memcmp(card, "END ", 4) != 0);
    if (!copy)
        return 0;
    const std::string blank(CARD, ' ');
    for (; ncards % CARDS_PER_BLOCK != 0; ncards++) {
        if ((r = out(blank.data(), CARD)) < 0)
            return r;
    }
    return 0;
}

bool is_fits(const char* format)
{
    return strcmp(format, "fits") == 0;
}

} // namespace

int hc_decode(char_in in, char_out out, int32_t** coefficients, int* nx, int* ny, int* scale)
{
    if (!local_press.format)
        local_press.format = "";
    char start[CARD];
    int32_t r = read_or_report(in, start, 2);
    if (r < 0)
        return r;
    bool make_header = false;
    if (memcmp(start, "SI", 2) == 0) {
        if (read_exact(in, start + 2, CARD - 2) < 0 || memcmp(start, "SIMPLE  =", 9) != 0)
            return fail(PR_E_FORMAT);
        if (local_press.format[0] == '\0')
            local_press.format = "fits";
        if ((r = fitspass(in, out, start, is_fits(local_press.format))) < 0)
            return r;
        if ((r = read_or_report(in, start, 2)) < 0)
            return r;
    } else {
        if (local_press.format[0] == '\0')
            local_press.format = "raw";
        make_header = is_fits(local_press.format);
    }
    if (memcmp(start, code_magic, 2) != 0)
        return fail(PR_E_FORMAT);

    int32_t size[3];
    for (int k = 0; k < 3; k++) {
        if ((r = read_int(in, &size[k])) < 0)
            return r == PR_E_EOI ? fail(PR_E_EOI) : r;
    }
    // Sizes come from outside: refuse them before anything is allocated.
    if (size[0] < 1 || size[1] < 1)
        return fail(PR_E_FORMAT);
    const size_t n = hc_image_count(size[0], size[1]);
    if (n == 0)
        return fail(PR_E_MEMORY);
    // No encoder makes a longer side: the transform's sums would not hold it.
    if (size[0] > HC_MAX_SIDE || size[1] > HC_MAX_SIDE)
        return fail(PR_E_FORMAT);
    *nx = size[0];
    *ny = size[1];
    *scale = size[2];

    if (make_header && (r = hc_makefits(out, *nx, *ny)) < 0)
        return r;

    int32_t sum = 0;
    unsigned char nbitplanes[3];
    if ((r = read_int(in, &sum)) < 0)
        return r == PR_E_EOI ? fail(PR_E_EOI) : r;
    if ((r = read_or_report(in, reinterpret_cast<char*>(nbitplanes), 3)) < 0)
        return r;
    for (unsigned char planes : nbitplanes) {
        if (planes > HC_MAX_PLANES)
            return fail(PR_E_FORMAT);
    }
    // Freed here also when the decoding runs out of memory (it throws).
    std::unique_ptr<int32_t, decltype(&free)> a(
        static_cast<int32_t*>(press_alloc(n * sizeof(int32_t))), &free);
    if (!a)
        return fail(PR_E_MEMORY);
    memset(a.get(), 0, n * sizeof(int32_t));
    int status = hc_dodecode(in, a.get(), *nx, *ny, nbitplanes);
    if (status < 0)
        return status;
    a.get()[0] = sum;
    *coefficients = a.release();
    return 0;
}
