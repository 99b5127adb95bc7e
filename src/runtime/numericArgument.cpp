/*
 * Turns numeric command-line arguments into finite numbers, read in one of three ways, and refuses
 * the rest by throwing a ProgramFailure that carries the shared message. decimalNumber scans the
 * decimal form by hand and passes only that span to strtod, so hexadecimal, inf and nan never
 * reach it. NumericArguments ties a program's argv, argument names and reading rule together.
 */
#include "numericArgument.h"

#include "ProgramFailure.h"
#include "truncation.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t digitsAt(const char* text, size_t pos)
{
    size_t n = 0;
    while (isDigit(text[pos + n]))
        ++n;
    return n;
}

// End of the decimal number that starts at text[start], or start when none.
size_t decimalEnd(const char* text, size_t start)
{
    size_t end = start;
    if (text[end] == '+' || text[end] == '-')
        ++end;
    const size_t whole = digitsAt(text, end);
    end += whole;
    size_t fraction = 0;
    if (text[end] == '.') {
        fraction = digitsAt(text, end + 1);
        // A point counts only next to digits: "5." and ".5" take it, while "." alone gives no
        // number.
        if (whole > 0 || fraction > 0)
            end += 1 + fraction;
    }
    if (whole == 0 && fraction == 0)
        return start;
    // An exponent is taken only when digits follow it: in "2e" or "2e+" the number ends before the
    // e.
    if (text[end] == 'e' || text[end] == 'E') {
        size_t mark = end + 1;
        if (text[mark] == '+' || text[mark] == '-')
            ++mark;
        const size_t exponent = digitsAt(text, mark);
        if (exponent > 0)
            end = mark + exponent;
    }
    return end;
}

bool beginsWithDigit(const char* text)
{
    return isDigit(text[0] == '+' || text[0] == '-' ? text[1] : text[0]);
}

} // namespace

double decimalNumber(const char* text)
{
    size_t start = 0;
    while (std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    const size_t end = decimalEnd(text, start);
    if (end == start)
        return 0;
    const std::string number(text + start, text + end);
    return std::strtod(number.c_str(), nullptr);
}

bool readFiniteNumber(const char* text, NumberText how, double& value)
{
    double number = 0;
    switch (how) {
    case NumberText::standard:
        number = std::strtod(text, nullptr);
        break;
    case NumberText::decimal:
        number = decimalNumber(text);
        break;
    case NumberText::integer:
        if (!beginsWithDigit(text))
            return false;
        // strtol's long is held to the int range before it becomes a double, so "99999999999"
        // gives INT_MAX.
        number = saturatedInt(std::strtol(text, nullptr, 10));
        break;
    }
    if (!std::isfinite(number))
        return false;
    value = number;
    return true;
}

ProgramFailure NumericArguments::refused(int n) const
{
    return ProgramFailure(failureStatus,
        std::string(failurePrefix) + "PAR " + std::to_string(n) + " (" + names[n]
            + ") is not a finite number: " + argv[n]);
}

double NumericArguments::finite(int n) const
{
    double value = 0;
    if (!readFiniteNumber(argv[n], how, value))
        throw refused(n);
    return value;
}

float NumericArguments::finiteFloat(int n) const
{
    const double value = finite(n);
    // A double can be finite where its float is not: 1e39 passes finite() but lies beyond single
    // precision, so it is refused here.
    if (!std::isfinite(static_cast<float>(value)))
        throw refused(n);
    return static_cast<float>(value);
}

int NumericArguments::truncated(int n) const
{
    // NaN never gets here, because finite() refuses it; large values saturate, so 3e9 gives
    // INT_MAX.
    return truncSaturatingNanZero(finite(n));
}
