// Algorithm N: strips laid one at a time from left to right, each of the
// width (10 to 150 pixels) with the most value per pixel, cut to the
// objects it holds. The gap filler itself is algorithmN in gapFill.h.
#ifndef QUIRAN_ALGORITHM_N_H
#define QUIRAN_ALGORITHM_N_H

#include "trombaTypes.h"

// Copies, in order, the records of obj1[1..nObj1] that belong to the strip
// at nx of width dx (pixels) into obj2[1..] and returns their number. An
// object belongs when its left edge lies in the strip's usable range and
// its right edge plus sky is at most 150 pixels beyond nx.
int computeStrip2(const RecordTable& obj1, int nObj1, int nx, int dx, RecordTable& obj2,
                  const RunParams& run);

#endif
