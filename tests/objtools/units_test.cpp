// The numeric building blocks of quiran_dim and quiran_fit on their own.
#include "bezierFit.h"
#include "pointSort.h"
#include "sexagesimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct TokenCase {
    const char* token;
    double ra;   // degrees
    double dec;  // degrees
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.token << '"'; }

class SexagesimalTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(SexagesimalTokens, ConvertToDegrees)
{
    EXPECT_DOUBLE_EQ(raTokenToDegrees(GetParam().token), GetParam().ra);
    EXPECT_DOUBLE_EQ(decTokenToDegrees(GetParam().token), GetParam().dec);
}

INSTANTIATE_TEST_SUITE_P(Tokens, SexagesimalTokens, ::testing::Values(
    TokenCase{"12:30:00", 187.5, 12.5},
    TokenCase{"00:00:01", 1.0 / 240, 1.0 / 3600},
    TokenCase{"12.9:00:00", 180, 12},         // fraction of the first part dropped
    TokenCase{"-45:30:00", -682.5, -45.5},
    TokenCase{"-00:30:00", -7.5, -0.5},       // sign from the character
    TokenCase{"+10:15:00", 153.75, 10.25},
    TokenCase{"-00:15:00", -3.75, -0.25},
    TokenCase{"12:30", 187.5, 12.5},          // missing parts count as 0
    TokenCase{"", 0, 0}));

TEST(PointSort, SortsDistinctXLikeAnyCorrectSort)
{
    std::mt19937 random(7);
    for (size_t n = 2; n <= 40; ++n) {
        std::vector<Point> points(n + 1);
        for (size_t i = 1; i <= n; ++i)
            points[i] = Point{static_cast<float>(i), static_cast<float>(100 + i)};
        std::shuffle(points.begin() + 1, points.end(), random);
        sortPointsByX(points);
        for (size_t i = 1; i <= n; ++i) {
            EXPECT_EQ(points[i].x, static_cast<float>(i)) << "n " << n;
            EXPECT_EQ(points[i].y, 100.0f + i) << "n " << n;  // Y moves with its X
        }
    }
}

TEST(PointSort, EqualXEndInTheHeapsortsOrder)
{
    // By hand: building the heap sifts (0, 10) down, and of its two children
    // with equal X the left one, (1, 20), moves up (the right one only when
    // its X is strictly greater). The first extraction puts (1, 20) last and
    // (1, 30) first; the second puts (1, 30) in the middle.
    std::vector<Point> points = {{}, {0, 10}, {1, 20}, {1, 30}};
    sortPointsByX(points);
    EXPECT_EQ(points[1].y, 10.0f);
    EXPECT_EQ(points[2].y, 30.0f);
    EXPECT_EQ(points[3].y, 20.0f);
}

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
