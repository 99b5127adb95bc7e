#include "StripTables.h"

#include "stripCore.h"

#include <algorithm>
#include <array>

void StripTables::clear(int first, int last)
{
    first_ = first;
    last_ = last;
    cells_.assign(last >= first ? static_cast<size_t>(last - first + 1) * kClasses : 0, Cell());
}

const StripTables::Cell& StripTables::cell(int s, int p) const
{
    static const Cell empty;
    if (p < first_ || p > last_ || s < 0 || s >= kClasses)
        return empty;
    return cells_[static_cast<size_t>(p - first_) * kClasses + s];
}

void StripTables::setBreakpoints(int s, int p, int n, const int* values, const int* widths)
{
    Cell& c = cells_[static_cast<size_t>(p - first_) * kClasses + s];
    c.count = n;
    for (int k = 1; k <= n; ++k) {
        c.value[k] = values[k];
        c.width[k] = widths[k];
    }
}

void StripTables::setSkip(int s, int p, int width)
{
    cells_[static_cast<size_t>(p - first_) * kClasses + s].width[0] = width;
}

namespace {

// Widths the breakpoint search can reach stay below this; a compulsory
// object that cannot fit a strip this wide at p is dropped for p up front.
constexpr int kWidestSearched = 160;

// Strip values v(p, w) of one start p, evaluated on the objects of the
// widest strip there and remembered per width.
class StartValues {
public:
    StartValues(const RecordRefs& comp, const RunParams& run)
        : allComp_(comp)
        , run_(run)
    {
    }

    void moveTo(int p, const RecordRefs& objects)
    {
        p_ = p;
        inReach_.clear();
        selectStrip(
            objects, p, StripTables::classWidth(StripTables::kClasses - 1), run_.sky, inReach_);
        xs_.clear();
        ds_.clear();
        ys_.clear();
        for (const catalog* r : inReach_) {
            xs_.push_back(r->x);
            ds_.push_back(r->d);
            ys_.push_back(r->y);
        }
        const float left = static_cast<float>(static_cast<long long>(p) + run_.sky);
        const float right
            = static_cast<float>(static_cast<long long>(p) + kWidestSearched - run_.sky);
        nearComp_.clear();
        for (const catalog* c : allComp_)
            if (c->x - c->d >= left && c->x + c->d <= right)
                nearComp_.push_back(c);
        known_.fill(false);
    }

    // No object within reach: every strip of the start is worth nothing.
    bool empty() const { return inReach_.empty() && nearComp_.empty(); }

    int operator()(int w)
    {
        const int slot = w + 2;
        if (slot >= 0 && slot < static_cast<int>(known_.size())) {
            if (!known_[slot]) {
                memo_[slot] = evaluate(w);
                known_[slot] = true;
            }
            return memo_[slot];
        }
        return evaluate(w);
    }

private:
    // v(p, w): the objects of the widest strip that fit the strip of width
    // w, stacked after the compulsory objects; only counted.
    int evaluate(int w)
    {
        const StripFrame frame = stripFrame(p_, w, run_.sky);
        inStripY_.clear();
        for (size_t i = 0; i < xs_.size(); ++i)
            if (fitsStrip(xs_[i], ds_[i], frame))
                inStripY_.push_back(ys_[i]);
        const RecordRefs& comp = w <= kWidestSearched ? nearComp_ : allComp_;
        const int accepted = acceptCompulsory(comp, p_, w, run_, bounds_, nullptr);
        const long long stacked = stackOrdinary(
            inStripY_, [](float y) { return y; }, run_, bounds_, [](float) {});
        return stripValue(accepted, accepted + stacked);
    }

    const RecordRefs& allComp_;
    const RunParams& run_;
    int p_ = 0;
    RecordRefs inReach_, nearComp_;
    std::vector<float> xs_, ds_, ys_; // of the objects in reach, in their order
    std::vector<float> inStripY_, bounds_;
    std::array<bool, kWidestSearched + 3> known_{};
    std::array<int, kWidestSearched + 3> memo_{};
};

// Pass 1 at one start: breakpoints class by class, each class starting from
// those of the class below.
void tabulateStart(StripTables& tables, int p, StartValues& v)
{
    int values[StripTables::kMaxBreakpoints + 1] = {};
    int widths[StripTables::kMaxBreakpoints + 1] = {};
    int n = 0;
    int m = 0;
    for (int s = 0; s < StripTables::kClasses; ++s) {
        const int W = StripTables::classWidth(s);
        // A full table takes no more breakpoints: no need to know the top.
        const int t = n < StripTables::kMaxBreakpoints ? v(W) : 0;
        while (m < t && n < StripTables::kMaxBreakpoints) {
            // Bisection for the first width whose value exceeds m.
            int w = W / 2;
            int h = w;
            if (w > 1) {
                do {
                    const int value = v(w);
                    h = (h + 1) / 2;
                    if (value > m)
                        w -= h;
                    else
                        w += h;
                } while (h > 1);
            }
            if (v(w) <= m)
                ++w;
            // A strip of no width would let the chain search stand still;
            // the narrowest strip is one pixel wide.
            if (w < 1)
                w = 1;
            const int value = v(w);
            // A value that does not grow ends the class's search.
            if (value <= m)
                break;
            ++n;
            values[n] = value;
            widths[n] = w;
            m = value;
        }
        tables.setBreakpoints(s, p, n, values, widths);
    }
}

// Pass 2 for one class: where the class has no breakpoint, the distance to
// the left margin of the first object of the next start that has some.
void tabulateSkips(StripTables& tables, int s, const RecordRefs& objects, const RunParams& run,
    int first, int last)
{
    const int W = StripTables::classWidth(s);
    int next = -1; // first start after p with breakpoints
    bool targetKnown = false;
    const catalog* target = nullptr; // first object of the strip at next
    RecordRefs inStrip;
    for (int p = last; p >= first; --p) {
        if (tables.count(s, p) > 0) {
            next = p;
            targetKnown = false;
            continue;
        }
        if (p >= last || next < 0 || next >= last)
            continue;
        if (!targetKnown) {
            inStrip.clear();
            selectStrip(objects, next, W, run.sky, inStrip);
            target = inStrip.empty() ? nullptr : inStrip.front();
            targetKnown = true;
        }
        if (!target)
            continue;
        int skip = truncSymmetricNanMax(
            target->x - target->d - static_cast<float>(run.sky) - static_cast<float>(p));
        // A skip never leaves the gap nor turns back.
        skip = std::max(0, std::min(skip, last - p));
        tables.setSkip(s, p, skip);
    }
}

} // namespace

void computeMatrix(StripTables& tables, const RecordTable& xObj, int nXObj,
    const RecordTable& xComp, int nXComp, const RunParams& run, const Gap& gap)
{
    const int first = std::max(gap.XSTART, 0);
    tables.clear(first, gap.XEND);
    if (first > gap.XEND)
        return;

    const RecordRefs objects = refsOf(xObj, nXObj);
    const RecordRefs comp = refsOf(xComp, nXComp);
    StartValues v(comp, run);
    for (int p = first; p <= gap.XEND; ++p) {
        v.moveTo(p, objects);
        if (!v.empty())
            tabulateStart(tables, p, v);
    }
    for (int s = 0; s < StripTables::kClasses; ++s)
        tabulateSkips(tables, s, objects, run, first, gap.XEND);
}
