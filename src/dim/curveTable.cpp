#include "curveTable.h"

#include <cmath>

const arc_cat* lastCurveOf(const std::vector<arc_cat>& curves, int id)
{
    const arc_cat* found = nullptr;
    for (const arc_cat& c : curves)
        if (c.id == id)
            found = &c;
    return found;
}

void curveXGeometry(const arc_cat& c, float& x, float& halfExtent)
{
    // Negative for a curve traced right to left: the midpoint takes the sign,
    // the half-extent does not.
    const float halfSpan
        = static_cast<float>(0.5 * (static_cast<double>(c.bezier_ax) + c.bezier_bx + c.bezier_cx));
    halfExtent = std::fabs(halfSpan);
    x = static_cast<float>(static_cast<double>(c.bezier_x0) + halfSpan);
}
