#include "chainBounds.h"

#include <algorithm>

ChainBounds::ChainBounds(const StripTables& tables, int wide)
    : tables_(tables), wide_(wide), pool_(1, Point{0, 0}), scratch_(kMaxStrips + 1)
{
    const int positions = std::max(0, tables.last() - tables.first() + 1);
    spans_.assign(static_cast<size_t>(kMaxStrips) * positions, Span());
}

long long ChainBounds::maxValue(int r, int p)
{
    const Span s = hull(r, p);
    return pool_[s.offset + s.size - 1].r;
}

long long ChainBounds::maxGain(int r, int p, long long c, long long b)
{
    const Span s = hull(r, p);
    long long best = c * pool_[s.offset].r - b * pool_[s.offset].w;
    for (int i = 1; i < s.size; ++i) {
        const Point& q = pool_[s.offset + i];
        best = std::max(best, c * q.r - b * q.w);
    }
    return best;
}

ChainBounds::Span ChainBounds::hull(int r, int p)
{
    // Outside the tables every choice is a skip of width 0: the only chain
    // stands still with no value.
    if (r <= 0 || r > kMaxStrips || p < tables_.first() || p > tables_.last())
        return Span{0, 1};
    const int positions = tables_.last() - tables_.first() + 1;
    const size_t index = static_cast<size_t>(r - 1) * positions + (p - tables_.first());
    if (spans_[index].size > 0) return spans_[index];

    std::vector<Point>& points = scratch_[r];
    points.clear();
    auto addChoice = [&](int width, int value) {
        const Span child = hull(r - 1, p + width);
        for (int i = 0; i < child.size; ++i) {
            const Point& q = pool_[child.offset + i];
            points.push_back(Point{q.w + width, q.r + value});
        }
    };
    const int n = tables_.count(wide_, p);
    if (n == 0) addChoice(tables_.width(wide_, p, 0), 0);
    for (int k = 1; k <= n; ++k) addChoice(tables_.width(wide_, p, k), tables_.value(wide_, p, k));

    keepUpperLeft(points);
    Span s{static_cast<int>(pool_.size()), static_cast<int>(points.size())};
    pool_.insert(pool_.end(), points.begin(), points.end());
    spans_[index] = s;
    return s;
}

// Keeps the points that can maximise c R - b W for some c > 0, b >= 0: the
// staircase of strictly growing R over growing W, then its concave part.
void ChainBounds::keepUpperLeft(std::vector<Point>& points) const
{
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.w != b.w ? a.w < b.w : a.r > b.r;
    });
    size_t kept = 0;
    for (const Point& q : points) {
        if (kept > 0 && q.r <= points[kept - 1].r) continue;
        // Drop the last kept point while it is not strictly above the
        // segment from the one before it to q.
        while (kept >= 2) {
            const Point& a = points[kept - 2];
            const Point& m = points[kept - 1];
            const long long cross = (m.w - a.w) * (q.r - a.r) - (m.r - a.r) * (q.w - a.w);
            if (cross < 0) break;
            --kept;
        }
        points[kept++] = q;
    }
    points.resize(kept);
}
