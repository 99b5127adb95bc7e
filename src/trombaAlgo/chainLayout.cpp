#include "chainLayout.h"

#include "recordSort.h"
#include "slitLine.h"
#include "stripCore.h"

#include <algorithm>

namespace {

struct Laid {
    int width = 0;
    int value = 0;
    RecordRefs placed;
};

// The slit of a strip is DSLIT shorter than the strip and centred on it.
bool slitCovers(const catalog& o, int start, int width, const RunParams& run)
{
    return coversObject(o, start + 0.5 * run.DSLIT, start + width - 0.5 * run.DSLIT);
}

Laid place(const RecordRefs& objects, const RecordRefs& comp, int start, int width,
    const RunParams& run, std::vector<float>& ys)
{
    Laid laid;
    laid.width = width;
    RecordRefs inStrip;
    selectStrip(objects, start, width, run.sky, inStrip);
    laid.value = placeSlits(inStrip, comp, start, width, run, ys, &laid.placed);
    return laid;
}

// A strip a maker can cut: inside the gap, its slit at least a pixel long
// and covering every object placed in it.
bool cuttable(const Laid& laid, int start, const RunParams& run, const Gap& gap)
{
    if (start < gap.XSTART || static_cast<long long>(start) + laid.width > gap.XEND
        || static_cast<long long>(laid.width) - run.DSLIT < 1)
        return false;
    for (const catalog* o : laid.placed)
        if (!slitCovers(*o, start, laid.width, run))
            return false;
    return true;
}

bool samePlaced(RecordRefs a, RecordRefs b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The chain search sees the strip tables only, whose widths may reach past
// the gap (the bisection assumes values that never fall as a strip widens)
// and whose strips may hold objects their slit misses. Such a strip is laid
// at the narrowest width, no wider than itself and inside the gap, that
// places the same objects; failing that, at its width cut to the gap, with
// the objects its slit misses left for a later strip or mask.
Laid mend(const Laid& laid, const RecordRefs& objects, const RecordRefs& comp, int start,
    const RunParams& run, const Gap& gap, std::vector<float>& ys)
{
    // Never wider than the strip: the next strip of the chain starts at its end.
    const long long width
        = std::min<long long>(laid.width, static_cast<long long>(gap.XEND) - start);
    for (long long w = std::max(1LL, run.DSLIT + 1LL); w <= width; ++w) {
        Laid narrower = place(objects, comp, start, static_cast<int>(w), run, ys);
        if (samePlaced(narrower.placed, laid.placed) && cuttable(narrower, start, run, gap))
            return narrower;
    }
    if (start < gap.XSTART || width - run.DSLIT < 1)
        return Laid();
    auto covered = [&](const RecordRefs& table) {
        RecordRefs kept;
        for (const catalog* o : table)
            if (slitCovers(*o, start, static_cast<int>(width), run))
                kept.push_back(o);
        return kept;
    };
    return place(covered(objects), covered(comp), start, static_cast<int>(width), run, ys);
}

} // namespace

// An object written once is not offered to a later strip of the gap: strips
// touch, and without a sky margin an object can reach into both.
GapFill layChain(FILE* out, const std::vector<ChainStrip>& chain, const StripTables& tables,
    int wide, const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
    const RunParams& run, const Gap& gap)
{
    GapFill fill;
    RecordRefs objects = refsOf(xObj, nXObj);
    RecordRefs comp = refsOf(xComp, nXComp);
    std::vector<float> ys;
    RecordTable slit;
    for (const ChainStrip& strip : chain) {
        const int width = tables.width(wide, strip.start, strip.breakpoint);
        if (width <= 0)
            continue; // a skip of no width holds nothing
        Laid laid = place(objects, comp, strip.start, width, run, ys);
        if (!laid.placed.empty() && !cuttable(laid, strip.start, run, gap))
            laid = mend(laid, objects, comp, strip.start, run, gap, ys);
        const int slits = static_cast<int>(laid.placed.size());
        slit.assign(laid.placed.size() + 1, catalog());
        for (int i = 0; i < slits; ++i)
            slit[i + 1] = *laid.placed[i];
        sort(slits, slit, 'y');
        const float xslit = static_cast<float>(strip.start) + 0.5f * static_cast<float>(laid.width);
        const float dxslit = static_cast<float>(laid.width - run.DSLIT);
        for (int i = 1; i <= slits; ++i)
            writeStraightSlit(out, slit[i], xslit, dxslit, run.wSlit);
        fill.lines += slits;
        fill.compulsory += laid.value / kStripValueUnit;
        for (const catalog* o : laid.placed)
            fill.placed.push_back(o->ID);
        dropWritten(objects, laid.placed);
        dropWritten(comp, laid.placed);
    }
    return fill;
}
