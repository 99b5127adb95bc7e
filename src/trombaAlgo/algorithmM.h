// Algorithm M with a choice of chain search and of how mends are weighed.
// The other form, in gapFill.h, uses the fast search, which writes the same
// lines, and weighs mends by value.
#ifndef QUIRAN_ALGORITHM_M_H
#define QUIRAN_ALGORITHM_M_H

#include "ChainSearch.h"
#include "chainLayout.h"
#include "gapFill.h"

GapFill algorithmM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap, ChainSearchMode mode,
    MendWeighing weighing = MendWeighing::Value);

#endif
