// The usable field of the four quadrants, from the global configuration.
// All limits in pixels of the quadrant.
#ifndef QUIRAN_FOV_CONFIG_H
#define QUIRAN_FOV_CONFIG_H

#include "KeywordFile.h"

#include <string>
#include <vector>

struct QuadrantLimits {
    int xLeft = 0, xRight = 0; // X bounds
    int yDown = 0, yUp = 0; // Y bounds
    int yCornLeft = 0, yCornRight = 0; // Y of the corner-cut lines at xLeft and xRight
};

struct FovConfig {
    float m = 0; // slope of the corner-cut lines, pixels of Y per pixel of X
    QuadrantLimits quad[5]; // quadrants 1 to 4; entry 0 unused
};

// Reads M, then XLEFTn, XRIGHTn, YDOWNn, YUPn, YCORNLEFTn, YCORNRIGHTn for
// n = 1 to 4, in that order. A missing key reads as 0.
FovConfig readFovConfig(KeywordFile& cfg);

// One text for each key the quadrant's field needs (M and the quadrant's six
// limits) that is missing or not a number, and so reads as 0; none for a
// quadrant outside 1 to 4, which needs none.
std::vector<std::string> unsetKeyWarnings(KeywordFile& cfg, int quadrant);

#endif
