// Whether a position (pixels) lies in the usable field of a quadrant: the
// rectangle of its limits with two corners cut by lines of slope m, the
// upper corners in quadrants 1 and 2, the lower ones in quadrants 3 and 4.
// All bounds are inclusive; a position that is not a number is outside.
#ifndef QUIRAN_FOV_TEST_H
#define QUIRAN_FOV_TEST_H

#include "fovConfig.h"

// quadrant must be 1 to 4.
bool insideField(const FovConfig& config, int quadrant, float x, float y);

#endif
