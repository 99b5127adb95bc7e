// Image input of the hcompress encoder: raw 16-bit rows in host or network
// byte order, or a FITS file whose header is copied to the output.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hcompress.h"

namespace {

const int CARD = 80;
const int CARDS_PER_BLOCK = 36;

// Sizes the reader takes from the header; -1 while no card gave them.
struct FitsSizes {
    int64_t nx = -1, ny = -1;
};

// " %d" at column 11: blanks, an optional sign and digits. Saturates far
// outside the int range instead of overflowing.
bool card_int(const char* card, int64_t* value)
{
    int k = 10;
    while (k < CARD && (card[k] == ' ' || (card[k] >= '\t' && card[k] <= '\r')))
        k++;
    bool negative = false;
    if (k < CARD && (card[k] == '+' || card[k] == '-'))
        negative = card[k++] == '-';
    if (k >= CARD || card[k] < '0' || card[k] > '9')
        return false;
    int64_t v = 0;
    for (; k < CARD && card[k] >= '0' && card[k] <= '9'; k++) {
        if (v < (int64_t(1) << 40))
            v = v * 10 + (card[k] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

int card_failure(int text_code, const char* arg)
{
    pr_format_message(text_code, arg);
    return PR_E_FITS;
}

// Checks one card; 1 for the END card, 0 to go on, PR_E_FITS on failure.
int check_card(const char* card, FitsSizes& sizes)
{
    auto starts = [card](const char* key) { return strncmp(card, key, strlen(key)) == 0; };
    const std::string text(card, CARD);
    int64_t v = 0;
    if (starts("END "))
        return 1;
    if (starts("NAXIS1  =") || starts("NAXIS2  =")) {
        if (!card_int(card, &v))
            return card_failure(PR_E_FITS, text.c_str());
        (card[5] == '1' ? sizes.ny : sizes.nx) = v;
    } else if (starts("NAXIS   =")) {
        if (!card_int(card, &v))
            return card_failure(PR_E_FITS, text.c_str());
        if (v != 2)
            return card_failure(PR_E_NAXIS, nullptr);
    } else if (starts("BITPIX  =")) {
        // The coder only holds 16-bit integers; other data would be misread.
        if (!card_int(card, &v))
            return card_failure(PR_E_FITS, text.c_str());
        if (v != 16)
            return card_failure(PR_E_DATATYPE, "INTEGER*2");
    } else if (starts("DATATYPE=")) {
        if (memcmp(card + 11, "INTEGER*2", 9) != 0)
            return card_failure(PR_E_DATATYPE, "INTEGER*2");
    } else if (starts("PSIZE   =")) {
        if (!card_int(card, &v))
            return card_failure(PR_E_FITS, text.c_str());
        if (v != 0)
            return card_failure(PR_E_FITSGRP, nullptr);
    } else if (starts("GCOUNT  =")) {
        if (!card_int(card, &v))
            return card_failure(PR_E_FITS, text.c_str());
        if (v > 1)
            return card_failure(PR_E_FITSGRP, nullptr);
    }
    return 0;
}

// One card of 80 bytes; a zero byte blanks the rest of it.
bool read_card(char_in in, char* card)
{
    if (press_read_full(in, card, CARD) != CARD)
        return false;
    char* zero = static_cast<char*>(memchr(card, 0, CARD));
    if (zero)
        memset(zero, ' ', size_t(card + CARD - zero));
    return true;
}

// Copies the header through END to out and takes the image size from it.
int fitsread(char_in in, char_out out, int* nx, int* ny)
{
    char card[CARD];
    FitsSizes sizes;
    int ncards = 0;
    for (;;) {
        if (!read_card(in, card))
            return card_failure(PR_E_FITSINC, nullptr);
        ncards++;
        int32_t r = out(card, CARD);
        if (r < 0)
            return r;
        int status = check_card(card, sizes);
        if (status < 0)
            return status;
        if (status == 1)
            break;
    }
    for (; ncards % CARDS_PER_BLOCK != 0; ncards++) {
        if (!read_card(in, card))
            return card_failure(PR_E_FITSINC, nullptr);
    }
    // The transform's sums and the stream's 4-byte sum hold sides up to
    // HC_MAX_SIDE only; options must not stand in for missing sizes.
    if (sizes.nx < 1 || sizes.ny < 1 || sizes.nx > HC_MAX_SIDE || sizes.ny > HC_MAX_SIDE)
        return card_failure(PR_E_NAXES, nullptr);
    *nx = int(sizes.nx);
    *ny = int(sizes.ny);
    return 0;
}

// nx rows of ny 16-bit values.
int get_raw(char_in in, int nx, int ny, bool big_endian, int32_t** image)
{
    const size_t n = hc_image_count(nx, ny);
    // The row first: when it cannot be had (it throws), nothing is held.
    std::vector<char> row(size_t(ny) * 2);
    int32_t* a = n ? static_cast<int32_t*>(press_alloc(n * sizeof(int32_t))) : nullptr;
    if (!a) {
        pr_format_message(PR_E_MEMORY);
        return PR_E_MEMORY;
    }
    const bool swap = big_endian && test_swap();
    for (int i = 0; i < nx; i++) {
        if (press_read_full(in, row.data(), 2 * ny) != 2 * ny) {
            free(a);
            pr_format_message(PR_E_EOI);
            return PR_E_EOI;
        }
        if (swap)
            swap_bytes(row.data(), 2 * ny);
        int32_t* dst = a + size_t(i) * ny;
        for (int j = 0; j < ny; j++) {
            int16_t v;
            memcpy(&v, row.data() + 2 * j, 2);
            dst[j] = v;
        }
    }
    *image = a;
    return 0;
}

} // namespace

int hc_get_data(char_in in, char_out out, int32_t** image, int* nx, int* ny)
{
    const char* format = local_press.format ? local_press.format : "";
    bool big_endian = true;
    if (strcmp(format, "fits") == 0) {
        int r = fitsread(in, out, nx, ny);
        if (r < 0)
            return r;
    } else if (strcmp(format, "net") == 0 || strcmp(format, "raw") == 0) {
        big_endian = strcmp(format, "net") == 0;
        *nx = local_press.nx;
        *ny = local_press.ny;
        if (*nx > HC_MAX_SIDE || *ny > HC_MAX_SIDE || !hc_image_count(*nx, *ny)) {
            pr_format_message(PR_E_MEMORY);
            return PR_E_MEMORY;
        }
    } else {
        pr_format_message(PR_E_FORMAT);
        return PR_E_FORMAT;
    }
    return get_raw(in, *nx, *ny, big_endian, image);
}
