// Exact order of decimal numbers as written, without converting them.
#include "writtenNumber.h"

#include <algorithm>
#include <cinttypes>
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

// The exact value of a finite double, written as an integer and a power of
// ten ("5e-1", "1e0"): whole-number arithmetic, so nothing is rounded and
// no locale changes it.
class ExactDecimal {
public:
    explicit ExactDecimal(double d)
    {
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(d), &exponent);
        uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
        exponent -= 53;
        // An odd mantissa keeps the digits within kMostDigits.
        while (mantissa != 0 && mantissa % 2 == 0) {
            mantissa /= 2;
            ++exponent;
        }
        for (; mantissa != 0; mantissa /= kLimbBase)
            limbs_[count_++] = static_cast<uint32_t>(mantissa % kLimbBase);
        // m * 2^-n is m * 5^n * 10^-n.
        const uint32_t base = exponent >= 0 ? 2 : 5;
        const int mostAtOnce = exponent >= 0 ? 29 : 13;
        for (int left = exponent >= 0 ? exponent : -exponent; left > 0; left -= mostAtOnce) {
            uint64_t factor = 1;
            for (int k = 0; k < std::min(left, mostAtOnce); ++k)
                factor *= base;
            multiply(factor);
        }
        write(d < 0, exponent >= 0 ? 0 : exponent);
    }
    const char* text() const { return text_; }

private:
    static constexpr uint32_t kLimbBase = 1000000000;
    static constexpr int kLimbDigits = 9;
    // The longest exact decimal of a double has 767 significant digits.
    static constexpr int kMostDigits = 767;
    static constexpr int kMostLimbs = kMostDigits / kLimbDigits + 1;

    // factor below 2^31, so no limb's product overflows.
    void multiply(uint64_t factor)
    {
        uint64_t carry = 0;
        for (int i = 0; i < count_; ++i) {
            const uint64_t product = limbs_[i] * factor + carry;
            limbs_[i] = static_cast<uint32_t>(product % kLimbBase);
            carry = product / kLimbBase;
        }
        for (; carry != 0; carry /= kLimbBase)
            limbs_[count_++] = static_cast<uint32_t>(carry % kLimbBase);
    }

    void write(bool negative, int tenPower)
    {
        char* p = text_;
        if (negative)
            *p++ = '-';
        if (count_ == 0)
            *p++ = '0';
        for (int i = count_ - 1; i >= 0; --i)
            p = writeNumber(p, limbs_[i], i == count_ - 1 ? 1 : kLimbDigits);
        *p++ = 'e';
        if (tenPower < 0)
            *p++ = '-';
        p = writeNumber(p, static_cast<uint32_t>(tenPower < 0 ? -tenPower : tenPower), 1);
        *p = '\0';
    }

    // n in at least width digits, zeros first.
    static char* writeNumber(char* p, uint32_t n, int width)
    {
        char digits[kLimbDigits + 1];
        int count = 0;
        for (; n != 0 || count < width; n /= 10)
            digits[count++] = static_cast<char>('0' + n % 10);
        while (count > 0)
            *p++ = digits[--count];
        return p;
    }

    uint32_t limbs_[kMostLimbs] = {};
    int count_ = 0;
    // Sign, digits, "e-" and a four-digit exponent.
    char text_[1 + kMostLimbs * kLimbDigits + 2 + 4 + 1];
};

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
    const ExactDecimal digits(d);
    WrittenNumber exact;
    readWritten(digits.text(), exact);
    return aWritten ? compareRead(x, exact) : compareRead(exact, y);
}

bool readExactNumber(const char* text, ExactNumber& n)
{
    WrittenNumber w;
    if (text == nullptr || !readWritten(text, w))
        return false;
    const int sign = signOf(w);
    const int64_t exponent = sign != 0 ? w.exponent : 0;
    if (exponent < INT32_MIN || exponent > INT32_MAX)
        return false;
    uint64_t digits = 0;
    int count = 0;
    for (const char* p = w.first; p != w.end; ++p) {
        if (*p == '.')
            continue;
        if (++count > kExactDigits)
            return false;
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    }
    // Zeros after the last digit, so that the integers compare as the digits.
    for (; count < kExactDigits; ++count)
        digits *= 10;
    n = {digits, static_cast<int32_t>(exponent), sign};
    return true;
}

void writeExactNumber(const ExactNumber& n, char (&text)[kExactTextSize])
{
    std::snprintf(
        text, sizeof text, "%s0.%" PRIu64 "e%" PRId32, n.sign < 0 ? "-" : "", n.digits, n.exponent);
}

bool doubleHoldsExact(const ExactNumber& n)
{
    if (n.sign == 0)
        return true;
    if (n.exponent > kNormalExponent || n.exponent < -kNormalExponent)
        return false;
    // At most kDigitsHeldByDouble digits: the last four are zeros.
    static_assert(kDigitsHeldByDouble == 15 && kExactDigits == 19, "the zeros counted below");
    return n.digits % 10000 == 0;
}

bool doubleHoldsWritten(const char* text)
{
    ExactNumber n;
    return readExactNumber(text, n) && doubleHoldsExact(n);
}
