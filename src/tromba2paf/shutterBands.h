// Shutter bands: the quadrant's Y range, 0 to 2440 pixels, cut into
// consecutive bands whose boundaries keep the shutter tolerance clear of
// every slit of the mask.
#ifndef QUIRAN_SHUTTER_BANDS_H
#define QUIRAN_SHUTTER_BANDS_H

#include "objectList.h"

#include <vector>

// Top of the Y range, pixels.
const int kShutterTop = 2440;

struct ShutterBands {
    std::vector<int> lower; // lower boundary of each band, pixels
    std::vector<int> upper; // upper boundary of each band, pixels
    // 1-based number of the band that came out empty with the tolerance
    // already 0 and was stretched to the top instead; 0 when none did.
    int stretchedBand = 0;

    int count() const { return static_cast<int>(lower.size()); }
};

// slits: the mask's records, the first nref reference boxes and the last
// narc curved slits, the straight slits between them in strip order.
// tolerance (pixels) is divided by 1.5 at every restart caused by an empty
// band and stays lowered for the caller's following masks.
ShutterBands computeShutterBands(
    const std::vector<output_cat>& slits, int nref, int narc, int& tolerance);

#endif
