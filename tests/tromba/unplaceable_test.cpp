#include "maskObstacles.h"
#include "maskPlan.h"
#include "testRecords.h"
#include "unplaceable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

RunParams params(char option, int REFDIM, int DSLIT, int sky)
{
    RunParams run;
    run.option = option;
    run.REFDIM = REFDIM;
    run.DSLIT = DSLIT;
    run.sky = sky;
    run.ySlit = 851;
    run.ExtraLArea = 828;
    run.ExtraHArea = 828;
    return run;
}

// The warnings for one object alone in the quadrant, offered to its one gap
// on one mask and placed on none.
std::string warningsAlone(const catalog& o, const RunParams& run)
{
    const float XLEFT = std::floor(o.x - o.d - static_cast<float>(run.sky));
    const RecordTable refArc = buildRefArc(tableOf({}), tableOf({}), XLEFT, run);
    Unplaceable unplaceable("the formula");
    unplaceable.planned(1, refArc);
    unplaceable.offered(1, tableOf({o}), {}, gapBetween(refArc[0], refArc[1], run));
    char* text = nullptr;
    size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    unplaceable.warn(tableOf({o}), run, err);
    std::fclose(err);
    const std::string warnings(text, size);
    std::free(text);
    return warnings;
}

// Named when the quadrant's left edge cuts the margin so that no strip of
// the algorithm keeps it; a margin cut by less than a pixel may still be
// kept, and is then not named.
TEST(Unplaceable, NamesAnObjectWhoseMarginTheLeftEdgeCutsOnlyWhenNoStripKeepsIt)
{
    struct Case {
        char option;
        float x;
        float d;
        int sky;
        bool named;
    };
    const Case cases[] = {
        {'M', 3.5f, 1.36f, 3, true}, // margin -0.86: no strip from x 0 keeps it
        {'M', 3.2f, 1, 3, false}, // margin -0.8: the strip 0..8 keeps it
        {'M', 3, 1, 3, true}, // margin -1
        {'M', 4.5f, 1.36f, 3, false}, // margin 0.14, inside
        {'N', 3.5f, 1.36f, 3, false}, // N's strips from x 0 keep it
        {'N', 3, 1, 3, true},
    };
    for (const Case& c : cases) {
        const std::string warnings
            = warningsAlone(rec(1, c.x, 1000, c.d), params(c.option, 5, 0, c.sky));
        EXPECT_EQ(!warnings.empty(), c.named) << c.option << " x " << c.x << ": " << warnings;
    }
    EXPECT_EQ(warningsAlone(rec(1, 3.5f, 1000, 1.36f), params('M', 5, 0, 3)),
        "quiran_tromba: warning: object 1 (x 3.5, d 1.36) is placed on no mask: no strip "
        "inside the quadrant holds it: with its margin of 3 pixels (the formula) it reaches "
        "x -0.86, left of x 0\n");
}

const char* const kBox1 = "between x 238 and 282, kept clear of strips around the box of "
                          "reference 1 at x 260";
const char* const kSlit600 = "between x 268 and 332, kept clear of strips around the slit of "
                             "curved object 600 at x 300";

// What a margin reaches into is told as it stands on every mask planned:
// what is in the way on every mask alone, else mask by mask.
TEST(MaskObstacles, TellWhatAMarginReachesIntoOnEveryMask)
{
    const RunParams run = params('M', 20, 4, 10);
    const RecordTable ref = tableOf({rec(1, 260, 1000, 4, 'R')});
    const RecordTable arc = tableOf({rec(600, 300, 1800, 30, 'A')});
    const RecordTable both = buildRefArc(ref, arc, 0, run);
    const RecordTable slitAlone = buildRefArc(tableOf({}), arc, 0, run);
    const RecordTable boxAlone = buildRefArc(ref, tableOf({}), 0, run);
    const float left = 271.99f;
    const float right = 306.79f;

    MaskObstacles one;
    EXPECT_TRUE(one.none());
    EXPECT_EQ(one.reached(left, right, run), "");
    one.planned(1, both);
    EXPECT_EQ(one.reached(left, right, run), std::string(kBox1) + ", and " + kSlit600);
    EXPECT_EQ(one.reached(2040, 2050, run), "past x 2048, the right end of the quadrant");

    MaskObstacles common;
    common.planned(1, both);
    common.planned(2, both);
    common.planned(3, boxAlone);
    EXPECT_EQ(common.reached(left, right, run), kBox1);

    MaskObstacles differ;
    differ.planned(1, slitAlone);
    differ.planned(2, slitAlone);
    differ.planned(3, boxAlone);
    EXPECT_EQ(differ.reached(left, right, run),
        std::string("on masks 1 and 2 ") + kSlit600 + "; on mask 3 " + kBox1);
}

TEST(MaskObstacles, AnObstacleWithoutRoomIsOnePointStripsCannotCross)
{
    const RunParams run = params('N', 0, 0, 2);
    MaskObstacles bare;
    bare.planned(1, buildRefArc(tableOf({rec(5, 500, 1000, 3, 'R')}), tableOf({}), 0, run));
    EXPECT_EQ(bare.reached(498, 502, run),
        "across x 500, which no strip crosses at the box of reference 5 at x 500");
}

} // namespace
