// The whole mask road on a small field of quadrant 2: sexagesimal list ->
// quiran_dim -> quiran_FoV -> quiran_tromba (two masks, algorithm M) ->
// quiran_tromba2paf. Checks that the hand-off files agree: identifiers are
// carried through, objects outside the field go no further, and every slit
// of every slit list stands in its aperture definition file.
#include "programRun.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The test writes this to config/quiran.cfg under the folder passed as QUIRAN. The keys ending in
// 2 belong to quadrant 2, which FoV and tromba2paf are given.
const char* const kConfig = "REFDIM \"20\"\nDSLIT \"4\"\nDSPECT \"10\"\nSHUT_TOL \"10\"\n"
                            "M \"1\"\n"
                            "XLEFT2 \"10\"\nXRIGHT2 \"2040\"\nYDOWN2 \"10\"\nYUP2 \"2430\"\n"
                            "YCORNLEFT2 \"2300\"\nYCORNRIGHT2 \"2300\"\n";

// Fields are id, sexagesimal ra and dec, x, y, d and letter. Object 90 has x 5, below XLEFT2 10.
// Object 91, at x 30 and y 2400, is above YCORNLEFT2 2300. Both must stay the last two lines,
// since the test drops the last two IDs.
const char* const kField
    = "1 10:00:00.000 +02:00:00.00 300 1200 3 R\n"
      "2 10:00:01.000 +02:01:00.00 1500 800 3 R\n"
      "50 10:02:00.000 -00:30:00.00 700 1200 5 A\n"
      "11 10:00:03.000 +02:02:00.00 120 400 4 C\n"
      "12 10:00:04.000 +02:03:00.00 900 2000 4 C\n"
      "21 10:00:05.000 +02:04:00.00 150 900 3 O\n"
      "22 10:00:06.000 +02:05:00.00 160 1600 3 O\n"
      "23 10:00:07.000 +02:06:00.00 450 700 3 O\n"
      "24 10:00:08.000 +02:07:00.00 470 1900 3 O\n"
      "25 10:00:09.000 +02:08:00.00 1000 300 3 O\n"
      "26 10:00:10.000 +02:09:00.00 1020 1500 3 O\n"
      "27 10:00:11.000 +02:10:00.00 1210 1100 3 o\n"
      "28 10:00:12.000 +02:11:00.00 1800 600 3 O\n"
      "29 10:00:13.000 +02:12:00.00 1820 1700 3 O\n"
      "30 10:00:14.000 +02:13:00.00 1950 2100 3 O\n"
      "40 10:00:15.000 +02:14:00.00 1300 2000 3 F\n"
      "90 10:00:16.000 +02:15:00.00 5 1000 3 O\n" // left of XLEFT2
      "91 10:00:17.000 +02:16:00.00 30 2400 3 O\n"; // in the cut upper left corner

// One curve, for object 50, the only 'A'. Its x0 1000 and cx 30 are expected back in the first
// mask's adp.
const char* const kCurves = "50 2 10 20 30 1000 1 2 3 1200\n";

// The adp checked at the end must carry OCS.CON.QUAD 2.
const char* const kHeader = "INSTRUME \"TELUNA\"\nOCS.CON.QUAD \"2\"\nOBS.PROG.ID \"P1\"\n"
                            "INS.FOCU2.TEMP \"8.5\"\nDATE-OBS \"2026-11-20T03:12:45\"\n";

// With ' ' any run of blanks separates fields. With another separator each one splits, so empty
// fields between separators are kept. An empty line gives an empty row.
std::vector<std::vector<std::string>> rows(const std::string& text, char separator)
{
    std::vector<std::vector<std::string>> result;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        if (separator == ' ') {
            while (in >> field)
                fields.push_back(field);
        } else {
            while (std::getline(in, field, separator))
                fields.push_back(field);
        }
        result.push_back(fields);
    }
    return result;
}

std::vector<std::string> column(const std::vector<std::vector<std::string>>& table, size_t index)
{
    std::vector<std::string> values;
    // at() throws on a short row, which fails the test instead of reading past the row.
    for (const auto& row : table)
        values.push_back(row.at(index));
    return values;
}

// Keyword -> value of an aperture definition file.
std::map<std::string, std::string> keywords(const std::string& text)
{
    // The key is the text before the first blank. One pair of surrounding quotes is stripped,
    // lines without a blank are skipped, and a repeated key keeps its last value.
    std::map<std::string, std::string> result;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        std::string value = line.substr(blank + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        result[line.substr(0, blank)] = value;
    }
    return result;
}

TEST(MaskRoad, HandOffFilesAgreeFromSexagesimalListToAdp)
{
    ScratchDir q;
    mkdir((q / "config").c_str(), 0755);
    mkdir((q / "LOGS").c_str(), 0755);
    writeText(q / "config/quiran.cfg", kConfig);
    writeText(q / "field.sex", kField);
    writeText(q / "field.arc", kCurves);
    writeText(q / "field.cfg", kHeader);
    // Stays valid while q lives, which covers every run below.
    const char* root = q.path().c_str();

    // Each stage is asserted, so later stages never run on a file that was not made.
    RunResult r = runProgram(
        programPath("quiran_dim"), {q / "field.sex", q / "field.arc", q / "field.deg"}, root);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto sex = rows(readText(q / "field.sex"), ' ');
    const auto deg = rows(readText(q / "field.deg"), ' ');
    EXPECT_EQ(column(deg, 0), column(sex, 0));
    for (const auto& row : deg) {
        // Object 50, the one with a curve, is expected with x 1030 and d 30 instead of the listed
        // 700 and 5. Its ra 10:02:00 becomes 150.5 and dec -00:30:00 becomes -0.5.
        if (row[0] == "50") {
            EXPECT_EQ(
                row, (std::vector<std::string>{"50", "150.5", "-0.5", "1030", "1200", "30", "A"}));
        }
    }

    r = runProgram(programPath("quiran_FoV"), {q / "field.deg", q / "field.q2", "2"}, root);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto inField = rows(readText(q / "field.q2"), ' ');
    std::vector<std::string> expectedIds = column(deg, 0);
    // Valid only because 90 and 91 are the last lines of kField.
    expectedIds.resize(expectedIds.size() - 2); // 90 and 91 lie outside
    EXPECT_EQ(column(inField, 0), expectedIds);
    const std::set<std::string> fieldIds(expectedIds.begin(), expectedIds.end());

    r = runProgram(programPath("quiran_tromba"),
        {q / "field.q2", q / "field", "5", "600", "0", "0", "8", "2", "2", "M"}, root);
    ASSERT_EQ(r.status, 0) << r.err;
    r = runProgram(
        programPath("quiran_tromba2paf"), {q / "field", q / "field", "2", "LR", "600", "8"}, root);
    ASSERT_EQ(r.status, 0) << r.err;

    // Slit objects other than references may appear in only one of the two masks.
    std::set<std::string> placedEarlier;
    int rectangles = 0;
    for (int mask = 1; mask <= 2; ++mask) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        const std::string name = q / ("fieldM" + std::to_string(mask) + "Q2");
        ASSERT_TRUE(fileExists(name + ".dat"));
        ASSERT_TRUE(fileExists(name + ".adp"));
        const auto slits = rows(readText(name + ".dat"), '\t');
        auto adp = keywords(readText(name + ".adp"));

        int refs = 0, arcs = 0;
        std::set<std::string> ids;
        for (const auto& slit : slits) {
            // slit[5] and slit[6] are xslit and yslit in writeSlit's column order. They are
            // compared as text, so the adp must print them the same way.
            ASSERT_EQ(slit.size(), 11u);
            const std::string& id = slit[0];
            const std::string& letter = slit[10];
            EXPECT_TRUE(fieldIds.count(id)) << "slit of an object outside the field: " << id;
            EXPECT_NE(letter, "F");
            EXPECT_TRUE(ids.insert(id).second) << "placed twice: " << id;
            if (letter == "R") {
                ++refs;
                EXPECT_EQ(adp["INS.REF" + std::to_string(refs) + ".ID"], id);
                EXPECT_EQ(adp["INS.REF" + std::to_string(refs) + ".X"], slit[5]);
            } else {
                EXPECT_FALSE(placedEarlier.count(id)) << "placed again: " << id;
                placedEarlier.insert(id);
                // After the insert, ids.size() minus refs counts the non-reference slits so far.
                // For example, R then C gives 2 - 1 = 1, so C must be INS.SLIT1.
                const std::string key = "INS.SLIT" + std::to_string(ids.size() - refs);
                EXPECT_EQ(adp[key + ".ID"], id);
                EXPECT_EQ(adp[key + ".X"], slit[5]);
                EXPECT_EQ(adp[key + ".Y"], slit[6]);
                EXPECT_EQ(adp[key + ".TYPE"], letter == "A" ? "CURVE" : "RECTANGLE");
                if (letter != "A")
                    ++rectangles;
                if (letter == "A") {
                    ++arcs;
                    EXPECT_EQ(adp[key + ".BEZIER.XX"], "1000");
                    EXPECT_EQ(adp[key + ".BEZIER.CX"], "30");
                }
            }
        }
        EXPECT_EQ(refs, 2); // references return on every mask
        EXPECT_EQ(arcs, mask == 1 ? 1 : 0); // the curved slit goes on the first
        EXPECT_EQ(adp["OCS.CON.QUAD"], "2");
        EXPECT_EQ(adp["INS.REF.NO"], std::to_string(refs));
        EXPECT_EQ(adp["INS.ARC.NO"], std::to_string(arcs));
        EXPECT_EQ(adp["INS.SLIT.NO"], std::to_string(slits.size() - refs));
        // Nothing may be numbered past the count, so the adp has no extra slits.
        EXPECT_FALSE(adp.count("INS.SLIT" + std::to_string(slits.size() - refs + 1) + ".ID"));
    }
    EXPECT_GT(rectangles, 0); // the field leaves room for straight slits
}

} // namespace
