// Conversions of a real number to int, truncated toward zero like a cast,
// but defined for every value. One function per rule for values a cast
// cannot convert; each program keeps the rule it has always had.
#ifndef QUIRAN_TRUNCATION_H
#define QUIRAN_TRUNCATION_H

#include <climits>
#include <cmath>

// NaN gives 0; beyond the int range, the nearer end (INT_MIN or INT_MAX).
inline int truncSaturatingNanZero(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

// NaN gives INT_MAX; beyond the int range, -INT_MAX or INT_MAX, so that
// the result can always be negated.
inline int truncSymmetricNanMax(double v)
{
    if (std::isnan(v))
        return INT_MAX;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483647.0)
        return -INT_MAX;
    return static_cast<int>(v);
}

// A decimal integer read as long (strtol) held within the int range.
inline int saturatedInt(long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

#endif
