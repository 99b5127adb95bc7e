/*
 * Builds fixed 80-character FITS header cards: each public function lays a keyword, value and
 * comment into fixed columns through card(), which formats the text, cuts or blank-pads it to 80
 * characters and blanks any non-printable byte.
 */
#include "uldaCards.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

const size_t CARD = 80;

// printf into a buffer of the size the text needs, then cut or pad to one
// card of printable characters.
std::string card(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string card(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first pass only measures; it consumes args, so the second pass formats from the copy.
    int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(length > 0 ? size_t(length) + 1 : 1, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size(), format, again);
    va_end(again);

    // A negative length from a format error leaves an all-blank card.
    std::string c(text.data(), length > 0 ? size_t(length) : 0);
    c.resize(CARD, ' ');
    for (char& ch : c) {
        if (ch < ' ' || ch > '~')
            ch = ' ';
    }
    return c;
}

} // namespace

std::string ulda_text_card(const char* name, const std::string& value, const char* comment)
{
    // Columns add up to 80: 8 + 2 + 30 + 2 + 38.
    return card("%-8.8s= %-30.30s/ %-38.38s", name, value.c_str(), comment);
}

std::string ulda_int_card(const char* name, long value, const char* comment)
{
    return card("%-8.8s= %-10ld                    / %-38.38s", name, value, comment);
}

std::string ulda_real_card(const char* name, double value, const char* comment)
{
    // A value such as 1.0000000000E+00 takes 16 characters, so the 14 blanks bring the field to
    // 30; a minus sign pushes the last comment character off the card.
    return card("%-8.8s= %-13.10E              / %-38.38s", name, value, comment);
}

std::string ulda_quoted_card(const char* name, const std::string& value, const char* comment)
{
    // The two quotes and 28 characters fill the 30-character value field.
    return card("%-8.8s= '%-28.28s'/ %-38.38s", name, value.c_str(), comment);
}

std::string ulda_char_card(const char* name, char value, const char* comment)
{
    // A zero character would end the formatted text early.
    return card(
        "%-8.8s= '%c       '                    / %-38.38s", name, value ? value : ' ', comment);
}

std::string ulda_comment_card(const std::string& text)
{
    return card("COMMENT %-72.72s", text.c_str());
}

std::string ulda_end_card()
{
    return card("%-80.80s", "END");
}
