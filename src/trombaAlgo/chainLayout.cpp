#include "chainLayout.h"

#include "gapObjects.h"
#include "recordSort.h"
#include "slitLine.h"
#include "stripMends.h"

#include <algorithm>

namespace {

void writeStrip(FILE* out, const Laid& laid, const RunParams& run, RecordTable& slit)
{
    const int slits = static_cast<int>(laid.placed.size());
    slit.assign(laid.placed.size() + 1, catalog());
    for (int i = 0; i < slits; ++i)
        slit[i + 1] = *laid.placed[i];
    sort(slits, slit, 'y');
    const float xslit = static_cast<float>(laid.start) + 0.5f * static_cast<float>(laid.width);
    const float dxslit = static_cast<float>(laid.width - run.DSLIT);
    for (int i = 1; i <= slits; ++i)
        writeStraightSlit(out, slit[i], xslit, dxslit, run.wSlit);
}

// One way to lay a mended strip, followed along the rest of the chain: where
// its strips end, the records they took beyond what the layout had taken at
// the mend, and what they placed.
struct Way {
    Laid first; // the mended strip as this way lays it
    long long laidEnd = 0;
    std::vector<size_t> marks;
    long long compulsory = 0;
    long long slits = 0;
};

} // namespace

// Chain strips follow each other, so the room of strip i ends where the
// first later strip that still holds objects begins.
class ChainLayout {
public:
    ChainLayout(const std::vector<ChainStrip>& chain, const StripTables& tables, int wide,
        const GapObjects& objects, const RunParams& run, const Gap& gap, MendWeighing weighing)
        : chain_(chain)
        , tables_(tables)
        , wide_(wide)
        , objects_(objects)
        , run_(run)
        , gap_(gap)
        , weighing_(weighing)
        , taken_(objects.noneTaken())
    {
    }

    GapFill lay(FILE* out)
    {
        std::vector<Laid> strips;
        long long laidEnd = std::max(gap_.XSTART, 0);
        for (size_t i = 0; i < chain_.size(); ++i) {
            Laid laid = next(i, laidEnd, nullptr, true);
            if (!laid.placed.empty())
                strips.push_back(std::move(laid));
        }
        Laid edge = edgeStrip(strips.empty() ? gap_.XEND : strips.front().start);
        if (!edge.placed.empty())
            strips.insert(strips.begin(), std::move(edge));
        GapFill fill;
        RecordTable slit;
        for (const Laid& laid : strips) {
            writeStrip(out, laid, run_, slit);
            fill.lines += static_cast<int>(laid.placed.size());
            fill.compulsory += laid.compulsory;
            for (const catalog* o : laid.placed)
                fill.placed.push_back(*o);
        }
        return fill;
    }

private:
    // Strip i as it is laid after the strips that end at laidEnd, which
    // then moves past it; the marks it sets go to *marks when given.
    Laid next(size_t i, long long& laidEnd, std::vector<size_t>* marks, bool weigh)
    {
        Laid laid = strip(i);
        if (!laid.placed.empty() && !cuttable(laid, run_, roomBefore(chain_.size(), laidEnd)))
            laid = weigh ? weighed(laid, i, laidEnd) : mends(laid, i, laidEnd, false).front();
        take(laid, laidEnd, marks);
        return laid;
    }

    // An object laid once is not offered to a later strip of the gap:
    // strips touch, and without a sky margin an object can reach into both.
    void take(const Laid& laid, long long& laidEnd, std::vector<size_t>* marks)
    {
        if (laid.placed.empty())
            return;
        for (const catalog* o : laid.placed)
            objects_.take(o, taken_, marks);
        laidEnd = static_cast<long long>(laid.start) + laid.width;
    }

    void setMarks(const std::vector<size_t>& marks, char taken)
    {
        for (size_t m : marks)
            taken_[m] = taken;
    }

    // Strip i of the chain as the search chose it, on the objects left.
    Laid strip(size_t i)
    {
        const ChainStrip& s = chain_[i];
        const int width = tables_.width(wide_, s.start, s.breakpoint);
        if (width <= 0)
            return Laid(); // a skip of no width holds nothing
        objects_.near(taken_, s.start, static_cast<long long>(s.start) + width, near_, nearComp_);
        return placeStrip(near_, nearComp_, s.start, width, run_, ys_);
    }

    // From the end of the strips laid to the start of strip next, or to the
    // gap's end when there is no such strip.
    Room roomBefore(size_t next, long long laidEnd) const
    {
        const long long end = next < chain_.size() ? chain_[next].start : gap_.XEND;
        return Room{laidEnd, std::min<long long>(end, gap_.XEND)};
    }

    // The strips the chain search sees may reach past the gap (the bisection
    // assumes values that never fall as a strip widens) or hold objects
    // their slit misses by the truncation of the membership test. The ways
    // to lay such a strip, the one preferred on equal worth first: at its
    // own start, narrower, when that places the same objects; moved within
    // its room when that keeps all its objects; else moved or kept in place
    // with what its slit covers, whichever is worth more. With all, every
    // way, and last the move into the room of the strips after it, which
    // then make way in turn.
    std::vector<Laid> mends(const Laid& laid, size_t i, long long laidEnd, bool all)
    {
        const Room room = roomBefore(nextHolding(i, laid), laidEnd);
        objects_.near(
            taken_, laid.start, static_cast<long long>(laid.start) + laid.width, near_, nearComp_);
        Laid narrow = narrowed(laid, near_, nearComp_, run_, room, ys_);
        if (!narrow.placed.empty() && !all)
            return {narrow};
        Laid moved = movedWithinRoom(laid, run_, room);
        const bool keptAll = moved.placed.size() == laid.placed.size();
        if (keptAll && !all)
            return {moved};
        Laid cut = coveredOnly(laid, near_, nearComp_, run_, room, ys_);
        std::vector<Laid> ways;
        if (!narrow.placed.empty())
            ways = {narrow, moved, cut};
        else if (keptAll || laidValue(moved) >= laidValue(cut))
            ways = {moved, cut};
        else
            ways = {cut, moved};
        if (all && !keptAll)
            ways.push_back(movedWithinRoom(laid, run_, Room{room.lo, gap_.XEND}));
        return ways;
    }

    // The mend after which the gap holds the most, the rest of the chain
    // laid as preferred: compulsory slits first, as the strip value counts
    // them, then slits; the preferred one on a tie. A mend that lets objects
    // wait can leave the room to strips that hold more. The ways are
    // followed side by side only until they stand alike: from there on they
    // lay the same strips, so that each mend costs the few strips it moves.
    Laid weighed(const Laid& laid, size_t i, long long laidEnd)
    {
        std::vector<Way> ways;
        for (Laid& l : mends(laid, i, laidEnd, true)) {
            Way w;
            w.laidEnd = laidEnd;
            take(l, w.laidEnd, &w.marks);
            setMarks(w.marks, 0);
            w.compulsory = l.compulsory;
            w.slits = static_cast<long long>(l.placed.size());
            w.first = std::move(l);
            ways.push_back(std::move(w));
        }
        for (size_t j = i + 1; j < chain_.size() && !allAlike(ways, j); ++j)
            for (Way& w : ways) {
                setMarks(w.marks, 1);
                const Laid l = next(j, w.laidEnd, &w.marks, false);
                setMarks(w.marks, 0);
                w.compulsory += l.compulsory;
                w.slits += static_cast<long long>(l.placed.size());
            }
        auto worth = [this](const Way& w) {
            return std::make_pair(weighing_ == MendWeighing::Value ? w.compulsory : 0, w.slits);
        };
        size_t best = 0;
        for (size_t k = 1; k < ways.size(); ++k)
            if (worth(ways[k]) > worth(ways[best]))
                best = k;
        return ways[best].first;
    }

    // Whether the ways, before strip next is laid, end at the same x and
    // differ only in records no strip from there on can hold.
    bool allAlike(const std::vector<Way>& ways, size_t next)
    {
        const long long laidEnd = ways[0].laidEnd;
        if (std::any_of(
                ways.begin(), ways.end(), [&](const Way& w) { return w.laidEnd != laidEnd; }))
            return false;
        const long long from = std::min<long long>(laidEnd, roomBefore(next, laidEnd).hi);
        auto reachable = [&](const Way& w) {
            std::vector<size_t> marks;
            for (size_t m : w.marks)
                if (objects_.reaches(m, from))
                    marks.push_back(m);
            std::sort(marks.begin(), marks.end());
            return marks;
        };
        const std::vector<size_t> first = reachable(ways[0]);
        return std::all_of(
            ways.begin() + 1, ways.end(), [&](const Way& w) { return reachable(w) == first; });
    }

    // An object whose sky margin reaches left of x 1 can only be a member of
    // strips starting at x 0 or 1, and there, by the truncation of the
    // membership test, of every other width only: the chain search, which
    // takes a strip's value to grow with its width, may miss it. Left over
    // before the first strip laid (up to hi), it gets the strip there worth
    // the most, the narrowest and then the leftmost of equal worth, that
    // holds it and that a maker can cut.
    Laid edgeStrip(long long hi)
    {
        Laid best;
        if (gap_.XSTART > 1)
            return best;
        const Room room{std::max(gap_.XSTART, 0), std::min<long long>(hi, gap_.XEND)};
        const long long widest = StripTables::classWidth(StripTables::kClasses - 1);
        objects_.near(taken_, room.lo, room.lo + 1 + widest, near_, nearComp_);
        // In the single precision the membership test reads the object in.
        auto atEdge
            = [&](const catalog* o) { return o->x - o->d - static_cast<float>(run_.sky) < 1.0f; };
        if (std::none_of(near_.begin(), near_.end(), atEdge)
            && std::none_of(nearComp_.begin(), nearComp_.end(), atEdge))
            return best;
        for (long long w = std::max(1, run_.DSLIT + 1); w <= widest; ++w)
            for (long long start = room.lo; start <= 1 && start + w <= room.hi; ++start) {
                Laid laid = placeStrip(
                    near_, nearComp_, static_cast<int>(start), static_cast<int>(w), run_, ys_);
                if (laidValue(laid) > laidValue(best) && cuttable(laid, run_, room)
                    && std::any_of(laid.placed.begin(), laid.placed.end(), atEdge))
                    best = std::move(laid);
            }
        return best;
    }

    // The first strip after i that holds objects once those of laid are
    // gone; the chain's end when none does.
    size_t nextHolding(size_t i, const Laid& laid)
    {
        std::vector<size_t> marks;
        long long unused = 0;
        take(laid, unused, &marks);
        size_t j = i + 1;
        while (j < chain_.size() && strip(j).placed.empty())
            ++j;
        setMarks(marks, 0);
        return j;
    }

    const std::vector<ChainStrip>& chain_;
    const StripTables& tables_;
    int wide_;
    const GapObjects& objects_;
    const RunParams& run_;
    const Gap& gap_;
    MendWeighing weighing_;
    Taken taken_; // by the strips laid, and by the way followed while weighing
    RecordRefs near_, nearComp_; // working space
    std::vector<float> ys_;
};

GapFill layChain(FILE* out, const std::vector<ChainStrip>& chain, const StripTables& tables,
    int wide, const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
    const RunParams& run, const Gap& gap, MendWeighing weighing)
{
    const GapObjects objects(xObj, nXObj, xComp, nXComp, run);
    return ChainLayout(chain, tables, wide, objects, run, gap, weighing).lay(out);
}
