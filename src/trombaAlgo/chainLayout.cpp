#include "chainLayout.h"

#include "recordSort.h"
#include "slitLine.h"
#include "stripCore.h"

#include <algorithm>
#include <cmath>

namespace {

// A strip as laid: its start and width (pixels) and the objects given slits,
// the compulsory ones first.
struct Laid {
    int start = 0;
    int width = 0;
    int compulsory = 0;
    RecordRefs placed;
};

// The slit of a strip is DSLIT shorter than the strip and centred on it.
bool slitCovers(const catalog& o, long long start, long long width, const RunParams& run)
{
    return coversObject(o, start + 0.5 * run.DSLIT, start + width - 0.5 * run.DSLIT);
}

Laid place(const RecordRefs& objects, const RecordRefs& comp, int start, int width,
    const RunParams& run, std::vector<float>& ys)
{
    Laid laid;
    laid.start = start;
    laid.width = width;
    RecordRefs inStrip;
    selectStrip(objects, start, width, run.sky, inStrip);
    laid.compulsory
        = placeSlits(inStrip, comp, start, width, run, ys, &laid.placed) / kStripValueUnit;
    return laid;
}

// The free stretch of the gap a strip may take: right of the strips laid
// before it and left of the next strip that holds objects.
struct Room {
    long long lo;
    long long hi;
};

// A strip a maker can cut: inside its room, its slit at least a pixel long
// and covering every object placed in it.
bool cuttable(const Laid& laid, const RunParams& run, const Room& room)
{
    if (laid.start < room.lo || static_cast<long long>(laid.start) + laid.width > room.hi
        || static_cast<long long>(laid.width) - run.DSLIT < 1)
        return false;
    for (const catalog* o : laid.placed)
        if (!slitCovers(*o, laid.start, laid.width, run))
            return false;
    return true;
}

bool samePlaced(RecordRefs a, RecordRefs b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The same start at the narrowest width, no wider than the strip, that
// places the same objects; an empty strip when there is none.
Laid narrowed(const Laid& laid, const RecordRefs& objects, const RecordRefs& comp,
    const RunParams& run, const Room& room, std::vector<float>& ys)
{
    const long long width = std::min<long long>(laid.width, room.hi - laid.start);
    for (long long w = std::max(1LL, run.DSLIT + 1LL); w <= width; ++w) {
        Laid narrower = place(objects, comp, laid.start, static_cast<int>(w), run, ys);
        if (samePlaced(narrower.placed, laid.placed) && cuttable(narrower, run, room))
            return narrower;
    }
    return Laid();
}

// The strip's objects that a slit inside the room can hold whole, laid at
// the narrowest width that holds them all and, at that width, the start
// nearest the strip's own. The others wait for space on a later strip or
// mask.
Laid movedWithinRoom(const Laid& laid, const RunParams& run, const Room& room)
{
    Laid moved;
    double leftmost = HUGE_VAL;
    double rightmost = -HUGE_VAL;
    for (size_t i = 0; i < laid.placed.size(); ++i) {
        const catalog* o = laid.placed[i];
        if (!holdableWithin(*o, room.lo, room.hi, run.DSLIT))
            continue;
        moved.placed.push_back(o);
        if (static_cast<int>(i) < laid.compulsory)
            ++moved.compulsory;
        leftmost = std::min<double>(leftmost, leftEdge(*o));
        rightmost = std::max<double>(rightmost, rightEdge(*o));
    }
    if (moved.placed.empty())
        return Laid();
    const double half = 0.5 * run.DSLIT;
    const long long latestStart = static_cast<long long>(std::floor(leftmost - half));
    const long long earliestEnd = static_cast<long long>(std::ceil(rightmost + half));
    const long long width = std::max(earliestEnd - latestStart, run.DSLIT + 1LL);
    // Starts from which a strip of that width holds them all inside the room.
    const long long first = std::max(room.lo, earliestEnd - width);
    const long long last = std::min(latestStart, room.hi - width);
    if (first > last)
        return Laid();
    moved.start = static_cast<int>(std::clamp<long long>(laid.start, first, last));
    moved.width = static_cast<int>(width);
    return moved;
}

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

} // namespace

// Chain strips follow each other, so the room of strip i ends where the
// first later strip that still holds objects begins.
class ChainLayout {
public:
    ChainLayout(const std::vector<ChainStrip>& chain, const StripTables& tables, int wide,
        const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
        const RunParams& run, const Gap& gap)
        : chain_(chain)
        , tables_(tables)
        , wide_(wide)
        , run_(run)
        , gap_(gap)
        , objects_(refsOf(xObj, nXObj))
        , comp_(refsOf(xComp, nXComp))
        , laidEnd_(std::max(gap.XSTART, 0))
    {
    }

    GapFill lay(FILE* out)
    {
        GapFill fill;
        RecordTable slit;
        for (size_t i = 0; i < chain_.size(); ++i) {
            Laid laid = strip(i);
            if (laid.placed.empty())
                continue; // a skip of no width holds nothing
            if (!cuttable(laid, run_, roomBefore(chain_.size())))
                laid = mended(laid, i);
            if (laid.placed.empty())
                continue;
            writeStrip(out, laid, run_, slit);
            fill.lines += static_cast<int>(laid.placed.size());
            fill.compulsory += laid.compulsory;
            for (const catalog* o : laid.placed)
                fill.placed.push_back(*o);
            // An object written once is not offered to a later strip of the
            // gap: strips touch, and without a sky margin an object can
            // reach into both.
            dropWritten(objects_, laid.placed);
            dropWritten(comp_, laid.placed);
            laidEnd_ = static_cast<long long>(laid.start) + laid.width;
        }
        return fill;
    }

private:
    // Strip i of the chain as the search chose it, on the objects left.
    Laid strip(size_t i, const RecordRefs& objects, const RecordRefs& comp)
    {
        const ChainStrip& s = chain_[i];
        const int width = tables_.width(wide_, s.start, s.breakpoint);
        if (width <= 0)
            return Laid();
        return place(objects, comp, s.start, width, run_, ys_);
    }
    Laid strip(size_t i) { return strip(i, objects_, comp_); }

    // From the end of the strips laid to the start of strip next, or to the
    // gap's end when there is no such strip.
    Room roomBefore(size_t next) const
    {
        const long long end = next < chain_.size() ? chain_[next].start : gap_.XEND;
        return Room{laidEnd_, std::min<long long>(end, gap_.XEND)};
    }

    // The strips the chain search sees may reach past the gap (the bisection
    // assumes values that never fall as a strip widens) or hold objects
    // their slit misses by the truncation of the membership test. Such a
    // strip is laid narrower at its own start when that places the same
    // objects; else moved within the room left free around it.
    Laid mended(const Laid& laid, size_t i)
    {
        const Room room = roomBefore(nextHolding(i, laid.placed));
        Laid mend = narrowed(laid, objects_, comp_, run_, room, ys_);
        if (!mend.placed.empty())
            return mend;
        Laid moved = movedWithinRoom(laid, run_, room);
        if (moved.placed.size() == laid.placed.size())
            return moved;
        // Some objects must wait: the strip at its own place, holding only
        // what its slit covers, may give more slits to others instead.
        Laid cut = coveredOnly(laid, room);
        return value(cut) > value(moved) ? cut : moved;
    }

    // The strip at its start and width, cut to the room, with the objects
    // its slit covers whole.
    Laid coveredOnly(const Laid& laid, const Room& room)
    {
        const long long width = std::min<long long>(laid.width, room.hi - laid.start);
        if (laid.start < room.lo || width - run_.DSLIT < 1)
            return Laid();
        auto covered = [&](const RecordRefs& table) {
            RecordRefs kept;
            for (const catalog* o : table)
                if (slitCovers(*o, laid.start, width, run_))
                    kept.push_back(o);
            return kept;
        };
        return place(
            covered(objects_), covered(comp_), laid.start, static_cast<int>(width), run_, ys_);
    }

    static long long value(const Laid& laid)
    {
        return static_cast<long long>(kStripValueUnit) * laid.compulsory
            + static_cast<long long>(laid.placed.size());
    }

    // The first strip after i that holds objects once those of strip i are
    // gone; the chain's end when none does.
    size_t nextHolding(size_t i, const RecordRefs& taken)
    {
        RecordRefs objects = objects_;
        RecordRefs comp = comp_;
        dropWritten(objects, taken);
        dropWritten(comp, taken);
        for (size_t j = i + 1; j < chain_.size(); ++j)
            if (!strip(j, objects, comp).placed.empty())
                return j;
        return chain_.size();
    }

    const std::vector<ChainStrip>& chain_;
    const StripTables& tables_;
    int wide_;
    const RunParams& run_;
    const Gap& gap_;
    RecordRefs objects_, comp_;
    long long laidEnd_; // where the strips written so far end
    std::vector<float> ys_;
};

GapFill layChain(FILE* out, const std::vector<ChainStrip>& chain, const StripTables& tables,
    int wide, const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
    const RunParams& run, const Gap& gap)
{
    return ChainLayout(chain, tables, wide, xObj, nXObj, xComp, nXComp, run, gap).lay(out);
}
