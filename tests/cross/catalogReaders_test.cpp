// Token rules, line budget and messages of the two catalogue readers.
#include <gtest/gtest.h>

#include <cmath>

#include "CatalogLines.h"
#include "LineTokens.h"
#include "ProgramFailure.h"
#include "catalogReaders.h"
#include "crossFixture.h"

namespace {

struct AstroRows {
    std::vector<int> num;
    std::vector<double> ra;
    std::vector<double> dec;
    std::vector<int> cross;
    int count = 0;
};

AstroRows readAstro(const std::string& text, int crosspos)
{
    TempDir dir;
    const std::string path = dir.path("astro.cat");
    writeText(path, text);
    AstroRows rows;
    rows.count = ReadAstro(path, rows.num, rows.ra, rows.dec, rows.cross, crosspos, 0);
    return rows;
}

struct AstroCase {
    const char* line;
    int crosspos;
    int num;
    double ra;
    double dec;
    int cross;
};

const AstroCase astroCases[] = {
    // hours, minutes and seconds tokens; degrees, minutes and seconds tokens
    {"12 10 30 00 -45 30 00 1", 8, 12, 157.5, -45.5, 1},
    // minutes with a fraction take no seconds token after them
    {"12 10 30.5 -45 30.5 1", 6, 12, (10 + 30.5 / 60) * 15, -(45 + 30.5 / 60), 1},
    {"12 10:30:00 -45:30:00 1", 4, 12, 157.5, -45.5, 1},
    // a whole-number RA is hours, one with a fraction degrees; whole hours
    // always take the next token as their minutes place
    {"7 187 00 00 -45 30 00 1", 8, 7, 187 * 15.0, -45.5, 1},
    {"7 187 xx -45 30 00 1", 7, 7, 187 * 15.0, -45.5, 1},
    {"7 187.0 -45.5 1", 4, 7, 187.0, -45.5, 1},
    // the sign of -00 holds for the minutes and seconds after it
    {"3 10:00:00 -00 30 00 1", 6, 3, 150.0, -0.5, 1},
    {"3 10:00:00 00 30 00 1", 6, 3, 150.0, 0.5, 1},
    // a seconds place that is no number is skipped, not read as the Dec
    {"9 10 30 xx -45 30 00 1", 8, 9, 157.5, -45.5, 1},
    // the flag beyond the last token is the last token
    {"6 10:00:00 02:00:00 extra 3", 99, 6, 150.0, 2.0, 3},
    // identifier and flag are truncated toward zero
    {"-4.9 10:00:00 02:00:00 -2.7", 4, -4, 150.0, 2.0, -2},
    // every separator, and quoted text as one token
    {"\"8\",10:00:00|02:00:00\t'1'", 4, 8, 150.0, 2.0, 1},
    // the poles and an RA of many hours are still positions
    {"2 1000 00 00 -90 00 00 1", 8, 2, 15000.0, -90.0, 1},
    // a carriage return before the line feed does not hide a number
    {"5 10:00:00 02:00:00 1\r", 4, 5, 150.0, 2.0, 1},
};

TEST(ReadAstro, TokenRules)
{
    for (const AstroCase& c : astroCases) {
        SCOPED_TRACE(c.line);
        const AstroRows rows = readAstro(std::string(c.line) + "\n", c.crosspos);
        ASSERT_EQ(rows.count, 1);
        EXPECT_EQ(rows.num[0], c.num);
        EXPECT_NEAR(rows.ra[0], c.ra, 1e-9);
        EXPECT_NEAR(rows.dec[0], c.dec, 1e-9);
        EXPECT_EQ(rows.cross[0], c.cross);
    }
}

TEST(ReadAstro, LinesThatDoNotParseAreSkipped)
{
    const char* dropped[] = {
        "4 10:00:00 +02:00:00 abc", // flag is a word
        "5 10:00:00", // fewer than three tokens
        "star 10:00:00 02:00:00 1", // identifier is no number
        "10:30 10:00:00 02:00:00 1", // colon text is no identifier
        "6 10 30 00", // no token left for the Dec
        "7 10:00:00 nan abc", // dropped for its flag before its Dec is judged
        "",
    };
    for (const char* line : dropped) {
        SCOPED_TRACE(line);
        EXPECT_EQ(readAstro(std::string(line) + "\n", 4).count, 0);
    }
    // a flag position below 1 names no token
    EXPECT_EQ(readAstro("1 10:00:00 02:00:00 1\n", 0).count, 0);
}

TEST(ReadAstro, CommentsCountAgainstTheLineBudget)
{
    // ten line feeds, two comments, then a last line without a line feed
    std::string text = "# header\n";
    for (int i = 1; i <= 8; ++i)
        text += format("%d 10:00:00 02:00:00 1\n", i);
    text += "# trailer\n";
    text += "9 10:00:00 02:00:00 1";
    const AstroRows rows = readAstro(text, 4);
    ASSERT_EQ(rows.count, 8);
    EXPECT_EQ(rows.num.front(), 1);
    EXPECT_EQ(rows.num.back(), 8);
}

// Held at the end of the int range, two identifiers would become one.
TEST(ReadAstro, IdentifierBeyondTheIntRangeNamesFileAndLine)
{
    TempDir dir;
    const std::string path = dir.path("astro.cat");
    writeText(path,
        "2147483647 10:00:00 02:00:00 1\n"
        "# a comment counts as a line\n"
        "-2147483648.5 10:00:00 02:00:00 1\n"
        "1" + std::string(1100, ' ')
            + "\n" // two pieces, one line
              "2147483648 10:00:00 02:00:00 1\n"
              "# the long line spent a line of the budget\n");
    std::vector<int> num, cross;
    std::vector<double> ra, dec;
    try {
        ReadAstro(path, num, ra, dec, cross, 4, 0);
        FAIL() << "no failure";
    } catch (const ProgramFailure& failure) {
        EXPECT_EQ(failure.status(), 1);
        EXPECT_EQ(std::string(failure.what()),
            path + " line 5: malformed record: identifier 2147483648 is beyond the int range");
    }
}

TEST(ReadAstro, VerboseListsEachObject)
{
    testing::internal::CaptureStderr();
    TempDir dir;
    const std::string path = dir.path("astro.cat");
    writeText(path, "12 10 30 00 -45 30 00 1\n");
    std::vector<int> num, cross;
    std::vector<double> ra, dec;
    ReadAstro(path, num, ra, dec, cross, 8, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "12 157.50000 -45.50000 1\n");
}

TEST(ReadTeluna, TakesTheFirstTwoNumbers)
{
    TempDir dir;
    const std::string path = dir.path("teluna.cat");
    writeText(path,
        "100.5 200.25 extra\n"
        "# 1 2\n"
        "3,4\r\n"
        "x 5\n"
        "7\n"
        "1e2|-5\n"
        "8 9");
    std::vector<double> sx, sy;
    testing::internal::CaptureStderr();
    const int n = ReadTeluna(path, sx, sy, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(n, 3);
    EXPECT_EQ(sx, (std::vector<double>{100.5, 3, 100}));
    EXPECT_EQ(sy, (std::vector<double>{200.25, 4, -5}));
    EXPECT_EQ(err,
        "100.50000 200.25000\n 3.00000  4.00000\n100.00000 -5.00000\n"
        "Warning-Cross: "
            + path
            + ": 1 line left unread (only as many lines are read as the file has line feeds, "
              "and a line of more than 1023 bytes counts as several)\n");
}

TEST(ReadTeluna, LineBudget)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"last line without a line feed is not read", "1 2\n3 4\n5 6"},
        // 1100 blanks push the second pair past the 1023-byte piece; the
        // continuation is a line of its own and spends a line of the budget
        {"long line continues as the next piece", "1 2" + std::string(1100, ' ') + "3 4\n5 6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path("teluna.cat");
        writeText(path, c.text);
        std::vector<double> sx, sy;
        testing::internal::CaptureStderr();
        const int n = ReadTeluna(path, sx, sy, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(n, 2);
        EXPECT_EQ(sx, (std::vector<double>{1, 3}));
        EXPECT_EQ(sy, (std::vector<double>{2, 4}));
        // the line 5 6 is said to be left unread
        EXPECT_EQ(err,
            "Warning-Cross: " + path
                + ": 1 line left unread (only as many lines are read as the file has line "
                  "feeds, and a line of more than 1023 bytes counts as several)\n");
    }
}

TEST(CatalogLines, CountsTheLinesLeftThatHoldSomething)
{
    struct Case {
        const char* rest;
        int lines;
    };
    const Case cases[]
        = {{"", 0}, {"5 6", 1}, {"5 6\n7 8\n", 2}, {"\n  \t\n5 6\n\r\n", 1}, {"# note\n9", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        TempDir dir;
        writeText(dir.path("rest"), c.rest);
        std::FILE* file = std::fopen(dir.path("rest").c_str(), "r");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(countLinesLeft(file, "rest"), c.lines);
        std::fclose(file);
    }
}

TEST(Readers, MissingFileGivesNothingAndTheMessage)
{
    TempDir dir;
    const std::string path = dir.path("absent.cat");
    std::vector<double> sx{1}, sy{1}, ra, dec;
    std::vector<int> num, cross;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadTeluna(path, sx, sy, 0), 0);
    EXPECT_EQ(ReadAstro(path, num, ra, dec, cross, 4, 0), 0);
    EXPECT_TRUE(sx.empty());
    const std::string line = "SetWCSFITS: Match file " + path + " could not be opened\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
}

TEST(LineTokens, NumbersBeyondTheLastGiveTheLast)
{
    const LineTokens tok("a  b,,c");
    EXPECT_EQ(tok.count(), 3);
    EXPECT_EQ(tok.get(1), "a");
    EXPECT_EQ(tok.get(3), "c");
    EXPECT_EQ(tok.get(4), "c");
    EXPECT_EQ(tok.get(0), "");
    EXPECT_EQ(LineTokens("").get(1), "");

    std::string many;
    for (int i = 1; i <= 120; ++i)
        many += format("%d ", i);
    const LineTokens capped(many);
    EXPECT_EQ(capped.count(), LineTokens::maxTokens);
    EXPECT_EQ(capped.get(200), "100");
}

TEST(LineTokens, NumberKinds)
{
    const LineTokens tok("12 -00 1.5 1e5 10:30:00 abc");
    EXPECT_EQ(tok.kind(1), TokenKind::integer);
    EXPECT_EQ(tok.kind(2), TokenKind::integer);
    EXPECT_EQ(tok.kind(3), TokenKind::fraction);
    EXPECT_EQ(tok.kind(4), TokenKind::fraction);
    EXPECT_EQ(tok.kind(5), TokenKind::none);
    EXPECT_EQ(tok.kind(6), TokenKind::none);
}

} // namespace
