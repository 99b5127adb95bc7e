// quiran_fit: fits a cubic Bezier curve to the outline points of one curved
// object and prints its eight coefficients in the column order of the
// curved-slit Bezier file (ax bx cx x0 ay by cy y0).
//
//   quiran_fit <points file>      (pairs "X Y", pixels)
#include "FieldScanner.h"
#include "ProgramFailure.h"
#include "bezierFit.h"
#include "pointSort.h"
#include "programMain.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The search runs over every point for each of its 23,958 candidates.
const size_t kMostPoints = 99;

// Reads X Y pairs up to the end of the text into entries 1 onwards; false
// with a message when a number does not convert or is not finite, the last
// Y is missing or there are more than kMostPoints pairs.
bool readPoints(
    const std::string& path, std::string text, std::vector<Point>& points, std::string& message)
{
    FieldScanner in(std::move(text));
    points.assign(1, Point{});
    for (;;) {
        if (in.atEnd())
            return true;
        const int xLine = in.line();
        Point p;
        const bool xRead = in.readFloat(p.x);
        const bool cutShort = xRead && in.atEnd();
        if (!xRead || cutShort || !in.readFloat(p.y)) {
            message = path + " line " + std::to_string(cutShort ? xLine : in.line()) + ": "
                + (cutShort ? "the last point has no Y" : "not a number");
            return false;
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            message = path + " line " + std::to_string(in.line()) + ": not a finite number";
            return false;
        }
        if (points.size() > kMostPoints) {
            message = path + " line " + std::to_string(xLine) + ": more than "
                + std::to_string(kMostPoints) + " points";
            return false;
        }
        points.push_back(p);
    }
}

int runFit(int argc, char** argv)
{
    if (argc != 2)
        return 0;
    const std::string path = argv[1];

    std::string text;
    if (!readWholeFile(path, text))
        throw fileFailure("read", path, errno);
    std::vector<Point> points;
    std::string message;
    if (!readPoints(path, std::move(text), points, message))
        throw ProgramFailure(1, message);
    if (points.size() < 3)
        throw ProgramFailure(1,
            path + ": at least two points are needed, found " + std::to_string(points.size() - 1));

    sortPointsByX(points);
    const BezierFit fit = fitBezier(points);
    const BezierCurve& c = fit.curve;
    std::printf("%g %g %g %g ", c.aX, c.bX, c.cX, c.X0);
    std::printf("%g %g %g %g\n", c.aY, c.bY, c.cY, c.Y0);
    if (!fit.found)
        std::fprintf(stderr, "quiran_fit: %s: no curve found (no candidate fits every point)\n",
            path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return programMain("quiran_fit", runFit, argc, argv);
}
