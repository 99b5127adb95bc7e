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
    const int size = std::snprintf(
        nullptr, 0, "%s%2.2d:%2.2d:%s%.5f ", sign, value.hours, value.min, zero, value.sec);
    if (size <= 0)
        return;
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%s%2.2d:%2.2d:%s%.5f ", sign, value.hours, value.min,
        zero, value.sec);
    text.resize(static_cast<size_t>(size));
    out += text;
}
