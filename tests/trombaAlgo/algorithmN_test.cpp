#include "fixtures.h"
#include "gapFill.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Outcome {
    std::string text;
    GapFill fill;
};

Outcome runN(const RecordTable& obj, const RecordTable& comp, const Gap& gap,
    const RunParams& run = params())
{
    Outcome o;
    o.text = captured([&](FILE* f) {
        o.fill = algorithmN(f, obj, static_cast<int>(obj.size()) - 1, comp,
            static_cast<int>(comp.size()) - 1, run, gap);
    });
    return o;
}

TEST(SelectStrip2, LeftEdgeInsideAndRightEdgeWithinReach)
{
    const RunParams run = params();
    RecordTable out;
    // Object 500, d 5, sky 5 from 480: width 20 holds it, 19 does not.
    RecordTable one = tableOf({rec(1, 500, 1000, 5)});
    EXPECT_EQ(select2(one, 1, 480, 20, out, run), 1);
    EXPECT_EQ(select2(one, 1, 480, 19, out, run), 0);
    // It may reach out of the strip on the right, up to 150 pixels from its start.
    RecordTable reaching = tableOf({rec(2, 562.5f, 1000, 62.5f)});
    EXPECT_EQ(select2(reaching, 1, 480, 20, out, run), 0);
    EXPECT_EQ(select2(reaching, 1, 480, 150, out, run), 1);
    RecordTable tooFar = tableOf({rec(3, 563, 1000, 63)});
    EXPECT_EQ(select2(tooFar, 1, 480, 150, out, run), 0);
}

// The first width holding the object at 500 is 20 (strip end 510); nothing
// lies behind it, so the strip is stretched to 150 pixels or the gap's end.
// Slits are 2 pixels shorter than the strip, whatever DSLIT is.
TEST(AlgorithmN, SingleObjectStripIsStretched)
{
    RunParams run = params();
    run.DSLIT = 10;
    const RecordTable one = tableOf({rec(1, 500, 1000, 5)});
    Outcome o = runN(one, tableOf({}), gapOf(480, 1000), run);
    EXPECT_EQ(o.text, "1\t150.251\t-2.501\t500\t1000\t555\t1000\t148\t    8.00\t    5.00\to\n");
    EXPECT_EQ(o.fill.lines, 1);
    o = runN(one, tableOf({}), gapOf(480, 560), run);
    EXPECT_EQ(o.text, "1\t150.251\t-2.501\t500\t1000\t520\t1000\t78\t    8.00\t    5.00\to\n");
}

TEST(AlgorithmN, NothingWhenTheGapIsEmptyOrReversed)
{
    const RecordTable one = tableOf({rec(1, 500, 1000, 5)});
    EXPECT_EQ(runN(one, tableOf({}), gapOf(1000, 1000)).text, "");
    EXPECT_EQ(runN(one, tableOf({}), gapOf(1000, 400)).fill.lines, 0);
    EXPECT_EQ(runN(tableOf({}), tableOf({}), gapOf(0, 2048)).text, "");
}

// From 360 on the object (left margin 490, right 510) can be held: strips
// from 360 and left of it give the same line, however far left the gap
// begins, and quickly.
TEST(AlgorithmN, GapBeginningFarLeftOfItsObjects)
{
    const RecordTable one = tableOf({rec(1, 500, 1000, 5)});
    const std::string line
        = "1\t150.251\t-2.501\t500\t1000\t435\t1000\t148\t    8.00\t    5.00\to\n";
    for (int start : {-100000000, -5, 300, 360})
        EXPECT_EQ(runN(one, tableOf({}), gapOf(start, 1000)).text, line) << start;
}

// Four ordinary objects fit from 15 pixels on; the compulsory one needs 60
// and wins. The strip ends at the compulsory object's right margin (160)
// since another object lies behind it; that one gets a stretched strip.
TEST(AlgorithmN, CompulsoryStripAtSixtyBeatsFourOrdinarySlits)
{
    const catalog c = rec(5, 130, 2400, 25, 'C');
    const RecordTable obj = tableOf({rec(1, 110, -400, 0), rec(2, 110, 300, 0),
        rec(3, 110, 1000, 0), rec(6, 200, 1050, 0), rec(4, 110, 1700, 0), c});
    const Outcome o = runN(obj, tableOf({c}), gapOf(100, 400));
    EXPECT_EQ(o.text,
        "1\t150.251\t-2.501\t110\t-400\t130\t-400\t58\t    8.00\t    0.00\to\n"
        "2\t150.252\t-2.502\t110\t300\t130\t300\t58\t    8.00\t    0.00\to\n"
        "3\t150.253\t-2.503\t110\t1000\t130\t1000\t58\t    8.00\t    0.00\to\n"
        "4\t150.254\t-2.504\t110\t1700\t130\t1700\t58\t    8.00\t    0.00\to\n"
        "5\t150.255\t-2.505\t130\t2400\t130\t2400\t58\t    8.00\t   25.00\tC\n"
        "6\t150.256\t-2.506\t200\t1050\t235\t1050\t148\t    8.00\t    0.00\to\n");
    EXPECT_EQ(o.fill.lines, 6);
    EXPECT_EQ(o.fill.compulsory, 1);
}

// Without sky margin a point object may lie inside the pixel its strip
// starts at, which no slit of the strip reaches (a slit begins a pixel in):
// it is left for a later mask. One further on is held whole by a slit whose
// strip is lengthened to reach past it.
TEST(AlgorithmN, PointObjectsWithoutSkyAreHeldWholeOrLeft)
{
    RunParams run = params();
    run.sky = 0;
    const catalog second = rec(2, 150.5f, 1000, 0);
    const Outcome o
        = runN(tableOf({rec(1, 100.5f, 1000, 0), second}), tableOf({}), gapOf(100, 300), run);
    EXPECT_EQ(o.text, slitLine(second, "126", "50"));
    EXPECT_EQ(o.fill.lines, 1);
}

// A sky margin at either end of the int range (a command-line value far out
// of reason) and objects whose d is hugely negative, so that they still
// count as inside the gap: the strips are worked out without overflow.
TEST(AlgorithmN, SkyMarginsAtTheEndsOfTheIntRange)
{
    const catalog c = rec(2, 520, 1500, -3e9f, 'C');
    const RecordTable obj = tableOf({rec(1, 500, 1000, -3e9f), c}), comp = tableOf({c});
    for (int sky : {INT_MIN, INT_MAX}) {
        RunParams run = params();
        run.sky = sky;
        const Outcome o = runN(obj, comp, gapOf(100, 700), run);
        EXPECT_LE(o.fill.lines, 2) << sky;
    }
}

} // namespace
