/*
 * Checks how `readArguments` turns command-line text into `RunParams`, including values derived
 * from the preset `DSLIT` and `DSPECT`. It also checks that `skyMargin` and `skyMarginFormula`
 * agree with each other and with the parsed `sky`. Finally it checks that `readConfiguration`
 * reads `REFDIM`, `DSLIT` and `DSPECT` from `config/quiran.cfg` under a root, and throws
 * `ProgramFailure` naming the file.
 */
#include "ProgramFailure.h"
#include "runParams.h"

#include "programRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// `args` is taken by value, so the `char*` pointers into its strings stay valid while
// `readArguments` runs.
RunParams argumentsOf(std::vector<std::string> args, int DSLIT, int DSPECT)
{
    RunParams run;
    // These are preset because derived fields use them: `ySlit` adds `DSPECT` and `sky` adds half
    // of `DSLIT`.
    run.DSLIT = DSLIT;
    run.DSPECT = DSPECT;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    readArguments(argv.data(), run);
    return run;
}

TEST(Arguments, DeriveTheRunParameters)
{
    const RunParams run = argumentsOf(
        {"quiran_tromba", "in", "out", "1.5", "500", "-0.5", "12.9", "4.4", "2.9", "3", "max"}, 5,
        10);
    EXPECT_EQ(run.wSlit, 1.5f);
    EXPECT_EQ(run.ySlit, 511); // int(500 + 10 + 1.5)
    EXPECT_EQ(run.ExtraLArea, 827); // int(-0.5 + 828)
    EXPECT_EQ(run.ExtraHArea, 840); // int(12.9 + 828)
    EXPECT_EQ(run.sky, 6); // int(4.4 + 0.5 + 5 div 2)
    // The text 2.9 yields 2.
    EXPECT_EQ(run.nExp, 2);
    EXPECT_EQ(run.nQuad, 3);
    EXPECT_EQ(run.option, 'm');
    EXPECT_EQ(run.DSLIT, 5);
}

TEST(Arguments, TextThatIsNoNumberReadsAsZero)
{
    // Each numeric slot gets text that is not a number, and the option slot gets an empty string.
    const RunParams run = argumentsOf(
        {"quiran_tromba", "in", "out", "wide", "x", "", "y", "z", "many", "q", ""}, 4, 0);
    EXPECT_EQ(run.wSlit, 0);
    EXPECT_EQ(run.ySlit, 0);
    EXPECT_EQ(run.ExtraLArea, 828);
    EXPECT_EQ(run.ExtraHArea, 828);
    // 0 + 0.5 + 4 / 2 = 2.5, truncated to 2.
    EXPECT_EQ(run.sky, 2);
    EXPECT_EQ(run.nExp, 0);
    EXPECT_EQ(run.nQuad, 0);
    // The empty option string gives its terminating null character.
    EXPECT_EQ(run.option, '\0');
}

// The margin and how messages show it coming from the user's values.
TEST(Arguments, TheSkyMarginAndItsFormula)
{
    struct Case {
        double sky;
        int DSLIT;
        int margin;
        const char* formula;
    };
    // With odd DSLIT 3, (3 - 1) / 2 = 1, so 2.6 + 0.5 + 1 = 4.1 becomes 4. -7.25 + 0.5 = -6.75
    // truncates toward zero to -6. 1e12 is held at the int maximum.
    const Case cases[] = {
        {8, 4, 10, "sky 8 + 0.5 + DSLIT 4 / 2, truncated"},
        {2.6, 3, 4, "sky 2.6 + 0.5 + (DSLIT 3 - 1) / 2, truncated"},
        {-7.25, 0, -6, "sky -7.25 + 0.5 + DSLIT 0 / 2, truncated"},
        {1e12, 4, 2147483647, "sky 1000000000000 + 0.5 + DSLIT 4 / 2, held within the int range"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skyMargin(c.sky, c.DSLIT), c.margin) << c.formula;
        EXPECT_EQ(skyMarginFormula(c.sky, c.DSLIT), c.formula);
    }
    const RunParams run = argumentsOf(
        {"quiran_tromba", "in", "out", "1", "500", "0", "0", "2.6", "1", "1", "M"}, 3, 0);
    EXPECT_EQ(run.sky, skyMargin(2.6, 3));
}

TEST(Configuration, ReadsTheThreeKeysAndZeroForMissingOnes)
{
    ScratchDir dir;
    // The configuration is read from `config/quiran.cfg` under the given root, so the folder must
    // exist first.
    ASSERT_EQ(mkdir((dir / "config").c_str(), 0777), 0);
    writeText(dir / "config/quiran.cfg",
        "; comment\nDSLITX \"99\"\nREFDIM \"7\" ; half box\nDSPECT \"ten\"\n");
    RunParams run;
    run.DSLIT = 3;
    run.DSPECT = 3;
    readConfiguration(dir.path().c_str(), run);
    EXPECT_EQ(run.REFDIM, 7);
    // The key is matched as a line prefix, so `DSLITX` counts as `DSLIT`.
    EXPECT_EQ(run.DSLIT, 99); // the first line that begins with the key
    EXPECT_EQ(run.DSPECT, 0); // not a number
    // Keys missing from a later read are reset to 0, not kept from the earlier read.
    writeText(dir / "config/quiran.cfg", "REFDIM \"7\"\n");
    readConfiguration(dir.path().c_str(), run);
    EXPECT_EQ(run.DSLIT, 0);
    EXPECT_EQ(run.DSPECT, 0);
}

TEST(Configuration, FailuresNameTheFile)
{
    ScratchDir dir;
    RunParams run;
    // A null or empty root is refused before any file is tried.
    EXPECT_THROW(readConfiguration(nullptr, run), ProgramFailure);
    EXPECT_THROW(readConfiguration("", run), ProgramFailure);
    try {
        readConfiguration(dir.path().c_str(), run);
        FAIL() << "a missing configuration was accepted";
    } catch (const ProgramFailure& e) {
        EXPECT_EQ(std::string(e.what()),
            "cannot open configuration " + dir.path()
                + "/config/quiran.cfg: No such file or directory");
    }
}

} // namespace
