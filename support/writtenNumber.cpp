// Exact order of decimal numbers as written, without converting them.
#include "writtenNumber.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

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
    // Only a leading "0x" opens a hexadecimal number; an x after any other
    // digits merely ends the number.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return false;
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
    if (digits == 0)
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

// The order of two numbers read.
int compareRead(const WrittenNumber& x, const WrittenNumber& y)
{
    const int sx = signOf(x), sy = signOf(y);
    if (sx != sy)
        return sx < sy ? -1 : 1;
    if (sx == 0)
        return 0;
    return sx * compareMagnitudes(x, y);
}

// Well within the normal range of doubles.
const int64_t kNormalExponent = 300;

// The longest exact decimal of a double has this many significant digits.
const int kExactDoubleDigits = 767;

} // namespace

int compareWrittenNumbers(const char* a, const char* b)
{
    WrittenNumber x, y;
    if (a == nullptr || b == nullptr || !readWritten(a, x) || !readWritten(b, y))
        return 0;
    return compareRead(x, y);
}

int compareSameDouble(double d, const char* a, const char* b)
{
    if (std::isnan(d))
        return 0;
    WrittenNumber x, y;
    const bool aWritten = a != nullptr && readWritten(a, x);
    const bool bWritten = b != nullptr && readWritten(b, y);
    if (!aWritten && !bWritten)
        return 0;
    if (aWritten && bWritten)
        return compareRead(x, y);
    // One text stands for d itself; an infinity lies beyond every number
    // written in digits.
    const int written = aWritten ? -1 : 1;
    if (std::isinf(d))
        return d > 0 ? written : -written;
    char digits[kExactDoubleDigits + 16];
    std::snprintf(digits, sizeof digits, "%.*e", kExactDoubleDigits - 1, d);
    WrittenNumber exact;
    readWritten(digits, exact);
    return aWritten ? compareRead(x, exact) : compareRead(exact, y);
}

bool doubleHoldsWritten(const char* text)
{
    WrittenNumber n;
    if (text == nullptr || !readWritten(text, n))
        return false;
    if (n.first == nullptr)
        return true;
    if (n.exponent > kNormalExponent || n.exponent < -kNormalExponent)
        return false;
    int digits = 0;
    for (const char* p = n.first; p != n.end; ++p)
        digits += *p != '.' ? 1 : 0;
    return digits <= kDigitsHeldByDouble;
}
