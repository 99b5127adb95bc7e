// quiran_fit end to end. The byte-for-byte cases were worked out by hand.
// In the first three, a candidate of the first level has its inner control
// points at the start's X, so that x(t) = (X3 - X0) t^3 and Cardano's root
// comes out exact, and it fits every point exactly: nothing can beat its
// figure of 0, so the first such candidate in loop order is printed.
// - (0, 1), (30, 61): the very first candidate, control points (0, 1) twice.
// - (0, 1), (30, 31): Y steps are a tenth of twice the X span (6), so the
//   first candidate has control points (0, -14) twice.
// - (0, 0), (1.25, 2.25), (10, 0): X and Y steps 1 and 2 around (5, 0); at
//   X 1.25 the root is t = 0.5 (the cube root, one unit of double precision
//   off, is kept in single precision), where y = 0.75 (dY1 + dY2); the
//   first exact candidate in loop order is dY1 -2, dY2 5: control points
//   (0, -4) and (0, 10).
// - (10, 27.2), (121, -52.6): the grid steps are kept in single precision,
//   the X step 11.1 as 11.1000004, so dX1 -5 puts X1 at 9.999998, a hair
//   left of X0, where no candidate fits exactly; the first exact one has both
//   inner points at X3 (dX1 = dX2 = 5) and Y1 -101.5, Y2 -123.7 (dY1 -4,
//   dY2 -5). Steps computed in double would give X1 = 10 and "111 0 0 ...".
// - points all at one X: no candidate is finite, the inner control points
//   stay at (0, 0) and the heapsort leaves the points (5, 8), (5, 4), (5, 2).
#include "programRun.h"
#include "statusTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kFit = programPath("quiran_fit");

RunResult fitText(const ScratchDir& dir, const std::string& points)
{
    writeText(dir / "points", points);
    return runProgram(kFit, {dir / "points"});
}

struct ExactFit {
    const char* name;
    const char* points;
    const char* curve; // the printed line
};

void PrintTo(const ExactFit& c, std::ostream* os)
{
    *os << c.name;
}

class QuiranFitExact : public ::testing::TestWithParam<ExactFit> { };

TEST_P(QuiranFitExact, PrintsTheFirstExactCandidate)
{
    ScratchDir dir;
    const RunResult r = fitText(dir, GetParam().points);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, GetParam().curve);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuiranFitExact,
    ::testing::Values(ExactFit{"two_points", "30 61\n0 1\n", "30 0 0 0 60 0 0 1\n"},
        ExactFit{"y_steps_from_the_x_span", "0 1\n30 31\n", "30 0 0 0 30 45 -45 1\n"},
        ExactFit{"loop_order_and_ties", "1.25 2.25\n10 0\n0 0\n", "10 0 0 0 -42 54 -12 0\n"},
        ExactFit{"grid_steps_in_single_precision", "10 27.2\n121.0 -52.6\n",
            "111 -333 333 10 -13.2 319.5 -386.1 27.2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuiranFit, NoFiniteCandidateKeepsZeroControlsAndSaysSo)
{
    ScratchDir dir;
    const RunResult r = fitText(dir, "5 2\n5 8\n5 4\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 15 -15 5 -6 24 -24 8\n");
    EXPECT_NE(r.err.find("no curve found"), std::string::npos) << r.err;
}

// ax bx cx x0 ay by cy y0 from the printed line.
std::vector<double> coefficients(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> c;
    double v;
    while (in >> v)
        c.push_back(v);
    return c;
}

double cubic(double a, double b, double c, double d, double t)
{
    return ((a * t + b) * t + c) * t + d;
}

// The printed curve's y where its x reaches x (x(t) increasing on [0, 1]).
double curveYAtX(const std::vector<double>& c, double x)
{
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (cubic(c[0], c[1], c[2], c[3], mid) < x ? lo : hi) = mid;
    }
    return cubic(c[4], c[5], c[6], c[7], lo);
}

void expectLineFit(const std::string& out, const std::vector<double>& xs)
{
    ASSERT_EQ(std::count(out.begin(), out.end(), ' '), 7) << out;
    ASSERT_EQ(out.back(), '\n');
    const std::vector<double> c = coefficients(out);
    ASSERT_EQ(c.size(), 8u) << out;
    const double x0 = xs.front(), x3 = xs.back();
    // End points fixed at the smallest and largest X.
    EXPECT_EQ(c[3], x0);
    EXPECT_EQ(c[7], 2 * x0 + 1);
    // The inner coefficients add up to the span between the end points.
    EXPECT_NEAR(c[0] + c[1] + c[2], x3 - x0, 1e-3 * (x3 - x0));
    EXPECT_NEAR(c[4] + c[5] + c[6], 2 * (x3 - x0), 2e-3 * (x3 - x0));
    for (double x : xs)
        EXPECT_NEAR(curveYAtX(c, x), 2 * x + 1, 0.01) << "x " << x;
}

TEST(QuiranFit, LineGivesTheSameCurveForEveryOrder)
{
    std::vector<std::string> points = {"0 1", "10 21", "20 41", "30 61"};
    std::sort(points.begin(), points.end());
    ScratchDir dir;
    std::string first;
    do {
        const RunResult r = fitText(
            dir, points[0] + "\n" + points[1] + "\n" + points[2] + "\n" + points[3] + "\n");
        ASSERT_EQ(r.status, 0);
        if (first.empty()) {
            first = r.out;
            expectLineFit(first, {0, 10, 20, 30});
        }
        EXPECT_EQ(r.out, first) << points[0] << " | " << points[1] << " | " << points[2];
    } while (std::next_permutation(points.begin(), points.end()));

    // Pairs need not sit one per line.
    EXPECT_EQ(fitText(dir, "20 41 0\n1 30 61 10 21").out, first);
}

// Points on y = 2x + 1 from X 0 to count - 1, in descending order.
std::string linePoints(int count)
{
    std::string text;
    for (int i = count - 1; i >= 0; --i)
        text += std::to_string(i) + " " + std::to_string(2 * i + 1) + "\n";
    return text;
}

TEST(QuiranFit, TakesNinetyNinePoints)
{
    std::vector<double> xs;
    for (int i = 0; i < 99; ++i)
        xs.push_back(i);
    ScratchDir dir;
    const RunResult r = fitText(dir, linePoints(99));
    ASSERT_EQ(r.status, 0) << r.err;
    expectLineFit(r.out, xs);
}

struct FitFailure {
    const char* name;
    const char* points; // nullptr: no file
    const char* mention;
};

void PrintTo(const FitFailure& c, std::ostream* os)
{
    *os << c.name;
}

class QuiranFitFailures : public ::testing::TestWithParam<FitFailure> { };

TEST_P(QuiranFitFailures, ReportedWithStatusOne)
{
    ScratchDir dir;
    if (GetParam().points)
        writeText(dir / "points", GetParam().points);
    const RunResult r = runProgram(kFit, {dir / "points"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(GetParam().mention), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, QuiranFitFailures,
    ::testing::Values(FitFailure{"no_file", nullptr, "points"},
        FitFailure{"empty", "", "at least two points"},
        FitFailure{"one_point", "3 4\n", "at least two points"},
        FitFailure{"odd_count", "1 2\n3 4\n5\n", "points line 3"},
        FitFailure{"word", "1 2\n3 four\n", "points line 2"},
        FitFailure{"x_not_finite", "1 2\n\ninf 4\n", "points line 3: not a finite number"},
        FitFailure{"y_not_finite", "1 2\n3 nan\n", "points line 2: not a finite number"},
        FitFailure{
            "beyond_single_precision", "1 2\n3 1e39\n", "points line 2: not a finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search runs over every point for each of its 23,958 candidates: the
// hundredth point is refused where it stands.
TEST(QuiranFit, RefusesAHundredPoints)
{
    ScratchDir dir;
    for (const int count : {100, 100000}) {
        SCOPED_TRACE(count);
        const RunResult r = fitText(dir, linePoints(count));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quiran_fit: " + (dir / "points") + " line 100: more than 99 points\n");
    }
}

TEST(QuiranFit, WrongArgumentCountIsSilent)
{
    ScratchDir dir;
    writeText(dir / "points", "0 1\n30 61\n");
    for (const auto& args :
        {std::vector<std::string>{}, std::vector<std::string>{dir / "points", "x"}}) {
        const RunResult r = runProgram(kFit, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
    }
}

// Statuses under injected faults: the curve that cannot be printed is a
// failure.
TEST(QuiranFit, StatusTable)
{
    auto inputs = [](const std::string& dir) { writeText(dir + "/points", "30 61\n0 1\n"); };
    auto folderForPoints = [](const std::string& dir) {
        std::remove((dir + "/points").c_str());
        mkdir((dir + "/points").c_str(), 0755);
    };
    const std::vector<std::string> args{"points"};
    expectStatusTable(programPath("quiran_fit"), inputs,
        {
            {"good run", Fault::None, nullptr, args, 0, ""},
            {"standard output full", Fault::StandardOutputFull, nullptr, args, 1,
                "quiran_fit: cannot write standard output: No space left on device\n"},
            {"points file is a folder", Fault::None, folderForPoints, args, 1,
                "quiran_fit: cannot read points: Is a directory\n"},
        });
}

} // namespace
