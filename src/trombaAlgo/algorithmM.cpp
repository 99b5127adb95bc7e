#include "algorithmM.h"

#include "StripTables.h"
#include "chainChoice.h"
#include "stripCore.h"

GapFill algorithmM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap, ChainSearchMode mode, MendWeighing weighing)
{
    // An object no slit of the gap can hold is never counted, so that no
    // strip is chosen for it on this mask or any later one.
    std::vector<catalog> unholdable;
    const RecordTable objects = holdableInGap(xObj, nXObj, gap, run.DSLIT, &unholdable);
    const RecordTable comp = holdableInGap(xComp, nXComp, gap, run.DSLIT, nullptr);
    const int nObjects = static_cast<int>(objects.size()) - 1;
    const int nComp = static_cast<int>(comp.size()) - 1;
    StripTables tables;
    computeMatrix(tables, objects, nObjects, comp, nComp, run, gap);
    ChainSearch search(tables, run, gap, mode);
    const int wide = chooseClass(search);
    GapFill fill = layChain(out, chooseChain(search, wide), tables, wide, objects, nObjects, comp,
        nComp, run, gap, weighing);
    fill.unholdable = std::move(unholdable);
    return fill;
}

GapFill algorithmM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap)
{
    return algorithmM(out, xObj, nXObj, xComp, nXComp, run, gap, ChainSearchMode::Fast);
}
