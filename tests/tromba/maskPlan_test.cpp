/*
 * Unit tests for the mask-planning steps, each fed small tables from tableOf and checked through
 * the identifier lists idsOf reads back. The steps covered are thinning references by extent,
 * dropping curved objects that clash with references, building an x-sorted obstacle table between
 * two sentinels, gap bounds, the slit y range, picking the objects that fit a gap, and removing
 * placed objects. The left-edge tests chain fileRecord, buildRefArc, gapBetween and objectsInGap
 * in the order a mask is planned.
 */
#include "maskPlan.h"
#include "objectTables.h"
#include "testRecords.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Ids = std::vector<int>;

// Only DSLIT and REFDIM are set; every other field keeps its RunParams default.
RunParams clearance(int DSLIT, int REFDIM)
{
    RunParams run;
    run.DSLIT = DSLIT;
    run.REFDIM = REFDIM;
    return run;
}

// Each reference's left end, x - d, is checked against the right end, x + d, of the record just
// before it in the input, even when that record was dropped, so a second call on the survivors can
// drop more.
TEST(Thinning, ComparesWithThePredecessorWhetherItStayedOrNot)
{
    // 110 - 2 = 108 is not beyond 100 + 30; 120 - 5 = 115 is beyond 110 + 2.
    RecordTable ref = tableOf(
        {rec(1, 100, 1000, 30, 'R'), rec(2, 110, 1000, 2, 'R'), rec(3, 120, 1000, 5, 'R')});
    thinByExtent(ref);
    EXPECT_EQ(idsOf(ref), (Ids{1, 3}));
    // The next mask: 115 is not beyond 130.
    thinByExtent(ref);
    EXPECT_EQ(idsOf(ref), (Ids{1}));
}

TEST(Thinning, TouchingExtentsAreDropped)
{
    // 110 - 5 = 105 equals 100 + 5, and a left end must lie strictly beyond the right end before
    // it for the record to stay.
    RecordTable touching = tableOf({rec(1, 100, 1000, 5), rec(2, 110, 1000, 5)});
    thinByExtent(touching);
    EXPECT_EQ(idsOf(touching), (Ids{1}));
    RecordTable apart = tableOf({rec(1, 100, 1000, 5), rec(2, 110.5f, 1000, 5)});
    thinByExtent(apart);
    EXPECT_EQ(idsOf(apart), (Ids{1, 2}));
    RecordTable one = tableOf({rec(1, 100, 1000, 500)});
    thinByExtent(one);
    EXPECT_EQ(idsOf(one), (Ids{1}));
}

// The clash test runs only with at least two references and at least two curved objects; with two
// of each, 3 lies 5 from reference 1 and goes, while 4 at 900 is clear.
TEST(ClashTest, NeedsTwoReferencesAndTwoCurvedObjects)
{
    const RecordTable oneRef = tableOf({rec(1, 500, 1000, 10, 'R')});
    const RecordTable twoRefs = tableOf({rec(1, 500, 1000, 10, 'R'), rec(2, 1500, 1000, 10, 'R')});
    RecordTable oneArc = tableOf({rec(3, 505, 1000, 10, 'A')});
    RecordTable twoArcs = tableOf({rec(3, 505, 1000, 10, 'A'), rec(4, 900, 1000, 10, 'A')});

    RecordTable arcs = oneArc;
    dropClashingArcs(arcs, oneRef);
    EXPECT_EQ(idsOf(arcs), (Ids{3}));
    arcs = oneArc;
    dropClashingArcs(arcs, twoRefs);
    EXPECT_EQ(idsOf(arcs), (Ids{3}));
    arcs = twoArcs;
    dropClashingArcs(arcs, oneRef);
    EXPECT_EQ(idsOf(arcs), (Ids{3, 4}));
    arcs = twoArcs;
    dropClashingArcs(arcs, twoRefs);
    EXPECT_EQ(idsOf(arcs), (Ids{4}));
}

TEST(ClashTest, MeasuresTheTruncatedDistance)
{
    // Reference at 140 with d 5; each curved object has d 5.5, so a distance
    // that truncates to 10 or less clashes.
    const RecordTable ref = tableOf({rec(1, 140, 1000, 5, 'R'), rec(2, 1000, 1000, 5, 'R')});
    RecordTable arc = tableOf({rec(11, 129.1f, 1000, 5.5f, 'A'), // -10.9 -> 10: clash
        rec(12, 150.9f, 1000, 5.5f, 'A'), // 10.9 -> 10: clash
        rec(13, 151, 1000, 5.5f, 'A'), // 11: no clash
        rec(14, 1500, 1000, 5.5f, 'A')});
    dropClashingArcs(arc, ref);
    EXPECT_EQ(idsOf(arc), (Ids{13, 14}));
}

TEST(Obstacles, SortedByXBetweenSentinels)
{
    const RecordTable ref = tableOf({rec(1, 300, 1000, 5, 'R'), rec(2, 900, 1000, 5, 'R')});
    const RecordTable arc = tableOf({rec(3, 500, 1000, 5, 'A'), rec(4, 100, 1000, 5, 'A')});
    const RecordTable refArc = buildRefArc(ref, arc, 40, clearance(5, 3));
    ASSERT_EQ(refArc.size(), 6u);
    // idsOf leaves out slot 0, which holds the left sentinel; the right sentinel, in the last
    // slot, shows as id 0.
    EXPECT_EQ(idsOf(refArc), (Ids{4, 1, 3, 2, 0}));
    EXPECT_EQ(refArc[0].f, 'R');
    EXPECT_EQ(refArc[0].x, 34.5f); // 40 - (2.5 + 3)
    EXPECT_EQ(refArc[5].f, 'R');
    EXPECT_EQ(refArc[5].x, 2053.5f); // 2048 + 2.5 + 3
}

TEST(Obstacles, NoneLeavesOneGapFromTheLeftEdgeTo2048)
{
    const RunParams run = clearance(4, 5);
    const RecordTable refArc = buildRefArc(RecordTable(1), RecordTable(1), 733.75f, run);
    ASSERT_EQ(refArc.size(), 2u);
    // The left sentinel sits at 733.75 - 7 = 726.75, so the gap start comes back to 733.75 and
    // truncates to 733; the right sentinel gives 2048.
    const Gap gap = gapBetween(refArc[0], refArc[1], run);
    EXPECT_EQ(gap.XSTART, 733);
    EXPECT_EQ(gap.XEND, 2048);
}

struct GapCase {
    const char* name;
    catalog left, right;
    int XSTART, XEND;
};

// Names the case in test listings.
void PrintTo(const GapCase& c, std::ostream* os)
{
    *os << c.name;
}

// DSLIT 5 and REFDIM 3: a reference keeps 0.5 DSLIT + REFDIM = 5.5 clear, a
// curved object d + DSLIT div 2 = d + 2.
const GapCase kGaps[] = {
    {"BetweenReferences", rec(0, 34.5f, 1000, 0, 'R'), rec(1, 300, 1000, 99, 'R'), 40, 294},
    {"BetweenCurvedObjects", rec(1, 200, 1000, 10.7f, 'A'), rec(2, 300, 1000, 10.7f, 'A'), 212,
        287},
    {"CurvedThenSentinel", rec(1, 100, 1000, 0, 'A'), rec(0, 2053.5f, 1000, 0, 'R'), 102, 2048},
    {"StartBelowZeroTruncatesTowardZero", rec(0, -13, 1000, 0, 'R'), rec(1, 100, 1000, 0, 'A'), -7,
        98},
    {"Empty", rec(1, 300, 1000, 20, 'A'), rec(2, 310, 1000, 20, 'A'), 322, 288},
};

class GapBounds : public ::testing::TestWithParam<GapCase> { };

TEST_P(GapBounds, FromTheNeighbouringObstacles)
{
    // BetweenCurvedObjects gives 200 + 10.7 + 2 = 212.7, truncated to 212, and 300 - 12.7 = 287.3,
    // truncated to 287; BetweenReferences ignores the d of 99; Empty gives a start of 322 past its
    // end of 288.
    const Gap gap = gapBetween(GetParam().left, GetParam().right, clearance(5, 3));
    EXPECT_EQ(gap.XSTART, GetParam().XSTART);
    EXPECT_EQ(gap.XEND, GetParam().XEND);
}

INSTANTIATE_TEST_SUITE_P(Cases, GapBounds, ::testing::ValuesIn(kGaps),
    [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

TEST(LeftEdge, AnFRecordMovesTheFirstGapStart)
{
    // Everything lies at x 100 or more except an F record at x 40: the first
    // gap starts at 40, so an object at 50 fits in it, and the F record itself
    // is in no table.
    const RunParams run = clearance(4, 5);
    ObjectTables t;
    fileRecord(t, rec(1, 300, 1000, 5, 'R'));
    fileRecord(t, rec(2, 100, 1000, 1, 'o'));
    fileRecord(t, rec(3, 40, 1000, 1, 'F'));
    EXPECT_EQ(idsOf(t.obj), (Ids{2}));
    EXPECT_EQ(idsOf(t.ref), (Ids{1}));
    const RecordTable refArc = buildRefArc(t.ref, t.arc, t.XLEFT, run);
    // The reference at 300 ends the first gap at 300 - (2 + 5) = 293.
    const Gap first = gapBetween(refArc[0], refArc[1], run);
    EXPECT_EQ(first.XSTART, 40);
    EXPECT_EQ(first.XEND, 293);
    const RecordTable candidates = tableOf({rec(4, 50, 1000, 1), rec(5, 45.5f, 1000, 1)});
    // With sky 5 and d 1, the object at 50 has its left margin at 44, inside the gap, while the
    // one at 45.5 reaches 39.5 and is left out.
    EXPECT_EQ(idsOf(objectsInGap(candidates, first, YRange{0, 2440}, 5)), (Ids{4}));
}

TEST(LeftEdge, BelowZeroGivesAFirstGapStartBelowZero)
{
    const RunParams run = clearance(4, 5);
    ObjectTables t;
    fileRecord(t, rec(1, -20.5f, 1000, 0, 'F'));
    EXPECT_EQ(t.XLEFT, -20.5f);
    const RecordTable refArc = buildRefArc(t.ref, t.arc, t.XLEFT, run);
    // The sentinel at -27.5 gives the start back as -20.5, which truncates toward zero to -20.
    EXPECT_EQ(gapBetween(refArc[0], refArc[1], run).XSTART, -20);
}

TEST(SlitYRange, WideLossesOpenTheWholeFrame)
{
    RunParams run;
    run.ySlit = 700;
    run.ExtraLArea = 828;
    run.ExtraHArea = 828;
    // The half pitch here is 350. A loss wider than that opens its side fully; otherwise the bound
    // is the half pitch less the lower loss, or the higher loss plus 2440 less the half pitch,
    // truncated.
    YRange range = slitYRange(run);
    EXPECT_EQ(range.YSTART, 0);
    EXPECT_EQ(range.YEND, 2440);

    run.ySlit = 701; // half pitch 350.5
    run.ExtraLArea = 100;
    run.ExtraHArea = 200;
    range = slitYRange(run);
    EXPECT_EQ(range.YSTART, 250); // int(350.5 - 100)
    EXPECT_EQ(range.YEND, 2289); // int(200 + 2440 - 350.5)

    run.ySlit = 700;
    run.ExtraLArea = 350; // not greater than 350
    run.ExtraHArea = 351;
    range = slitYRange(run);
    EXPECT_EQ(range.YSTART, 0);
    EXPECT_EQ(range.YEND, 2440);
    run.ExtraLArea = 349;
    run.ExtraHArea = 349;
    range = slitYRange(run);
    EXPECT_EQ(range.YSTART, 1);
    EXPECT_EQ(range.YEND, 2439);
}

TEST(GapObjects, BoundsAreInclusiveWithSkyOnBothSides)
{
    const Gap gap{40, 200};
    const YRange range{10, 2000};
    const RecordTable table = tableOf({
        rec(1, 50, 500, 5, 'o'), // left margin exactly 40
        rec(2, 49.9f, 500, 5, 'o'), // 39.9
        rec(3, 190, 500, 5, 'C'), // right margin exactly 200
        rec(4, 190.5f, 500, 5, 'o'), // 200.5
        rec(5, 100, 10, 1, 'o'), // lowest y
        rec(6, 100, 9.5f, 1, 'o'),
        rec(7, 100, 2000, 1, 'o'), // highest y
        rec(8, 100, 2000.5f, 1, 'o'),
    });
    // The last argument is the sky margin: record 1's left margin is 50 - 5 - 5 = 40 and record
    // 3's right margin is 190 + 5 + 5 = 200, both exactly on the gap bounds.
    EXPECT_EQ(idsOf(objectsInGap(table, gap, range, 5)), (Ids{1, 3, 5, 7}));
    EXPECT_EQ(idsOf(objectsInGap(table, Gap{201, 200}, range, 5)), Ids{});
}

TEST(PlacedObjects, AreRemovedByIdentifierKeepingTheOrder)
{
    const RecordTable table
        = tableOf({rec(5, 1, 1000, 0), rec(3, 2, 1000, 0), rec(9, 3, 1000, 0), rec(3, 4, 1000, 0)});
    // Every record with a listed identifier goes, duplicates included; an unknown identifier such
    // as 42 changes nothing, and an empty list returns the table in its order.
    EXPECT_EQ(idsOf(withoutPlaced(table, {3, 42})), (Ids{5, 9}));
    EXPECT_EQ(idsOf(withoutPlaced(table, {})), (Ids{5, 3, 9, 3}));
}

} // namespace
