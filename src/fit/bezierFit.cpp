/*
 * Fits a cubic Bezier curve to sorted outline points by grid search. fitBezier proposes inner
 * control points, bezierFromControls turns each set of four into power-basis coefficients, and
 * bezierFigure scores the curve by solving x(t) = x for each point and summing the squared Y
 * misses. Each of the three search levels re-centres on the previous best candidate with a tenfold
 * finer step.
 */
#include "bezierFit.h"

#include <cmath>
#include <limits>

// The search keeps its values in single precision and evaluates every
// expression in double; both matter for which candidate wins.

BezierCurve bezierFromControls(ControlPoint p0, ControlPoint p1, ControlPoint p2, ControlPoint p3)
{
    BezierCurve c;
    c.X0 = p0.x;
    c.Y0 = p0.y;
    // Power-basis conversion, each coefficient rounded to float: cX = 3(p1 - p0), bX = 3(p2 - p1)
    // - cX, aX = p3 - p0 - cX - bX, with aX built from the rounded cX and bX. Controls evenly
    // spaced in X, say 0, 1, 2, 3, give cX = 3, bX = 0, aX = 0, which bezierFigure scores as
    // infinite.
    c.cX = static_cast<float>(3.0 * (static_cast<double>(p1.x) - p0.x));
    c.bX = static_cast<float>(3.0 * (static_cast<double>(p2.x) - p1.x) - c.cX);
    c.aX = static_cast<float>(static_cast<double>(p3.x) - p0.x - c.cX - c.bX);
    c.cY = static_cast<float>(3.0 * (static_cast<double>(p1.y) - p0.y));
    c.bY = static_cast<float>(3.0 * (static_cast<double>(p2.y) - p1.y) - c.cY);
    c.aY = static_cast<float>(static_cast<double>(p3.y) - p0.y - c.cY - c.bY);
    return c;
}

float bezierFigure(const BezierCurve& c, const std::vector<Point>& points)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // With aX = 0 these are infinite or not a number, and so is disc below.
    const float a2 = static_cast<float>(static_cast<double>(c.bX) / c.aX);
    const float a1 = static_cast<float>(static_cast<double>(c.cX) / c.aX);
    // Dividing x(t) = xn by aX gives t^3 + a2 t^2 + a1 t + a0 with a0 = (X0 - xn)/aX. q and r are
    // Cardano's terms for it, and q does not depend on the point.
    const float q = static_cast<float>(a1 / 3.0 - static_cast<double>(a2) * a2 / 9.0);
    float var = 0;
    for (std::size_t n = 1; n < points.size(); ++n) {
        const double xn = points[n].x, yn = points[n].y;
        const float r
            = static_cast<float>((static_cast<double>(a1) * a2 - 3.0 * (c.X0 - xn) / c.aX) / 6.0
                - static_cast<double>(a2) * a2 * a2 / 27.0);
        const float disc
            = static_cast<float>(static_cast<double>(q) * q * q + static_cast<double>(r) * r);
        // A negative discriminant means three real parameters reach this X, so the point has no
        // single residual and the whole candidate is rejected. The negated test also catches
        // not-a-number.
        if (!(disc >= 0))
            return infinity;
        const double root = std::sqrt(static_cast<double>(disc));
        const float s1 = static_cast<float>(std::cbrt(r + root));
        // Cardano's single real root, used without clamping to [0, 1].
        const float t = static_cast<float>(s1 + std::cbrt(r - root) - a2 / 3.0);
        const double tt = t;
        const double y = c.aY * tt * tt * tt + c.bY * tt * tt + c.cY * tt + c.Y0;
        var = static_cast<float>(var + (y - yn) * (y - yn));
    }
    return var;
}

BezierFit fitBezier(const std::vector<Point>& points)
{
    const ControlPoint start{points[1].x, points[1].y};
    const ControlPoint end{points.back().x, points.back().y};
    ControlPoint centre1{static_cast<float>((static_cast<double>(start.x) + end.x) / 2),
        static_cast<float>((static_cast<double>(start.y) + end.y) / 2)};
    ControlPoint centre2 = centre1;
    const float deltaX = static_cast<float>(static_cast<double>(end.x) - start.x);
    const float deltaY = static_cast<float>(2.0 * deltaX);

    ControlPoint best1, best2; // (0, 0) until a candidate wins
    float minvar = std::numeric_limits<float>::infinity();
    const double levelDivisor[3] = {1.0, 10.0, 100.0};
    for (double divisor : levelDivisor) {
        // Steps are a tenth, hundredth and thousandth of the X span, doubled for Y. With start.x 0
        // and end.x 100, X offsets run to ±50, ±5 and ±0.5 around the centre.
        const float scalaX = static_cast<float>(deltaX / 10.0 / divisor);
        const float scalaY = static_cast<float>(deltaY / 10.0 / divisor);
        for (int dX1 = -5; dX1 <= 5; ++dX1)
            for (int dY1 = -5; dY1 <= 5; ++dY1)
                for (int dX2 = dX1; dX2 <= 5; ++dX2)
                    for (int dY2 = -5; dY2 <= 5; ++dY2) {
                        const ControlPoint p1{
                            static_cast<float>(centre1.x + dX1 * static_cast<double>(scalaX)),
                            static_cast<float>(centre1.y + dY1 * static_cast<double>(scalaY))};
                        const ControlPoint p2{
                            static_cast<float>(centre2.x + dX2 * static_cast<double>(scalaX)),
                            static_cast<float>(centre2.y + dY2 * static_cast<double>(scalaY))};
                        const float var
                            = bezierFigure(bezierFromControls(start, p1, p2, end), points);
                        if (minvar > var) { // never true for a figure that is not a number
                            minvar = var;
                            best1 = p1;
                            best2 = p2;
                        }
                    }
        // A level with no finite figure leaves the centres at the last winner, or at (0, 0).
        centre1 = best1;
        centre2 = best2;
    }

    BezierFit fit;
    fit.curve = bezierFromControls(start, best1, best2, end);
    fit.found = minvar < std::numeric_limits<float>::infinity();
    return fit;
}
