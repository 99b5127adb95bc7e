#include "braceGroup.h"

#include <cstdio>

const char* const kRaPositiveSign = " ";
const char* const kDecPositiveSign = "";

bool appendField(std::string& out, AcResult result, int row, int col)
{
    char* text = nullptr;
    if (acrGetString(result, row, col, &text) != 0)
        return false;
    out += text;
    out += ' ';
    return true;
}

void appendSexagesimal(std::string& out, const WC_HMS& value, const char* positiveSign)
{
    const char* sign = value.val < 0 ? "-" : positiveSign;
    const char* zero = value.sec < 10 ? "0" : "";
    // Enough for every usual value; huge seconds take a second round.
    char text[64];
    const int size = std::snprintf(
        text, sizeof text, "%s%2.2d:%2.2d:%s%.5f ", sign, value.hours, value.min, zero, value.sec);
    if (size <= 0)
        return;
    if (static_cast<size_t>(size) < sizeof text) {
        out.append(text, static_cast<size_t>(size));
        return;
    }
    std::string longer(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&longer[0], longer.size(), "%s%2.2d:%2.2d:%s%.5f ", sign, value.hours, value.min,
        zero, value.sec);
    longer.resize(static_cast<size_t>(size));
    out += longer;
}
