// quiran_tromba2paf run end to end in a temporary QUIRAN tree; the .adp
// files and the log are compared with expected text worked out by hand.
#include "RunTree.h"
#include "statusTable.h"
#include "textCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <string>
#include <vector>

namespace {

const std::string kEquals(104, '=');
const std::string kDashes(104, '-');
const std::string kNameRule(78, '-');
const std::string kClosing(52, '-');

std::string startFrame(const RunTree& tree)
{
    return "\n" + kEquals + "\n" + "\tSTART quiran_tromba2paf\t\t\t" + kStamp + "\n" + "\n"
        + kDashes + "\n" + "logfilename = [" + tree.path("LOGS/quiran_tromba2paf.log") + "]\n"
        + "Configfile = [" + tree.path("config/quiran.cfg") + "]\n";
}

std::string endFrame()
{
    return "            PROGRAM NORMALY TERMINATED\n" + kClosing + "\n" + "\n" + kDashes + "\n"
        + "\tEND quiran_tromba2paf\t\t\t" + kStamp + "\n" + "\n" + kEquals + "\n";
}

std::string nameCheck(const std::string& paff, const std::string& paffname)
{
    return kNameRule + "\n" + "CHECK NAME'S LENGHT OF " + paff + "\n" + "Name of files:\n\tlenght["
        + std::to_string(paffname.size()) + "], [" + paff + "]\n\t[" + paffname + "]\n" + kNameRule
        + "\n";
}

std::string config(int tolerance)
{
    return "; shutter tolerance in pixels\nSHUT_TOL \"" + std::to_string(tolerance) + "\"\n";
}

// Every keyword of the image header, in an order of its own; the focus
// temperature of quadrant 1 is there to show that quadrant 2's is taken.
// Numbers are read as numbers and written again with "%.16g": 12.50 becomes
// 12.5, a third keeps 16 digits, 1.0245e3 becomes 1024.5; the quadrant 02
// is the integer 2.
const char* const kHeader
    = "PRO.CCD.MASK.X0 \"1.0245e3\"\n"
      "PRO.CCD.MASK.XX \"0.998\"\n"
      "PRO.CCD.MASK.XY \"-0.00120\"\n"
      "PRO.CCD.MASK.X_0_0 \"0\"\n"
      "PRO.CCD.MASK.X_0_1 \"1\"\n"
      "PRO.CCD.MASK.X_0_2 \"2\"\n"
      "PRO.CCD.MASK.X_0_3 \"3\"\n"
      "PRO.CCD.MASK.X_1_0 \"10\"\n"
      "PRO.CCD.MASK.X_1_1 \"11\"\n"
      "PRO.CCD.MASK.X_1_2 \"1.25e-07\"\n"
      "PRO.CCD.MASK.X_1_3 \"13\"\n"
      "PRO.CCD.MASK.X_2_0 \"20\"\n"
      "PRO.CCD.MASK.X_2_1 \"21\"\n"
      "PRO.CCD.MASK.X_2_2 \"22\"\n"
      "PRO.CCD.MASK.X_2_3 \"23\"\n"
      "PRO.CCD.MASK.X_3_0 \"30\"\n"
      "PRO.CCD.MASK.X_3_1 \"31\"\n"
      "PRO.CCD.MASK.X_3_2 \"32\"\n"
      "PRO.CCD.MASK.X_3_3 \"-33.5\"\n"
      "PRO.CCD.MASK.Y0 \"1220.25\"\n"
      "PRO.CCD.MASK.YY \"1.002\"\n"
      "PRO.CCD.MASK.YX \"0.0015\"\n"
      "PRO.CCD.MASK.Y_0_0 \"100\"\n"
      "PRO.CCD.MASK.Y_0_1 \"101\"\n"
      "PRO.CCD.MASK.Y_0_2 \"102\"\n"
      "PRO.CCD.MASK.Y_0_3 \"103\"\n"
      "PRO.CCD.MASK.Y_1_0 \"110\"\n"
      "PRO.CCD.MASK.Y_1_1 \"111\"\n"
      "PRO.CCD.MASK.Y_1_2 \"112\"\n"
      "PRO.CCD.MASK.Y_1_3 \"113\"\n"
      "PRO.CCD.MASK.Y_2_0 \"120\"\n"
      "PRO.CCD.MASK.Y_2_1 \"121\"\n"
      "PRO.CCD.MASK.Y_2_2 \"122\"\n"
      "PRO.CCD.MASK.Y_2_3 \"123\"\n"
      "PRO.CCD.MASK.Y_3_0 \"130\"\n"
      "PRO.CCD.MASK.Y_3_1 \"131\"\n"
      "PRO.CCD.MASK.Y_3_2 \"132\"\n"
      "PRO.CCD.MASK.Y_3_3 \".1\"\n"
      "PRO.CCD.MASK.TEMP \"-120.50\"\n"
      "PRO.CCD.MASK.DAYTIM \"2026-02-28T12:00:00\"\n"
      "INS.FOCU1.TEMP \"99\"\n"
      "INS.FOCU2.TEMP \"12.50\"\n"
      "ADA.POSANG \"0.333333333333333333333\"\n"
      "TEL.GS1.PPOS \"POSITION-OF-THE-GUIDE-PROBE\"   ; longer than 9 characters\n"
      "TEL.GS1.DELTA \"-022900.00\"\n"
      "TEL.GS1.ALPHA \"100100.000\"\n"
      "DATE-OBS \"2026-03-01T01:02:03.456\"\n"
      "TEL.TARG.EQUINOX \"2000\"\n"
      "TEL.TARG.DELTA \"-023000.00\"\n"
      "TEL.TARG.ALPHA \"100012.500\"\n"
      "OBS.PROG.ID \"077.A-0123(B)\"\n"
      "OCS.CON.QUAD \"02\"\n"
      "INSTRUME \"TELUNA\"\n";

// One reference box, two rectangular slits of the strip at x 815.5 and one
// curved slit, as the optimiser writes them.
const char* const kSlitList
    = "101\t150.125\t-2.0625\t300\t400\t300\t400\t10\t   10.00\t    5.00\tR\n"
      "201\t150.2\t-2.046875\t812.3\t1000\t815.5\t1000\t14.37\t    2.00\t    1.50\tC\n"
      "202\t150.25\t-2.03125\t818\t1300\t815.5\t1300\t14.37\t    2.00\t    1.20\tx\n"
      "301\t150.375\t-2\t1500\t1320\t1500\t1320\t60\t   60.00\t   30.00\tA\n";

const char* const kCurves = "301 2 -12.25 20 30 1470.5 1 2 3 1290\n"
                            "302 9 9 9 9 9 9 9 9 9\n";

// The complete input set of one mask of quadrant 2.
struct Field {
    RunTree tree;
    Field(int tolerance = 5)
    {
        tree.write("config/quiran.cfg", config(tolerance));
        tree.write("in/field.cfg", kHeader);
        tree.write("in/field.arc", kCurves);
        tree.write("out/maskM1Q2.dat", kSlitList);
    }
    std::vector<std::string> args(const std::string& nexp = "1") const
    {
        return {tree.path("in/field"), tree.path("out/mask"), nexp, "GRS_MR", "6.405e2", "8.0"};
    }
    std::string paff(int mask) const
    {
        return tree.path("out/maskM" + std::to_string(mask) + "Q2.adp");
    }
    std::string log() const { return tree.read("LOGS/quiran_tromba2paf.log"); }
    std::string adp(int mask) const
    {
        return tree.read("out/maskM" + std::to_string(mask) + "Q2.adp");
    }
};

// The value of a keyword line of an .adp text, or "<absent>".
std::string valueOf(const std::string& adp, const std::string& key)
{
    const std::string start = key + " \"";
    size_t at = adp.rfind("\n" + start);
    if (at == std::string::npos) {
        if (adp.compare(0, start.size(), start) != 0)
            return "<absent>";
        at = 0;
    } else {
        ++at;
    }
    const size_t from = at + start.size();
    return adp.substr(from, adp.find('"', from) - from);
}

std::string bandLines(const std::string& adp)
{
    std::string lines;
    size_t at = 0;
    while ((at = adp.find("INS.SHU", at)) != std::string::npos) {
        const size_t end = adp.find('\n', at);
        lines += adp.substr(at, end - at + 1);
        at = end;
    }
    return lines;
}

std::string fileNameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

void replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
}

// The whole .adp files and logs of the writer's runs are case folders under
// cases/; what stays here checks single keywords across many files, long
// generated names, tables of refused texts and the status table.

// The comparison that every test below relies on: patterns stand only for
// the time, and a missing or extra line is a difference.
TEST(Tromba2paf, ComparisonMatchesOnlyTheTimeByPattern)
{
    const std::string T = kCreationTime;
    EXPECT_EQ(differences("A \"2026-12-14T04:03:42.001\"\n", "A \"" + T + ".001\"\n"), "");
    EXPECT_NE(differences("A \"2026-12-14T04:03:42.002\"\n", "A \"" + T + ".001\"\n"), "");
    EXPECT_NE(differences("A \"2026-12-14 04:03:42.001\"\n", "A \"" + T + ".001\"\n"), "");
    EXPECT_EQ(
        differences("\tEND x\t14-12-2026 04:03:42\n", std::string("\tEND x\t") + kStamp + "\n"),
        "");
    EXPECT_NE(differences("a\nb\n", "a\n"), "");
    EXPECT_NE(differences("a\n", "a\nb\n"), "");
    EXPECT_NE(differences("a", "a\n"), "");
}

TEST(Tromba2paf, LogIsAppendedRunAfterRun)
{
    Field field;
    ASSERT_EQ(runProgram(field.tree, field.args()).status, 0);
    ASSERT_EQ(runProgram(field.tree, field.args("0")).status, 0);
    const std::string first
        = startFrame(field.tree) + nameCheck(field.paff(1), "maskM1Q2.adp") + endFrame();
    EXPECT_EQ(differences(field.log(), first + startFrame(field.tree) + endFrame()), "");
}

TEST(Tromba2paf, MaskNumberStandsForMilliseconds)
{
    Field field;
    field.tree.write("out/maskM2Q2.dat", kSlitList);
    field.tree.write("out/maskM3Q2.dat", kSlitList);
    // 2.9 masks are masks 1 and 2.
    const RunResult run = runProgram(field.tree, field.args("2.9"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string T = kCreationTime;
    for (int mask : {1, 2}) {
        const std::string adp = field.adp(mask);
        const std::string ms = ".00" + std::to_string(mask);
        EXPECT_EQ(differences(valueOf(adp, "PAF.CRTE.DAYTIM") + "\n", T + ms + "\n"), "");
        EXPECT_EQ(
            valueOf(adp, "PAF.ID"), "077.A-0123(B)+3.24+" + valueOf(adp, "PAF.CRTE.DAYTIM") + "+2");
        EXPECT_EQ(valueOf(adp, "PAF.NAME"), "maskM" + std::to_string(mask) + "Q2.adp");
        EXPECT_EQ(valueOf(adp, "INS.ADF.ID"), "maskM" + std::to_string(mask) + "Q2.adp");
    }
    EXPECT_FALSE(field.tree.exists("out/maskM3Q2.adp"));
    EXPECT_EQ(differences(field.log(),
                  startFrame(field.tree) + nameCheck(field.paff(1), "maskM1Q2.adp")
                      + nameCheck(field.paff(2), "maskM2Q2.adp") + endFrame()),
        "");
}

TEST(Tromba2paf, MissingToleranceIsZero)
{
    Field field;
    field.tree.write("config/quiran.cfg", "; no tolerance here\n");
    ASSERT_EQ(runProgram(field.tree, field.args()).status, 0);
    // Candidate 1299 + 0.5 -> 1299; the curved slit holds it off down to 1290.
    EXPECT_EQ(bandLines(field.adp(1)),
        "INS.SHU.NO \"2\"\n"
        "INS.SHU1.POSL \"0\"\n"
        "INS.SHU1.POSH \"1290\"\n"
        "INS.SHU2.POSL \"1290\"\n"
        "INS.SHU2.POSH \"2440\"\n");
}

TEST(Tromba2paf, LastCurveOfAnIdentifierWins)
{
    Field field;
    field.tree.write("in/field.arc", std::string(kCurves) + "301 7 1 2 3 4 5 6 7 8\n");
    ASSERT_EQ(runProgram(field.tree, field.args()).status, 0);
    const std::string adp = field.adp(1);
    const std::pair<const char*, const char*> expected[] = {
        {"DY", "7"},
        {"AX", "1"},
        {"BX", "2"},
        {"CX", "3"},
        {"XX", "4"},
        {"AY", "5"},
        {"BY", "6"},
        {"CY", "7"},
        {"YY", "8"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(valueOf(adp, std::string("INS.SLIT3.BEZIER.") + e.first), e.second) << e.first;
    EXPECT_EQ(differences(field.log(),
                  startFrame(field.tree) + nameCheck(field.paff(1), "maskM1Q2.adp") + endFrame()),
        "");
}

TEST(Tromba2paf, LoweredToleranceCarriesToTheNextMask)
{
    Field field(10);
    // Mask 1: its second band comes out empty with 10 and 6; 4 works.
    field.tree.write("out/maskM1Q2.dat",
        "1\t10\t20\t100\t60\t100\t60\t8\t   10.00\t    1.00\tx\n"
        "2\t10\t20\t100\t100\t100\t100\t8\t   10.00\t    1.00\tx\n"
        "3\t10\t20\t200\t120\t200\t120\t8\t   30.00\t    1.00\tx\n"
        "4\t10\t20\t200\t150\t200\t150\t8\t   10.00\t    1.00\tx\n");
    // Mask 2: 10 would put the boundary at 785, the carried 4 at 791.
    field.tree.write("out/maskM2Q2.dat",
        "5\t10\t20\t100\t500\t100\t500\t8\t   10.00\t    1.00\tx\n"
        "6\t10\t20\t100\t800\t100\t800\t8\t   10.00\t    1.00\tx\n");
    ASSERT_EQ(runProgram(field.tree, field.args("2")).status, 0);
    EXPECT_EQ(bandLines(field.adp(1)),
        "INS.SHU.NO \"3\"\n"
        "INS.SHU1.POSL \"0\"\n"
        "INS.SHU1.POSH \"91\"\n"
        "INS.SHU2.POSL \"91\"\n"
        "INS.SHU2.POSH \"141\"\n"
        "INS.SHU3.POSL \"141\"\n"
        "INS.SHU3.POSH \"2440\"\n");
    EXPECT_EQ(bandLines(field.adp(2)),
        "INS.SHU.NO \"2\"\n"
        "INS.SHU1.POSL \"0\"\n"
        "INS.SHU1.POSH \"791\"\n"
        "INS.SHU2.POSL \"791\"\n"
        "INS.SHU2.POSH \"2440\"\n");
    // Neither mask has references or curves: every record is a slit.
    EXPECT_EQ(valueOf(field.adp(1), "INS.REF.NO"), "0");
    EXPECT_EQ(valueOf(field.adp(1), "INS.ARC.NO"), "0");
    EXPECT_EQ(valueOf(field.adp(1), "INS.SLIT.NO"), "4");
    EXPECT_EQ(valueOf(field.adp(1), "INS.SLIT4.TYPE"), "RECTANGLE");
}

// A root whose file name part makes .adp names of 79 characters up to mask 9
// and of 80 from mask 10; the folders before it are long too.
TEST(Tromba2paf, NameCheckAt79And80Characters)
{
    Field field;
    const std::string folders = "out/" + std::string(120, 'd') + "/" + std::string(150, 'e');
    const std::string name = std::string(71, 'n');
    for (int mask = 1; mask <= 10; ++mask)
        field.tree.write(folders + "/" + name + "M" + std::to_string(mask) + "Q2.dat", "");
    std::vector<std::string> args = field.args("10");
    args[1] = field.tree.path(folders + "/" + name);
    const RunResult run = runProgram(field.tree, args);
    EXPECT_EQ(run.status, 255);

    const std::string name9 = name + "M9Q2.adp";
    const std::string name10 = name + "M10Q2.adp";
    ASSERT_EQ(name9.size(), 79u);
    ASSERT_EQ(name10.size(), 80u);
    EXPECT_TRUE(field.tree.exists(folders + "/" + name9));
    EXPECT_FALSE(field.tree.exists(folders + "/" + name10));
    const std::string tooLong
        = "The adp file " + name10 + " is mayor of 79, could change the name.\n";
    EXPECT_EQ(run.err, tooLong);

    std::string expected = startFrame(field.tree);
    for (int mask = 1; mask <= 10; ++mask) {
        const std::string paffname = name + "M" + std::to_string(mask) + "Q2.adp";
        expected += nameCheck(field.tree.path(folders + "/" + paffname), paffname);
    }
    EXPECT_EQ(differences(field.log(), expected + tooLong), "");
}

// Three reference boxes, ten rectangular slits (each in a strip of its own)
// and two curved slits: boxes 1 to 3, slits 1 to 10, curves 11 and 12, each
// curved slit joined by identifier although the curve file lists them in the
// other order.
TEST(Tromba2paf, NumbersBoxesSlitsAndCurvesApart)
{
    Field field;
    std::string list;
    auto line = [&](int id, int x, int y, char letter) {
        list += std::to_string(id) + "\t10\t20\t" + std::to_string(x) + "\t" + std::to_string(y)
            + "\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t8\t   10.00\t    1.00\t"
            + letter + "\n";
    };
    for (int r = 1; r <= 3; ++r)
        line(r, 100 * r, 300, 'R');
    for (int s = 1; s <= 10; ++s)
        line(10 + s, 100 * s, 1000, 'x');
    line(31, 1500, 2000, 'A');
    line(32, 1700, 2100, 'A');
    field.tree.write("out/maskM1Q2.dat", list);
    field.tree.write("in/field.arc", "32 2 0 0 0 1732 0 0 0 0\n31 1 0 0 0 1531 0 0 0 0\n");
    ASSERT_EQ(runProgram(field.tree, field.args()).status, 0);

    const std::string adp = field.adp(1);
    EXPECT_EQ(valueOf(adp, "INS.REF.NO"), "3");
    EXPECT_EQ(valueOf(adp, "INS.ARC.NO"), "2");
    EXPECT_EQ(valueOf(adp, "INS.SLIT.NO"), "12");
    for (int r = 1; r <= 3; ++r) {
        const std::string key = "INS.REF" + std::to_string(r);
        EXPECT_EQ(valueOf(adp, key + ".TYPE"), "SQUARE") << key;
        EXPECT_EQ(valueOf(adp, key + ".ID"), std::to_string(r)) << key;
        EXPECT_EQ(valueOf(adp, key + ".X"), std::to_string(100 * r)) << key;
    }
    EXPECT_EQ(valueOf(adp, "INS.REF4.TYPE"), "<absent>");
    for (int s = 1; s <= 10; ++s) {
        const std::string key = "INS.SLIT" + std::to_string(s);
        EXPECT_EQ(valueOf(adp, key + ".TYPE"), "RECTANGLE") << key;
        EXPECT_EQ(valueOf(adp, key + ".ID"), std::to_string(10 + s)) << key;
        EXPECT_EQ(valueOf(adp, key + ".X"), std::to_string(100 * s)) << key;
        EXPECT_EQ(valueOf(adp, key + ".BEZIER.DY"), "<absent>") << key;
    }
    const std::pair<int, const char*> curves[] = {{31, "1531"}, {32, "1732"}};
    for (int k = 0; k < 2; ++k) {
        const std::string key = "INS.SLIT" + std::to_string(11 + k);
        EXPECT_EQ(valueOf(adp, key + ".TYPE"), "CURVE") << key;
        EXPECT_EQ(valueOf(adp, key + ".ID"), std::to_string(curves[k].first)) << key;
        EXPECT_EQ(valueOf(adp, key + ".BEZIER.DY"), std::to_string(k + 1)) << key;
        EXPECT_EQ(valueOf(adp, key + ".BEZIER.XX"), curves[k].second) << key;
    }
    EXPECT_EQ(valueOf(adp, "INS.SLIT13.TYPE"), "<absent>");
    // 13 header, 27 observation, 2 band (no pair: the strips differ), 40 CCD,
    // then 3 x 8 + 10 x 8 + 2 x 17 item lines, the last curve's YY last.
    EXPECT_EQ(std::count(adp.begin(), adp.end(), '\n'), 13 + 27 + 2 + 40 + 24 + 80 + 34);
    const std::string last = "\nINS.SLIT12.BEZIER.YY \"0\"\n";
    EXPECT_EQ(adp.substr(adp.size() - last.size()), last);
}

TEST(Tromba2paf, MissingHeaderKeywordsAreWrittenEmptyOrZero)
{
    Field field;
    field.tree.write("in/field.cfg", "OCS.CON.QUAD \"3\"\n");
    field.tree.write("out/maskM1Q3.dat", kSlitList);
    ASSERT_EQ(runProgram(field.tree, field.args()).status, 0);
    const std::string adp = field.tree.read("out/maskM1Q3.adp");
    EXPECT_EQ(valueOf(adp, "OCS.CON.QUAD"), "3");
    EXPECT_EQ(valueOf(adp, "INS.FOCU3.TEMP"), "0");
    EXPECT_EQ(valueOf(adp, "INS.MASK3.ID"), "-1");
    EXPECT_EQ(valueOf(adp, "TEL.TARG.EQUINOX"), "");
    EXPECT_EQ(valueOf(adp, "PRO.CCD.MASK.Y_3_3"), "0");
    EXPECT_EQ(valueOf(adp, "PAF.ID").substr(0, 6), "+3.24+");
}

// Roots, paths, grism name and header values are held whole, far beyond
// the lengths of fixed holders.
TEST(Tromba2paf, LongRootsAndValuesAreHeldWhole)
{
    Field field;
    std::string deep;
    for (int i = 0; i < 5; ++i)
        deep += "/" + std::string(200, static_cast<char>('a' + i));
    const std::string progid(200, 'P');
    field.tree.write(
        "in" + deep + "/field.cfg", std::string(kHeader) + "OBS.PROG.ID \"" + progid + "\"\n");
    field.tree.write("in" + deep + "/field.arc", kCurves);
    field.tree.write("out" + deep + "/maskM1Q2.dat", kSlitList);
    // The longest grism name whose keyword line reads back whole (255).
    const std::string grism(234, 'G');
    const RunResult run = runProgram(field.tree,
        {field.tree.path("in" + deep + "/field"), field.tree.path("out" + deep + "/mask"), "1",
            grism, "640.5", "8"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The header file's first OBS.PROG.ID line wins; this one comes later.
    const std::string adp = field.tree.read("out" + deep + "/maskM1Q2.adp");
    EXPECT_EQ(valueOf(adp, "PAF.ID").substr(0, 14), "077.A-0123(B)+");
    EXPECT_EQ(valueOf(adp, "INS.ADF.GRISM.NAME"), grism);
    EXPECT_EQ(valueOf(adp, "TEL.GS1.PPOS"), "POSITION-OF-THE-GUIDE-PROBE");
    EXPECT_EQ(valueOf(adp, "INS.SLIT3.BEZIER.XX"), "1470.5");

    Field other;
    other.tree.write("in/field.cfg", "OCS.CON.QUAD \"2\"\nOBS.PROG.ID \"" + progid + "\"\n");
    ASSERT_EQ(runProgram(other.tree, other.args()).status, 0);
    EXPECT_EQ(valueOf(other.adp(1), "PAF.ID").substr(0, 201), progid + "+");
}

TEST(Tromba2paf, TextThatWouldBreakAPafLineIsRefused)
{
    struct Case {
        const char* name;
        std::string grism;
        std::string header; // added in front of the header file
        std::string root; // output root under the tree
        std::string logLine;
    };
    const Case cases[] = {
        {"grism with a quote", "GRS\" INS.REF.NO \"9", "", "out/mask",
            "ERROR the grism name holds a double quote or a line end\n"},
        {"grism with a line end", "GRS\nINS.REF.NO \"9\"", "", "out/mask",
            "ERROR the grism name holds a double quote or a line end\n"},
        {"header value with a carriage return", "GRS_MR", "TEL.GS1.PPOS \"A\rB\"\n", "out/mask",
            "ERROR the value of TEL.GS1.PPOS in @IN@ holds a double quote or a line end\n"},
        // Not a line breaker, but as wrong in every file written.
        {"header number that is not a number", "GRS_MR", "PRO.CCD.MASK.Y_1_3 \"-nan\"\n",
            "out/mask", "ERROR the value of PRO.CCD.MASK.Y_1_3 in @IN@ is not a finite number\n"},
        {"header number that is infinite", "GRS_MR", "ADA.POSANG \"inf\"\n", "out/mask",
            "ERROR the value of ADA.POSANG in @IN@ is not a finite number\n"},
        {"file name with a quote", "GRS_MR", "", "out/ma\"sk",
            "@CHECK@"
            "ERROR the name of the adp file of mask 1 holds a double quote or a line end\n"},
        // The keyword reader ends a value at a semicolon and takes a line in
        // pieces of 255 characters: such values would not read back.
        {"grism with a semicolon", "LR;blue", "", "out/mask",
            "ERROR the grism name holds a semicolon\n"},
        {"grism too long for one piece", std::string(235, 'G'), "", "out/mask",
            "ERROR the grism name is too long: a keyword line holds at most 234 characters of "
            "it\n"},
        {"file name with a semicolon", "GRS_MR", "", "out/ma;sk",
            "@CHECK@"
            "ERROR the name of the adp file of mask 1 holds a semicolon\n"},
        {"header value that grows past one piece", "GRS_MR",
            "TEL.GS1.PPOS\"" + std::string(242, 'P') + "\n", "out/mask",
            "@CHECK@"
            "ERROR the value of TEL.GS1.PPOS in @ADP@ is too long to read back: a keyword line "
            "holds at most 255 characters\n"},
    };
    for (const Case& c : cases) {
        Field field;
        field.tree.write("in/field.cfg", c.header + kHeader);
        field.tree.write(c.root + "M1Q2.dat", kSlitList);
        std::vector<std::string> args = field.args();
        args[1] = field.tree.path(c.root);
        args[3] = c.grism;
        const RunResult run = runProgram(field.tree, args);
        EXPECT_EQ(run.status, 254) << c.name;
        for (const std::string& name : field.tree.list("out"))
            EXPECT_EQ(name.find(".adp"), std::string::npos) << c.name << ": " << name;
        std::string line = c.logLine;
        replace(line, "@IN@", field.tree.path("in/field.cfg"));
        const std::string paff = field.tree.path(c.root + "M1Q2.adp");
        replace(line, "@CHECK@", nameCheck(paff, fileNameOf(c.root) + "M1Q2.adp"));
        replace(line, "@ADP@", paff);
        EXPECT_EQ(differences(field.log(), startFrame(field.tree) + line), "") << c.name;
    }
}

// An infinite mask count would never end; an infinite length would be
// written into the file. Refused before anything is read.
TEST(Tromba2paf, NumericArgumentsMustBeFinite)
{
    struct Case {
        int position; // 3, 5 or 6
        const char* value;
        const char* logLine;
    };
    const Case cases[] = {
        {3, "inf", "ERROR PAR 3 (number of masks) is not a finite number: inf"},
        {3, "nan", "ERROR PAR 3 (number of masks) is not a finite number: nan"},
        {5, "-infinity", "ERROR PAR 5 (spectrum length) is not a finite number: -infinity"},
        {5, "1e999", "ERROR PAR 5 (spectrum length) is not a finite number: 1e999"},
        {5, "1e39", "ERROR PAR 5 (spectrum length) is not a finite number: 1e39"},
        {6, "NAN", "ERROR PAR 6 (sky region) is not a finite number: NAN"},
    };
    for (const Case& c : cases) {
        Field field;
        std::vector<std::string> args = field.args();
        args[c.position - 1] = c.value;
        const RunResult run = runProgram(field.tree, args);
        EXPECT_EQ(run.status, 254) << c.value;
        EXPECT_EQ(run.err, "") << c.value;
        EXPECT_FALSE(fileExists(field.paff(1))) << c.value;
        EXPECT_EQ(differences(field.log(), startFrame(field.tree) + c.logLine + "\n"), "")
            << c.value;
    }
}

// Slit and curve records that would give a wrong mask: identifiers held at
// the end of the int range would join the wrong curve, a slit or curve value
// that is not finite would be written as such.
TEST(Tromba2paf, RecordsThatWouldGiveAWrongMaskEndWith254)
{
    struct Case {
        const char* name;
        std::string slits;
        std::string curves;
        bool inMask; // the error comes after the mask's name check
        std::string logLine; // @DAT@ and @ARC@ stand for the two files
    };
    std::string bigSlit = kSlitList;
    replace(bigSlit, "301\t", "3000000000\t");
    std::string nanDec = kSlitList;
    replace(nanDec, "-2.03125", "nan");
    std::string infSlitWidth = kSlitList;
    replace(infSlitWidth, "14.37\t    2.00\t    1.50", "inf\t    2.00\t    1.50");
    const Case cases[] = {
        {"slit identifier beyond the int range", bigSlit, kCurves, true,
            "ERROR @DAT@ line 4: malformed record\n"},
        {"slit Dec not a number", nanDec, kCurves, true, "ERROR @DAT@ line 3: malformed record\n"},
        {"slit width not finite", infSlitWidth, kCurves, true,
            "ERROR @DAT@ line 2: malformed record\n"},
        {"curve identifier beyond the int range", kSlitList,
            "3000000301 2 -12.25 20 30 1470.5 1 2 3 1290\n", false,
            "ERROR @ARC@ line 1: malformed record\n"},
        {"curve value not finite", kSlitList,
            "301 2 -12.25 20 30 1470.5 1 2 3 1290\n302 9 9 9 inf 9 9 9 9 9\n", false,
            "ERROR @ARC@ line 2: malformed record\n"},
    };
    for (const Case& c : cases) {
        Field field;
        field.tree.write("out/maskM1Q2.dat", c.slits);
        field.tree.write("in/field.arc", c.curves);
        const RunResult run = runProgram(field.tree, field.args());
        EXPECT_EQ(run.status, 254) << c.name;
        EXPECT_FALSE(fileExists(field.paff(1))) << c.name;
        std::string line = c.logLine;
        replace(line, "@DAT@", field.tree.path("out/maskM1Q2.dat"));
        replace(line, "@ARC@", field.tree.path("in/field.arc"));
        const std::string check = c.inMask ? nameCheck(field.paff(1), "maskM1Q2.adp") : "";
        EXPECT_EQ(differences(field.log(), startFrame(field.tree) + check + line), "") << c.name;
    }
}

// Only a missing curve file means no curves. One that is there but cannot be
// opened ends the run like one that cannot be read, before any mask: its
// curves would otherwise be written as 0. Where the tests run as root, who
// may read any file, the program runs as another user.
TEST(Tromba2paf, CurveFileThatCannotBeOpenedEndsWith254)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& arc)> change;
        int status;
        std::string error; // the log's last line, @ARC@ standing for the curve file
    };
    const Case cases[] = {
        {"missing: no curves", [](const std::string& arc) { std::remove(arc.c_str()); }, 0, ""},
        {"no right to read it", [](const std::string& arc) { chmod(arc.c_str(), 0); }, 254,
            "ERROR could not read @ARC@: Permission denied\n"},
        {"a folder",
            [](const std::string& arc) {
                std::remove(arc.c_str());
                mkdir(arc.c_str(), 0777);
            },
            254, "ERROR could not read @ARC@: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field field;
        shareWithReadOnly(field.tree.root(), "ro");
        const std::string arc = field.tree.path("in/field.arc");
        c.change(arc);
        RunOptions options;
        options.quiran = field.tree.root().c_str();
        options.unprivileged = true;
        const RunResult run = runProgram(programPath("quiran_tromba2paf"), field.args(), options);
        if (run.status == kNotStarted)
            GTEST_SKIP() << "the program cannot be run as an unprivileged user here";
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(fileExists(field.paff(1)), c.status == 0);
        if (c.status == 0) {
            EXPECT_EQ(field.log().find("ERROR"), std::string::npos) << field.log();
            EXPECT_EQ(valueOf(field.adp(1), "INS.SLIT3.BEZIER.DY"), "0") << field.adp(1);
        } else {
            std::string error = c.error;
            replace(error, "@ARC@", arc);
            EXPECT_EQ(differences(field.log(), startFrame(field.tree) + error), "");
        }
    }
}

// A negative tolerance makes no bands: the run stops before any mask. A
// tolerance that is missing or not a number is 0, as before, and said once
// on standard error and in the log.
TEST(Tromba2paf, ShutterToleranceThatIsNegativeOrUnset)
{
    struct Case {
        const char* name;
        std::string config;
        int status;
        std::string say; // @CFG@ stands for the configuration's path
    };
    const Case cases[] = {
        {"negative", "SHUT_TOL \"-3\"\n", 254,
            "ERROR SHUT_TOL in @CFG@ is -3; it must be 0 or more"},
        {"missing", "; no tolerance\n", 0, "SHUT_TOL is missing from @CFG@: 0 is used"},
        {"not a number", "SHUT_TOL \"five\"\n", 0, "SHUT_TOL in @CFG@ is not a number: 0 is used"},
        {"empty", "SHUT_TOL \"\"\n", 0, "SHUT_TOL in @CFG@ is not a number: 0 is used"},
    };
    for (const Case& c : cases) {
        Field field;
        field.tree.write("config/quiran.cfg", c.config);
        const RunResult run = runProgram(field.tree, field.args());
        std::string say = c.say;
        replace(say, "@CFG@", field.tree.path("config/quiran.cfg"));
        EXPECT_EQ(run.status, c.status) << c.name;
        const std::string log = field.log();
        const std::string start = startFrame(field.tree);
        if (c.status == 0) {
            EXPECT_EQ(run.err, "quiran_tromba2paf: warning: " + say + "\n") << c.name;
            // The warning stands right behind the opening lines.
            const std::string opening = log.substr(0, log.find(kNameRule + "\nCHECK"));
            EXPECT_EQ(differences(opening, start + "WARNING " + say + "\n"), "") << c.name;
            EXPECT_TRUE(fileExists(field.paff(1))) << c.name;
        } else {
            EXPECT_EQ(run.err, "") << c.name;
            EXPECT_EQ(differences(log, start + say + "\n"), "") << c.name;
            EXPECT_FALSE(fileExists(field.paff(1))) << c.name;
        }
    }
}

// Statuses under injected faults: a log that cannot be written is said on
// standard error, and no .adp is left behind by a failed mask.
TEST(Tromba2paf, StatusTable)
{
    auto inputs = [](const std::string& dir) {
        mkdir((dir + "/config").c_str(), 0777);
        mkdir((dir + "/LOGS").c_str(), 0777);
        mkdir((dir + "/in").c_str(), 0777);
        mkdir((dir + "/out").c_str(), 0777);
        writeText(dir + "/config/quiran.cfg", config(5));
        writeText(dir + "/in/field.cfg", kHeader);
        writeText(dir + "/in/field.arc", kCurves);
        writeText(dir + "/out/maskM1Q2.dat", kSlitList);
    };
    auto args = [](const std::string& root) {
        return std::vector<std::string>{
            "@DIR@/in/field", "@DIR@/" + root, "1", "GRS_MR", "640.5", "8"};
    };
    auto logIsFull = [](const std::string& dir) {
        symlink("/dev/full", (dir + "/LOGS/quiran_tromba2paf.log").c_str());
    };
    auto folderForConfig = [](const std::string& dir) {
        std::remove((dir + "/config/quiran.cfg").c_str());
        mkdir((dir + "/config/quiran.cfg").c_str(), 0777);
    };
    auto slitListInReadOnly = [](const std::string& dir) {
        mkdir((dir + "/ro").c_str(), 0777);
        writeText(dir + "/ro/maskM1Q2.dat", kSlitList);
    };
    StatusCase emptyQuiran{"QUIRAN empty", Fault::None, nullptr, args("out/mask"), 254,
        "ERROR QUIRAN is not set: it names the installation root that holds "
        "config/quiran.cfg and LOGS/\n",
        {"out/maskM1Q2.adp"}};
    emptyQuiran.quiranEmpty = true;
    // A read that fails is one failure, in the log as its last line, and
    // never a missing keyword or curve.
    auto readFailure = [&args](const std::string& name, const std::string& file, int faultAt,
                           int status, const std::string& line) {
        StatusCase c = readErrorCase(
            name, file, faultAt, args("out/mask"), status, "", {"out/maskM1Q2.adp"});
        c.verify = [line](const std::string& dir) {
            const std::string log = readText(dir + "/LOGS/quiran_tromba2paf.log");
            const std::string want = replaceMarks(line, "@DIR@", dir) + "\n";
            EXPECT_GE(log.size(), want.size());
            EXPECT_EQ(log.substr(log.size() - std::min(log.size(), want.size())), want);
            EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        };
        return c;
    };
    expectStatusTable(programPath("quiran_tromba2paf"), inputs,
        {
            {"good run", Fault::None, nullptr, args("out/mask"), 0, ""},
            readFailure("one read error on the configuration", "config/quiran.cfg", 1, 253,
                "ERROR could not read @DIR@/config/quiran.cfg: Input/output error"),
            readFailure("one read error on the header keyword file", "in/field.cfg", 1, 254,
                "ERROR could not read @DIR@/in/field.cfg: Input/output error"),
            readFailure("read error on a later header keyword", "in/field.cfg", 40, 254,
                "ERROR could not read @DIR@/in/field.cfg: Input/output error"),
            readFailure("read error on the curve file", "in/field.arc", 1, 254,
                "ERROR could not read @DIR@/in/field.arc: Input/output error"),
            readFailure("read error on the slit list", "out/maskM1Q2.dat", 1, 254,
                "ERROR could not read @DIR@/out/maskM1Q2.dat: Input/output error"),
            {"log cannot be written", Fault::None, logIsFull, args("out/mask"), 254,
                "ERROR could not write the log file @DIR@/LOGS/quiran_tromba2paf.log: "
                "No space left on device\n",
                {"out/maskM1Q2.adp"}},
            {"configuration is a folder", Fault::None, folderForConfig, args("out/mask"), 253, "",
                {"out/maskM1Q2.adp"}},
            {"adp beyond the file size limit", Fault::FileSizeLimit, nullptr, args("out/mask"), 255,
                "", {"out/maskM1Q2.adp"}, 2048},
            {"read-only output folder", Fault::ReadOnlyFolder, slitListInReadOnly, args("ro/mask"),
                255, "", {"ro/maskM1Q2.adp"}},
            emptyQuiran,
        });
}

} // namespace
