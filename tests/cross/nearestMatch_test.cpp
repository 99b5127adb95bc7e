// The grid matcher against the plain double loop, and the rules both keep.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "nearestMatch.h"

namespace {

struct Catalogues {
    std::vector<double> sx, sy, gx, gy;
    std::vector<bool> usable;
};

std::vector<int> both(const Catalogues& c, double tol2)
{
    const MatchInput in{c.sx, c.sy, c.gx, c.gy, c.usable, tol2};
    const std::vector<int> plain = matchPlain(in);
    EXPECT_EQ(matchGrid(in), plain);
    return plain;
}

TEST(NearestMatch, StrictlyInsideTheTolerance)
{
    Catalogues c;
    c.gx = {100.0};
    c.gy = {100.0};
    c.usable = {true};
    c.sx = {110.0, 109.999, 100.0, 106.0};
    c.sy = {100.0, 100.0, 90.0, 108.0};
    // 10 px and (6, 8) are exactly at the tolerance of 10 px
    EXPECT_EQ(both(c, 100.0), (std::vector<int>{-1, 0, -1, -1}));
}

TEST(NearestMatch, FirstOfEqualDistancesAndSharedPartners)
{
    Catalogues c;
    // object 0 lies in a later grid cell than object 1, which it ties with
    c.gx = {14.0, 10.0, 12.0, 12.0};
    c.gy = {10.0, 10.0, 10.0, 20.0};
    c.usable = {true, true, false, true};
    // (12, 10) is 2 px from objects 0 and 1 and on top of unusable object 2
    c.sx = {12.0, 12.0, 12.0, 13.0, 11.0};
    c.sy = {10.0, 10.0, 19.0, 10.0, 10.0};
    EXPECT_EQ(both(c, 25.0), (std::vector<int>{0, 0, 3, 0, 1}));
}

TEST(NearestMatch, NoUsableObjectOrNoTolerance)
{
    Catalogues c;
    c.gx = {1.0, 2.0};
    c.gy = {1.0, 2.0};
    c.usable = {false, false};
    c.sx = {1.0};
    c.sy = {1.0};
    EXPECT_EQ(both(c, 100.0), (std::vector<int>{-1}));
    c.usable = {true, true};
    EXPECT_EQ(both(c, 0.0), (std::vector<int>{-1}));
    EXPECT_EQ(both(c, std::nan("")), (std::vector<int>{-1}));
    EXPECT_EQ(both(c, std::numeric_limits<double>::infinity()), (std::vector<int>{0}));
}

TEST(NearestMatch, ValuesThatAreNoPosition)
{
    const double inf = std::numeric_limits<double>::infinity();
    Catalogues c;
    c.gx = {inf, 5.0, 1e300, -1e300, std::nan("")};
    c.gy = {0.0, 5.0, 0.0, 0.0, 0.0};
    c.usable = {true, true, true, true, true};
    c.sx = {inf, std::nan(""), 5.0, 1e300, -inf};
    c.sy = {0.0, 5.0, 5.5, 0.0, 0.0};
    EXPECT_EQ(both(c, 4.0), (std::vector<int>{-1, -1, 1, 2, -1}));
}

// Random catalogues on a lattice of quarter pixels, so that equal distances
// and duplicates are common, with unusable objects mixed in.
Catalogues randomCatalogues(std::mt19937& rng, int ns, int ng, double side)
{
    std::uniform_int_distribution<int> cell(0, static_cast<int>(side * 4));
    std::bernoulli_distribution usable(0.8);
    Catalogues c;
    for (int j = 0; j < ng; ++j) {
        c.gx.push_back(cell(rng) / 4.0);
        c.gy.push_back(cell(rng) / 4.0);
        c.usable.push_back(usable(rng));
    }
    for (int i = 0; i < ns; ++i) {
        c.sx.push_back(cell(rng) / 4.0 - 5.0);
        c.sy.push_back(cell(rng) / 4.0 - 5.0);
    }
    return c;
}

TEST(NearestMatch, GridEqualsPlainLoopOnRandomCatalogues)
{
    std::mt19937 rng(20261214);
    const double tolerances[] = {0.3, 1.0, 2.5, 10.0, 75.0, 1e-6};
    int matched = 0;
    for (int round = 0; round < 20; ++round) {
        const Catalogues c = randomCatalogues(rng, 400, 300 + 37 * round, 50.0 + 20 * round);
        for (double tol : tolerances) {
            SCOPED_TRACE(round);
            SCOPED_TRACE(tol);
            for (int p : both(c, tol * tol))
                matched += p >= 0;
        }
    }
    EXPECT_GT(matched, 10000); // the comparison covered many matches
}

TEST(NearestMatch, GridEqualsPlainLoopWhenAllObjectsShareALine)
{
    Catalogues c;
    for (int j = 0; j < 200; ++j) {
        c.gx.push_back(j * 0.5);
        c.gy.push_back(7.0);
        c.usable.push_back(j % 3 != 0);
    }
    for (int i = 0; i < 300; ++i) {
        c.sx.push_back(i * 0.37 - 3.0);
        c.sy.push_back(7.0 + (i % 5) * 0.2);
    }
    both(c, 0.64);
    both(c, 1e4);
}

} // namespace
