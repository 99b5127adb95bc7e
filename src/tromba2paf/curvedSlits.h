// Curved slits joined with their Bezier curves from the curved-slit file.
#ifndef QUIRAN_CURVED_SLITS_H
#define QUIRAN_CURVED_SLITS_H

#include "maskSlits.h"
#include "objectList.h"

#include <string>
#include <vector>

// A curved slit: the slit record's fields and its curve's nine values
// (pixels). A slit whose identifier has no curve keeps the nine at 0.
struct output_arc {
    int id = 0;
    double ra = 0, dec = 0; // degrees
    float x = 0, y = 0;
    float xslit = 0, yslit = 0, dxslit = 0, dyslit = 0;
    float bezier_dy = 0;
    float bezier_x0 = 0, bezier_ax = 0, bezier_bx = 0, bezier_cx = 0;
    float bezier_y0 = 0, bezier_ay = 0, bezier_by = 0, bezier_cy = 0;
    char f = ' ';
};

// Reads curved-slit file text, every line in file order. A malformed line
// or a last line cut short stops the read, as with slit lists.
ListRead readCurves(const std::string& text, std::vector<arc_cat>& curves);

// The last narc records of the mask joined with the curves of equal
// identifier; when several curves match, the last in file order wins.
// The identifiers without any curve are added to unmatched.
std::vector<output_arc> joinCurves(
    const MaskSlits& mask, const std::vector<arc_cat>& curves, std::vector<int>& unmatched);

#endif
