// Numbers read like scanf's conversions, through strto* for speed.
#include "scanNumber.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// strtod takes "inf" from an "infinity" cut short; scanf has read on into
// the rest and fails.
bool endsInInf(const char* text, const char* end)
{
    return end - text >= 3 && strncasecmp(end - 3, "inf", 3) == 0;
}

// Where strtod reads a number and scanf does not: after the "0" of a "0x"
// that no hex digit or point follows (only a lone leading 0 counts), scanf
// has taken the 'x' and fails; the same after "inf" followed by 'i'.
bool scanfRefuses(const char* text, const char* end)
{
    if (end[0] == 'i' || end[0] == 'I')
        return endsInInf(text, end);
    if (end[0] != 'x' && end[0] != 'X')
        return false;
    const char* start = text;
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    if (*start == '+' || *start == '-')
        ++start;
    bool loneZero = start + 1 == end && *start == '0';
    return loneZero && !isHexDigit(end[1]) && end[1] != '.';
}

} // namespace

bool scanInt(const char* text, int& value)
{
    if (text == nullptr)
        return false;
    char* end;
    long number = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    // Keep the low 32 bits, as scanf stores a long into an int.
    value = static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(number)));
    return true;
}

bool scanDouble(const char* text, double& value)
{
    if (text == nullptr)
        return false;
    char* end;
    double number = std::strtod(text, &end);
    if (end == text || scanfRefuses(text, end))
        return false;
    value = number;
    return true;
}

bool scanFloat(const char* text, float& value)
{
    if (text == nullptr)
        return false;
    char* end;
    float number = std::strtof(text, &end);
    if (end == text || scanfRefuses(text, end))
        return false;
    value = number;
    return true;
}
