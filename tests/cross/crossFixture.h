// Helpers of the cross-match tests: small FITS images
// with a TAN world coordinate system, the gnomonic projection that places
// catalogue objects on exact pixel positions, and scratch folders.
#ifndef QUIRAN_TESTS_CROSS_FIXTURE_H
#define QUIRAN_TESTS_CROSS_FIXTURE_H

#include "programRun.h"

#include <string>
#include <utility>
#include <vector>

// A FITS image of 8-bit zeros.  Angles in degrees, cd in degrees per pixel
// (CD1_1, CD1_2, CD2_1, CD2_2), reference pixel 1-based.
struct FitsLayout {
    int naxis1 = 200;
    int naxis2 = 200;
    double crval1 = 150.0;
    double crval2 = 2.5;
    double crpix1 = 100.0;
    double crpix2 = 100.0;
    double cd[4] = {-5.5555555555556e-05, 0.0, 0.0, 5.5555555555556e-05};
    double equinox = 2000.0; // years
    bool withWcs = true;
    bool withData = true;
    // Further cards of the world coordinate system: keyword and value text.
    std::vector<std::pair<std::string, std::string>> extraCards;
};

void writeFits(const std::string& path, const FitsLayout& layout);

// Sky position (degrees, RA in [0, 360)) of pixel (x, y) under the TAN
// system of layout.
void tanSky(const FitsLayout& layout, double x, double y, double& ra, double& dec);

// A scratch folder whose files are named relative to it.
class TempDir : public ScratchDir {
public:
    std::string path(const std::string& name) const { return *this / name; }
    const std::string& dir() const { return ScratchDir::path(); }
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
