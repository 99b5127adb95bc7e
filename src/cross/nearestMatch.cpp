/*
 * Pairs each instrument object with its nearest usable catalogue object within the tolerance. It
 * can scan every catalogue object, or bin the catalogue objects into square cells and visit only
 * the cells near each instrument object. Both ways pass every candidate through consider, which
 * applies the same strict tolerance test and the same lower-index tie break, so their results
 * agree. matchGrid falls back to the plain scan when the radius is infinite or the grid cannot be
 * built.
 */
#include "nearestMatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the better of the current best and candidate j at distance d.
void consider(int j, double d, double tol2, int& best, double& bestD)
{
    // Written negated so that a NaN distance is refused as well as one at or beyond the tolerance.
    if (!(d < tol2))
        return;
    // An equal distance goes to the lower catalogue index, so the result does not depend on the
    // order in which cells are visited.
    if (best < 0 || d < bestD || (d == bestD && j < best)) {
        best = j;
        bestD = d;
    }
}

// Catalogue objects binned into square cells of side `cell` pixels, over the
// bounding box of the usable objects.
class CellGrid {
public:
    CellGrid(const MatchInput& in, double radius)
    {
        for (std::size_t j = 0; j < in.gx.size(); ++j) {
            if (!in.usable[j] || !std::isfinite(in.gx[j]) || !std::isfinite(in.gy[j]))
                continue;
            members_.push_back(static_cast<int>(j));
        }
        // With no member there is nothing to bin, yet the grid counts as usable: nearest then
        // returns -1 for every query.
        if (members_.empty()) {
            usable_ = true;
            return;
        }
        double maxX = in.gx[members_[0]];
        double maxY = in.gy[members_[0]];
        x0_ = maxX;
        y0_ = maxY;
        for (int j : members_) {
            x0_ = std::min(x0_, in.gx[j]);
            y0_ = std::min(y0_, in.gy[j]);
            maxX = std::max(maxX, in.gx[j]);
            maxY = std::max(maxY, in.gy[j]);
        }
        const double width = maxX - x0_;
        const double height = maxY - y0_;
        // Finite extremes can still overflow when subtracted, for example -1e308 and 1e308;
        // usable_ then stays false and the caller falls back to the plain scan.
        if (!std::isfinite(width) || !std::isfinite(height))
            return;
        // Cells no smaller than the radius, and about one per object.
        const double maxCells = 4.0 * static_cast<double>(members_.size()) + 16.0;
        cell_ = radius;
        while ((std::floor(width / cell_) + 1.0) * (std::floor(height / cell_) + 1.0) > maxCells)
            cell_ *= 2.0;
        nx_ = static_cast<long>(std::floor(width / cell_)) + 1;
        ny_ = static_cast<long>(std::floor(height / cell_)) + 1;
        fill(in);
        usable_ = true;
    }

    bool usable() const { return usable_; }

    int nearest(const MatchInput& in, double sx, double sy, double radius) const
    {
        int best = -1;
        double bestD = 0.0;
        long ix0, ix1, iy0, iy1;
        if (members_.empty())
            return best;
        // False when the query, widened by radius and margin, lies wholly outside the box, or when
        // the query is NaN.
        if (!range(sx, radius, x0_, nx_, ix0, ix1) || !range(sy, radius, y0_, ny_, iy0, iy1))
            return best;
        for (long iy = iy0; iy <= iy1; ++iy) {
            for (long ix = ix0; ix <= ix1; ++ix) {
                // Cells are numbered row by row; start_ has one entry more than the cells, so
                // start_[c + 1] always exists.
                const long c = iy * nx_ + ix;
                for (int k = start_[c]; k < start_[c + 1]; ++k) {
                    const int j = order_[k];
                    consider(j, squaredDistance(in.gx[j], in.gy[j], sx, sy), in.tol2, best, bestD);
                }
            }
        }
        return best;
    }

private:
    long cellOf(double v, double origin) const
    {
        return static_cast<long>(std::floor((v - origin) / cell_));
    }

    // Counting sort of the members by cell.
    void fill(const MatchInput& in)
    {
        const std::size_t cells = static_cast<std::size_t>(nx_ * ny_);
        std::vector<long> cellOfMember(members_.size());
        start_.assign(cells + 1, 0);
        for (std::size_t k = 0; k < members_.size(); ++k) {
            const int j = members_[k];
            // The min clamps each index to the last column and row.
            const long ix = std::min(cellOf(in.gx[j], x0_), nx_ - 1);
            const long iy = std::min(cellOf(in.gy[j], y0_), ny_ - 1);
            cellOfMember[k] = iy * nx_ + ix;
            ++start_[cellOfMember[k] + 1];
        }
        // After the prefix sums, start_[c] is the position in order_ of the first member of cell
        // c.
        for (std::size_t c = 0; c < cells; ++c)
            start_[c + 1] += start_[c];
        order_.assign(members_.size(), 0);
        // next holds the write position of each cell; members keep their catalogue order within a
        // cell.
        std::vector<int> next(start_.begin(), start_.end() - 1);
        for (std::size_t k = 0; k < members_.size(); ++k)
            order_[next[cellOfMember[k]]++] = members_[k];
    }

    // Cells that may hold objects within radius of v, one cell of margin on
    // each side for rounding; false when none can.
    bool range(double v, double radius, double origin, long n, long& lo, long& hi) const
    {
        const double a = std::floor((v - radius - origin) / cell_) - 1.0;
        const double b = std::floor((v + radius - origin) / cell_) + 1.0;
        // Negated comparisons, so a NaN bound also gives false.
        if (!(b >= 0.0) || !(a <= static_cast<double>(n - 1)))
            return false;
        lo = a < 0.0 ? 0 : static_cast<long>(a);
        hi = b > static_cast<double>(n - 1) ? n - 1 : static_cast<long>(b);
        return true;
    }

    std::vector<int> members_;
    std::vector<int> order_;
    std::vector<int> start_;
    double x0_ = 0.0;
    double y0_ = 0.0;
    double cell_ = 1.0;
    long nx_ = 0;
    long ny_ = 0;
    bool usable_ = false;
};

} // namespace

std::vector<int> matchPlain(const MatchInput& in)
{
    std::vector<int> partner(in.sx.size(), -1);
    for (std::size_t i = 0; i < in.sx.size(); ++i) {
        int best = -1;
        double bestD = 0.0;
        for (std::size_t j = 0; j < in.gx.size(); ++j) {
            if (!in.usable[j])
                continue;
            consider(static_cast<int>(j), squaredDistance(in.gx[j], in.gy[j], in.sx[i], in.sy[i]),
                in.tol2, best, bestD);
        }
        partner[i] = best;
    }
    return partner;
}

std::vector<int> matchGrid(const MatchInput& in)
{
    std::vector<int> partner(in.sx.size(), -1);
    // A tolerance of zero, below zero or NaN admits no distance, so every partner stays -1.
    if (!(in.tol2 > 0.0))
        return partner;
    const double radius = std::sqrt(in.tol2);
    // Only an infinite tol2 reaches this; the grid cannot bound it, so every candidate is scanned.
    if (!std::isfinite(radius))
        return matchPlain(in); // every object is within reach
    const CellGrid grid(in, radius);
    if (!grid.usable())
        return matchPlain(in);
    for (std::size_t i = 0; i < in.sx.size(); ++i)
        partner[i] = grid.nearest(in, in.sx[i], in.sy[i], radius);
    return partner;
}
