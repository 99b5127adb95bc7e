/*
 * Tests the record readers and writers of the object lists. A FieldScanner holds the text, and
 * readCatalog, readSexagesimal, readArc and readSlit each take one record from it and return a
 * ReadStatus: Ok, End when no record starts, Truncated when input ends inside a record, or
 * Malformed. in.line() gives the line the scanner stopped on. writeCatalog and writeSlit are
 * checked by capturing their output in a memory stream and parsing it back.
 */
#include "objectList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// open_memstream updates text and size only on flush or close, so fclose must come before the
// string is built. The buffer is then the caller's to free.
std::string written(int (*write)(FILE*, const catalog&), const catalog& r)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    write(f, r);
    std::fclose(f);
    std::string result(text, size);
    std::free(text);
    return result;
}

TEST(ObjectList, ReadsRecordsUpToTheEnd)
{
    // Each record has seven fields: ID, ra, dec, x, y, d and a letter. Line ends count as blanks
    // between fields, so a record may span lines.
    FieldScanner in("1 10.5 -20.25 100 200 5 R\n"
                    "2 11 -21 300 400 6\nC\n" // letter on the next line
                    "3 12 -22 500 600 7 r"); // no line end
    catalog r;
    ASSERT_EQ(readCatalog(in, r), ReadStatus::Ok);
    EXPECT_EQ(r.ID, 1);
    EXPECT_DOUBLE_EQ(r.dec, -20.25);
    EXPECT_EQ(r.f, 'R');
    ASSERT_EQ(readCatalog(in, r), ReadStatus::Ok);
    EXPECT_EQ(r.ID, 2);
    EXPECT_EQ(r.f, 'C');
    ASSERT_EQ(readCatalog(in, r), ReadStatus::Ok);
    EXPECT_EQ(r.f, 'r');
    EXPECT_EQ(readCatalog(in, r), ReadStatus::End);
}

struct BadInput {
    const char* text;
    // ReadStatus expected from the second call. The first record is always valid.
    ReadStatus status; // of the second record
    // Expected in.line() after that call.
    int line;
};

class ObjectListErrors : public ::testing::TestWithParam<BadInput> { };

TEST_P(ObjectListErrors, TellsWhatAndWhere)
{
    FieldScanner in(GetParam().text);
    catalog r;
    ASSERT_EQ(readCatalog(in, r), ReadStatus::Ok);
    // in.line() is checked after the failing call, so it names the line where reading stopped.
    EXPECT_EQ(readCatalog(in, r), GetParam().status);
    EXPECT_EQ(in.line(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Reader, ObjectListErrors,
    ::testing::Values(BadInput{"1 1 1 1 1 1 a\n2 1 1 1 1\n", ReadStatus::Truncated, 2},
        BadInput{"1 1 1 1 1 1 a\n2 1 1\n1 1\n\n\n", ReadStatus::Truncated, 3},
        BadInput{"1 1 1 1 1 1 a\n\n2 1 one 1 1 1 a\n", ReadStatus::Malformed, 3},
        BadInput{"1 1 1 1 1 1 a\n# comment\n", ReadStatus::Malformed, 2},
        // values the optimiser cannot place
        BadInput{"1 1 1 1 1 1 a\n7 150 2 600 1000 -1e30 O\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n7 150 2 600 1000 -0.5 O\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n7 150 2 -inf 1000 5 O\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n7 150 2 600 nan 5 O\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n7 150 2 600 1000 inf\nA\n", ReadStatus::Malformed, 3},
        BadInput{"1 1 1 1 1 1 a\n7 150 2 600 1000 1e39 O\n", ReadStatus::Malformed, 2},
        // sky positions that would reach slit lists and masks as nan or inf
        BadInput{"1 1 1 1 1 1 a\n7 nan 2 600 1000 5 O\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n7 150 -inf 600 1000 5 O\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n7 150 1e400 600 1000 5 O\n", ReadStatus::Malformed, 2},
        // identifiers that would be held at the end of the int range
        BadInput{"1 1 1 1 1 1 a\n3000000000 1 1 1 1 1 a\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n-2147483649 1 1 1 1 1 a\n", ReadStatus::Malformed, 2},
        BadInput{"1 1 1 1 1 1 a\n99999999999999999999 1 1 1 1 1 a\n", ReadStatus::Malformed, 2}));

// INT_MAX and INT_MIN as IDs, -0 for x and d, and 1e38 for y all read as Ok. These are the
// accepted neighbours of the refused values above.
TEST(ObjectList, KeepsTheEdgesOfWhatIsPlaceable)
{
    FieldScanner in("2147483647 1 1 0 0 0 a\n-2147483648 1 1 -0 1e38 -0 a\n");
    catalog r;
    ASSERT_EQ(readCatalog(in, r), ReadStatus::Ok);
    EXPECT_EQ(r.ID, 2147483647);
    ASSERT_EQ(readCatalog(in, r), ReadStatus::Ok);
    EXPECT_EQ(r.ID, -2147483648);
    EXPECT_EQ(readCatalog(in, r), ReadStatus::End);
}

// The same rules in the sexagesimal list and the curve file.
TEST(ObjectList, OtherListsRefuseTheSameValues)
{
    struct Case {
        const char* text;
        bool sexagesimal; // else a curve line
        ReadStatus status;
    };
    // A curve line has ten fields: id, bezier_dy, then ax, bx, cx, x0, ay, by, cy and y0. Negative
    // coefficients are accepted while inf and nan are not.
    const Case cases[] = {
        {"7 10:00:00 -02:00:00 600 1000 5 a", true, ReadStatus::Ok},
        {"7 10:00:00 -02:00:00 600 1000 -5 a", true, ReadStatus::Malformed},
        {"7 10:00:00 -02:00:00 nan 1000 5 a", true, ReadStatus::Malformed},
        {"4294967297 10:00:00 -02:00:00 600 1000 5 a", true, ReadStatus::Malformed},
        {"7 2 10 20 30 100 1 2 3 500", false, ReadStatus::Ok},
        // a curve traced right to left is a curve
        {"7 2 -10 -20 -30 100 1 2 3 500", false, ReadStatus::Ok},
        {"7 2 10 20 inf 100 1 2 3 500", false, ReadStatus::Malformed},
        {"7 2 10 20 30 100 1 2 3 nan", false, ReadStatus::Malformed},
        {"3000000000 2 10 20 30 100 1 2 3 500", false, ReadStatus::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FieldScanner in(c.text);
        sexagesimal_cat s;
        arc_cat a;
        EXPECT_EQ(c.sexagesimal ? readSexagesimal(in, s) : readArc(in, a), c.status);
        EXPECT_EQ(in.line(), 1);
    }
}

TEST(ObjectList, NumbersEndWhereScanfWouldStop)
{
    // "5A" has no blank, so d stops at 5 and 'A' is taken as the letter.
    FieldScanner in("7 1 2 3 4 5A");
    catalog r;
    ASSERT_EQ(readCatalog(in, r), ReadStatus::Ok);
    EXPECT_FLOAT_EQ(r.d, 5);
    EXPECT_EQ(r.f, 'A');
}

TEST(ObjectList, WritesSixSignificantDigitsForPixels)
{
    catalog r;
    r.ID = 12;
    r.ra = 150.0000000000001;
    r.dec = -2.5;
    r.x = 1234.5678f;
    r.y = 2000;
    r.d = 0.5f;
    r.f = 'C';
    // ra and dec keep enough digits to show 150.0000000000001. The float x is printed with six
    // significant digits, giving 1234.57.
    EXPECT_EQ(written(writeCatalog, r), "12 150.0000000000001 -2.5 1234.57 2000 0.5 C\n");
}

TEST(CurveFile, ColumnsGoToTheirMembers)
{
    FieldScanner in("7 2 10 20 30 100 1 2 3 500\n");
    arc_cat a;
    ASSERT_EQ(readArc(in, a), ReadStatus::Ok);
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.bezier_dy, 2);
    EXPECT_EQ(a.bezier_ax, 10);
    EXPECT_EQ(a.bezier_bx, 20);
    EXPECT_EQ(a.bezier_cx, 30);
    EXPECT_EQ(a.bezier_x0, 100);
    EXPECT_EQ(a.bezier_ay, 1);
    EXPECT_EQ(a.bezier_by, 2);
    EXPECT_EQ(a.bezier_cy, 3);
    EXPECT_EQ(a.bezier_y0, 500);
    EXPECT_EQ(readArc(in, a), ReadStatus::End);
}

TEST(SlitList, WritesAndReadsBackTheElevenColumns)
{
    output_cat s;
    s.id = 4;
    s.ra = 10.25;
    s.dec = -30.5;
    s.x = 500;
    s.y = 1200.5f;
    s.xslit = 510;
    s.yslit = 1200.5f;
    s.dxslit = 36;
    s.dyslit = 1.2f;
    s.dx = 5;
    s.f = 'q';
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    writeSlit(f, s);
    std::fclose(f);
    const std::string line(text, size);
    std::free(text);
    // Fields are tab-separated. dyslit and dx are printed eight wide with two decimals, as "
    // 1.20" and "    5.00".
    EXPECT_EQ(line, "4\t10.25\t-30.5\t500\t1200.5\t510\t1200.5\t36\t    1.20\t    5.00\tq\n");

    // Reading back the written line shows readSlit accepts the padded fields.
    FieldScanner in(line);
    output_cat back;
    ASSERT_EQ(readSlit(in, back), ReadStatus::Ok);
    EXPECT_EQ(back.id, 4);
    EXPECT_FLOAT_EQ(back.dyslit, 1.2f);
    EXPECT_EQ(back.f, 'q');
}

} // namespace
