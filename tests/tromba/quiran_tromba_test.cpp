// Runs quiran_tromba on small object lists in a scratch installation and
// compares its slit lists and reports with expectations worked out by hand:
// first the driver (REFDIM 5, DSLIT 4, DSPECT 10: a reference box line has
// 10 in columns 8 and 9, a curved slit line 2 d), then the gap algorithms M
// and N on the same harness.
#include "programRun.h"
#include "statusTable.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kDashes = "----------------------------------------------------\n";
const std::string kBanner = "TROMBA: SLIT POSITIONING OPTIMIZATION CODE\n" + kDashes;

const std::string kUsage = kDashes + "      TROMBA: SLIT POSITIONING OPTIMIZATION CODE\n" + kDashes
    + "         WRONG INPUT COMMAND LINE: EXIT\n" + kDashes
    + "PAR 1:input file name\n"
      "PAR 2:output file name without extention\n"
      "PAR 3:slit width(pix)\n"
      "PAR 4:spectra length(pix)\n"
      "PAR 5:lower spectra loss (pix)\n"
      "PAR 6:higher spectra loss (pix)\n"
      "PAR 7:minimum sky region required (pix)\n"
      "PAR 8:number of masks\n"
      "PAR 9:quadrant number\n"
      "PAR 10:type of algorithm:N/n=Normal_Opt M/m=Max_Opt\n"
      "    N=do not change object X-dimension distribution\n"
      "    M=get more objects but small ones are favored\n"
    + kDashes;

// The report blocks of one mask of the run below (root "out/field", quadrant 1).
std::string maskReport(int mask, int input, int refs, int comp, int curved, int placed,
    int placedRefs, int placedComp, int placedCurved)
{
    return "### fieldM" + std::to_string(mask) + "Q1.dat ###\n" + "total input objects: "
        + std::to_string(input) + "\n" + "reference objects: " + std::to_string(refs) + "\n"
        + "compulsory objects: " + std::to_string(comp) + "\n" + "curved objects: "
        + std::to_string(curved) + "\n" + "total placed slits: " + std::to_string(placed) + "\n"
        + "placed reference slits: " + std::to_string(placedRefs) + "\n"
        + "placed compulsory slits: " + std::to_string(placedComp) + "\n"
        + "placed curved slits: " + std::to_string(placedCurved) + "\n" + kDashes;
}

class TrombaRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir((dir / "config").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
        configure(5, 4);
    }

    // The test installation's quiran.cfg (DSPECT 10).
    void configure(int REFDIM, int DSLIT)
    {
        writeText(dir / "config/quiran.cfg",
            "; test installation\nREFDIM \"" + std::to_string(REFDIM) + "\"\nDSLIT \""
                + std::to_string(DSLIT) + "\"\nDSPECT \"10\"\n");
    }

    // Slit width 1, spectrum length 500, no losses, sky 5, quadrant 1.
    RunResult run(const std::string& objects, int nExp, const std::string& letter)
    {
        writeText(dir / "objects.txt", objects);
        return runWith({"objects.txt", "out/field", "1", "500", "0", "0", "5", std::to_string(nExp),
            "1", letter});
    }

    RunResult runWith(const std::vector<std::string>& args, const char* quiran = "")
    {
        return runProgram(
            programPath("quiran_tromba"), args, *quiran ? quiran : dir.path().c_str(), dir.path());
    }

    std::string slitList(int mask)
    {
        return readText(dir / ("out/fieldM" + std::to_string(mask) + "Q1.dat"));
    }

    ScratchDir dir;
};

TEST_F(TrombaRun, NineArgumentsGiveTheUsageBlockAndNothingElse)
{
    // The object list does not exist: it is never read.
    const RunResult r = runWith({"missing.txt", "out/field", "1", "500", "0", "0", "5", "1", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(listFolder(dir / "out").empty());
}

TEST_F(TrombaRun, ElevenArgumentsGiveTheUsageBlockToo)
{
    const RunResult r
        = runWith({"missing.txt", "out/field", "1", "500", "0", "0", "5", "1", "1", "N", "extra"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kUsage);
}

TEST_F(TrombaRun, ReferencesAreThinnedAgainOnEachMask)
{
    // Sorted by x: 100 (d 30), 110 (d 2), 120 (d 5). Mask 1 drops 110 (108 is
    // not beyond 130) and keeps 120 (115 is beyond 112, the right end of 110).
    // Mask 2 compares 120 with 100 and drops it (115 is not beyond 130).
    const RunResult r = run("13 150.125 -30.75 120 1800 5 R\n"
                            "11 150.5 -30.25 100 500 30 R\n"
                            "12 150.25 -30.5 110 1200 2 R\n",
        2, "X");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
        kBanner + maskReport(1, 3, 3, 0, 0, 2, 2, 0, 0) + maskReport(2, 2, 2, 0, 0, 1, 1, 0, 0));
    EXPECT_EQ(slitList(1),
        "11\t150.5\t-30.25\t100\t500\t100\t500\t10\t   10.00\t   30.00\tR\n"
        "13\t150.125\t-30.75\t120\t1800\t120\t1800\t10\t   10.00\t    5.00\tR\n");
    EXPECT_EQ(slitList(2), "11\t150.5\t-30.25\t100\t500\t100\t500\t10\t   10.00\t   30.00\tR\n");
}

TEST_F(TrombaRun, EqualPositionsAreOrderedByTheHeapsort)
{
    // Two references at x 500: the sort swaps two equal records, so 62 comes
    // first and 61 is thinned away (500 is not beyond 500).
    const RunResult r = run("61 1 2 500 700 0 R\n"
                            "62 3 4 500 900 0 R\n",
        1, "X");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(slitList(1), "62\t3\t4\t500\t900\t500\t900\t10\t   10.00\t    0.00\tR\n");
}

TEST_F(TrombaRun, NoMasksWritesTheBannerOnly)
{
    const RunResult r = run("11 150.5 -30.25 100 500 30 R\n", 0, "N");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(listFolder(dir / "out").empty());
}

TEST_F(TrombaRun, OneReferenceAndOneOverlappingCurvedObjectAreBothPlaced)
{
    // The clash test needs two of each. The curved object placed on mask 1 is
    // gone from mask 2; the reference is placed again. Ordinary and
    // compulsory objects are not placed with the letter X and stay counted.
    const RunResult r = run("21 10 20 500 1000 10 R\n"
                            "22 10.5 20.5 505 1500 10 A\n"
                            "23 11 21 1000 1000 3 o\n"
                            "24 11.5 21.5 1500 700 3 C\n",
        2, "X");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        kBanner + maskReport(1, 4, 1, 1, 1, 2, 1, 0, 1) + maskReport(2, 3, 1, 1, 0, 1, 1, 0, 0));
    EXPECT_EQ(slitList(1),
        "21\t10\t20\t500\t1000\t500\t1000\t10\t   10.00\t   10.00\tR\n"
        "22\t10.5\t20.5\t505\t1500\t505\t1500\t20\t   20.00\t   10.00\tA\n");
    EXPECT_EQ(slitList(2), "21\t10\t20\t500\t1000\t500\t1000\t10\t   10.00\t   10.00\tR\n");
}

TEST_F(TrombaRun, ACurvedObjectDroppedByTheClashTestReturnsOnTheNextMask)
{
    // Two references and two curved objects: 33 lies 10 from reference 31,
    // less than 5 + 10, and is dropped on mask 1. On mask 2 it is the only
    // curved object left, so no clash test runs and it is placed.
    const RunResult r = run("31 33.5 -5.125 300 1000 10 R\n"
                            "32 33.5 -5.25 900 1000 10 R\n"
                            "33 33.5 -5.375 310 2000 5 A\n"
                            "34 33.5 -5.5 1500 1000 20 A\n",
        3, "x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        kBanner + maskReport(1, 4, 2, 0, 2, 3, 2, 0, 1) + maskReport(2, 3, 2, 0, 1, 3, 2, 0, 1)
            + maskReport(3, 2, 2, 0, 0, 2, 2, 0, 0));
    const std::string refs = "31\t33.5\t-5.125\t300\t1000\t300\t1000\t10\t   10.00\t   10.00\tR\n"
                             "32\t33.5\t-5.25\t900\t1000\t900\t1000\t10\t   10.00\t   10.00\tR\n";
    EXPECT_EQ(
        slitList(1), refs + "34\t33.5\t-5.5\t1500\t1000\t1500\t1000\t40\t   40.00\t   20.00\tA\n");
    EXPECT_EQ(
        slitList(2), refs + "33\t33.5\t-5.375\t310\t2000\t310\t2000\t10\t   10.00\t    5.00\tA\n");
    EXPECT_EQ(slitList(3), refs);
}

TEST_F(TrombaRun, OtherLettersPlaceOnlyReferenceBoxesAndCurvedSlits)
{
    // Lower-case r and a are ordinary objects; records outside the frame and
    // F records count nowhere. The F record at x 40 only moves the left edge.
    const RunResult r = run("51 200.5 10.25 1000 1200 20 R\n"
                            "52 200.75 10.5 400 800 3 r\n"
                            "53 200.25 10.75 600 900 4 C\n"
                            "54 200 11 700 1000 2 a\n"
                            "55 200 11 2049 1000 2 R\n"
                            "56 200 11 1200 2441 2 A\n"
                            "58 200 11 40 1000 2 F\n"
                            "57 200 11 1500 1600 12 A\n",
        1, "Q");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + maskReport(1, 5, 1, 1, 1, 2, 1, 0, 1));
    EXPECT_EQ(slitList(1),
        "51\t200.5\t10.25\t1000\t1200\t1000\t1200\t10\t   10.00\t   20.00\tR\n"
        "57\t200\t11\t1500\t1600\t1500\t1600\t24\t   24.00\t   12.00\tA\n");
}

TEST_F(TrombaRun, AnFRecordMovesTheLeftEdgeSoThatAGapObjectFits)
{
    // sky = int(5 + 0.5 + 4 div 2) = 7. The F record at x 40 puts the first
    // gap at 40..2048, and the compulsory object at 60 (d 5) fits from 48 to
    // 72. Algorithm N takes it in a strip stretched from 40 to 190: column 6
    // = 40 + 150 / 2, column 8 = 150 - 2. Mask 2 has nothing left.
    const RunResult r = run("72 1 2 60 1200 5 C\n"
                            "73 1 2 40 1000 1 F\n",
        2, "n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        kBanner + maskReport(1, 1, 0, 1, 0, 1, 0, 1, 0) + maskReport(2, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(slitList(1), "72\t1\t2\t60\t1200\t115\t1200\t148\t    1.00\t    5.00\tC\n");
    EXPECT_EQ(slitList(2), "");
}

TEST_F(TrombaRun, WithoutTheFRecordTheLeftEdgeReachesTheObjectsMargin)
{
    // Alone in the quadrant, the object still gets its slit: the left edge
    // reaches its margin at 60 - 5 - 7 = 48, not just its x, so the first
    // gap starts at 48. N stretches the strip from 48 to 198: column 6 =
    // 48 + 150 / 2, column 8 = 150 - 2.
    const RunResult r = run("72 1 2 60 1200 5 C\n", 1, "n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + maskReport(1, 1, 0, 1, 0, 1, 0, 1, 0));
    EXPECT_EQ(slitList(1), "72\t1\t2\t60\t1200\t123\t1200\t148\t    1.00\t    5.00\tC\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(TrombaRun, AnEmptyObjectListGivesEmptySlitLists)
{
    const RunResult r = run("", 2, "N");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
        kBanner + maskReport(1, 0, 0, 0, 0, 0, 0, 0, 0) + maskReport(2, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(slitList(1), "");
    EXPECT_EQ(slitList(2), "");
    EXPECT_EQ(
        listFolder(dir / "out"), (std::vector<std::string>{"fieldM1Q1.dat", "fieldM2Q1.dat"}));
}

TEST_F(TrombaRun, MoreReferencesAndCurvedObjectsThanTheOldTablesHeld)
{
    // 12 references and 120 curved objects. References sit at even x with d 0
    // and curved objects at odd x with d 0.5, so no truncated distance is 0 and
    // nothing clashes.
    std::string objects;
    std::string refs;
    std::string curved;
    for (int k = 1; k <= 12; ++k) {
        const std::string id = std::to_string(k);
        const std::string x = std::to_string(150 * k);
        objects += id + " 1 2 " + x + " 300 0 R\n";
        refs += id + "\t1\t2\t" + x + "\t300\t" + x + "\t300\t10\t   10.00\t    0.00\tR\n";
    }
    for (int k = 1; k <= 120; ++k) {
        const std::string id = std::to_string(1000 + k);
        const std::string x = std::to_string(11 + 16 * k);
        objects += id + " 1 2 " + x + " 2000 0.5 A\n";
        curved += id + "\t1\t2\t" + x + "\t2000\t" + x + "\t2000\t1\t    1.00\t    0.50\tA\n";
    }
    const RunResult r = run(objects, 1, "X");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + maskReport(1, 132, 12, 0, 120, 132, 12, 0, 120));
    EXPECT_EQ(slitList(1), refs + curved);
}

TEST_F(TrombaRun, AnEarlierSlitListIsReplaced)
{
    writeText(dir / "out/fieldM1Q1.dat", "old contents\n");
    const RunResult r = run("21 10 20 500 1000 10 R\n", 1, "X");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(slitList(1), "21\t10\t20\t500\t1000\t500\t1000\t10\t   10.00\t   10.00\tR\n");
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{"fieldM1Q1.dat"});
}

// A pitch below one pixel would stack every object in every interval of a
// strip, writing the same object again and again: the run is refused.
TEST_F(TrombaRun, ASlitPitchBelowOnePixelIsRefused)
{
    writeText(dir / "objects.txt", "1 1 2 500 1000 5 C\n2 1 2 500 1500 5 o\n3 1 2 100 9 1 F\n");
    // int(spectrum length + DSPECT 10 + slit width 1).
    const std::pair<const char*, const char*> cases[]
        = {{"-11", "0"}, {"-19", "-8"}, {"-10.5", "0"}};
    for (const auto& [length, pitch] : cases) {
        const RunResult r
            = runWith({"objects.txt", "out/field", "1", length, "0", "0", "5", "1", "1", "M"});
        EXPECT_EQ(r.status, 1) << length;
        EXPECT_EQ(r.out, "") << length;
        EXPECT_EQ(r.err,
            std::string("quiran_tromba: the slit pitch (spectrum length + DSPECT + "
                        "slit width) is ")
                + pitch + " pixels; it must be at least 1\n");
        EXPECT_TRUE(listFolder(dir / "out").empty()) << length;
    }
    // One pixel is enough.
    EXPECT_EQ(
        runWith({"objects.txt", "out/field", "1", "-10", "0", "0", "5", "1", "1", "M"}).status, 0);
}

// A number too large to be finite would run masks without end or close no
// strip: refused before anything is read or written.
TEST_F(TrombaRun, ArgumentsTooLargeToBeFiniteAreRefused)
{
    writeText(dir / "objects.txt", "1 1 2 500 1000 5 C\n");
    const std::vector<std::string> good{
        "objects.txt", "out/field", "1", "500", "0", "0", "5", "1", "1", "M"};
    struct Case {
        int position; // 3 to 9
        const char* value;
        const char* name;
    };
    const Case cases[] = {
        {3, "1e39", "slit width"}, // finite in double, not as the single precision width
        {4, "1e999", "spectrum length"},
        {5, "-1e999", "lower spectrum loss"},
        {6, "1e400", "higher spectrum loss"},
        {7, "1e999", "minimum sky region"},
        {8, "1e999", "number of masks"},
        {9, "-1e999", "quadrant number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = good;
        args[c.position - 1] = c.value;
        const RunResult r = runWith(args);
        EXPECT_EQ(r.status, 1) << c.value;
        EXPECT_EQ(r.out, "") << c.value;
        EXPECT_EQ(r.err,
            "quiran_tromba: PAR " + std::to_string(c.position) + " (" + c.name
                + ") is not a finite number: " + c.value + "\n");
        EXPECT_TRUE(listFolder(dir / "out").empty()) << c.value;
    }
    // Text that is no number still reads as 0, as it always has.
    EXPECT_EQ(
        runWith({"objects.txt", "out/field", "1", "500", "inf", "nan", "5", "1", "1", "M"}).status,
        0);
}

struct BadInput {
    const char* name;
    const char* objects; // written to objects.txt
    const char* objectsArg; // first argument
    const char* root; // second argument
    bool unsetQuiran;
    void (*prepare)(const ScratchDir& dir);
    int argumentCount; // 10, or 9 to ask for the usage block
    const char* err; // "{dir}" stands for the installation root
};

// Names the case in test listings.
void PrintTo(const BadInput& c, std::ostream* os)
{
    *os << c.name;
}

void removeConfiguration(const ScratchDir& dir)
{
    std::remove((dir / "config/quiran.cfg").c_str());
}
void configurationIsAFolder(const ScratchDir& dir)
{
    removeConfiguration(dir);
    mkdir((dir / "config/quiran.cfg").c_str(), 0777);
}
void objectListIsAFolder(const ScratchDir& dir)
{
    mkdir((dir / "objects.d").c_str(), 0777);
}
void slitListIsAFolder(const ScratchDir& dir)
{
    mkdir((dir / "out/fieldM1Q1.dat").c_str(), 0777);
}
void nothing(const ScratchDir&) { }

const char* const kGood = "1 1 2 100 500 5 R\n";

const BadInput kBadInputs[] = {
    {"UnsetQuiran", kGood, "objects.txt", "out/field", true, nothing, 10,
        "quiran_tromba: cannot find the configuration: QUIRAN is not set\n"},
    {"UnsetQuiranBeforeTheArgumentCount", kGood, "objects.txt", "out/field", true, nothing, 9,
        "quiran_tromba: cannot find the configuration: QUIRAN is not set\n"},
    {"MissingConfiguration", kGood, "objects.txt", "out/field", false, removeConfiguration, 10,
        "quiran_tromba: cannot open configuration {dir}/config/quiran.cfg: No such file or "
        "directory\n"},
    {"MissingConfigurationBeforeTheArgumentCount", kGood, "objects.txt", "out/field", false,
        removeConfiguration, 9,
        "quiran_tromba: cannot open configuration {dir}/config/quiran.cfg: No such file or "
        "directory\n"},
    {"UnreadableConfiguration", kGood, "objects.txt", "out/field", false, configurationIsAFolder,
        10, "quiran_tromba: cannot read configuration {dir}/config/quiran.cfg: Is a directory\n"},
    {"MissingObjectList", kGood, "missing.txt", "out/field", false, nothing, 10,
        "quiran_tromba: cannot read object list missing.txt: No such file or directory\n"},
    {"UnreadableObjectList", kGood, "objects.d", "out/field", false, objectListIsAFolder, 10,
        "quiran_tromba: cannot read object list objects.d: Is a directory\n"},
    {"OutputFolderMissing", kGood, "objects.txt", "nowhere/field", false, nothing, 10,
        "quiran_tromba: cannot write slit list nowhere/fieldM1Q1.dat: No such file or directory\n"},
    {"SlitListNameTakenByAFolder", kGood, "objects.txt", "out/field", false, slitListIsAFolder, 10,
        "quiran_tromba: cannot write slit list out/fieldM1Q1.dat: Is a directory\n"},
    {"WordWhereANumberBelongs", "1 1 2 100 500 5 R\n2 1 2 200 600 5 o\n3 1 2 abc 700 5 o\n",
        "objects.txt", "out/field", false, nothing, 10,
        "quiran_tromba: objects.txt:3: malformed record\n"},
    {"BadFieldOnTheSecondLineOfARecord", "1 1 2 100 500 5 R\n2 1 2 200\nzz 5 o\n", "objects.txt",
        "out/field", false, nothing, 10, "quiran_tromba: objects.txt:3: malformed record\n"},
    {"LastRecordWithoutLetter", "1 1 2 100 500 5 R\n2 1 2 200 600 5\n", "objects.txt", "out/field",
        false, nothing, 10,
        "quiran_tromba: objects.txt:2: record cut short by the end of the file\n"},
    {"LastRecordCutShortAcrossLines", "1 1 2 100 500 5 R\n\n2 1 2\n200\n", "objects.txt",
        "out/field", false, nothing, 10,
        "quiran_tromba: objects.txt:3: record cut short by the end of the file\n"},
    // Values the optimiser cannot place: a half-extent of -1e30 overflowed
    // algorithm N, -1e6 took seconds and gigabytes.
    {"NegativeHalfExtent", "1 1 2 100 500 5 R\n7 150 2 600 1000 -1e30 O\n", "objects.txt",
        "out/field", false, nothing, 10, "quiran_tromba: objects.txt:2: malformed record\n"},
    {"PositionNotFinite", "1 1 2 100 500 5 R\n7 150 2 -inf 1000 5 O\n", "objects.txt", "out/field",
        false, nothing, 10, "quiran_tromba: objects.txt:2: malformed record\n"},
    {"HalfExtentNotANumber", "1 1 2 100 500 5 R\n7 150 2 600 1000\nnan A\n", "objects.txt",
        "out/field", false, nothing, 10, "quiran_tromba: objects.txt:3: malformed record\n"},
    // A sky position that is not finite would be written into the slit list.
    {"SkyPositionNotFinite", "1 1 2 100 500 5 R\n7 150 nan 600 1000 5 O\n", "objects.txt",
        "out/field", false, nothing, 10, "quiran_tromba: objects.txt:2: malformed record\n"},
    // Held at the end of the int range, these two would become one object.
    {"IdentifierBeyondTheIntRange", "3000000000 1 2 100 500 5 o\n3000000001 1 2 200 500 5 o\n",
        "objects.txt", "out/field", false, nothing, 10,
        "quiran_tromba: objects.txt:1: malformed record\n"},
};

class TrombaBadInput : public TrombaRun, public ::testing::WithParamInterface<BadInput> { };

TEST_P(TrombaBadInput, EndsWithOneLineOnStandardErrorAndNoSlitList)
{
    const BadInput& c = GetParam();
    writeText(dir / "objects.txt", c.objects);
    writeText(dir / "out/fieldM2Q1.dat", "an earlier run\n");
    c.prepare(dir);
    std::vector<std::string> args{c.objectsArg, c.root, "1", "500", "0", "0", "5", "2", "1", "X"};
    args.resize(c.argumentCount);
    const RunResult r = runProgram(programPath("quiran_tromba"), args,
        c.unsetQuiran ? nullptr : dir.path().c_str(), dir.path());
    std::string err = c.err;
    const size_t mark = err.find("{dir}");
    if (mark != std::string::npos)
        err.replace(mark, 5, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out.find("WRONG INPUT"), std::string::npos);
    // Nothing written, nothing half written, the earlier list untouched.
    std::vector<std::string> expected{"fieldM2Q1.dat"};
    if (c.prepare == slitListIsAFolder)
        expected.insert(expected.begin(), "fieldM1Q1.dat");
    EXPECT_EQ(listFolder(dir / "out"), expected);
    EXPECT_EQ(readText(dir / "out/fieldM2Q1.dat"), "an earlier run\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, TrombaBadInput, ::testing::ValuesIn(kBadInputs),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST_F(TrombaRun, AFailedReadLeavesTheReportUpToTheFailure)
{
    const RunResult r = run("1 1 2 100 500 5 R\n2 x\n", 1, "X");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "quiran_tromba: objects.txt:2: malformed record\n");
}

// Statuses under injected faults: a report or slit list that cannot be
// written is a failure, and no slit list is left half written.
TEST(TrombaStatus, StatusTable)
{
    auto inputs = [](const std::string& dir) {
        mkdir((dir + "/config").c_str(), 0777);
        mkdir((dir + "/out").c_str(), 0777);
        writeText(dir + "/config/quiran.cfg", "REFDIM \"5\"\nDSLIT \"4\"\nDSPECT \"10\"\n");
        std::string objects; // ten reference boxes, each line over 50 bytes
        for (int k = 1; k <= 10; ++k)
            objects
                += std::to_string(k) + " 150.125 -30.75 " + std::to_string(150 * k) + " 1000 5 R\n";
        writeText(dir + "/objects.txt", objects);
    };
    auto args = [](const std::string& root) {
        return std::vector<std::string>{
            "objects.txt", root, "1", "500", "0", "0", "5", "1", "1", "N"};
    };
    StatusCase emptyQuiran{"QUIRAN empty", Fault::None, nullptr, args("out/field"), 1,
        "quiran_tromba: cannot find the configuration: QUIRAN is not set\n", {"out/fieldM1Q1.dat"}};
    emptyQuiran.quiranEmpty = true;
    expectStatusTable(programPath("quiran_tromba"), inputs,
        {
            {"good run", Fault::None, nullptr, args("out/field"), 0, ""},
            {"standard output full", Fault::StandardOutputFull, nullptr, args("out/field"), 1,
                "quiran_tromba: cannot write standard output: No space left on device\n"},
            {"slit list beyond the file size limit", Fault::FileSizeLimit, nullptr,
                args("out/field"), 1,
                "quiran_tromba: cannot write slit list out/fieldM1Q1.dat: File too large\n",
                {"out/fieldM1Q1.dat"}, 400},
            {"read-only output folder", Fault::ReadOnlyFolder, nullptr, args("ro/field"), 1,
                "quiran_tromba: cannot write slit list ro/fieldM1Q1.dat: Permission denied\n",
                {"ro/fieldM1Q1.dat"}},
            emptyQuiran,
            // A failed first read must not read as a missing REFDIM.
            readErrorCase("one read error on the configuration", "config/quiran.cfg", 1,
                args("out/field"), 1,
                "quiran_tromba: cannot read configuration @DIR@/config/quiran.cfg: "
                "Input/output error\n",
                {"out/fieldM1Q1.dat"}),
            readErrorCase("read error on the object list", "objects.txt", 2, args("out/field"), 1,
                "quiran_tromba: cannot read object list objects.txt: Input/output error\n",
                {"out/fieldM1Q1.dat"}),
        });
}

// The gap algorithms end to end: REFDIM 10, DSLIT 4, DSPECT 10; slit width
// 8, spectra 682, no losses, sky 3: ySlit 700, both losses 828, sky 5
// (3 + 0.5 + 2); one mask under the root "field".
class AlgorithmRun : public TrombaRun {
protected:
    void SetUp() override
    {
        TrombaRun::SetUp();
        configure(4, "3");
    }

    void configure(int DSLIT, const std::string& skyArgument)
    {
        TrombaRun::configure(10, DSLIT);
        sky_ = skyArgument;
    }

    // Runs one mask with the letter; gives back standard output.
    std::string run(const std::string& objects, const std::string& letter)
    {
        writeText(dir / "objects.txt", objects);
        const RunResult r
            = runWith({"objects.txt", "field", "8", "682", "0", "0", sky_, "1", "1", letter});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    std::string slitList() { return readText(dir / "fieldM1Q1.dat"); }

    std::string sky_;
};

std::string report(int input, int refs, int comp, int placed, int placedRefs, int placedComp)
{
    return "TROMBA: SLIT POSITIONING OPTIMIZATION CODE\n" + kDashes
        + "### fieldM1Q1.dat ###\n"
          "total input objects: "
        + std::to_string(input) + "\n" + "reference objects: " + std::to_string(refs) + "\n"
        + "compulsory objects: " + std::to_string(comp) + "\n"
        + "curved objects: 0\n"
          "total placed slits: "
        + std::to_string(placed) + "\n" + "placed reference slits: " + std::to_string(placedRefs)
        + "\n" + "placed compulsory slits: " + std::to_string(placedComp) + "\n"
        + "placed curved slits: 0\n" + kDashes;
}

// The F record moves the left edge to 480: one gap 480..2048.
const std::string kSingle = "1 150.251 -2.501 500 1000 5 o\n99 150 -2 480 100 0 F\n";

// M: the strip 490..510 (every class from 1 on is worth as much; the lowest
// is kept), its slit DSLIT shorter.
TEST_F(AlgorithmRun, SingleObjectWithM)
{
    EXPECT_EQ(run(kSingle, "M"), report(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n");
}

// N: the first width holding it ends at 510, nothing behind: stretched to 630.
TEST_F(AlgorithmRun, SingleObjectWithN)
{
    EXPECT_EQ(run(kSingle, "n"), report(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t500\t1000\t555\t1000\t148\t    8.00\t    5.00\to\n");
}

// Whatever DSLIT is, N's slits are 2 pixels shorter than their strip.
TEST_F(AlgorithmRun, NIgnoresDslit)
{
    configure(10, "0"); // sky 0 + 0.5 + 5 = 5 still
    run(kSingle, "N");
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t500\t1000\t555\t1000\t148\t    8.00\t    5.00\to\n");
}

// A reference at 572 ends the first gap at 560.
TEST_F(AlgorithmRun, GapEndingAt560)
{
    const std::string objects = kSingle + "50 150.3 -2.3 572 1200 3 R\n";
    const std::string ref = "50\t150.3\t-2.3\t572\t1200\t572\t1200\t20\t   20.00\t    3.00\tR\n";
    EXPECT_EQ(run(objects, "N"), report(2, 1, 0, 2, 1, 0));
    EXPECT_EQ(
        slitList(), ref + "1\t150.251\t-2.501\t500\t1000\t520\t1000\t78\t    8.00\t    5.00\to\n");
    run(objects, "m");
    EXPECT_EQ(
        slitList(), ref + "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n");
}

TEST_F(AlgorithmRun, SecondObjectWithM)
{
    run("1 150.251 -2.501 500 1000 5 o\n2 150.252 -2.502 530 1800 5 o\n99 150 -2 480 100 0 F\n",
        "M");
    EXPECT_EQ(slitList(),
        "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n"
        "2\t150.252\t-2.502\t530\t1800\t530\t1800\t16\t    8.00\t    5.00\to\n");
}

// One strip 480..525 holds the object and the compulsory one (value 100002).
TEST_F(AlgorithmRun, CompulsoryStripWithM)
{
    EXPECT_EQ(run("1 150.251 -2.501 500 500 5 o\n2 150.252 -2.502 515 2000 5 C\n"
                  "99 150 -2 480 100 0 F\n",
                  "M"),
        report(2, 0, 1, 2, 0, 1));
    EXPECT_EQ(slitList(),
        "1\t150.251\t-2.501\t500\t500\t502.5\t500\t41\t    8.00\t    5.00\to\n"
        "2\t150.252\t-2.502\t515\t2000\t502.5\t2000\t41\t    8.00\t    5.00\tC\n");
}

TEST_F(AlgorithmRun, StripOfFortyFrom200WithM)
{
    run("1 150.251 -2.501 220 1000 15 o\n99 150 -2 200 100 0 F\n", "M");
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t220\t1000\t220\t1000\t36\t    8.00\t   15.00\to\n");
}

// Gap 493..2048 (the F record). Margins: A (31) 493..507, B (32) 540..550,
// C (33) 550..560; B and C stack (y 2200 and 100), A with neither.
// Class: A needs a 14-pixel strip, so class 0 places at most B and C, 10
// over groups of 3 to 7; class 1 (up to 20 pixels) places all three at
// every group size, 15, which no class can beat.
// Class 1 strips: 493: (14, 1); 507: none, skip 33 to B's margin; 540:
// (10, 1) B, (20, 2) B and C; 550: (10, 1) C; 560: none, skip 0.
// Groups of 3: A, skip, B (2 over 57 pixels) is beaten by A, skip, B and C
// (3 over 67). Groups of 4 to 10: A, skip, B, C (3 over 67) comes first
// and A, skip, B and C, empty skips only ties. Nothing lies beyond 560.
// Every size places 3 slits; the smallest is laid, so B and C share the
// strip 540..560 (groups of 4 would give them 545/6 and 555/6).
TEST_F(AlgorithmRun, ChainsOfThreeAndFourTieAndThreeIsLaid)
{
    EXPECT_EQ(run("31 150.031 -2.031 500 500 2 o\n"
                  "32 150.032 -2.032 545 2200 0 o\n"
                  "33 150.033 -2.033 555 100 0 o\n"
                  "99 150 -2 493 100 0 F\n",
                  "M"),
        report(3, 0, 0, 3, 0, 0));
    EXPECT_EQ(slitList(),
        "31\t150.031\t-2.031\t500\t500\t500\t500\t10\t    8.00\t    2.00\to\n"
        "33\t150.033\t-2.033\t555\t100\t550\t100\t16\t    8.00\t    0.00\to\n"
        "32\t150.032\t-2.032\t545\t2200\t550\t2200\t16\t    8.00\t    0.00\to\n");
}

// References at 1000 and 1034 leave the gap 1012..1022 = XEND - 2 sky: M
// lays nothing there, N one strip of 10 pixels.
TEST_F(AlgorithmRun, GapStartingAtItsEndLessTwoSky)
{
    const std::string objects
        = "50 150.3 -2.3 1000 1200 3 R\n51 150.4 -2.4 1034 1300 3 R\n7 150.7 -2.7 1017 1000 0 o\n";
    const std::string refs = "50\t150.3\t-2.3\t1000\t1200\t1000\t1200\t20\t   20.00\t    3.00\tR\n"
                             "51\t150.4\t-2.4\t1034\t1300\t1034\t1300\t20\t   20.00\t    3.00\tR\n";
    EXPECT_EQ(run(objects, "M"), report(3, 2, 0, 2, 2, 0));
    EXPECT_EQ(slitList(), refs);
    run(objects, "N");
    EXPECT_EQ(
        slitList(), refs + "7\t150.7\t-2.7\t1017\t1000\t1017\t1000\t8\t    8.00\t    0.00\to\n");
}

// N from 100: four ordinary objects fit from 15 pixels on, the compulsory
// one from 60; its strip (value 100003: two ordinary slits beside it) wins
// and ends at its right margin, 160, as an object lies behind. That one
// gets a stretched strip 160..310.
TEST_F(AlgorithmRun, CompulsoryStripAtSixtyWithN)
{
    const std::string objects = "11 150.011 -2.011 110 100 0 o\n"
                                "12 150.012 -2.012 110 800 0 o\n"
                                "13 150.013 -2.013 110 1500 0 o\n"
                                "14 150.014 -2.014 110 2200 0 o\n"
                                "15 150.015 -2.015 130 1200 25 C\n"
                                "16 150.016 -2.016 200 1000 0 o\n"
                                "99 150 -2 100 100 0 F\n";
    EXPECT_EQ(run(objects, "N"), report(6, 0, 1, 4, 0, 1));
    EXPECT_EQ(slitList(),
        "11\t150.011\t-2.011\t110\t100\t130\t100\t58\t    8.00\t    0.00\to\n"
        "15\t150.015\t-2.015\t130\t1200\t130\t1200\t58\t    8.00\t   25.00\tC\n"
        "14\t150.014\t-2.014\t110\t2200\t130\t2200\t58\t    8.00\t    0.00\to\n"
        "16\t150.016\t-2.016\t200\t1000\t235\t1000\t148\t    8.00\t    0.00\to\n");
}

// No sky margin (DSLIT 0, sky argument 0) and point objects: both
// algorithms end, and no object is written twice.
TEST_F(AlgorithmRun, PointObjectsWithoutSky)
{
    configure(0, "0");
    std::string objects;
    for (int i = 0; i < 40; ++i) {
        char line[80];
        std::snprintf(
            line, sizeof line, "%d 150 -2 %g %d 0 o\n", i + 1, 100 + 9.5 * i, 50 + 60 * i);
        objects += line;
    }
    for (const char* letter : {"M", "N"}) {
        run(objects, letter);
        std::istringstream in(slitList());
        std::vector<int> ids;
        std::string line;
        while (std::getline(in, line))
            ids.push_back(std::stoi(line));
        EXPECT_FALSE(ids.empty()) << letter;
        std::vector<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << letter;
    }
}

} // namespace
