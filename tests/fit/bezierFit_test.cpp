// The figure of merit of a candidate Bezier curve.
#include "bezierFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(BezierFigure, ZeroCubicTermNeverFits)
{
    // Control points at thirds of a straight line: x(t) has no t^3 term.
    const BezierCurve c = bezierFromControls({0, 1}, {10, 21}, {20, 41}, {30, 61});
    EXPECT_EQ(c.aX, 0.0f);
    const std::vector<Point> points = {{}, {0, 1}, {15, 31}, {30, 61}};
    EXPECT_TRUE(std::isinf(bezierFigure(c, points)));
}

TEST(BezierFigure, ResidualsAreTakenInYAtThePointsX)
{
    // x(t) = 30 t^3, y(t) = 60 t^3 + 1: the point (30, 65) lies 4 above the curve.
    const BezierCurve c = bezierFromControls({0, 1}, {0, 1}, {0, 1}, {30, 61});
    EXPECT_EQ(bezierFigure(c, {{}, {0, 1}, {30, 61}}), 0.0f);
    EXPECT_EQ(bezierFigure(c, {{}, {0, 1}, {30, 65}}), 16.0f);
}

} // namespace
