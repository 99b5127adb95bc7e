#include "sexagesimal.h"

#include <cmath>
#include <cstdio>

namespace {

struct Parts {
    double sign = 1;
    float whole = 0, minutes = 0, seconds = 0;
};

// The parts are read as single precision numbers, as the list format has
// always done; -00:30:00 must still be negative, hence the separate sign.
Parts splitToken(const std::string& token)
{
    Parts p;
    if (!token.empty() && token[0] == '-')
        p.sign = -1;
    std::sscanf(token.c_str(), "%f:%f:%f", &p.whole, &p.minutes, &p.seconds);
    return p;
}

// |int(v)| without the undefined conversion of huge values to int.
double wholePart(float v)
{
    return std::fabs(std::trunc(static_cast<double>(v)));
}

bool finiteParts(const Parts& p)
{
    return std::isfinite(p.whole) && std::isfinite(p.minutes) && std::isfinite(p.seconds);
}

bool minutesAndSecondsInRange(const Parts& p)
{
    return p.minutes < 60 && p.seconds < 60;
}

} // namespace

double raTokenToDegrees(const std::string& token)
{
    const Parts p = splitToken(token);
    return p.sign * (15.0 * wholePart(p.whole) + 0.25 * p.minutes + p.seconds / 240.0);
}

double decTokenToDegrees(const std::string& token)
{
    const Parts p = splitToken(token);
    return p.sign * (wholePart(p.whole) + p.minutes / 60.0 + p.seconds / 3600.0);
}

bool raTokenInRange(const std::string& token)
{
    const Parts p = splitToken(token);
    return finiteParts(p) && minutesAndSecondsInRange(p) && wholePart(p.whole) < 24;
}

bool decTokenInRange(const std::string& token)
{
    const Parts p = splitToken(token);
    return finiteParts(p) && minutesAndSecondsInRange(p)
        && std::fabs(decTokenToDegrees(token)) <= 90;
}
