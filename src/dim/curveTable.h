// The curves of a curved-slit Bezier file, in file order, and the X geometry
// they give a curved object (pixels).
#ifndef QUIRAN_CURVE_TABLE_H
#define QUIRAN_CURVE_TABLE_H

#include "objectList.h"

#include <vector>

// The last curve whose id equals id, or nullptr when there is none.
const arc_cat* lastCurveOf(const std::vector<arc_cat>& curves, int id);

// Half the X span between the curve's end points (never negative), and its
// X midpoint.
void curveXGeometry(const arc_cat& curve, float& x, float& halfExtent);

#endif
