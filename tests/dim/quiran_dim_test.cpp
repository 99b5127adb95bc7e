// quiran_dim end to end: the expected lists were worked out by hand from the
// conversion rules (15 degrees per hour, hour fraction dropped, sign from the
// leading '-', curved X from x0 + (ax + bx + cx) / 2).
#include "programRun.h"
#include "statusTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

// The program path is resolved once, and every test in this file runs that same binary.
const std::string kDim = programPath("quiran_dim");

// The count is returned as a string so that EXPECT_EQ against "1" prints both sides readably when
// it fails.
std::string lineCount(const std::string& text)
{
    return std::to_string(std::count(text.begin(), text.end(), '\n'));
}

// Worked through: object 1 has RA 12*15 + 30/4 = 187.5 and Dec -0.5, with no curve line for id 1.
// Object 8 keeps only the 12 of 12.9 hours, giving 180. Object 9 and the lower-case and untagged
// objects pass through unchanged apart from RA and Dec. The curve line for id 3 matches no object.
TEST(QuiranDim, ConvertsPositionsAndPlacesCurvedObjects)
{
    ScratchDir dir;
    writeText(dir / "field.sex",
        "1 12:30:00 -00:30:00 100 200 5 R\n"
        "7 00:00:01 +10:15:00 50 60 3 A\n" // its curve: the second line for 7
        "8 12.9:00:00 -45:30:00 1234.5678 2 3 a\n" // lower case: not curved
        "9 06:07:30 10:00:00 10 20 1 A\n" // no curve of its own
        "10 01:00:00 -01:00:00 5 6 7\nC\n" // one object on two lines
        "11 12:30:00.0000000000 -00:00:36 1 2 3 x\n" // a long token
        "12 10:00:00.1 +02:00:00.1 1 2 3 x\n"); // parts are single precision
    writeText(dir / "field.arc",
        "7 2 1 1 1 0 1 2 3 500\n"
        "3 1 50 50 50 900 0 0 0 10\n"
        "7 2 10 20 30 100 1 2 3 500\n");
    // The arguments are, in order, the list, the curve file and the output path.
    const RunResult r = runProgram(kDim, {dir / "field.sex", dir / "field.arc", dir / "field.deg"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Standard output gets one Num line per object, in list order, whether or not the object is
    // curved.
    EXPECT_EQ(r.out, "Num:1\nNum:7\nNum:8\nNum:9\nNum:10\nNum:11\nNum:12\n");
    // Object 7 takes the last of its two curve lines: X = 100 + (10 + 20 + 30) / 2 = 130, and its
    // third field becomes 30. Object 8's X of 1234.5678 is written as 1234.57, while RA and Dec
    // keep up to 16 significant digits.
    EXPECT_EQ(readText(dir / "field.deg"),
        "1 187.5 -0.5 100 200 5 R\n"
        "7 0.004166666666666667 10.25 130 60 30 A\n"
        "8 180 -45.5 1234.57 2 3 a\n"
        "9 91.875 10 10 20 1 A\n"
        "10 15 -1 5 6 7 C\n"
        "11 187.5 -0.01 1 2 3 x\n"
        // 0.1 is read as the float 13421773 / 2^27: 150 + that / 240 and
        // 2 + that / 3600 show it in the 16 digits written.
        "12 150.0004166666729 2.000027777778192 1 2 3 x\n");
}

// The half-extent is the distance between the end points: a curve traced
// from right to left has the same one, and its midpoint still lies between.
TEST(QuiranDim, CurveTracedRightToLeftKeepsAPositiveHalfExtent)
{
    // The end-point sum here is -60, so X = 100 - 30 = 70, and the third field is still 30.
    ScratchDir dir;
    writeText(dir / "field.sex", "7 00:00:00 00:00:00 50 60 3 A\n");
    writeText(dir / "field.arc", "7 2 -10 -20 -30 100 1 2 3 500\n");
    const RunResult r = runProgram(kDim, {dir / "field.sex", dir / "field.arc", dir / "field.deg"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readText(dir / "field.deg"), "7 0 0 70 60 30 A\n");
}

// The last values that still name a position on the sky.
TEST(QuiranDim, TakesTheEdgesOfTheSky)
{
    // Worked through: 23:59:59.5 gives 345 + 59/4 + 59.5/240 = 359.9979166..., and 00:59:59 gives
    // 14.75 + 59/240 = 14.9958333.... A leading minus with 23 hours is accepted as -345, Dec -90
    // and 90 are both inside, and 2147483647 is the largest int.
    ScratchDir dir;
    writeText(dir / "edges.sex",
        "1 23:59:59.5 90:00:00 1 2 0 a\n"
        "2 -23:00:00 -90:00:00 1 2 3 a\n"
        "3 00:59:59 -89:59:59 1 2 3 a\n"
        "2147483647 00:00:00 00:00:00 1 2 3 a\n");
    // An empty curve file is accepted, and no object is curved.
    writeText(dir / "none.arc", "");
    const RunResult r = runProgram(kDim, {dir / "edges.sex", dir / "none.arc", dir / "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readText(dir / "out"),
        "1 359.9979166666666 90 1 2 0 a\n"
        "2 -345 -90 1 2 3 a\n"
        "3 14.99583333333333 -89.99972222222222 1 2 3 a\n"
        "2147483647 0 0 1 2 3 a\n");
}

TEST(QuiranDim, FindsACurveBeyondTheOldTableSize)
{
    // There are 120 curve lines, and the one with id 120 is the last. Its X is 1200 + (2 + 2 + 2)
    // / 2 = 1203.
    ScratchDir dir;
    std::string curves;
    for (int id = 1; id <= 120; ++id)
        curves += std::to_string(id) + " 0 2 2 2 " + std::to_string(id * 10) + " 0 0 0 0\n";
    writeText(dir / "many.arc", curves);
    writeText(dir / "one.sex", "120 00:00:00 00:00:00 1 2 3 A\n");
    const RunResult r = runProgram(kDim, {dir / "one.sex", dir / "many.arc", dir / "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readText(dir / "out"), "120 0 0 1203 2 3 A\n");
}

TEST(QuiranDim, EmptyListGivesEmptyOutputAndNoReport)
{
    // An empty list still creates the output file, as an empty one, and prints no Num lines.
    ScratchDir dir;
    writeText(dir / "empty.sex", "");
    writeText(dir / "none.arc", "");
    const RunResult r = runProgram(kDim, {dir / "empty.sex", dir / "none.arc", dir / "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    ASSERT_TRUE(fileExists(dir / "out"));
    EXPECT_EQ(readText(dir / "out"), "");
}

TEST(QuiranDim, WrongArgumentCountIsSilent)
{
    // With the wrong number of arguments, both two and four arguments end with status 0, print
    // nothing on either stream and create no output.
    ScratchDir dir;
    writeText(dir / "a.sex", "1 00:00:00 00:00:00 1 1 1 a\n");
    for (const auto& args : {std::vector<std::string>{dir / "a.sex", dir / "out"},
             std::vector<std::string>{dir / "a.sex", dir / "a.sex", dir / "out", "x"}}) {
        const RunResult r = runProgram(kDim, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_FALSE(fileExists(dir / "out"));
    }
}

// Each case names the file the error message must point to, including the line number where the
// failing record starts.
struct DimFailure {
    const char* name;
    const char* list; // nullptr: the list does not exist
    const char* curves; // nullptr: the curve file does not exist
    const char* mention; // must appear in the message
};

// gtest uses this to show the case by its name rather than by its bytes.
void PrintTo(const DimFailure& c, std::ostream* os)
{
    *os << c.name;
}

class QuiranDimFailures : public ::testing::TestWithParam<DimFailure> { };

// Each failure must give status 1, exactly one line on stderr naming the offending file and line,
// and no output file.
TEST_P(QuiranDimFailures, OneLineStatusOneAndNoOutput)
{
    const DimFailure& c = GetParam();
    ScratchDir dir;
    if (c.list)
        writeText(dir / "in.sex", c.list);
    if (c.curves)
        writeText(dir / "in.arc", c.curves);
    const RunResult r = runProgram(kDim, {dir / "in.sex", dir / "in.arc", dir / "out.deg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lineCount(r.err), "1") << r.err;
    EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir / "out.deg"));
    // No other entry whose name contains out.deg may remain either, which rules out a leftover
    // temporary.
    for (const std::string& name : dir.entries())
        EXPECT_EQ(name.find("out.deg"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Inputs, QuiranDimFailures,
    ::testing::Values(DimFailure{"missing list", nullptr, "", "in.sex"},
        DimFailure{"missing curves", "1 0:0:0 0:0:0 1 1 1 a\n", nullptr, "in.arc"},
        DimFailure{
            "bad number", "1 0:0:0 0:0:0 1 1 1 a\n2 0:0:0 0:0:0 x 1 1 a\n", "", "in.sex line 2"},
        DimFailure{"cut short", "1 0:0:0 0:0:0 1 1 1 a\n\n2 0:0:0 0:0:0 1 1", "", "in.sex line 3"},
        DimFailure{
            "bad curve", "1 0:0:0 0:0:0 1 1 1 a\n", "1 2 3\n4 5 6 7 8 9 x\n", "in.arc line 2"},
        // values the optimiser could not place
        DimFailure{"negative half extent", "1 0:0:0 0:0:0 1 1 1 a\n2 0:0:0 0:0:0 1 1 -1e30 a\n", "",
            "in.sex line 2: malformed record"},
        DimFailure{"position not finite", "1 0:0:0 0:0:0 -inf 1 1 a\n", "",
            "in.sex line 1: malformed record"},
        DimFailure{"curve value not finite", "1 0:0:0 0:0:0 1 1 1 a\n",
            "7 2 10 20 30 100 1 2 3 500\n8 2 nan 20 30 100 1 2 3 500\n",
            "in.arc line 2: malformed record"},
        DimFailure{"curve beyond single precision", "7 0:0:0 0:0:0 1 1 1 A\n",
            "7 0 3e38 3e38 3e38 0 0 0 0 0\n",
            "in.sex line 1: malformed record: the curve of object 7"},
        // identifiers that would be merged at the end of the int range
        DimFailure{"identifier beyond the int range",
            "1 0:0:0 0:0:0 1 1 1 a\n3000000000 0:0:0 0:0:0 1 1 1 a\n", "",
            "in.sex line 2: malformed record"},
        DimFailure{"curve identifier beyond the int range", "1 0:0:0 0:0:0 1 1 1 a\n",
            "3000000001 2 10 20 30 100 1 2 3 500\n", "in.arc line 1: malformed record"},
        // positions that are not on the sky: degrees typed for hours, and
        // parts that carry over
        DimFailure{"degrees for hours", "1 0:0:0 0:0:0 1 1 1 a\n\n2 150.077 -2.5 1 1 1 a\n", "",
            "in.sex line 3: malformed record: RA 150.077"},
        DimFailure{
            "24 hours", "1 24:00:00 0:0:0 1 1 1 a\n", "", "in.sex line 1: malformed record: RA"},
        DimFailure{"60 minutes of time", "1 10:60:00 0:0:0 1 1 1 a\n", "",
            "in.sex line 1: malformed record: RA"},
        DimFailure{"60 seconds of time", "1 10:00:60 0:0:0 1 1 1 a\n", "",
            "in.sex line 1: malformed record: RA"},
        DimFailure{"hours not a number", "1 nan:00:00 0:0:0 1 1 1 a\n", "",
            "in.sex line 1: malformed record: RA"},
        DimFailure{"beyond the pole", "1 0:0:0 -90:00:01 1 1 1 a\n", "",
            "in.sex line 1: malformed record: Dec -90:00:01"},
        DimFailure{"91 degrees", "1 0:0:0\n+91:00:00 1 1 1 a\n", "",
            "in.sex line 1: malformed record: Dec"},
        DimFailure{"60 arcminutes", "1 0:0:0 10:60:00 1 1 1 a\n", "",
            "in.sex line 1: malformed record: Dec"},
        DimFailure{"60 arcseconds", "1 0:0:0 10:00:60 1 1 1 a\n", "",
            "in.sex line 1: malformed record: Dec"}),
    [](const auto& info) {
        // gtest test names allow only letters, digits and underscores, so the spaces in the case
        // names are replaced.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(QuiranDim, FailedRunLeavesAnEarlierOutputAlone)
{
    // A failing run must leave the existing output's content untouched, and exactly these three
    // entries must remain.
    ScratchDir dir;
    writeText(dir / "out.deg", "earlier\n");
    writeText(dir / "in.sex", "1 0:0:0 0:0:0 1 1 1 a\n2 oops\n");
    writeText(dir / "in.arc", "");
    const RunResult r = runProgram(kDim, {dir / "in.sex", dir / "in.arc", dir / "out.deg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readText(dir / "out.deg"), "earlier\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.arc", "in.sex", "out.deg"}));
}

TEST(QuiranDim, UnwritableOutputIsReported)
{
    ScratchDir dir;
    writeText(dir / "in.sex", "1 0:0:0 0:0:0 1 1 1 a\n");
    writeText(dir / "in.arc", "");
    // The parent folders do not exist, so the output cannot be created, and the message must name
    // the path as given.
    const RunResult r = runProgram(kDim, {dir / "in.sex", dir / "in.arc", dir / "no/such/dir/out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/dir/out"), std::string::npos);
}

// Statuses under injected faults: a failed write is never a success, and no
// output (nor temporary) is left behind by a failed one.
TEST(QuiranDim, StatusTable)
{
    // The list holds five objects with RA 10:00:0N, so object N lands at 150 + N/240 degrees, for
    // example 150.0041666... for N = 1. Their lower-case flag and ids 1 to 5 leave the id-7 curve
    // unused.
    auto inputs = [](const std::string& dir) {
        std::string list;
        for (int id = 1; id <= 5; ++id)
            list += std::to_string(id) + " 10:00:0" + std::to_string(id)
                + " -02:30:00 100 200 3 o\n";
        writeText(dir + "/list.sex", list);
        writeText(dir + "/curves.arc", "7 1 0 0 10 100 0 0 0 500\n");
    };
    // Replacing the list with a directory of the same name makes the read fail after the open.
    auto folderForList = [](const std::string& dir) {
        std::remove((dir + "/list.sex").c_str());
        mkdir((dir + "/list.sex").c_str(), 0755);
    };
    const std::vector<std::string> args{"list.sex", "curves.arc", "out.deg"};
    // The paths are relative, so each row runs inside its own prepared folder. The expected stderr
    // must match byte for byte, with the program name as its prefix.
    expectStatusTable(programPath("quiran_dim"), inputs,
        {
            {"good run", Fault::None, nullptr, args, 0, ""},
            {"standard output full", Fault::StandardOutputFull, nullptr, args, 1,
                "quiran_dim: cannot write standard output: No space left on device\n"},
            {"output beyond the file size limit", Fault::FileSizeLimit, nullptr, args, 1,
                "quiran_dim: cannot write out.deg: File too large\n", {"out.deg"}, 100},
            {"read-only output folder", Fault::ReadOnlyFolder, nullptr,
                {"list.sex", "curves.arc", "ro/out.deg"}, 1,
                "quiran_dim: cannot create ro/out.deg: Permission denied\n", {"ro/out.deg"}},
            {"list is a folder", Fault::None, folderForList, args, 1,
                "quiran_dim: cannot read list.sex: Is a directory\n", {"out.deg"}},
            readErrorCase("read error in the curve file", "curves.arc", 1, args, 1,
                "quiran_dim: cannot read curves.arc: Input/output error\n", {"out.deg"}),
            pipedOutputCase("/dev/stdout through a pipe", {"list.sex", "curves.arc", "/dev/stdout"},
                "1 150.0041666666667 -2.5 100 200 3 o\n"
                "2 150.0083333333333 -2.5 100 200 3 o\n"
                "3 150.0125 -2.5 100 200 3 o\n"
                "4 150.0166666666667 -2.5 100 200 3 o\n"
                "5 150.0208333333333 -2.5 100 200 3 o\n"
                "Num:1\nNum:2\nNum:3\nNum:4\nNum:5\n"),
        });
}

} // namespace
