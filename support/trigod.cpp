// Degree trigonometry, reduced to at most 45 degrees so that the multiples
// of 90 come out exact.
#include "trigod.h"

#include <cmath>

namespace {

const double kTwoPi = 6.283185307179586;
const double kPi = 3.141592653589793;
const double kDegPerRad = 57.29577951308232;
const double kHugeTangent = 1.7e38;

// Fractional part of a non-negative number.
double frac(double x)
{
    double whole;
    return std::modf(x, &whole);
}

} // namespace

// The turn is taken from the magnitude because cosine is even. It is folded into [0, 0.125], so a
// multiple of 90 gives exactly 0 or 1. For example, 120 gives f = 1/3, then 1/6 with negate set,
// then sin(pi/6) = 0.5, so the result is -0.5.
double cosd(double x)
{
    double f = frac(std::fabs(x) / 360.0);
    if (f > 0.5)
        f = 1.0 - f;
    bool negate = false;
    if (f > 0.25) {
        f = 0.5 - f;
        negate = true;
    }
    double v = f > 0.125 ? std::sin((0.25 - f) * kTwoPi) : std::cos(f * kTwoPi);
    return negate ? -v : v;
}

double sind(double x)
{
    // Sine is odd, so the sign is kept apart and flipped when the turn passes half.
    bool negative = x < 0.0 || std::isnan(x);
    double f = frac(std::fabs(x) / 360.0);
    if (f > 0.5) {
        f = 1.0 - f;
        negative = !negative;
    }
    // No sign change here, because sin(180 - a) equals sin(a).
    if (f > 0.25)
        f = 0.5 - f;
    double v = f > 0.125 ? std::cos((0.25 - f) * kTwoPi) : std::sin(f * kTwoPi);
    return negative ? -v : v;
}

double tand(double x)
{
    double f = frac(std::fabs(x) / 180.0);
    // Tangent repeats every 180 degrees. Exactly half a turn is 90 degrees, which gets
    // kHugeTangent instead of what tan would give near pi/2.
    double v = f == 0.5 ? kHugeTangent : std::tan(f * kPi);
    return x > 0.0 ? v : -v;
}

double atand(double y)
{
    return std::atan(y) * kDegPerRad;
}

double atan2d(double y, double x)
{
    double radians = std::atan2(y, x);
    return radians * kDegPerRad;
}

double acosd(double x)
{
    return std::acos(x) * kDegPerRad;
}

double asind(double x)
{
    return std::asin(x) * kDegPerRad;
}
