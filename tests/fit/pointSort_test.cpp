// The heapsort of outline points by X.
#include "pointSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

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
            EXPECT_EQ(points[i].y, 100.0f + i) << "n " << n; // Y moves with its X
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

} // namespace
