// Numbers read like scanf's conversions, through strto* for speed.
#include "scanNumber.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "util.h"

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

// Exact powers of ten: every one up to 1e22 is a double.
const double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
    1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int kMostFractionDigits = 22;
const uint64_t kExactMantissa = uint64_t(1) << 53;

} // namespace

bool scanPlainDecimal(const char* text, double& value, const char*& end)
{
    const char* p = text;
    while (isBlank(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    uint64_t mantissa = 0;
    int significant = 0, fraction = 0;
    bool digits = false, point = false;
    for (;; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits = true;
            if ((mantissa != 0 || *p != '0') && ++significant > 19)
                return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            fraction += point ? 1 : 0;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // scanf would read on into an exponent or a hexadecimal number.
    if (!digits || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')
        return false;
    if (fraction > kMostFractionDigits || (mantissa >= kExactMantissa && fraction != 0))
        return false;
    // Both operands exact, so the one rounding of the quotient gives the
    // correctly rounded value, as strtod does; a longer integer is rounded
    // once by its conversion.
    const double magnitude = mantissa < kExactMantissa
        ? static_cast<double>(mantissa) / kPowersOfTen[fraction]
        : static_cast<double>(mantissa);
    value = negative ? -magnitude : magnitude;
    end = p;
    return true;
}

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

namespace {

// Where scanDouble's number ends: null when it reads none.
const char* doubleEnd(const char* text, double& value)
{
    const char* plainEnd;
    if (scanPlainDecimal(text, value, plainEnd))
        return plainEnd;
    char* end;
    double number = std::strtod(text, &end);
    if (end == text || scanfRefuses(text, end))
        return nullptr;
    value = number;
    return end;
}

} // namespace

bool scanDouble(const char* text, double& value)
{
    return text != nullptr && doubleEnd(text, value) != nullptr;
}

bool scanWholeDouble(const char* text, double& value)
{
    if (text == nullptr)
        return false;
    double number;
    const char* end = doubleEnd(text, number);
    if (end == nullptr)
        return false;
    while (isBlank(*end))
        ++end;
    if (*end != '\0')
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

namespace {

// A plain int for "%d": white space, a sign and one to nine digits (so no
// overflow), not followed by another digit.
bool scanPlainInt(const char* text, int& value, const char*& end)
{
    const char* p = text;
    while (isBlank(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    int magnitude = 0, digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 9)
            return false;
        magnitude = magnitude * 10 + (*p - '0');
    }
    if (digits == 0)
        return false;
    value = negative ? -magnitude : magnitude;
    end = p;
    return true;
}

// "%*[: ]": one or more colons and blanks; false when there is none.
bool skipSeparators(const char*& p)
{
    const char* start = p;
    while (*p == ':' || *p == ' ')
        ++p;
    return p != start;
}

// The sexagesimal reading when every number in it is plain; false when one
// is not, and nothing is set then.
bool scanPlainSexagesimal(const char* text, double& whole, int& min, double& sec, int& count)
{
    double w = 0.0, s = 0.0;
    int m = 0;
    const char* p = text;
    if (!scanPlainDecimal(p, w, p))
        return false;
    count = 1;
    if (skipSeparators(p)) {
        if (!scanPlainInt(p, m, p))
            return false;
        count = 2;
        if (skipSeparators(p)) {
            if (!scanPlainDecimal(p, s, p))
                return false;
            count = 3;
        }
    }
    whole = w;
    if (count >= 2)
        min = m;
    if (count == 3)
        sec = s;
    return true;
}

} // namespace

int scanSexagesimal(const char* text, double& whole, int& min, double& sec)
{
    int count = 0;
    if (scanPlainSexagesimal(text, whole, min, sec, count))
        return count;
    return std::sscanf(text, "%lf%*[: ]%d%*[: ]%lf", &whole, &min, &sec);
}
