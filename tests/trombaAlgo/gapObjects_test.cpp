// The objects a gap offers a strip by x must be exactly those a scan of the
// whole gap finds, in the same order, whatever the strips before it took:
// a layout weighed on the near ones alone must be the one laid.
#include "fixtures.h"
#include "gapObjects.h"
#include "stripMends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The records of table[1..] not taken, in order; marks for the objects come
// first, then those of the compulsory table.
RecordRefs notTaken(const RecordTable& table, const Taken& taken, size_t first)
{
    RecordRefs left;
    for (size_t i = 1; i < table.size(); ++i)
        if (!taken[first + i - 1])
            left.push_back(&table[i]);
    return left;
}

TEST(GapObjects, NearObjectsAreThoseAWholeScanFindsForEveryStrip)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto draw
            = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        RunParams run = params();
        run.sky = draw(-8, 8); // a negative margin lets members reach further out
        run.DSLIT = draw(0, 5);
        RecordTable obj(1), comp(1);
        for (int i = 1; i <= draw(1, 300); ++i) {
            const bool compulsory = draw(0, 5) == 0;
            // Extents below 0 too: nonsense input the membership test still reads.
            catalog r = rec(i, draw(0, 20480) / 10.0f, static_cast<float>(draw(1, 2440)),
                draw(-30, 120) / 10.0f, compulsory ? 'C' : 'o');
            obj.push_back(r);
            if (draw(0, 9) == 0)
                obj.push_back(r); // the same record twice
            if (compulsory)
                comp.push_back(r);
        }
        const GapObjects gap(
            obj, static_cast<int>(obj.size()) - 1, comp, static_cast<int>(comp.size()) - 1, run);
        Taken taken = gap.noneTaken();
        for (size_t i = 1; i < obj.size(); ++i)
            if (draw(0, 3) == 0)
                gap.take(&obj[i], taken);
        std::vector<float> ys;
        for (int strip = 0; strip < 200; ++strip) {
            const int start = draw(-20, 2060);
            const int width = draw(1, 160);
            RecordRefs nearObj, nearComp;
            gap.near(taken, start, static_cast<long long>(start) + width, nearObj, nearComp);
            const RecordRefs allObj = notTaken(obj, taken, 0);
            const RecordRefs allComp = notTaken(comp, taken, obj.size() - 1);
            const Laid fromNear = placeStrip(nearObj, nearComp, start, width, run, ys);
            const Laid fromAll = placeStrip(allObj, allComp, start, width, run, ys);
            ASSERT_EQ(fromNear.placed, fromAll.placed)
                << "seed " << seed << " strip " << start << "+" << width;
            // What a strip starting there or later holds still matters from
            // any x at or left of its start.
            const long long from = start - draw(0, 5);
            for (const catalog* o : fromAll.placed) {
                const bool compulsory = o >= &comp[0] && o < &comp[0] + comp.size();
                const size_t mark = compulsory ? obj.size() - 1 + static_cast<size_t>(o - &comp[1])
                                               : static_cast<size_t>(o - &obj[1]);
                ASSERT_TRUE(gap.reaches(mark, from))
                    << "seed " << seed << " strip " << start << "+" << width << " object " << o->ID
                    << " from " << from;
            }
        }
    }
}

// A compulsory object standing in both tables and twice in the objects'
// lines, beside another object at the same x.
class GapObjectTwins : public ::testing::Test {
protected:
    const catalog c = rec(1, 500, 1000, 2, 'C');
    const catalog other = rec(2, 500, 1400, 2);
    const RecordTable obj = tableOf({c, other, c});
    const RecordTable comp = tableOf({c});
    const GapObjects gap{obj, 3, comp, 1, params()};
    Taken taken = gap.noneTaken();
};

// Taking a record takes its twins: the same object in the compulsory table
// and a second copy of its line, but no other object at the same x.
TEST_F(GapObjectTwins, TakingARecordTakesEveryEqualOne)
{
    gap.take(&comp[1], taken);
    EXPECT_EQ(taken, (Taken{1, 0, 1, 1}));
}

// The marks a take sets are those of records not taken before, so that
// clearing them takes back exactly that take; a record left of where every
// later strip starts, by more than a member can lie outside its strip, no
// longer matters.
TEST_F(GapObjectTwins, ATakeTellsTheMarksItSetAndWhichStillMatter)
{
    gap.take(&obj[2], taken);
    const Taken before = taken;
    std::vector<size_t> marks;
    gap.take(&obj[1], taken, &marks);
    gap.take(&obj[2], taken, &marks); // already taken: no mark
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<size_t>{0, 2, 3}));
    for (size_t m : marks)
        taken[m] = 0;
    EXPECT_EQ(taken, before);
    EXPECT_TRUE(gap.reaches(0, 500));
    EXPECT_TRUE(gap.reaches(3, 501));
    EXPECT_TRUE(gap.reaches(1, 502));
    EXPECT_FALSE(gap.reaches(0, 510));
}

} // namespace
