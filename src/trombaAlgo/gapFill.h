// The two ways of filling a gap between obstacles with strips of straight
// slits. Each writes its slit list lines to out, strip by strip from left to
// right, and tells how many lines (and compulsory slits) it wrote.
// xObj[1..nXObj] and xComp[1..nXComp] are the gap's objects and compulsory
// objects in ascending y.
#ifndef QUIRAN_GAP_FILL_H
#define QUIRAN_GAP_FILL_H

#include "trombaTypes.h"

#include <cstdio>

// Chains of strips chosen for the most slits per pixel (letters M, m).
GapFill algorithmM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap);

// One strip at a time, by slit density (letters N, n).
GapFill algorithmN(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap);

#endif
