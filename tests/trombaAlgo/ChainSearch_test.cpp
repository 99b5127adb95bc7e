#include "ChainSearch.h"
#include "StripTables.h"
#include "chainChoice.h"
#include "fixtures.h"
#include "stripCore.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Bp {
    int width, value;
};

void setStart(StripTables& t, int s, int p, const std::vector<Bp>& bps)
{
    int values[StripTables::kMaxBreakpoints + 1] = {};
    int widths[StripTables::kMaxBreakpoints + 1] = {};
    for (size_t k = 0; k < bps.size(); ++k) {
        widths[k + 1] = bps[k].width;
        values[k + 1] = bps[k].value;
    }
    t.setBreakpoints(s, p, static_cast<int>(bps.size()), values, widths);
}

using Strips = std::vector<std::pair<int, int>>;

Strips stripsOf(const ChainResult& r)
{
    Strips s;
    for (const ChainStrip& c : r.strips)
        s.emplace_back(c.start, c.breakpoint);
    return s;
}

class ChainSearchModes : public ::testing::TestWithParam<ChainSearchMode> { };

TEST_P(ChainSearchModes, NothingWhenTheGapStartsTooCloseToItsEnd)
{
    StripTables t;
    t.clear(190, 200);
    setStart(t, 0, 190, {{5, 3}});
    const RunParams run = params(); // sky 5: groups start left of 190 only
    ChainSearch search(t, run, gapOf(190, 200), GetParam());
    EXPECT_EQ(search.search(0, 3).total, 0);
    EXPECT_TRUE(search.search(0, 3).strips.empty());
}

// Gap 0..200, sky 5: the first chain with a value wins, then slits per
// pixel of chain length decide.
TEST_P(ChainSearchModes, MoreSlitsPerPixelWins)
{
    StripTables t;
    t.clear(0, 200);
    setStart(t, 0, 0, {{10, 1}, {30, 3}});
    setStart(t, 0, 10, {{10, 1}});
    setStart(t, 0, 20, {{10, 1}});
    setStart(t, 0, 30, {{10, 1}});
    setStart(t, 0, 40, {{10, 2}});
    ChainSearch search(t, params(), gapOf(0, 200), GetParam());
    // 1+1+1 over 30 pixels, then 3+1+2 over 50 pixels.
    EXPECT_EQ(search.search(0, 3).total, 6);
    EXPECT_EQ(stripsOf(search.search(0, 3)), (Strips{{0, 2}, {30, 1}, {40, 1}}));
}

TEST_P(ChainSearchModes, EqualDensityKeepsTheFirstChain)
{
    StripTables t;
    t.clear(0, 200);
    setStart(t, 0, 0, {{10, 1}, {20, 2}});
    for (int p = 10; p <= 40; p += 10)
        setStart(t, 0, p, {{10, 1}});
    ChainSearch search(t, params(), gapOf(0, 200), GetParam());
    // 3 over 30 and 4 over 40 tie: the first stays; the next group starts
    // at 30 and ends with a skip of no width at 50.
    EXPECT_EQ(search.search(0, 3).total, 5);
    EXPECT_EQ(stripsOf(search.search(0, 3)),
        (Strips{{0, 1}, {10, 1}, {20, 1}, {30, 1}, {40, 1}, {50, 0}}));
}

// Gap 60..100, sky 5: once the best ends within 4 sky of the end, plain
// value decides, and an equally dense but larger chain replaces it.
TEST_P(ChainSearchModes, PlainValueNearTheEnd)
{
    StripTables t;
    t.clear(60, 100);
    setStart(t, 0, 60, {{10, 1}, {30, 2}});
    setStart(t, 0, 70, {{10, 1}});
    setStart(t, 0, 80, {{10, 1}});
    setStart(t, 0, 90, {{10, 2}});
    ChainSearch search(t, params(), gapOf(60, 100), GetParam());
    EXPECT_EQ(search.search(0, 3).total, 4);
    EXPECT_EQ(stripsOf(search.search(0, 3)), (Strips{{60, 2}, {90, 1}, {100, 0}}));
}

TEST_P(ChainSearchModes, SkipsCarryTheChainOn)
{
    StripTables t;
    t.clear(0, 300);
    setStart(t, 0, 40, {{10, 1}});
    for (int p = 0; p < 40; ++p)
        t.setSkip(0, p, 40 - p);
    ChainSearch search(t, params(), gapOf(0, 300), GetParam());
    EXPECT_EQ(search.search(0, 3).total, 1);
    EXPECT_EQ(stripsOf(search.search(0, 3)), (Strips{{0, 0}, {40, 1}, {50, 0}}));
}

// A strip of no width would keep every group where it started; the chain
// ends after the first such group.
TEST_P(ChainSearchModes, GroupThatDoesNotMoveEndsTheChain)
{
    StripTables t;
    t.clear(0, 200);
    setStart(t, 0, 50, {{0, 1}});
    ChainSearch search(t, params(), gapOf(50, 200), GetParam());
    EXPECT_EQ(search.search(0, 3).total, 3);
    EXPECT_EQ(stripsOf(search.search(0, 3)), (Strips{{50, 1}, {50, 1}, {50, 1}}));
}

INSTANTIATE_TEST_SUITE_P(Both, ChainSearchModes,
    ::testing::Values(ChainSearchMode::Fast, ChainSearchMode::Literal),
    [](const ::testing::TestParamInfo<ChainSearchMode>& info) {
        return info.param == ChainSearchMode::Fast ? "Fast" : "Literal";
    });

// Classes 3 and 5 hold the same strips, every other class none.
TEST(ChainChoice, EqualSumsKeepTheLowerClass)
{
    StripTables t;
    t.clear(0, 200);
    for (int s : {3, 5}) {
        setStart(t, s, 0, {{40, 1}});
        setStart(t, s, 40, {{40, 2}});
    }
    ChainSearch search(t, params(), gapOf(0, 200), ChainSearchMode::Fast);
    EXPECT_EQ(chooseClass(search), 3);
    setStart(t, 5, 80, {{40, 1}});
    ChainSearch better(t, params(), gapOf(0, 200), ChainSearchMode::Fast);
    EXPECT_EQ(chooseClass(better), 5);
}

TEST(ChainChoice, NothingWorthAnythingGivesClassZeroAndNoChain)
{
    StripTables t;
    t.clear(0, 200);
    ChainSearch search(t, params(), gapOf(0, 200), ChainSearchMode::Fast);
    EXPECT_EQ(chooseClass(search), 0);
    EXPECT_TRUE(chooseChain(search, 0).empty());
}

// The class choice weighs a compulsory slit by 100000; the chain length
// counts it as one slit.
TEST(ChainChoice, ChainLengthCountsSlitsOnly)
{
    StripTables t;
    t.clear(0, 400);
    // Groups of 3 end best at 30, past the compulsory strip at 25; groups
    // of 4 reach it.
    setStart(t, 0, 0, {{10, 1}});
    setStart(t, 0, 10, {{10, 1}});
    setStart(t, 0, 20, {{5, 1}, {10, 2}});
    setStart(t, 0, 25, {{100, 100001}});
    ChainSearch search(t, params(), gapOf(0, 400), ChainSearchMode::Fast);
    const long long three = search.search(0, 3).total;
    const long long four = search.search(0, 4).total;
    EXPECT_EQ(three, 4);
    EXPECT_EQ(four, 100004);
    EXPECT_EQ(three % kStripValueUnit, four % kStripValueUnit);
    // Equal slit counts: groups of 3 are laid.
    EXPECT_EQ(stripsOf(ChainResult{0, chooseChain(search, 0)}), stripsOf(search.search(0, 3)));
}

// Random tables: the fast search returns exactly what the full
// enumeration returns, strips included, and the chain choice takes the
// first group size with most slits.
TEST(ChainSearchFast, SameChainsAsTheFullEnumeration)
{
    std::mt19937 rng(2024);
    auto uniform
        = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 150; ++round) {
        const int start = uniform(0, 40);
        const int end = start + uniform(0, 260);
        RunParams run = params();
        run.sky = uniform(0, 8);
        const int maxCount = round % 3 == 0 ? 6 : 3;
        StripTables t;
        t.clear(start, end);
        for (int s = 0; s < 2; ++s) {
            for (int p = start; p <= end; ++p) {
                const int n = uniform(0, 4) == 0 ? 0 : uniform(0, maxCount);
                std::vector<Bp> bps;
                int w = 0, v = 0;
                for (int k = 0; k < n; ++k) {
                    w += uniform(1, 25);
                    v += uniform(0, 9) == 0 ? 100001 : uniform(1, 2);
                    bps.push_back({w, v});
                }
                setStart(t, s, p, bps);
                if (n == 0 && p < end)
                    t.setSkip(s, p, std::min(uniform(0, 20), end - p));
            }
        }
        ChainSearch fast(t, run, gapOf(start, end), ChainSearchMode::Fast);
        ChainSearch literal(t, run, gapOf(start, end), ChainSearchMode::Literal);
        for (int s = 0; s < 2; ++s) {
            const int largest = maxCount == 6 ? 5 : 10;
            long long bestSlits = 0;
            Strips expected;
            for (int n = 3; n <= largest; ++n) {
                const ChainResult& a = fast.search(s, n);
                const ChainResult& b = literal.search(s, n);
                ASSERT_EQ(a.total, b.total) << "round " << round << " class " << s << " N " << n;
                ASSERT_EQ(stripsOf(a), stripsOf(b))
                    << "round " << round << " class " << s << " N " << n;
                if (a.total % kStripValueUnit > bestSlits) {
                    bestSlits = a.total % kStripValueUnit;
                    expected = stripsOf(a);
                }
            }
            if (largest == 10) {
                EXPECT_EQ(stripsOf(ChainResult{0, chooseChain(fast, s)}), expected);
            }
        }
    }
}

// Tables full of ties: every start holds strips of one density (k units of
// width worth k slits each), so chains of different lengths and strips
// tie on slits per pixel, and near the gap's end on plain value. The fast
// search must keep the same first-enumerated chain as the full one.
TEST(ChainSearchFast, SameChainsOnTablesFullOfTies)
{
    std::mt19937 rng(77);
    auto uniform
        = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const int unit = uniform(0, 1) ? 5 : 10;
        const int start = uniform(0, 20);
        const int end = start + uniform(40, 240);
        RunParams run = params();
        run.sky = uniform(0, 3) * unit / 2;
        StripTables t;
        t.clear(start, end);
        for (int p = start; p <= end; ++p) {
            // Mostly one or two breakpoints, so the full enumeration stays quick.
            const int roll = uniform(0, 9);
            const int n = roll < 2 ? 0 : roll < 6 ? 1 : roll < 9 ? 2 : 3;
            std::vector<Bp> bps;
            for (int k = 1; k <= n; ++k)
                bps.push_back({k * unit, k});
            if (n > 0 && uniform(0, 15) == 0)
                bps.back().value += 100001;
            setStart(t, 0, p, bps);
            if (n == 0 && p < end)
                t.setSkip(0, p, std::min(unit * uniform(0, 2), end - p));
        }
        ChainSearch fast(t, run, gapOf(start, end), ChainSearchMode::Fast);
        ChainSearch literal(t, run, gapOf(start, end), ChainSearchMode::Literal);
        for (int n = 3; n <= 10; ++n) {
            const ChainResult& a = fast.search(0, n);
            const ChainResult& b = literal.search(0, n);
            ASSERT_EQ(a.total, b.total) << "round " << round << " N " << n;
            ASSERT_EQ(stripsOf(a), stripsOf(b)) << "round " << round << " N " << n;
        }
        EXPECT_EQ(stripsOf(ChainResult{0, chooseChain(fast, 0)}),
            stripsOf(ChainResult{0, chooseChain(literal, 0)}))
            << "round " << round;
    }
}

} // namespace
