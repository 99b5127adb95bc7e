// FITS headers written by the hcompress decoder: the generated header of a
// 16-bit image.
#include <cstdio>
#include <cstring>
#include <string>

#include "hcompress.h"

namespace {

const int CARD = 80;

// The text blank-filled to one card.
std::string card(const std::string& text)
{
    // Longer text is cut to 80 characters and shorter text is blank-filled.
    std::string c = text.substr(0, CARD);
    c.resize(CARD, ' ');
    return c;
}

std::string int_card(const char* key, int value, const char* rest)
{
    char digits[32];
    // The value is right-justified in ten characters between the key and the rest.
    snprintf(digits, sizeof digits, "%10d", value);
    return card(std::string(key) + " " + digits + rest);
}

} // namespace

// NAXIS1 gets ny because ny is the row length of the coefficient array, and NAXIS2 gets nx, the
// row count.
int hc_makefits(char_out out, int nx, int ny)
{
    const char* datatype = "INTEGER*2";
    char slash[32];
    // The "/" is right-justified in a field of 22 minus the datatype's length, so the datatype and
    // the slash together take 22 characters; for INTEGER*2 the field is 13 wide.
    snprintf(slash, sizeof slash, "%*s", int(22 - strlen(datatype)), "/");
    const std::string cards[] = {
        card("SIMPLE  =                    T /Standard FITS format"),
        int_card("BITPIX  =", 16, "            /Bits per pixel."),
        card("NAXIS   =                    2 /Number of axes"),
        int_card("NAXIS1  =", ny, "            /"),
        int_card("NAXIS2  =", nx, "            /"),
        card(std::string("DATATYPE= '") + datatype + "'" + slash),
        card("END"),
    };
    const int ncards = int(sizeof cards / sizeof cards[0]);
    const std::string blank(CARD, ' ');
    // 36 cards of 80 bytes fill one 2880-byte block: the seven cards above, then blank cards.
    for (int k = 0; k < 36; k++) {
        const std::string& c = k < ncards ? cards[k] : blank;
        int32_t r = out(c.data(), CARD);
        if (r < 0)
            return r;
    }
    return 0;
}
