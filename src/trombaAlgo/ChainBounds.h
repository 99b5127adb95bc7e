// Exact upper bounds for algorithm M's chain search. For a width class, a
// start p and a number r of strips still to lay, every chain of r strips
// from p has a total value R and a total width W (pixels); the bounds are
// the largest R, and the largest c R - b W for any c > 0, b >= 0, over all
// those chains. Both come from the upper-left convex hull of the (W, R)
// pairs, built once per start and strip count and shared by every search
// of the class.
#ifndef QUIRAN_CHAIN_BOUNDS_H
#define QUIRAN_CHAIN_BOUNDS_H

#include "StripTables.h"

#include <vector>

struct ChainBoundsPoint {
    long long w; // total width of a chain
    long long r; // its total value
};

class ChainBounds {
public:
    static constexpr int kMaxStrips = 10;

    ChainBounds(const StripTables& tables, int wide);

    long long maxValue(int r, int p);
    long long maxGain(int r, int p, long long c, long long b);

private:
    using Point = ChainBoundsPoint;
    struct Span {
        int offset = -1;
        int size = 0;
    };
    Span hull(int r, int p);
    void mergeRuns(std::vector<Point>& points, std::vector<size_t>& runs);
    void keepUpperLeft(std::vector<Point>& points) const;

    const StripTables& tables_;
    int wide_;
    std::vector<Span> spans_; // [(r - 1) * positions + p - first]
    std::vector<Point> pool_; // pool_[0] is the empty chain
    std::vector<std::vector<Point>> scratch_; // per strip count: recursion reuses them
    std::vector<std::vector<size_t>> runStarts_;
    std::vector<Point> merged_;
};

#endif
