#include "shutterBands.h"

#include "truncation.h"

#include <climits>
#include <cmath>

namespace {

// Edges of a slit in Y, pixels, in double precision so that sums with the
// tolerance are exact.
double lowerEdge(const output_cat& s)
{
    return static_cast<double>(s.yslit) - 0.5 * static_cast<double>(s.dyslit);
}

double upperEdge(const output_cat& s)
{
    return static_cast<double>(s.yslit) + 0.5 * static_cast<double>(s.dyslit);
}

// The lowest boundary just below the upper slit of two consecutive straight
// slits of one strip that still clears both by the tolerance; kShutterTop
// when no pair qualifies.
int candidateBoundary(const std::vector<output_cat>& slits, int firstStraight, int endStraight,
    int ymin1, int tolerance)
{
    int ymin2 = kShutterTop;
    for (int i = firstStraight; i + 1 < endStraight; ++i) {
        const output_cat& a = slits[i];
        const output_cat& b = slits[i + 1];
        if (a.xslit == b.xslit && lowerEdge(a) - tolerance > ymin1
            && ymin2 > upperEdge(b) + tolerance)
            ymin2 = truncSaturatingNanZero(lowerEdge(b) - tolerance + 0.5);
    }
    return ymin2;
}

bool tooClose(const output_cat& s, int y, int tolerance)
{
    const double distance
        = std::fabs(std::trunc(static_cast<double>(s.yslit) - static_cast<double>(y)));
    return 0.5 * static_cast<double>(s.dyslit) + tolerance > distance;
}

// Lowers the boundary one pixel at a time until no slit of any kind lies
// within the tolerance. Lowering stops once it has passed ymin1: the band is
// then empty whatever lies further down.
int clearBoundary(const std::vector<output_cat>& slits, int ymin1, int ymin2, int tolerance)
{
    size_t j = 0;
    while (j < slits.size()) {
        if (!tooClose(slits[j], ymin2, tolerance)) {
            ++j;
            continue;
        }
        if (ymin2 < ymin1)
            break;
        --ymin2;
        j = 0;
    }
    return ymin2;
}

} // namespace

ShutterBands computeShutterBands(
    const std::vector<output_cat>& slits, int nref, int narc, int& tolerance)
{
    const int endStraight = static_cast<int>(slits.size()) - narc;
    ShutterBands bands;
    int ymin1 = 0;
    for (;;) {
        int ymin2 = candidateBoundary(slits, nref, endStraight, ymin1, tolerance);
        if (ymin2 > kShutterTop - 1)
            ymin2 = kShutterTop;
        else
            ymin2 = clearBoundary(slits, ymin1, ymin2, tolerance);

        if (ymin2 <= ymin1) {
            if (tolerance == 0) {
                // A restart would find this band again: keep what was found.
                bands.lower.push_back(ymin1);
                bands.upper.push_back(kShutterTop);
                bands.stretchedBand = bands.count();
                return bands;
            }
            tolerance = static_cast<int>(tolerance / 1.5);
            bands = ShutterBands();
            ymin1 = 0;
            continue;
        }
        bands.lower.push_back(ymin1);
        bands.upper.push_back(ymin2);
        ymin1 = ymin2;
        if (ymin2 == kShutterTop)
            return bands;
    }
}
