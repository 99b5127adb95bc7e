/* The order of the numbers that two texts write, digit for digit, for
 * where their doubles are equal: 19-digit ids and other numbers longer than
 * a double can hold are told apart, while numbers written differently stay
 * equal ("7", "07", "7.0", "0.7e1"; "-0" and "0").
 */
#ifndef QUIRAN_WRITTENNUMBER_H
#define QUIRAN_WRITTENNUMBER_H

#include <cstdint>

/* -1, 0 or +1 as the number written at the start of a is below, equal to
 * or above the one written at the start of b, read over the same text as
 * scanDouble reads. 0 when either text is null or is not a decimal number
 * written out (inf, nan, a hexadecimal number, an exponent of more than 18
 * digits): the doubles then stand. */
int compareWrittenNumbers(const char* a, const char* b);

/* -1, 0 or +1 as the number of text a is below, equal to or above that of
 * text b, where both read as the same double d. A text that is no decimal
 * number written out (inf, a hexadecimal number, an exponent of more than
 * 18 digits) counts as d itself, or, where d is infinite, as lying beyond
 * every number written in digits. So the texts of one double are in a
 * total order. 0 for a NaN. */
int compareSameDouble(double d, const char* a, const char* b);

/* Decimals of at most this many significant digits within the normal range
 * of doubles each have a double of their own. */
const int kDigitsHeldByDouble = 15;

/* Whether text writes a decimal number that its double alone tells apart:
 * one of at most kDigitsHeldByDouble significant digits within the normal
 * range of doubles. Two such texts that read as equal doubles write the
 * same number. */
bool doubleHoldsWritten(const char* text);

/* A decimal number written out, held whole so that it can be compared
 * without reading its text again: 0.d1d2d3... times ten to exponent, its
 * significant digits d1... being at most kExactDigits. */
const int kExactDigits = 19;
struct ExactNumber {
    uint64_t digits; /* d1 to d19 as one integer, zeros after the last */
    int32_t exponent; /* 0 for zero */
    int32_t sign; /* -1, 0 (zero) or +1 */
};

/* Reads the number written at the start of text as compareWrittenNumbers
 * reads it. False, with n unset, for a null text, a text that is not a
 * decimal number written out, one of more than kExactDigits significant
 * digits and one whose exponent lies beyond the int32_t range. */
bool readExactNumber(const char* text, ExactNumber& n);

/* -1, 0 or +1 as compareWrittenNumbers orders the texts a and b were read
 * from. */
inline int compareExactNumbers(const ExactNumber& a, const ExactNumber& b)
{
    if (a.sign != b.sign)
        return a.sign < b.sign ? -1 : 1;
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -a.sign : a.sign;
    if (a.digits != b.digits)
        return a.digits < b.digits ? -a.sign : a.sign;
    return 0;
}

/* n written out ("-0.123e4"), for what takes texts. */
const int kExactTextSize = 40;
void writeExactNumber(const ExactNumber& n, char (&text)[kExactTextSize]);

/* doubleHoldsWritten of the text n was read from. */
bool doubleHoldsExact(const ExactNumber& n);

/* Whether x, read from text a, is below y, read from text b; where the
 * doubles are equal the written numbers decide. A strict weak order on the
 * texts that read as numbers other than NaN. */
inline bool writtenBelow(double x, const char* a, double y, const char* b)
{
    return x < y || (x == y && compareSameDouble(x, a, b) < 0);
}

/* Whether x, read from text a, equals y, read from text b, as written. A
 * NaN equals nothing. */
inline bool writtenEqual(double x, const char* a, double y, const char* b)
{
    return x == y && compareSameDouble(x, a, b) == 0;
}

#endif
