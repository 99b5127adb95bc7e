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

// What the strips laid so far took, and where they end.
struct LayState {
    Taken taken;
    long long laidEnd;
};

bool operator==(const LayState& a, const LayState& b)
{
    return a.laidEnd == b.laidEnd && a.taken == b.taken;
}

} // namespace

// Chain strips follow each other, so the room of strip i ends where the
// first later strip that still holds objects begins.
class ChainLayout {
public:
    ChainLayout(const std::vector<ChainStrip>& chain, const StripTables& tables, int wide,
        const GapObjects& objects, const RunParams& run, const Gap& gap)
        : chain_(chain)
        , tables_(tables)
        , wide_(wide)
        , objects_(objects)
        , run_(run)
        , gap_(gap)
    {
    }

    GapFill lay(FILE* out)
    {
        GapFill fill;
        RecordTable slit;
        LayState state{objects_.noneTaken(), std::max(gap_.XSTART, 0)};
        for (size_t i = 0; i < chain_.size(); ++i) {
            const Laid laid = next(i, state, true);
            if (laid.placed.empty())
                continue;
            writeStrip(out, laid, run_, slit);
            fill.lines += static_cast<int>(laid.placed.size());
            fill.compulsory += laid.compulsory;
            for (const catalog* o : laid.placed)
                fill.placed.push_back(*o);
        }
        return fill;
    }

private:
    // Strip i as it is laid from state, which then moves past it.
    Laid next(size_t i, LayState& state, bool weigh)
    {
        Laid laid = strip(i, state);
        if (!laid.placed.empty() && !cuttable(laid, run_, roomBefore(chain_.size(), state)))
            laid = weigh ? weighed(laid, i, state) : mends(laid, i, state, false).front();
        take(laid, state);
        return laid;
    }

    // An object laid once is not offered to a later strip of the gap:
    // strips touch, and without a sky margin an object can reach into both.
    void take(const Laid& laid, LayState& state) const
    {
        if (laid.placed.empty())
            return;
        for (const catalog* o : laid.placed)
            objects_.take(o, state.taken);
        state.laidEnd = static_cast<long long>(laid.start) + laid.width;
    }

    // Strip i of the chain as the search chose it, on the objects left.
    Laid strip(size_t i, const LayState& state)
    {
        const ChainStrip& s = chain_[i];
        const int width = tables_.width(wide_, s.start, s.breakpoint);
        if (width <= 0)
            return Laid(); // a skip of no width holds nothing
        objects_.near(
            state.taken, s.start, static_cast<long long>(s.start) + width, near_, nearComp_);
        return placeStrip(near_, nearComp_, s.start, width, run_, ys_);
    }

    // From the end of the strips laid to the start of strip next, or to the
    // gap's end when there is no such strip.
    Room roomBefore(size_t next, const LayState& state) const
    {
        const long long end = next < chain_.size() ? chain_[next].start : gap_.XEND;
        return Room{state.laidEnd, std::min<long long>(end, gap_.XEND)};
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
    std::vector<Laid> mends(const Laid& laid, size_t i, const LayState& state, bool all)
    {
        const Room room = roomBefore(nextHolding(i, laid, state), state);
        objects_.near(state.taken, laid.start, static_cast<long long>(laid.start) + laid.width,
            near_, nearComp_);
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

    // The mend after which the gap holds the most slits, the rest of the
    // chain laid as preferred; the preferred one on a tie. A mend that lets
    // objects wait can leave the room to strips that hold more. The ways are
    // followed side by side only until they leave the same objects and end
    // at the same x: from there on they lay the same strips.
    Laid weighed(const Laid& laid, size_t i, const LayState& state)
    {
        const std::vector<Laid> ways = mends(laid, i, state, true);
        std::vector<LayState> after(ways.size(), state);
        std::vector<size_t> slits(ways.size());
        for (size_t k = 0; k < ways.size(); ++k) {
            take(ways[k], after[k]);
            slits[k] = ways[k].placed.size();
        }
        for (size_t j = i + 1; j < chain_.size() && !allAlike(after); ++j)
            for (size_t k = 0; k < ways.size(); ++k)
                slits[k] += next(j, after[k], false).placed.size();
        return ways[static_cast<size_t>(
            std::max_element(slits.begin(), slits.end()) - slits.begin())];
    }

    static bool allAlike(const std::vector<LayState>& states)
    {
        return std::all_of(
            states.begin(), states.end(), [&states](const LayState& s) { return s == states[0]; });
    }

    // The first strip after i that holds objects once those of laid are
    // gone; the chain's end when none does.
    size_t nextHolding(size_t i, const Laid& laid, const LayState& state)
    {
        LayState without = state;
        take(laid, without);
        for (size_t j = i + 1; j < chain_.size(); ++j)
            if (!strip(j, without).placed.empty())
                return j;
        return chain_.size();
    }

    const std::vector<ChainStrip>& chain_;
    const StripTables& tables_;
    int wide_;
    const GapObjects& objects_;
    const RunParams& run_;
    const Gap& gap_;
    RecordRefs near_, nearComp_; // working space
    std::vector<float> ys_;
};

GapFill layChain(FILE* out, const std::vector<ChainStrip>& chain, const StripTables& tables,
    int wide, const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
    const RunParams& run, const Gap& gap)
{
    const GapObjects objects(xObj, nXObj, xComp, nXComp, run);
    return ChainLayout(chain, tables, wide, objects, run, gap).lay(out);
}
