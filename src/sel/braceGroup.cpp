#include "braceGroup.h"

#include <cmath>
#include <cstdint>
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

namespace {

// Two digits at least, as "%2.2d" writes a value that is not negative.
void appendTwoDigits(std::string& out, int value)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (n == 1)
        digits[n++] = '0';
    while (n > 0)
        out += digits[--n];
}

// value as "%.5f" writes it: the exact binary value rounded to five
// decimals, halfway cases to even. Only for finite values from +0 up to
// 2^32 (seconds are below 60); false for the others, out unchanged.
bool appendFiveDecimals(std::string& out, double value)
{
    if (!(value >= 0 && value < 4294967296.0) || std::signbit(value))
        return false;
    // value = mantissa * 2^-shift with a 53-bit mantissa, so
    // value * 10^5 = mantissa * 10^5 / 2^shift exactly, in 128 bits.
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    using u128 = unsigned __int128;
    const u128 scaled = static_cast<u128>(mantissa) * 100000u;
    uint64_t units = 0; // value in units of 10^-5, rounded
    if (shift < 127) { // shift is 21 or more: value is below 2^32
        const u128 whole = scaled >> shift;
        const u128 rest = scaled - (whole << shift);
        const u128 half = static_cast<u128>(1) << (shift - 1);
        units = static_cast<uint64_t>(whole);
        if (rest > half || (rest == half && (units & 1) != 0))
            ++units;
    } // else below 2^-70: rounds to 0
    const uint64_t integer = units / 100000;
    uint64_t decimals = units % 100000;
    char digits[24];
    int n = 0;
    uint64_t rest = integer;
    do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    while (n > 0)
        out += digits[--n];
    char tail[6] = {'.'};
    for (int i = 5; i > 0; --i) {
        tail[i] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    out.append(tail, sizeof tail);
    return true;
}

void appendWithFormat(std::string& out, const char* sign, const WC_HMS& value, const char* zero)
{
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

} // namespace

void appendSexagesimal(std::string& out, const WC_HMS& value, const char* positiveSign)
{
    const char* sign = value.val < 0 ? "-" : positiveSign;
    const char* zero = value.sec < 10 ? "0" : "";
    // Written by hand for the usual values: the format costs more than
    // the rest of a row.
    if (value.hours >= 0 && value.min >= 0) {
        const size_t before = out.size();
        out += sign;
        appendTwoDigits(out, value.hours);
        out += ':';
        appendTwoDigits(out, value.min);
        out += ':';
        out += zero;
        if (appendFiveDecimals(out, value.sec)) {
            out += ' ';
            return;
        }
        out.resize(before);
    }
    appendWithFormat(out, sign, value, zero);
}
