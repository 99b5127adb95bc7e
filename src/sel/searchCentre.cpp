#include "searchCentre.h"

#include <cmath>
#include <cstdio>

namespace {

struct SexagesimalParts {
    float sign = 1;
    float whole = 0; // hours or degrees, truncated and without sign
    float minutes = 0;
    float seconds = 0;
};

SexagesimalParts readParts(const char* text)
{
    SexagesimalParts p;
    if (text[0] == '-')
        p.sign = -1;
    std::sscanf(text, "%f:%f:%f", &p.whole, &p.minutes, &p.seconds);
    // std::trunc rather than a cast to int: defined for any value read.
    p.whole = std::fabs(std::trunc(p.whole));
    return p;
}

} // namespace

float raTextToDegrees(const char* text)
{
    const SexagesimalParts p = readParts(text);
    const long double degrees = p.sign * (p.minutes * 0.25L + 15.0L * p.whole + p.seconds / 240.0L);
    return static_cast<float>(degrees);
}

float decTextToDegrees(const char* text)
{
    const SexagesimalParts p = readParts(text);
    const long double degrees = p.sign * (p.minutes / 60.0L + p.whole + p.seconds / 3600.0L);
    return static_cast<float>(degrees);
}
