#include "fixtures.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> ids(const RecordTable& t, int n)
{
    std::vector<int> result;
    for (int i = 1; i <= n; ++i)
        result.push_back(t[i].ID);
    return result;
}

TEST(SelectStrip, EmptyTablesGiveNothing)
{
    const RunParams run = params();
    RecordTable none = tableOf({}), out;
    EXPECT_EQ(select(none, 0, 100, 40, out, run), 0);
    EXPECT_EQ(place(none, 0, out, 100, 40, none, 0, run), 0);
}

struct Membership {
    float x, d;
    bool fits;
};

class StripMembership : public ::testing::TestWithParam<Membership> { };

// Strip at 100, 40 wide, sky 5: centre 120, usable half width 15. The
// distance to the centre is truncated before the comparison.
TEST_P(StripMembership, TruncatedDistanceAgainstUsableHalfWidth)
{
    const Membership m = GetParam();
    RecordTable in = tableOf({rec(1, m.x, 1000, m.d)}), out;
    EXPECT_EQ(select(in, 1, 100, 40, out, params()), m.fits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, StripMembership,
    ::testing::Values(Membership{120, 15, true}, Membership{120, 16, false},
        Membership{134.9f, 1, true}, Membership{135, 1, false}, Membership{105.1f, 1, true},
        Membership{105, 1, false}));

TEST(SelectStrip, KeepsInputOrder)
{
    RecordTable in = tableOf({rec(3, 110, 2000, 1), rec(1, 300, 100, 1), rec(2, 125, 50, 1)}), out;
    ASSERT_EQ(select(in, 3, 100, 40, out, params()), 2);
    EXPECT_EQ(ids(out, 2), (std::vector<int>{3, 2}));
}

TEST(PlaceSlits, CompulsoryAloneCountTwiceInTheirValue)
{
    RecordTable comp = tableOf({rec(1, 120, 500, 5, 'C'), rec(2, 118, 1300, 5, 'C')});
    RecordTable none = tableOf({}), slit;
    EXPECT_EQ(place(none, 0, slit, 100, 40, comp, 2, params()), 200002);
}

struct Spacing {
    int ySlit;
    float gap; // y distance of the upper object above the lower one
    int compulsory; // value with both compulsory
    int ordinary; // value with both ordinary
};

class SlitSpacing : public ::testing::TestWithParam<Spacing> { };

// Compulsory objects compare the truncated distance, ordinary ones the exact
// one; both need a full ySlit.
TEST_P(SlitSpacing, UpperObjectNeedsAFullPitch)
{
    const Spacing s = GetParam();
    RunParams run = params();
    run.ySlit = s.ySlit;
    run.ExtraLArea = run.ExtraHArea = 5000; // bounds far away
    RecordTable two = tableOf({rec(1, 120, 100, 5, 'C'), rec(2, 120, 100 + s.gap, 5, 'C')});
    RecordTable none = tableOf({}), slit;
    EXPECT_EQ(place(none, 0, slit, 100, 40, two, 2, run), s.compulsory);
    EXPECT_EQ(place(two, 2, slit, 100, 40, none, 0, run), s.ordinary);
}

INSTANTIATE_TEST_SUITE_P(Pitch, SlitSpacing,
    ::testing::Values(Spacing{700, 699.9f, 100001, 1}, Spacing{700, 700, 200002, 2},
        Spacing{1700, 1699.9f, 100001, 1}, Spacing{1700, 1700, 200002, 2}));

// With both losses 0 on the command line the lowest slit may sit at -478
// and the highest at 2918 (ySlit 700).
TEST(PlaceSlits, BoundsFollowTheLosses)
{
    const RunParams run = params();
    RecordTable none = tableOf({}), slit;
    const std::pair<float, int> cases[]
        = {{-478, 1}, {-478.5f, 0}, {2918, 1}, {2918.5f, 0}, {1, 1}, {2440, 1}};
    for (const auto& c : cases) {
        RecordTable one = tableOf({rec(1, 120, c.first, 5)});
        EXPECT_EQ(place(one, 1, slit, 100, 40, none, 0, run), c.second) << c.first;
    }
}

// Compulsory slits come first in ascending y, then the ordinary ones in the
// order they were stacked, interval by interval. Compulsory objects also
// stand among the ordinary ones and are not placed twice.
TEST(PlaceSlits, CompulsoryFirstThenStackedIntervals)
{
    const catalog c1 = rec(11, 120, 1000, 5, 'C'), c2 = rec(12, 118, 2000, 5, 'C');
    RecordTable comp = tableOf({c1, c2});
    RecordTable obj
        = tableOf({rec(1, 115, -400, 2), rec(2, 125, 300, 2), c1, c2, rec(3, 120, 2800, 2)});
    RecordTable slit;
    EXPECT_EQ(place(obj, 5, slit, 100, 40, comp, 2, params()), 200005);
    EXPECT_EQ(ids(slit, 5), (std::vector<int>{11, 12, 1, 2, 3}));
}

TEST(PlaceSlits, CompulsoryOutsideItsTestCountsAsOrdinary)
{
    // Within the strip by truncation, but its right edge 135.5 passes 135.
    const catalog c = rec(1, 134.5f, 1000, 1, 'C');
    RecordTable obj = tableOf({c}), comp = tableOf({c}), slit;
    EXPECT_EQ(place(obj, 1, slit, 100, 40, comp, 1, params()), 1);
}

TEST(PlaceSlits, WithdrawnCompulsoryIsNotPlacedAsOrdinary)
{
    const catalog c1 = rec(1, 120, 1000, 5, 'C'), c2 = rec(2, 120, 1500, 5, 'C');
    RecordTable obj = tableOf({c1, c2}), comp = tableOf({c1, c2}), slit;
    EXPECT_EQ(place(obj, 2, slit, 100, 40, comp, 2, params()), 100001);
    EXPECT_EQ(slit[1].ID, 1);
}

TEST(PlaceSlits, MoreThanSixSlitsInOneStripAllFit)
{
    RunParams run = params();
    run.ySlit = 100;
    RecordTable obj(1), none = tableOf({}), slit;
    for (int i = 0; i < 20; ++i)
        obj.push_back(rec(i + 1, 120, 100 + 100 * i, 5));
    EXPECT_EQ(place(obj, 20, slit, 100, 40, none, 0, run), 20);
    EXPECT_EQ(slit[20].ID, 20);
}

} // namespace
