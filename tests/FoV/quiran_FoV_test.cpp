// quiran_FoV end to end on a hand-made configuration. Quadrant 1 cuts its
// upper corners with lines through (0, 2300) and (2000, 2300) of slope 1,
// quadrant 3 its lower corners through (0, 140) and (2000, 140), quadrant 4
// through (100, 200) and (1100, 300); the
// expected lists were worked out by hand from the six inclusive tests.
#include "programRun.h"
#include "statusTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

const std::string kFoV = programPath("quiran_FoV");
const std::string kEndLines = "            PROGRAM NORMALY TERMINATED\n"
                              "----------------------------------------------------\n";

const char* const kConfig = "; test installation\n"
                            "M \"1\"\n"
                            "XLEFT1 \"0\"\nXRIGHT1 \"2000\"\nYDOWN1 \"0\"\nYUP1 \"2440\"\n"
                            "YCORNLEFT1 \"2300\"\nYCORNRIGHT1 \"2300\"\n"
                            "XLEFT2 \"500\"\nXRIGHT2 \"1500\"\nYDOWN2 \"100\"\nYUP2 \"2000\"\n"
                            "YCORNLEFT2 \"1900\"\nYCORNRIGHT2 \"1900\"\n"
                            "XLEFT3 \"0\"\nXRIGHT3 \"2000\"\nYDOWN3 \"0\"\nYUP3 \"2440\"\n"
                            "YCORNLEFT3 \"140\"\nYCORNRIGHT3 \"140\"\n"
                            "XLEFT4 \"100\"\nXRIGHT4 \"1100\"\nYDOWN4 \"50\"\nYUP4 \"1050\"\n"
                            "YCORNLEFT4 \"200\"\nYCORNRIGHT4 \"300\"\n";

// A QUIRAN tree with its quiran.cfg inside a scratch folder.
struct Installation {
    ScratchDir dir;
    Installation(const char* config = kConfig)
    {
        mkdir((dir / "config").c_str(), 0755);
        if (config)
            writeText(dir / "config/quiran.cfg", config);
    }
    RunResult run(const std::vector<std::string>& args) const
    {
        return runProgram(kFoV, args, dir.path().c_str());
    }
};

const char* const kQuadrant1List
    = "1 150.123456789012 -2.5 10 2305 1 a\n" // under both cut lines: kept
      "2 10 20 5 2310 1 a\n" // above the left cut (2305)
      "3 10 20 1995 2310 1 a\n" // above the right cut (2305)
      "4 10 20 0 100 1 R\n" // on XLEFT
      "5 10 20 2000 100 1 C\n" // on XRIGHT
      "6 10 20 1000 0 1.25 F\n" // on YDOWN
      "7 10 20 1000 2440 1 A\n" // on YUP
      "8 10 20 -0.5 100 1 a\n"
      "9 10 20 2000.5 100 1 a\n"
      "10 10 20 1000 -1 1 a\n"
      "11 10 20 1000 2440.5 1 a\n"
      "13 10 20 5 2305 1234.5678\nz\n"; // exactly on the left cut

TEST(QuiranFoV, Quadrant1CutsUpperCornersAndKeepsEdges)
{
    Installation q;
    writeText(q.dir / "in.lst", kQuadrant1List);
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kEndLines);
    EXPECT_EQ(readText(q.dir / "out.lst"),
        "1 150.123456789012 -2.5 10 2305 1 a\n"
        "4 10 20 0 100 1 R\n"
        "5 10 20 2000 100 1 C\n"
        "6 10 20 1000 0 1.25 F\n"
        "7 10 20 1000 2440 1 A\n"
        "13 10 20 5 2305 1234.57 z\n");
}

TEST(QuiranFoV, Quadrant3CutsLowerCorners)
{
    Installation q;
    writeText(q.dir / "in.lst",
        "1 1 1 10 125 1 a\n" // below the left cut (130)
        "2 1 1 10 135 1 a\n"
        "3 1 1 10 130 1 a\n" // on the left cut
        "4 1 1 1995 134 1 a\n" // below the right cut (135)
        "5 1 1 1995 135 1 a\n" // on the right cut
        "6 1 1 1000 2440 1 a\n"); // upper corners are not cut here
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readText(q.dir / "out.lst"),
        "2 1 1 10 135 1 a\n"
        "3 1 1 10 130 1 a\n"
        "5 1 1 1995 135 1 a\n"
        "6 1 1 1000 2440 1 a\n");
}

TEST(QuiranFoV, Quadrant4CutsLowerCornersWithItsOwnLimits)
{
    Installation q;
    writeText(q.dir / "in.lst",
        "1 1 1 100 200 1 a\n" // left cut at the left edge
        "2 1 1 100 199 1 a\n" // below it
        "3 1 1 110 190 1 a\n" // on the left cut (190)
        "4 1 1 1100 299 1 a\n" // below the right cut at the right edge
        "5 1 1 1090 290 1 a\n" // on the right cut (290)
        "6 1 1 600 1050 1 a\n" // on YUP4: upper corners are not cut
        "7 1 1 99 500 1 a\n" // left of XLEFT4
        "8 1 1 1101 500 1 a\n"); // right of XRIGHT4
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "4"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readText(q.dir / "out.lst"),
        "1 1 1 100 200 1 a\n"
        "3 1 1 110 190 1 a\n"
        "5 1 1 1090 290 1 a\n"
        "6 1 1 600 1050 1 a\n");
}

TEST(QuiranFoV, QuadrantArgumentReadsLeadingDigits)
{
    Installation q;
    writeText(q.dir / "in.lst",
        "1 1 1 499 500 1 a\n" // left of XLEFT2
        "2 1 1 500 1900 1 a\n" // on the left cut of quadrant 2
        "3 1 1 1500 1901 1 a\n" // above the right cut (1900)
        "4 1 1 1000 2000 1 a\n"); // on YUP2, under both cuts (2400)
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "2abc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readText(q.dir / "out.lst"),
        "2 1 1 500 1900 1 a\n"
        "4 1 1 1000 2000 1 a\n");
}

TEST(QuiranFoV, QuadrantOutsideOneToFourGivesEmptyList)
{
    for (const char* quadrant : {"5", "0", "-1"}) {
        Installation q;
        writeText(q.dir / "in.lst", kQuadrant1List);
        const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", quadrant});
        EXPECT_EQ(r.status, 0) << quadrant;
        EXPECT_EQ(r.out, kEndLines);
        ASSERT_TRUE(fileExists(q.dir / "out.lst")) << quadrant;
        EXPECT_EQ(readText(q.dir / "out.lst"), "") << quadrant;
    }
}

TEST(QuiranFoV, EmptyListGivesEmptyList)
{
    Installation q;
    writeText(q.dir / "in.lst", "");
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readText(q.dir / "out.lst"), "");
}

TEST(QuiranFoV, WrongArgumentCountPrintsItsLine)
{
    Installation q;
    writeText(q.dir / "in.lst", kQuadrant1List);
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "WRONG INPUT COMMAND LINE: EXIT\n");
    EXPECT_FALSE(fileExists(q.dir / "out.lst"));
}

TEST(QuiranFoV, MissingSlopeAndLimitsReadAsZero)
{
    // Every limit 0: only an object at (0, 0) passes all six tests.
    Installation q("; nothing set\n");
    writeText(q.dir / "in.lst", "1 1 1 0 0 1 a\n2 1 1 0 1 1 a\n3 1 1 1 0 1 a\n");
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readText(q.dir / "out.lst"), "1 1 1 0 0 1 a\n");
    // Each key the quadrant needs is said once; those of the other quadrants
    // are not needed.
    std::string said;
    for (const char* key :
        {"M", "XLEFT1", "XRIGHT1", "YDOWN1", "YUP1", "YCORNLEFT1", "YCORNRIGHT1"})
        said += std::string("quiran_FoV: warning: ") + key + " is missing from " + q.dir.path()
            + "/config/quiran.cfg: 0 is used\n";
    EXPECT_EQ(r.err, said);
}

TEST(QuiranFoV, AKeyThatIsNotANumberIsSaid)
{
    Installation q("M \"0.5\"\nXLEFT2 \"10\"\nXRIGHT2 \"right\"\nYDOWN2 \"0\"\nYUP2 \"900\"\n"
                   "YCORNLEFT2 \"800\"\nYCORNRIGHT2 \"\"\n");
    writeText(q.dir / "in.lst", "1 1 1 0 0 1 a\n");
    const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
        "quiran_FoV: warning: XRIGHT2 in " + q.dir.path()
            + "/config/quiran.cfg is not a number: 0 is used\n"
              "quiran_FoV: warning: YCORNRIGHT2 in "
            + q.dir.path() + "/config/quiran.cfg is not a number: 0 is used\n");
}

std::string countLines(const std::string& text)
{
    return std::to_string(std::count(text.begin(), text.end(), '\n'));
}

TEST(QuiranFoV, FailuresAreReportedWithoutOutput)
{
    { // QUIRAN unset
        ScratchDir dir;
        writeText(dir / "in.lst", "1 1 1 1 1 1 a\n");
        const RunResult r = runProgram(kFoV, {dir / "in.lst", dir / "out.lst", "1"}, nullptr);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("QUIRAN"), std::string::npos);
        EXPECT_EQ(countLines(r.err), "1");
        EXPECT_FALSE(fileExists(dir / "out.lst"));
    }
    { // no quiran.cfg, checked before the argument count
        Installation q(nullptr);
        const RunResult r = q.run({"only one"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("config/quiran.cfg"), std::string::npos);
    }
    { // no input list
        Installation q;
        const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("in.lst"), std::string::npos);
        EXPECT_FALSE(fileExists(q.dir / "out.lst"));
    }
    { // a line that does not parse, after objects already kept
        Installation q;
        writeText(q.dir / "in.lst", "1 1 1 10 10 1 a\n2 1 1 10 10 1 a\n3 1 1 ten 10 1 a\n");
        const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("in.lst line 3"), std::string::npos) << r.err;
        EXPECT_EQ(countLines(r.err), "1");
        EXPECT_EQ(q.dir.entries(), (std::vector<std::string>{"config", "in.lst"}));
    }
    { // last record cut short
        Installation q;
        writeText(q.dir / "in.lst", "1 1 1 10 10 1 a\n2 1 1 10 10\n");
        const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("in.lst line"), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(q.dir / "out.lst"));
    }
    // Records the optimiser could not place, identifiers that would be held
    // at the end of the int range and sky positions that are not finite:
    // none passes on down the road.
    for (const char* record :
        {"7 150 2 600 1000 -1e30 O", "7 150 2 -inf 1000 5 O", "7 150 2 600 nan 5 O",
            "3000000000 150 2 600 1000 5 O", "7 nan 2 600 1000 5 O", "7 150 -inf 600 1000 5 O"}) {
        Installation q;
        writeText(q.dir / "in.lst", std::string("1 1 1 10 10 1 a\n") + record + "\n");
        const RunResult r = q.run({q.dir / "in.lst", q.dir / "out.lst", "1"});
        EXPECT_EQ(r.status, 1) << record;
        EXPECT_EQ(r.err, "quiran_FoV: " + (q.dir / "in.lst") + " line 2: malformed record\n")
            << record;
        EXPECT_FALSE(fileExists(q.dir / "out.lst")) << record;
    }
}

// Another program renames its file onto the output's temporary just as the
// list is put in place: the run fails and says why, the earlier list (or
// the absence of one) stays, and the other program's file is left where it
// put it.
TEST(QuiranFoV, AFileRenamedOntoTheTemporaryIsNeitherTheOutputNorRemoved)
{
    const std::string kForeign = "FOREIGN\n";
    for (bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "an earlier list" : "no earlier list");
        Installation q;
        writeText(q.dir / "in.lst", kQuadrant1List);
        if (earlier)
            writeText(q.dir / "out.lst", "earlier list\n");
        ScratchDir elsewhere;
        RunOptions options;
        options.quiran = q.dir.path().c_str();
        options.cwd = q.dir.path();
        options.foreignFile = elsewhere.write("foreign", kForeign);
        const RunResult r = runProgram(kFoV, {"in.lst", "out.lst", "1"}, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quiran_FoV: cannot write out.lst: Stale file handle\n");
        EXPECT_EQ(r.out, "");
        std::vector<std::string> entries = q.dir.entries();
        ASSERT_EQ(entries.size(), earlier ? 4u : 3u);
        const std::string temporary = entries[0];
        EXPECT_EQ(temporary.rfind(".quiran-", 0), 0u) << temporary;
        EXPECT_EQ(readText(q.dir / temporary), kForeign);
        std::vector<std::string> others{"config", "in.lst"};
        if (earlier) {
            others.push_back("out.lst");
            EXPECT_EQ(readText(q.dir / "out.lst"), "earlier list\n");
        }
        EXPECT_EQ(std::vector<std::string>(entries.begin() + 1, entries.end()), others);
    }
}

// Statuses under injected faults: an unreadable configuration or a failed
// write is never a success, and no output is left behind by a failed run.
TEST(QuiranFoV, StatusTable)
{
    auto inputs = [](const std::string& dir) {
        mkdir((dir + "/config").c_str(), 0755);
        writeText(dir + "/config/quiran.cfg", kConfig);
        std::string list;
        for (int id = 1; id <= 5; ++id)
            list += std::to_string(id) + " 10 20 100 100 1 o\n";
        writeText(dir + "/list.deg", list);
    };
    auto folderForConfig = [](const std::string& dir) {
        std::remove((dir + "/config/quiran.cfg").c_str());
        mkdir((dir + "/config/quiran.cfg").c_str(), 0755);
    };
    const std::vector<std::string> args{"list.deg", "out.q1", "1"};
    StatusCase emptyQuiran{"QUIRAN empty", Fault::None, nullptr, args, 1,
        "quiran_FoV: QUIRAN is not set\n", {"out.q1"}};
    emptyQuiran.quiranEmpty = true;
    expectStatusTable(programPath("quiran_FoV"), inputs,
        {
            {"good run", Fault::None, nullptr, args, 0, ""},
            {"standard output full", Fault::StandardOutputFull, nullptr, args, 1,
                "quiran_FoV: cannot write standard output: No space left on device\n"},
            {"output beyond the file size limit", Fault::FileSizeLimit, nullptr, args, 1,
                "quiran_FoV: cannot write out.q1: File too large\n", {"out.q1"}, 50},
            {"read-only output folder", Fault::ReadOnlyFolder, nullptr,
                {"list.deg", "ro/out.q1", "1"}, 1,
                "quiran_FoV: cannot create ro/out.q1: Permission denied\n", {"ro/out.q1"}},
            {"configuration is a folder", Fault::None, folderForConfig, args, 1,
                "quiran_FoV: cannot read @DIR@/config/quiran.cfg: Is a directory\n", {"out.q1"}},
            emptyQuiran,
            // Each key read starts the file again: a failed first read must
            // not read as missing keys while the later ones succeed.
            readErrorCase("one read error on the configuration", "config/quiran.cfg", 1, args, 1,
                "quiran_FoV: cannot read @DIR@/config/quiran.cfg: Input/output error\n",
                {"out.q1"}),
            readErrorCase("read error on the last key of the configuration", "config/quiran.cfg",
                25, args, 1,
                "quiran_FoV: cannot read @DIR@/config/quiran.cfg: Input/output error\n",
                {"out.q1"}),
            readErrorCase("read error on the object list", "list.deg", 1, args, 1,
                "quiran_FoV: cannot read list.deg: Input/output error\n", {"out.q1"}),
            pipedOutputCase("/dev/stdout through a pipe", {"list.deg", "/dev/stdout", "1"},
                "1 10 20 100 100 1 o\n2 10 20 100 100 1 o\n3 10 20 100 100 1 o\n"
                "4 10 20 100 100 1 o\n5 10 20 100 100 1 o\n"
                    + kEndLines),
        });
}

} // namespace
