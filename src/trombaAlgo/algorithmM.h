// Algorithm M with a choice of chain search. The other form, in gapFill.h,
// uses the fast search; both write the same lines.
#ifndef QUIRAN_ALGORITHM_M_H
#define QUIRAN_ALGORITHM_M_H

#include "ChainSearch.h"
#include "gapFill.h"

GapFill algorithmM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap, ChainSearchMode mode);

#endif
