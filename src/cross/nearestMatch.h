// Nearest-neighbour pairing of instrument objects with catalogue objects.
//
// All positions in pixels; tol2 is the squared tolerance (pixels^2).  For
// each instrument object i, partner[i] is the index of the usable catalogue
// object with the smallest squared distance strictly below tol2, the first
// in catalogue order among equal distances, or -1.  matchGrid gives the
// same result as matchPlain, through a grid of cells.
#ifndef QUIRAN_CROSS_NEAREST_MATCH_H
#define QUIRAN_CROSS_NEAREST_MATCH_H

#include <vector>

struct MatchInput {
    const std::vector<double>& sx;
    const std::vector<double>& sy;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    const std::vector<bool>& usable;
    double tol2;
};

// The one distance both matchers compare.
inline double squaredDistance(double gx, double gy, double sx, double sy)
{
    const double dx = gx - sx;
    const double dy = gy - sy;
    return dx * dx + dy * dy;
}

std::vector<int> matchPlain(const MatchInput& in);
std::vector<int> matchGrid(const MatchInput& in);

#endif
