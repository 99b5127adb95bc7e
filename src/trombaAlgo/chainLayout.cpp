#include "chainLayout.h"

#include "recordSort.h"
#include "slitLine.h"
#include "stripCore.h"

// An object written once is not offered to a later strip of the gap: strips
// touch, and without a sky margin an object can reach into both.
GapFill layChain(FILE* out, const std::vector<ChainStrip>& chain, const StripTables& tables,
    int wide, const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
    const RunParams& run)
{
    GapFill fill;
    RecordRefs objects = refsOf(xObj, nXObj);
    RecordRefs comp = refsOf(xComp, nXComp);
    RecordRefs inStrip, placed;
    std::vector<float> ys;
    RecordTable slit;
    for (const ChainStrip& strip : chain) {
        const int width = tables.width(wide, strip.start, strip.breakpoint);
        if (width <= 0)
            continue; // a skip of no width holds nothing
        inStrip.clear();
        placed.clear();
        selectStrip(objects, strip.start, width, run.sky, inStrip);
        const int value = placeSlits(inStrip, comp, strip.start, width, run, ys, &placed);
        const int slits = static_cast<int>(placed.size());
        slit.assign(placed.size() + 1, catalog());
        for (int i = 0; i < slits; ++i)
            slit[i + 1] = *placed[i];
        sort(slits, slit, 'y');
        const float xslit = static_cast<float>(strip.start) + 0.5f * static_cast<float>(width);
        const float dxslit = static_cast<float>(width - run.DSLIT);
        for (int i = 1; i <= slits; ++i)
            writeStraightSlit(out, slit[i], xslit, dxslit, run.wSlit);
        fill.lines += slits;
        fill.compulsory += value / kStripValueUnit;
        dropWritten(objects, placed);
        dropWritten(comp, placed);
    }
    return fill;
}
