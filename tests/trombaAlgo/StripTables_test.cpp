#include "StripTables.h"
#include "fixtures.h"

#include <gtest/gtest.h>

namespace {

struct Breakpoint {
    int width, value;
    bool operator==(const Breakpoint& o) const { return width == o.width && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const Breakpoint& b)
{
    return os << "(" << b.width << ", " << b.value << ")";
}

std::vector<Breakpoint> breakpoints(const StripTables& t, int s, int p)
{
    std::vector<Breakpoint> result;
    for (int k = 1; k <= t.count(s, p); ++k)
        result.push_back({t.width(s, p, k), t.value(s, p, k)});
    return result;
}

StripTables tablesFor(const RecordTable& obj, const RecordTable& comp, int start, int end,
    const RunParams& run = params())
{
    StripTables t;
    Gap gap;
    gap.XSTART = start;
    gap.XEND = end;
    computeMatrix(t, obj, static_cast<int>(obj.size()) - 1, comp, static_cast<int>(comp.size()) - 1,
        run, gap);
    return t;
}

TEST(StripTables, GapWithoutObjectsStaysEmpty)
{
    const StripTables t = tablesFor(tableOf({}), tableOf({}), 100, 400);
    for (int s = 0; s < StripTables::kClasses; ++s)
        for (int p = 100; p <= 400; ++p) {
            ASSERT_EQ(t.count(s, p), 0);
            ASSERT_EQ(t.width(s, p, 0), 0);
        }
}

// One object at 500, d 5, sky 5: the strip must cover 490..510.
TEST(StripTables, SingleObjectNeedsTwentyPixelsFrom490)
{
    const StripTables t = tablesFor(tableOf({rec(1, 500, 1000, 5)}), tableOf({}), 300, 1000);
    EXPECT_EQ(t.count(0, 490), 0);
    for (int s = 1; s < StripTables::kClasses; ++s)
        EXPECT_EQ(breakpoints(t, s, 490), (std::vector<Breakpoint>{{20, 1}})) << s;
    EXPECT_EQ(t.count(1, 489), 0);
    EXPECT_EQ(t.count(1, 491), 0);
    // Wider classes reach the object from further left, with wider strips.
    EXPECT_EQ(breakpoints(t, 2, 480), (std::vector<Breakpoint>{{30, 1}}));
    EXPECT_EQ(breakpoints(t, 14, 360), (std::vector<Breakpoint>{{150, 1}}));
    EXPECT_EQ(t.count(14, 359), 0);
}

TEST(StripTables, SkipLandsOnTheObjectsLeftMargin)
{
    const StripTables t = tablesFor(tableOf({rec(1, 500, 1000, 5)}), tableOf({}), 480, 1000);
    for (int p = 480; p < 490; ++p)
        EXPECT_EQ(t.width(1, p, 0), 490 - p) << p;
    // Nothing to skip to behind the object, nor at the gap's end.
    EXPECT_EQ(t.width(1, 491, 0), 0);
    EXPECT_EQ(t.width(1, 1000, 0), 0);
}

TEST(StripTables, SecondObjectAddsABreakpointFromClassFour)
{
    const StripTables t
        = tablesFor(tableOf({rec(1, 500, 1000, 5), rec(2, 530, 1800, 5)}), tableOf({}), 480, 1000);
    for (int s = 1; s <= 3; ++s)
        EXPECT_EQ(breakpoints(t, s, 490), (std::vector<Breakpoint>{{20, 1}})) << s;
    for (int s = 4; s < StripTables::kClasses; ++s)
        EXPECT_EQ(breakpoints(t, s, 490), (std::vector<Breakpoint>{{20, 1}, {50, 2}})) << s;
}

TEST(StripTables, CompulsoryObjectWeighsOneHundredThousand)
{
    const catalog c = rec(2, 515, 2000, 5, 'C');
    const StripTables t = tablesFor(tableOf({rec(1, 500, 500, 5), c}), tableOf({c}), 480, 1000);
    for (int s = 1; s <= 2; ++s)
        EXPECT_EQ(breakpoints(t, s, 490), (std::vector<Breakpoint>{{20, 1}})) << s;
    for (int s = 3; s < StripTables::kClasses; ++s)
        EXPECT_EQ(breakpoints(t, s, 490), (std::vector<Breakpoint>{{20, 1}, {35, 100002}})) << s;
}

// Eight compulsory objects, each needing 15 pixels more than the one before:
// the table keeps the first six.
TEST(StripTables, AtMostSixBreakpoints)
{
    RunParams run = params();
    run.ySlit = 300;
    RecordTable comp(1);
    for (int k = 0; k < 8; ++k)
        comp.push_back(rec(k + 1, 500 + 15 * k, 100 + 300 * k, 5, 'C'));
    const StripTables t = tablesFor(comp, comp, 480, 1000, run);
    std::vector<Breakpoint> expected;
    for (int k = 0; k < 6; ++k)
        expected.push_back({20 + 15 * k, 100001 * (k + 1)});
    EXPECT_EQ(breakpoints(t, 14, 490), expected);
}

// Starts left of 0 are outside the tables; the gap is tabulated from 0.
TEST(StripTables, StartBelowZeroIsClampedToZero)
{
    const StripTables t = tablesFor(tableOf({rec(1, 20, 1000, 5)}), tableOf({}), -40, 300);
    EXPECT_EQ(t.first(), 0);
    EXPECT_EQ(breakpoints(t, 1, 10), (std::vector<Breakpoint>{{20, 1}}));
    EXPECT_EQ(breakpoints(t, 14, 0), (std::vector<Breakpoint>{{30, 1}}));
}

// Without sky margin a point object fits a strip of no width at its own x;
// such a strip would stop the chain search, so one pixel is the narrowest
// breakpoint.
TEST(StripTables, NoBreakpointOfWidthZero)
{
    RunParams run = params();
    run.sky = 0;
    const StripTables t = tablesFor(tableOf({rec(1, 300, 1000, 0)}), tableOf({}), 250, 400, run);
    for (int s = 0; s < StripTables::kClasses; ++s) {
        EXPECT_EQ(breakpoints(t, s, 300), (std::vector<Breakpoint>{{1, 1}})) << s;
        EXPECT_EQ(breakpoints(t, s, 299), (std::vector<Breakpoint>{{1, 1}})) << s;
    }
}

// At start 100 the strip of width 100 is worth 100002 (one compulsory slit,
// one ordinary); one pixel wider a second compulsory object comes in below
// the first, withdraws it and blocks the ordinary one: 100001. The search
// for class 9 (up to 100 pixels) then ends on a width worth no more than
// the last breakpoint, and must stop there.
TEST(StripTables, SearchStopsWhenNoGreaterValueIsFound)
{
    RunParams run = params();
    run.sky = 1;
    run.ySlit = 757;
    const catalog low = rec(3, 190.5f, 1144, 9, 'C'), high = rec(2, 122.5f, 1652, 1, 'C');
    const RecordTable obj = tableOf({rec(1, 193.5f, 824, 5), low, high});
    const RecordTable comp = tableOf({low, high});
    RecordTable strip, slit;
    for (const auto& [width, value] : {std::pair<int, int>{100, 100002}, {101, 100001}}) {
        const int n = select(obj, 3, 100, width, strip, run);
        EXPECT_EQ(place(strip, n, slit, 100, width, comp, 2, run), value) << width;
    }
    const StripTables t = tablesFor(obj, comp, 100, 400, run);
    EXPECT_EQ(t.value(9, 100, t.count(9, 100)), 100001);
    for (int k = 1; k <= t.count(9, 100); ++k)
        EXPECT_GT(t.value(9, 100, k), t.value(9, 100, k - 1));
}

// Random fields, with fractional positions and compulsory objects that
// make strip values go up and down with the width: the breakpoint search
// always ends, and the breakpoints it keeps grow in value.
TEST(StripTables, BreakpointsAlwaysGrow)
{
    unsigned seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % n);
    };
    for (int field = 0; field < 40; ++field) {
        RunParams run = params();
        run.sky = next(3);
        run.ySlit = 200 + next(600);
        RecordTable obj(1), comp(1);
        for (int i = 0; i < 12; ++i) {
            const char f = next(3) == 0 ? 'C' : 'o';
            const catalog r = rec(i + 1, 100 + next(2000) / 10.0f, next(2440), next(40) / 4.0f, f);
            obj.push_back(r);
            if (f == 'C')
                comp.push_back(r);
        }
        const StripTables t = tablesFor(obj, comp, 90, 320, run);
        for (int s = 0; s < StripTables::kClasses; ++s)
            for (int p = 90; p <= 320; ++p) {
                ASSERT_LE(t.count(s, p), StripTables::kMaxBreakpoints);
                for (int k = 1; k <= t.count(s, p); ++k) {
                    ASSERT_GE(t.width(s, p, k), 1);
                    ASSERT_GT(t.value(s, p, k), t.value(s, p, k - 1));
                }
            }
    }
}

} // namespace
