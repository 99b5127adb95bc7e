#include "algorithmM.h"

#include "StripTables.h"
#include "chainChoice.h"
#include "chainLayout.h"

GapFill algorithmM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap, ChainSearchMode mode)
{
    StripTables tables;
    computeMatrix(tables, xObj, nXObj, xComp, nXComp, run, gap);
    ChainSearch search(tables, run, gap, mode);
    const int wide = chooseClass(search);
    return layChain(
        out, chooseChain(search, wide), tables, wide, xObj, nXObj, xComp, nXComp, run, gap);
}

GapFill algorithmM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap)
{
    return algorithmM(out, xObj, nXObj, xComp, nXComp, run, gap, ChainSearchMode::Fast);
}
