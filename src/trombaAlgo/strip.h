// Strip membership and slit placement. A strip starts at x = nx (x1) and is
// dx pixels wide; its slits are stacked along y.
#ifndef QUIRAN_STRIP_H
#define QUIRAN_STRIP_H

#include "trombaTypes.h"

// Copies, in order, the records of obj1[1..nObj1] that fit in the strip into
// obj2[1..] (growing it as needed) and returns their number.
int computeStrip(const RecordTable& obj1, int nObj1, int nx, int dx, RecordTable& obj2,
                 const RunParams& run);

// Places compulsory objects (xComp[1..nXComp]) then ordinary ones
// (obj[1..nObj]), both in ascending y, in the strip; writes the placed records
// into slit[1..] and returns the strip value: 100000 times the compulsory
// slits plus all slits.
int computeSlit(const RecordTable& obj, int nObj, RecordTable& slit, int x1, int dx,
                const RecordTable& xComp, int nXComp, const RunParams& run);

#endif
