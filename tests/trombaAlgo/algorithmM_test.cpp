#include "algorithmM.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <climits>

#include <set>
#include <sstream>

namespace {

struct Outcome {
    std::string text;
    GapFill fill;
};

Outcome runM(const RecordTable& obj, const RecordTable& comp, const Gap& gap,
    const RunParams& run = params(), ChainSearchMode mode = ChainSearchMode::Fast)
{
    Outcome o;
    o.text = captured([&](FILE* f) {
        o.fill = algorithmM(f, obj, static_cast<int>(obj.size()) - 1, comp,
            static_cast<int>(comp.size()) - 1, run, gap, mode);
    });
    return o;
}

// The object at 500 (d 5, sky 5) needs the strip 490..510: a skip from 480
// to 490, the strip, and its slit 4 pixels (DSLIT) shorter than the strip.
TEST(AlgorithmM, SingleObjectGetsTheStrip490To510)
{
    for (int end : {1000, 560}) {
        const Outcome o = runM(tableOf({rec(1, 500, 1000, 5)}), tableOf({}), gapOf(480, end));
        EXPECT_EQ(o.text, "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n")
            << end;
        EXPECT_EQ(o.fill.lines, 1);
        EXPECT_EQ(o.fill.compulsory, 0);
    }
}

TEST(AlgorithmM, SecondObjectGetsItsOwnStrip)
{
    const Outcome o = runM(
        tableOf({rec(1, 500, 1000, 5), rec(2, 530, 1800, 5)}), tableOf({}), gapOf(480, 1000));
    EXPECT_EQ(o.text,
        "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n"
        "2\t150.252\t-2.502\t530\t1800\t530\t1800\t16\t    8.00\t    5.00\to\n");
}

// Class 4 (strips up to 50 pixels) is the first to reach the compulsory
// object from 480: one strip of 45 pixels holds both, written in y order.
TEST(AlgorithmM, CompulsoryStripWins)
{
    const catalog c = rec(2, 515, 2000, 5, 'C');
    const Outcome o = runM(tableOf({rec(1, 500, 500, 5), c}), tableOf({c}), gapOf(480, 1000));
    EXPECT_EQ(o.text,
        "1\t150.251\t-2.501\t500\t500\t502.5\t500\t41\t    8.00\t    5.00\to\n"
        "2\t150.252\t-2.502\t515\t2000\t502.5\t2000\t41\t    8.00\t    5.00\tC\n");
    EXPECT_EQ(o.fill.lines, 2);
    EXPECT_EQ(o.fill.compulsory, 1);
}

TEST(AlgorithmM, StripOfForty)
{
    const Outcome o = runM(tableOf({rec(1, 220, 1000, 15)}), tableOf({}), gapOf(200, 1000));
    EXPECT_EQ(o.text, "1\t150.251\t-2.501\t220\t1000\t220\t1000\t36\t    8.00\t   15.00\to\n");
}

TEST(AlgorithmM, NothingToLay)
{
    // Starts at or beyond XEND - 2 sky, an empty gap, a reversed gap.
    const RecordTable one = tableOf({rec(1, 500, 1000, 5)});
    for (const Gap& g : {gapOf(990, 1000), gapOf(995, 1000), gapOf(1200, 1000)}) {
        const Outcome o = runM(one, tableOf({}), g);
        EXPECT_EQ(o.text, "");
        EXPECT_EQ(o.fill.lines, 0);
    }
    // Nothing is left over from an earlier gap.
    EXPECT_EQ(runM(one, tableOf({}), gapOf(480, 1000)).fill.lines, 1);
    EXPECT_EQ(runM(tableOf({}), tableOf({}), gapOf(0, 2048)).text, "");
}

// A gap whose start lies left of 0 is tabulated and searched from 0.
TEST(AlgorithmM, GapStartingLeftOfZero)
{
    const Outcome o = runM(tableOf({rec(1, 20, 1000, 5)}), tableOf({}), gapOf(-40, 300));
    EXPECT_EQ(o.text, "1\t150.251\t-2.501\t20\t1000\t20\t1000\t16\t    8.00\t    5.00\to\n");
}

std::multiset<int> writtenIds(const std::string& text)
{
    std::multiset<int> ids;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        ids.insert(std::stoi(line));
    return ids;
}

// Lone objects whose narrowest strip in the tables cannot hold them whole:
// the strip is widened or moved inside the gap, never given up, and the
// slit holds the object from x - d to x + d.
TEST(AlgorithmM, ALoneObjectTheTablesStripCannotHoldIsStillPlaced)
{
    struct Case {
        const char* what;
        catalog object;
        int DSLIT, sky;
        float xslit, dxslit;
    };
    const Case cases[] = {
        {"widened at its own start", rec(1, 500.3f, 1000, 2), 4, 2, 500.5f, 5},
        {"moved back inside the gap's end", rec(1, 2045.5f, 1000, 1), 2, 1, 2045.5f, 3},
        {"a point given a slit a pixel long", rec(1, 500, 1000, 0, 'C'), 10, 5, 500.5f, 1},
    };
    for (const Case& c : cases) {
        RunParams run = params();
        run.DSLIT = c.DSLIT;
        run.sky = c.sky;
        const RecordTable comp = c.object.f == 'C' ? tableOf({c.object}) : tableOf({});
        const Outcome o = runM(tableOf({c.object}), comp, gapOf(0, 2048), run);
        float xslit = 0, dxslit = 0;
        std::istringstream line(o.text);
        std::string skip;
        line >> skip >> skip >> skip >> skip >> skip >> xslit >> skip >> dxslit;
        EXPECT_EQ(o.fill.lines, 1) << c.what;
        EXPECT_EQ(o.fill.compulsory, c.object.f == 'C' ? 1 : 0) << c.what;
        EXPECT_EQ(xslit, c.xslit) << c.what;
        EXPECT_EQ(dxslit, c.dxslit) << c.what;
        EXPECT_TRUE(o.fill.unholdable.empty()) << c.what;
    }
}

// An object whose edge lies within DSLIT/2 of the gap's end fits the gap
// with its sky margin, but no slit inside it holds it: it is not counted,
// and the gap names it.
TEST(AlgorithmM, AnObjectNoSlitOfTheGapHoldsIsNamed)
{
    RunParams run = params();
    run.DSLIT = 1;
    run.sky = 0;
    const catalog edge = rec(2, 2047.75f, 1100, 0);
    const Outcome o
        = runM(tableOf({rec(1, 2047.5f, 300, 0), edge}), tableOf({}), gapOf(2000, 2048), run);
    EXPECT_EQ(writtenIds(o.text), std::multiset<int>{1});
    ASSERT_EQ(o.fill.unholdable.size(), 1u);
    EXPECT_EQ(o.fill.unholdable[0].ID, 2);
}

// Point objects and no sky margin: strips of one pixel, skips of none. The
// gap ends, and no object gets two slits.
TEST(AlgorithmM, PointObjectsWithoutSkyEndQuickly)
{
    RunParams run = params();
    run.sky = 0;
    run.DSLIT = 0;
    run.ySlit = 300;
    RecordTable obj(1);
    for (int i = 0; i < 60; ++i)
        obj.push_back(rec(i + 1, 100 + 7 * i + (i % 3) * 0.5f, 40 * i, 0));
    for (ChainSearchMode mode : {ChainSearchMode::Fast, ChainSearchMode::Literal}) {
        const Outcome o = runM(obj, tableOf({}), gapOf(100, 600), run, mode);
        const std::multiset<int> ids = writtenIds(o.text);
        EXPECT_GT(ids.size(), 0u);
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    }
}

// A sky margin at either end of the int range (a command-line value far out
// of reason) and objects whose d is hugely negative, so that they still
// count as inside the gap: the strip tables are built without overflow.
TEST(AlgorithmM, SkyMarginsAtTheEndsOfTheIntRange)
{
    const catalog c = rec(2, 520, 1500, -3e9f, 'C');
    const RecordTable obj = tableOf({rec(1, 500, 1000, -3e9f), c}), comp = tableOf({c});
    for (int sky : {INT_MIN, INT_MAX}) {
        RunParams run = params();
        run.sky = sky;
        const Outcome o = runM(obj, comp, gapOf(100, 700), run);
        EXPECT_LE(o.fill.lines, 2) << sky;
    }
}

} // namespace
