#include "shutterBands.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bands = std::vector<std::pair<int, int>>;

// A slit centred at (x, y) with extent dy in Y, pixels.
output_cat slit(float x, float y, float dy, char letter = 'x')
{
    output_cat s;
    s.xslit = x;
    s.yslit = y;
    s.dyslit = dy;
    s.f = letter;
    return s;
}

Bands pairsOf(const ShutterBands& bands)
{
    Bands result;
    for (int k = 0; k < bands.count(); ++k)
        result.emplace_back(bands.lower[k], bands.upper[k]);
    return result;
}

struct BandCase {
    const char* name;
    std::vector<output_cat> slits;
    int nref, narc;
    int tolerance;
    Bands bands;
    int toleranceAfter;
    int stretchedBand;
};

std::ostream& operator<<(std::ostream& out, const BandCase& c)
{
    return out << c.name;
}

class ShutterBandCases : public ::testing::TestWithParam<BandCase> { };

TEST_P(ShutterBandCases, PartitionsTheYRange)
{
    const BandCase& c = GetParam();
    int tolerance = c.tolerance;
    const ShutterBands bands = computeShutterBands(c.slits, c.nref, c.narc, tolerance);
    EXPECT_EQ(pairsOf(bands), c.bands);
    EXPECT_EQ(tolerance, c.toleranceAfter);
    EXPECT_EQ(bands.stretchedBand, c.stretchedBand);
}

// Two strips: x 100 with slits at 60 and 100, x 200 with a tall slit at 120
// (extent 30) and one at 150. With tolerance 10 and 6 the second band comes
// out empty (everything from the first boundary up to the candidate lies
// too close to the slits at 100 and 120); with 4 it does not.
std::vector<output_cat> restartingMask()
{
    return {slit(100, 60, 10), slit(100, 100, 10), slit(200, 120, 30), slit(200, 150, 10)};
}

const BandCase kCases[] = {
    {"EmptyList", {}, 0, 0, 5, {{0, 2440}}, 5, 0},
    {"OnlyReferencesAndCurves",
        {slit(100, 500, 10, 'R'), slit(100, 800, 10, 'R'), slit(300, 900, 40, 'A')}, 2, 1, 5,
        {{0, 2440}}, 5, 0},
    // Exactly 10 from a is not too close.
    {"TwoSlitsOfOneStrip", {slit(100, 500, 10), slit(100, 800, 10)}, 0, 0, 5,
        {{0, 790}, {790, 2440}}, 5, 0},
    // The candidate 520 lies within 10 of c; 505 clears c but not a.
    {"LoweredPastANeighbour", {slit(100, 500, 10), slit(100, 530, 10), slit(200, 515, 10)}, 0, 0, 5,
        {{0, 490}, {490, 2440}}, 5, 0},
    {"DifferentStripsNeverPair", {slit(100, 500, 10), slit(101, 800, 10)}, 0, 0, 5, {{0, 2440}}, 5,
        0},
    // a's lower edge minus the tolerance is 0, not above the band's start.
    {"PairTooCloseToTheBottom", {slit(100, 7, 4), slit(100, 800, 10)}, 0, 0, 5, {{0, 2440}}, 5, 0},
    // Reference boxes and curved slits never form a pair, however they lie.
    {"ReferencesAndCurvesOutsideThePairs",
        {slit(100, 500, 10, 'R'), slit(100, 800, 10), slit(300, 900, 10), slit(300, 1200, 10, 'A')},
        1, 1, 5, {{0, 2440}}, 5, 0},
    // But they hold the boundary off: the reference at 785 pushes 790 down
    // to 775.
    {"ReferenceHoldsTheBoundaryOff",
        {slit(50, 785, 10, 'R'), slit(100, 500, 10), slit(100, 800, 10)}, 1, 0, 5,
        {{0, 775}, {775, 2440}}, 5, 0},
    {"RestartsWithTheToleranceDividedBy1.5", restartingMask(), 0, 0, 10,
        {{0, 91}, {91, 141}, {141, 2440}}, 4, 0},
    // With tolerance 0 a restart would find the same empty band again: the
    // bands found are kept and the last one runs to the top.
    {"EmptyBandAtToleranceZero",
        {slit(100, 60, 10), slit(100, 100, 10), slit(200, 130, 70), slit(300, 120, 10),
            slit(300, 150, 10)},
        0, 0, 0, {{0, 95}, {95, 2440}}, 0, 2},
    // The reference box reaches below 0, so the first boundary is pushed
    // under the band's start: treated as empty, down to tolerance 0.
    {"BoundaryBelowTheStart", {slit(50, 100, 400, 'R'), slit(500, 150, 10), slit(500, 200, 10)}, 1,
        0, 10, {{0, 2440}}, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Examples, ShutterBandCases, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<BandCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '.')
                c = '_';
        return name;
    });

TEST(ShutterBands, LoweredToleranceServesTheNextMask)
{
    int tolerance = 10;
    computeShutterBands(restartingMask(), 0, 0, tolerance);
    ASSERT_EQ(tolerance, 4);
    // With 10 this mask would give 785; with the carried 4 it gives 791.
    const std::vector<output_cat> next = {slit(100, 500, 10), slit(100, 800, 10)};
    const ShutterBands bands = computeShutterBands(next, 0, 0, tolerance);
    EXPECT_EQ(pairsOf(bands), (Bands{{0, 791}, {791, 2440}}));
    EXPECT_EQ(tolerance, 4);
}

TEST(ShutterBands, ToleranceSequenceAtRestarts)
{
    // A slit list whose first band always lies below 0 until the tolerance
    // reaches 0: every step of the sequence is taken.
    const std::vector<output_cat> mask
        = {slit(50, 100, 400, 'R'), slit(500, 150, 10), slit(500, 200, 10)};
    for (int start : {10, 6, 4, 2, 1}) {
        int tolerance = start;
        computeShutterBands(mask, 1, 0, tolerance);
        EXPECT_EQ(tolerance, 0) << "from " << start;
    }
}

TEST(ShutterBands, AbsurdExtentsEndTheSearch)
{
    // An infinite extent is too close to every boundary: the lowering stops
    // below the band's start instead of running on.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<output_cat> mask = {slit(100, 500, 10), slit(100, 800, 10), slit(300, 50, inf)};
    int tolerance = 3;
    const ShutterBands bands = computeShutterBands(mask, 0, 0, tolerance);
    EXPECT_EQ(pairsOf(bands), (Bands{{0, 2440}}));
    EXPECT_EQ(tolerance, 0);
    EXPECT_EQ(bands.stretchedBand, 1);
}

} // namespace
