// Cubic Bezier fit of outline points (pixels) by a three-level grid search
// over the two inner control points; the end points are fixed at the first
// and last point. Each point's residual is taken in Y at the curve parameter
// where the curve reaches the point's X (Cardano's formula).
#ifndef QUIRAN_BEZIER_FIT_H
#define QUIRAN_BEZIER_FIT_H

#include "pointSort.h"

#include <vector>

// x(t) = aX t^3 + bX t^2 + cX t + X0, likewise y(t), t in [0, 1], pixels.
struct BezierCurve {
    float aX = 0, bX = 0, cX = 0, X0 = 0;
    float aY = 0, bY = 0, cY = 0, Y0 = 0;
};

struct ControlPoint {
    float x = 0, y = 0; // pixels
};

// Power-basis coefficients of the curve with control points p0, p1, p2, p3.
BezierCurve bezierFromControls(ControlPoint p0, ControlPoint p1, ControlPoint p2, ControlPoint p3);

// Sum of squared Y residuals (pixels squared) of points 1 to points.size() - 1;
// +infinity when a point has no single real parameter (or aX is 0).
float bezierFigure(const BezierCurve& curve, const std::vector<Point>& points);

struct BezierFit {
    BezierCurve curve;
    bool found = false; // false when no candidate had a finite figure
};

// points: entries 1 to points.size() - 1, sorted by x, at least two.
// Without a finite candidate the inner control points stay at (0, 0).
BezierFit fitBezier(const std::vector<Point>& points);

#endif
