#include "ChainBounds.h"

#include <algorithm>
#include <iterator>

ChainBounds::ChainBounds(const StripTables& tables, int wide)
    : tables_(tables)
    , wide_(wide)
    , pool_(1, Point{0, 0})
    , scratch_(kMaxStrips + 1)
    , runStarts_(kMaxStrips + 1)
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
    if (spans_[index].size > 0)
        return spans_[index];

    // Each choice contributes its child's hull shifted by the strip: a run
    // already in the order keepUpperLeft needs.
    std::vector<Point>& points = scratch_[r];
    std::vector<size_t>& runs = runStarts_[r];
    points.clear();
    runs.clear();
    auto addChoice = [&](int width, int value) {
        const Span child = hull(r - 1, p + width);
        runs.push_back(points.size());
        for (int i = 0; i < child.size; ++i) {
            const Point& q = pool_[child.offset + i];
            points.push_back(Point{q.w + width, q.r + value});
        }
    };
    const int n = tables_.count(wide_, p);
    if (n == 0)
        addChoice(tables_.width(wide_, p, 0), 0);
    for (int k = 1; k <= n; ++k)
        addChoice(tables_.width(wide_, p, k), tables_.value(wide_, p, k));
    mergeRuns(points, runs);
    keepUpperLeft(points);
    Span s{static_cast<int>(pool_.size()), static_cast<int>(points.size())};
    pool_.insert(pool_.end(), points.begin(), points.end());
    spans_[index] = s;
    return s;
}

namespace {

bool before(const ChainBoundsPoint& a, const ChainBoundsPoint& b)
{
    return a.w != b.w ? a.w < b.w : a.r > b.r;
}

} // namespace

// Merges sorted runs pairwise until one is left.
void ChainBounds::mergeRuns(std::vector<Point>& points, std::vector<size_t>& runs)
{
    while (runs.size() > 1) {
        merged_.clear();
        std::vector<size_t> next;
        for (size_t i = 0; i < runs.size(); i += 2) {
            next.push_back(merged_.size());
            const size_t a = runs[i];
            const size_t b = i + 1 < runs.size() ? runs[i + 1] : points.size();
            const size_t e = i + 2 < runs.size() ? runs[i + 2] : points.size();
            std::merge(points.begin() + a, points.begin() + b, points.begin() + b,
                points.begin() + e, std::back_inserter(merged_), before);
        }
        points.swap(merged_);
        runs.swap(next);
    }
}

// Keeps, from points in increasing W, those that can maximise c R - b W for
// some c > 0, b >= 0: the staircase of strictly growing R, then its
// concave part.
void ChainBounds::keepUpperLeft(std::vector<Point>& points) const
{
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point q = points[i];
        if (kept > 0 && q.r <= points[kept - 1].r)
            continue;
        // Drop the last kept point while it is not strictly above the
        // segment from the one before it to q.
        while (kept >= 2) {
            const Point& a = points[kept - 2];
            const Point& m = points[kept - 1];
            const long long cross = (m.w - a.w) * (q.r - a.r) - (m.r - a.r) * (q.w - a.w);
            if (cross < 0)
                break;
            --kept;
        }
        points[kept++] = q;
    }
    points.resize(kept);
}
