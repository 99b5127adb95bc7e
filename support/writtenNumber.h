/* The order of the numbers that two texts write, digit for digit, for
 * where their doubles are equal: 19-digit ids and other numbers longer than
 * a double can hold are told apart, while numbers written differently stay
 * equal ("7", "07", "7.0", "0.7e1"; "-0" and "0").
 */
#ifndef QUIRAN_WRITTENNUMBER_H
#define QUIRAN_WRITTENNUMBER_H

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
