// Exact order of decimal numbers as written, without converting them.
#include "writtenNumber.h"

#include <cstdint>

#include "util.h"

namespace {

// Longer exponents are refused, so that one plus a digit count never
// overflows.
const int kMostExponentDigits = 18;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as 0.d1d2d3... times ten to exponent: its significant digits
// run from first up to end, a point possibly among them; first is null
// for zero.
struct WrittenNumber {
    bool negative = false;
    const char* first = nullptr;
    const char* end = nullptr;
    int64_t exponent = 0;
};

// An exponent after the mantissa: "e", a sign and digits. Without digits
// it is no part of the number. False for one too long to hold.
bool readExponent(const char* p, int64_t& exponent)
{
    exponent = 0;
    if (*p != 'e' && *p != 'E')
        return true;
    ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    while (*p == '0')
        ++p;
    for (int digits = 0; isDigit(*p); ++p) {
        if (++digits > kMostExponentDigits)
            return false;
        exponent = exponent * 10 + (*p - '0');
    }
    if (negative)
        exponent = -exponent;
    return true;
}

bool readWritten(const char* text, WrittenNumber& n)
{
    const char* p = text;
    while (isBlank(*p))
        ++p;
    n.negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    int64_t digits = 0, wholeDigits = 0, firstIndex = 0;
    bool point = false;
    for (;; ++p) {
        if (isDigit(*p)) {
            if (*p != '0') {
                if (n.first == nullptr) {
                    n.first = p;
                    firstIndex = digits;
                }
                n.end = p + 1;
            }
            ++digits;
            wholeDigits += point ? 0 : 1;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A hexadecimal number reads on after its "0x".
    if (digits == 0 || *p == 'x' || *p == 'X')
        return false;
    int64_t exponent;
    if (!readExponent(p, exponent))
        return false;
    n.exponent = exponent + wholeDigits - firstIndex;
    return true;
}

// The order of two nonzero magnitudes.
int compareMagnitudes(const WrittenNumber& x, const WrittenNumber& y)
{
    if (x.exponent != y.exponent)
        return x.exponent < y.exponent ? -1 : 1;
    const char* p = x.first;
    const char* q = y.first;
    for (;; ++p, ++q) {
        if (p != x.end && *p == '.')
            ++p;
        if (q != y.end && *q == '.')
            ++q;
        // Past the last significant digit only zeros follow.
        if (p == x.end || q == y.end)
            return p == x.end ? (q == y.end ? 0 : -1) : 1;
        if (*p != *q)
            return *p < *q ? -1 : 1;
    }
}

int signOf(const WrittenNumber& n)
{
    if (n.first == nullptr)
        return 0;
    return n.negative ? -1 : 1;
}

} // namespace

int compareWrittenNumbers(const char* a, const char* b)
{
    WrittenNumber x, y;
    if (a == nullptr || b == nullptr || !readWritten(a, x) || !readWritten(b, y))
        return 0;
    const int sx = signOf(x), sy = signOf(y);
    if (sx != sy)
        return sx < sy ? -1 : 1;
    if (sx == 0)
        return 0;
    return sx * compareMagnitudes(x, y);
}
