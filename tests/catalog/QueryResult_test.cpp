// Query results over a table in memory: id and circular searches with
// magnitude, distance and condition tests, sorting and the row limit, row
// positions, and saved tables with their config block.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogInfo.h"
#include "ErrorRecorder.h"
#include "QueryResult.h"
#include "caseName.h"
#include "programRun.h"

namespace {

char** texts(std::vector<std::string>& v, std::vector<char*>& out)
{
    out.clear();
    for (std::string& s : v)
        out.push_back(&s[0]);
    return out.data();
}

// Collects the text of column col for every row. A failed get becomes the string "<error>", so a
// bad read shows up as a visible mismatch in the expected vector.
std::vector<std::string> column(const TabTable& t, int col)
{
    std::vector<std::string> values;
    for (int row = 0; row < t.numRows(); ++row) {
        char* field;
        values.push_back(t.get(row, col, field) == 0 ? field : "<error>");
    }
    return values;
}

using V = std::vector<std::string>;

// Stars around RA 10 deg, Dec 20 deg; ra in degrees (a decimal point), dec
// in degrees.
const char* const starsInDegrees = "Stars\n"
                                   "id\tra\tdec\tmag\tname\n"
                                   "--\t--\t---\t---\t----\n"
                                   "1\t10.0\t20.0\t11.0\tcentre\n"
                                   "2\t10.0\t20.05\t10\tnorth3\n"
                                   "3\t10.0\t20.1\t12\tnorth6\n"
                                   "4\t10.0\t19.9\t9.99\tsouth6\n"
                                   "5\t10.0\t20.02\t12.01\tnorth1\n"
                                   "6\t10.0\t20.03\t\tnomag\n"
                                   "7\tjunk\t20.0\t11\tbadra\n";

// The same stars with RA in hours and Dec as sexagesimal text.
const char* const starsInText = "Stars\n"
                                "id\tra\tdec\tmag\tname\n"
                                "--\t--\t---\t---\t----\n"
                                "1\t00:40:00\t+20:00:00\t11.0\tcentre\n"
                                "2\t00:40:00\t+20:03:00\t10\tnorth3\n"
                                "3\t00:40:00\t+20:06:00\t12\tnorth6\n"
                                "4\t00:40:00\t+19:54:00\t9.99\tsouth6\n"
                                "5\t00:40:00\t+20:01:12\t12.01\tnorth1\n"
                                "6\t00:40:00\t+20:01:48\t\tnomag\n"
                                "7\tjunk\t+20:00:00\t11\tbadra\n";

// Centres a query on RA 10, Dec 20. The tests treat the radius as arcminutes: north3 sits 0.05 deg
// = 3 arcmin out and is kept at radius 4, while north6 at 0.1 deg = 6 arcmin is dropped.
AstroQuery around(double radius)
{
    AstroQuery q;
    q.pos(WorldCoords(10.0, 20.0));
    q.radius(radius);
    return q;
}

// Runs the query without writing a file. more starts at -1, so a call that never sets it fails the
// check for 0. Column 4 is the name column, and matches come back in table order.
std::vector<std::string> namesFound(const char* tableText, const AstroQuery& q)
{
    TabTable table(tableText);
    QueryResult r;
    int more = -1;
    EXPECT_EQ(r.query(q, table, nullptr, more), 0);
    EXPECT_EQ(more, 0);
    return column(r, 4);
}

// Each test runs once over the degree table and once over the hours and sexagesimal table, so both
// coordinate forms must select the same rows.
class QueryResultCircle : public ::testing::TestWithParam<const char*> { };

TEST_P(QueryResultCircle, RadiusKeepsRowsWithinTheRangeInclusive)
{
    ErrorRecorder errors;
    // The offsets are centre 0, north1 1.2, nomag 1.8, north3 3 and north6/south6 6 arcmin. badra
    // is left out because its RA "junk" gives it no position.
    EXPECT_EQ(namesFound(GetParam(), around(4.0)), (V{"centre", "north3", "north1", "nomag"}));
    EXPECT_TRUE(errors.messages().empty()) << "a bad RA text is dropped silently";

    AstroQuery ring = around(0.0);
    // For an inner radius of 2 and an outer radius of 7, the rows at 3 and 6 arcmin are kept,
    // while those at 0, 1.2 and 1.8 fall inside the hole.
    ring.radius(2.0, 7.0);
    EXPECT_EQ(namesFound(GetParam(), ring), (V{"north3", "north6", "south6"}));
}

TEST_P(QueryResultCircle, MagnitudeRangeIsInclusiveAndAnEmptyMagnitudeIsDropped)
{
    AstroQuery q = around(10.0);
    q.mag(10.0, 12.0);
    ErrorRecorder errors;
    // With magnitudes from 10 to 12: centre 11 and north3 10 (the lower end) are kept, and so is
    // north6 12 (the upper end). south6 9.99 and north1 12.01 fall just outside, nomag has no
    // value, and badra is already out on position.
    EXPECT_EQ(namesFound(GetParam(), q), (V{"centre", "north3", "north6"}));
    EXPECT_EQ(errors.messages().size(), 1u) << "the table reports the empty magnitude";
}

INSTANTIATE_TEST_SUITE_P(Tables, QueryResultCircle, ::testing::Values(starsInDegrees, starsInText),
    [](const ::testing::TestParamInfo<const char*>& info) {
        // Instances are named by parameter index, 0 for the degree table and 1 for the sexagesimal
        // one.
        return std::string(info.index == 0 ? "Degrees" : "Sexagesimal");
    });

TEST(QueryResult, ARowExactlyAtTheOuterRadiusIsKept)
{
    TabTable table(starsInDegrees);
    // d is the exact computed distance to north6. Using it as the outer radius, and then as the
    // inner one, shows that both ends compare inclusively with no rounding slack.
    double d = WorldCoords(10.0, 20.0).dist(WorldCoords(10.0, 20.1));
    AstroQuery q = around(d);
    QueryResult r;
    int more;
    ErrorRecorder errors;
    ASSERT_EQ(r.query(q, table, nullptr, more), 0);
    V names = column(r, 4);
    EXPECT_NE(std::find(names.begin(), names.end(), "north6"), names.end());

    AstroQuery inner = around(0.0);
    inner.radius(d, 10.0);
    ASSERT_EQ(r.query(inner, table, nullptr, more), 0);
    names = column(r, 4);
    EXPECT_NE(std::find(names.begin(), names.end(), "north6"), names.end());
}

// A centre that did not parse or lies off the sky was reported when it was
// made; no search runs around it.
TEST(QueryResult, CentreOffTheSkyIsRefused)
{
    TabTable table(starsInDegrees);
    ErrorRecorder errors;
    AstroQuery q;
    // RA 375 and Dec -95 are out of range, and the position call records the single error checked
    // below.
    q.pos(WorldOrImageCoords(WorldCoords(375.0, -95.0)));
    ASSERT_EQ(errors.messages().size(), 1u);
    q.radius(0.0, 5.0);
    QueryResult r;
    int more = 7;
    // The query returns 1 with no rows, and it adds no second message.
    EXPECT_EQ(r.query(q, table, nullptr, more), 1);
    EXPECT_EQ(r.numRows(), 0);
    EXPECT_EQ(errors.messages().size(), 1u) << errors.last();
}

TEST(QueryResult, TableWithoutMagColumnKeepsEveryRow)
{
    // The magnitude column is headed MAGNITUDE rather than mag. The rows at magnitudes 5 and 30
    // both survive a 10 to 12 range, and with no position set there is no circle test either.
    TabTable table("id\tra\tdec\tMAGNITUDE\n--\t--\t---\t-\n1\t10.0\t20.0\t5\n2\t10.0\t20.0\t30\n");
    AstroQuery q;
    q.mag(10.0, 12.0);
    QueryResult r;
    int more;
    ASSERT_EQ(r.query(q, table, nullptr, more), 0);
    EXPECT_EQ(r.numRows(), 2);
}

struct ConditionCase {
    const char* what;
    const char* field;
    // A null bound makes the test pass a null array for that side, not an empty string.
    const char* lower; // null: no lower bound array
    const char* upper; // null: no upper bound array
    // Tells whether the single row should survive the condition.
    bool kept;
};

class QueryResultConditions : public ::testing::TestWithParam<ConditionCase> { };

TEST_P(QueryResultConditions, NumbersCompareByValueOtherwiseByBytes)
{
    const ConditionCase& c = GetParam();
    // A one-row table with column v holding the case's field text.
    TabTable table(
        ("id\tra\tdec\tv\n--\t--\t---\t-\n1\t10.0\t20.0\t" + std::string(c.field) + "\n").c_str());
    std::vector<std::string> cols{"V"}, lo{c.lower ? c.lower : ""}, hi{c.upper ? c.upper : ""};
    std::vector<char*> cp, lp, hp;
    AstroQuery q;
    // The column is named V against a header of v, and the query still succeeds, so condition
    // columns match without regard to case.
    ASSERT_EQ(q.condition(1, texts(cols, cp), c.lower ? texts(lo, lp) : nullptr,
                  c.upper ? texts(hi, hp) : nullptr, 0),
        0);
    QueryResult r;
    int more;
    ASSERT_EQ(r.query(q, table, nullptr, more), 0);
    EXPECT_EQ(r.numRows(), c.kept ? 1 : 0);
}

// Numeric fields compare by value, so 20.0 meets an upper bound of 20. "15x" is read by its
// leading number, 15. "abc" against "20" compares bytes, and 'a' sorts after '2', so that row is
// dropped. "b" passes an upper bound of "c" by bytes.
INSTANTIATE_TEST_SUITE_P(Fields, QueryResultConditions,
    ::testing::Values(ConditionCase{"below numeric range", "9", "10", "20", false},
        ConditionCase{"at the lower bound", "10", "10", "20", true},
        ConditionCase{"at the upper bound", "20.0", "10", "20", true},
        ConditionCase{"above numeric range", "20.5", "10", "20", false},
        ConditionCase{"text inside text bounds", "c", "b", "d", true},
        ConditionCase{"text outside text bounds", "e", "b", "d", false},
        ConditionCase{"text against numbers compares bytes", "abc", "10", "20", false},
        ConditionCase{"a number followed by letters", "15x", "10", "20", true},
        ConditionCase{"NaN passes", "nan", "10", "20", true},
        ConditionCase{"lower bound only, by value", "100", "5", nullptr, true},
        ConditionCase{"lower bound only, below", "4", "5", nullptr, false},
        ConditionCase{"upper bound only, by value", "100", nullptr, "20", false},
        ConditionCase{"upper bound only, text", "b", nullptr, "c", true}),
    caseName<ConditionCase>);

// A condition or sort column the table lacks could test no row: the query
// fails once, naming it, even over a table without rows.
TEST(QueryResult, ConditionOrSortOnAMissingColumnFailsOnce)
{
    struct Case {
        const char* name;
        const char* table;
        const char* conditionColumn;
        const char* sortColumn;
        const char* message;
    };
    // This cuts starsInDegrees at its first '-', which keeps the title and column names, then
    // appends a dash line. The result is the same five columns with no rows.
    const std::string noRows
        = std::string(starsInDegrees, std::strchr(starsInDegrees, '-')) + "--\n";
    const Case cases[] = {
        {"condition", starsInDegrees, "colour", nullptr, "invalid search column: colour"},
        {"condition, no rows", noRows.c_str(), "colour", nullptr, "invalid search column: colour"},
        {"sort", starsInDegrees, "mag", "colour", "invalid sort column: colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabTable table(c.table);
        // Both tables must parse to the same five columns, so the failure can only come from the
        // named column.
        ASSERT_EQ(table.numCols(), 5);
        std::vector<std::string> cols{c.conditionColumn}, lo{"a"};
        std::vector<char*> cp, lp;
        char** bounds = texts(lo, lp);
        AstroQuery q;
        // condition accepts an unknown column name; the check happens only inside query.
        ASSERT_EQ(q.condition(1, texts(cols, cp), bounds, nullptr, 0), 0);
        std::vector<std::string> sortCols;
        std::vector<char*> sp;
        if (c.sortColumn != nullptr) {
            sortCols.push_back(c.sortColumn);
            // The sort case keeps a valid condition on mag, so the sort column alone is to blame.
            ASSERT_EQ(q.sort(1, texts(sortCols, sp), 0), 0);
        }
        QueryResult r;
        int more = 0;
        ErrorRecorder errors;
        EXPECT_EQ(r.query(q, table, nullptr, more), 1);
        // The message names the offending column, and it is the one message recorded.
        EXPECT_EQ(errors.only(), c.message);
        EXPECT_EQ(last_error_code(), 22);
    }
}

TEST(QueryResult, TooManyConditions)
{
    TabTable table(starsInDegrees);
    // Uses 256 identical conditions on mag, with the names array reused as both bound arrays.
    // condition accepts them and query refuses them.
    std::vector<std::string> cols(256, "mag");
    std::vector<char*> cp;
    char** names = texts(cols, cp);
    AstroQuery q;
    ASSERT_EQ(q.condition(256, names, names, names, 0), 0);
    QueryResult r;
    int more;
    ErrorRecorder errors;
    EXPECT_EQ(r.query(q, table, nullptr, more), 1);
    EXPECT_STREQ(last_error(), "too many search columns");
}

TEST(QueryResult, IdSearchIgnoresEveryOtherTestAndUnsetsTheCentre)
{
    TabTable table(starsInDegrees);
    AstroQuery q = around(0.5);
    q.mag(0.0, 1.0);
    q.id("7");
    QueryResult r;
    int more;
    // A first positional query sets a centre, so the later isNull check shows the id search
    // cleared it.
    ASSERT_EQ(r.query(around(1.0), table, nullptr, more), 0);
    ASSERT_FALSE(r.centerPos().isNull());
    ASSERT_EQ(r.query(q, table, nullptr, more), 0);
    // Only badra comes back. Its RA is unreadable and its magnitude of 11 is outside 0 to 1, so
    // the id search skipped both the position and magnitude tests.
    EXPECT_EQ(column(r, 4), (V{"badra"}));
    EXPECT_TRUE(r.centerPos().isNull());
}

// 25 rows with ids 1..25 and magnitudes running down from 25 to 1.
std::string manyRows(int n)
{
    // For n rows, row i gets magnitude 26 - i. With n = 10 the magnitudes run from 25 down to 16.
    std::string text = "id\tra\tdec\tmag\n--\t--\t---\t---\n";
    for (int i = 1; i <= n; ++i)
        text += std::to_string(i) + "\t10.0\t20.0\t" + std::to_string(26 - i) + "\n";
    return text;
}

struct LimitCase {
    const char* what;
    int rows;
    int limit;
    bool sorted;
    // Expected leading ids; only this prefix of the result is compared.
    std::vector<std::string> firstIds;
    // Expected row count after the limit.
    int count;
    // Expected value of the more flag.
    int more;
};

class QueryResultLimit : public ::testing::TestWithParam<LimitCase> { };

TEST_P(QueryResultLimit, RowLimitAndMore)
{
    const LimitCase& c = GetParam();
    // Every row sits at the same position, so no position test could split them.
    TabTable table(manyRows(c.rows).c_str());
    AstroQuery q;
    q.maxRows(c.limit);
    std::vector<std::string> sortCols{"mag"};
    std::vector<char*> sp;
    if (c.sorted)
        q.sort(1, texts(sortCols, sp), 0);
    QueryResult r;
    int more = -1;
    ASSERT_EQ(r.query(q, table, nullptr, more), 0);
    EXPECT_EQ(r.numRows(), c.count);
    EXPECT_EQ(more, c.more);
    std::vector<std::string> ids = column(r, 0);
    // Trims the result to the expected prefix length. A shorter result is padded with empty
    // strings and so fails the compare.
    ids.resize(c.firstIds.size());
    EXPECT_EQ(ids, c.firstIds);
}

// Sorted by magnitude, id 25 (magnitude 1) and id 24 come first, so the cut to 10 happens after
// sorting. more is 1 only when rows exceed the limit: 10 rows at limit 10 give 0. A limit of 0
// keeps all 25 rows.
INSTANTIATE_TEST_SUITE_P(Limits, QueryResultLimit,
    ::testing::Values(LimitCase{"more rows than the limit", 25, 10, false, {"1", "2"}, 10, 1},
        LimitCase{"as many rows as the limit", 10, 10, false, {"1"}, 10, 0},
        LimitCase{"sorted then cut", 25, 10, true, {"25", "24"}, 10, 1},
        LimitCase{"no limit", 25, 0, false, {"1"}, 25, 0},
        LimitCase{"largest limit", 25, INT_MAX, false, {"1"}, 25, 0},
        LimitCase{"no rows", 0, 10, false, {}, 0, 0}),
    caseName<LimitCase>);

TEST(QueryResult, PositionsOfRows)
{
    // A result built straight from text with the default entry reads positions from ra and dec.
    QueryResult world(starsInDegrees);
    EXPECT_EQ(world.isWcs(), 1);
    EXPECT_EQ(world.isPix(), 0);
    WorldCoords wc;
    // Rows are counted from 0, so row 1 is north3 at Dec 20.05.
    ASSERT_EQ(world.getPos(1, wc), 0);
    EXPECT_NEAR(wc.dec().val(), 20.05, 1e-12);
    ErrorRecorder errors;
    // Row 6 is badra. Its position fails, but no message is recorded.
    EXPECT_EQ(world.getPos(6, wc), 1) << "bad RA text";
    EXPECT_TRUE(errors.messages().empty());

    // Turns off the RA column and points x and y at columns 1 and 2, which makes the positions
    // pixel coordinates.
    CatalogInfoEntry pixels;
    pixels.ra_col(-1);
    pixels.x_col(1);
    pixels.y_col(2);
    QueryResult image("id\tx\ty\n-\t-\t-\n1\t100.5\t200\n");
    image.entry(&pixels);
    WorldOrImageCoords pos;
    ASSERT_EQ(image.getPos(0, pos), 0);
    EXPECT_FALSE(pos.isWcs());
    EXPECT_EQ(pos.ic().x(), 100.5);
    EXPECT_EQ(pos.ic().y(), 200.0);
    // A pixel-only entry cannot fill world coordinates, and asking for them sets the error text.
    EXPECT_EQ(image.getPos(0, wc), 1);
    EXPECT_STREQ(last_error(), "catalog does not support world coordinates");

    // With both RA and Dec columns off, this entry sets no x or y column, and any position request
    // fails.
    CatalogInfoEntry none;
    none.ra_col(-1);
    none.dec_col(-1);
    image.entry(&none);
    EXPECT_EQ(image.getPos(0, pos), 1);
    EXPECT_STREQ(last_error(), "This catalog does not have coordinates");
}

TEST(QueryResult, ImageSearchAroundAPixelCentre)
{
    CatalogInfoEntry pixels;
    pixels.x_col(1);
    pixels.y_col(2);
    TabTable table("id\tx\ty\n-\t-\t-\n1\t100\t100\n2\t103\t104\n3\t106\t108\n");
    AstroQuery q;
    // The rows lie 0, 5 and 10 pixels from the centre, through 3-4-5 and 6-8-10 right triangles. A
    // radius of 5 keeps the first two, so the pixel test is inclusive too.
    q.pos(ImageCoords(100.0, 100.0));
    q.radius(5.0);
    QueryResult r;
    r.entry(&pixels);
    int more;
    ASSERT_EQ(r.query(q, table, nullptr, more), 0);
    EXPECT_EQ(column(r, 0), (V{"1", "2"}));

    // A world centre cannot be measured against pixel positions.
    AstroQuery sky = around(5.0);
    // Succeeds but matches nothing.
    ASSERT_EQ(r.query(sky, table, nullptr, more), 0);
    EXPECT_EQ(r.numRows(), 0);
}

TEST(QueryResult, EntryIsUpdatedFromAServerHeader)
{
    CatalogInfoEntry e;
    e.servType("catalog");
    e.longName("Remote");
    QueryResult r;
    // The header supplies ra_col, equinox and help. Its serv_type and long_name lines leave the
    // entry's own long name, "Remote", in place.
    r.entry(&e,
        "serv_type: local\nlong_name: Other\nra_col: 3\nequinox: 1950\nhelp: h\n"
        "a\tb\n-\t-\n");
    EXPECT_STREQ(r.longName(), "Remote");
    EXPECT_EQ(r.ra_col(), 3);
    EXPECT_EQ(r.equinox(), 1950.0);
    EXPECT_STREQ(r.help(), "h");
}

// A fully set entry whose fields must appear in the saved file's config block.
CatalogInfoEntry savedEntry()
{
    CatalogInfoEntry e;
    e.servType("catalog");
    e.longName("Test Stars");
    e.shortName("test");
    e.url("http://127.0.0.1:9/stars?%ra%dec");
    e.symbol("mag circle 15-$mag");
    e.sortOrder("increasing");
    e.equinox(1950.0);
    e.id_col(1);
    e.ra_col(2);
    e.dec_col(3);
    return e;
}

TEST(QueryResult, SavedTableCarriesTheConfigEntry)
{
    ScratchDir dir;
    TabTable table("T\nname\tid\tra\tdec\tmag\n-\t-\t-\t-\t-\n"
                   "a\t1\t10.0\t20.0\t11\nb\t2\t10.0\t20.01\t12\nc\t3\t10.0\t21.0\t13\n");
    CatalogInfoEntry e = savedEntry();
    QueryResult r;
    r.entry(&e);
    AstroQuery q;
    q.pos(WorldCoords(10.0, 20.0, 1950.0));
    // Row b is 0.6 arcmin from the centre and is kept, while row c at Dec 21 is a full degree
    // away.
    q.radius(1.0);
    int more;
    std::string out = dir / "saved.tab";
    ASSERT_EQ(r.query(q, table, out.c_str(), more), 0);
    // The written file must match the reference byte for byte, config header included.
    EXPECT_EQ(readText(out), readText(std::string(CATCONFIG_DATA) + "/saved_with_config.tab"));

    // Opened again as a local catalogue, the header gives the same layout.
    CatalogInfoEntry local;
    std::ifstream in(out);
    // Reading the saved header back restores the column layout, equinox and symbol, but not the
    // server type.
    CatalogInfo::updateConfigEntry(in, &local);
    EXPECT_EQ(local.id_col(), 1);
    EXPECT_EQ(local.ra_col(), 2);
    EXPECT_EQ(local.dec_col(), 3);
    EXPECT_EQ(local.equinox(), 1950.0);
    EXPECT_STREQ(local.symbol(), "mag circle 15-$mag");
    EXPECT_EQ(local.servType(), nullptr);
}

TEST(QueryResult, SavedWithoutServTypeHasNoConfigBlock)
{
    ScratchDir dir;
    QueryResult r("id\tra\tdec\n--\t--\t---\n1\t10.0\t20.0\n");
    std::ostringstream os;
    // Without a server type, the save writes the default title "QueryResult" and then the table,
    // with no config block.
    ASSERT_EQ(r.save(os), 0);
    EXPECT_EQ(os.str(), "QueryResult\nid\tra\tdec\n--\t--\t---\n1\t10.0\t20.0\n");

    CatalogInfoEntry pixels;
    pixels.servType("local");
    pixels.ra_col(1);
    pixels.x_col(3);
    pixels.y_col(4);
    r.entry(&pixels);
    std::ostringstream top;
    // With a server type set, the header lists only the fields this entry sets, between the two
    // marker comments.
    r.printTableTop(top, "Title");
    EXPECT_EQ(top.str(),
        "Title\n\n# Config entry for original catalog server:\nserv_type: local\nra_col: 1\n"
        "x_col: 3\ny_col: 4\n# End config entry\n\n");
}

TEST(QueryResult, SavingToAnUnwritablePlaceFailsAfterTheRowsAreIn)
{
    TabTable table(starsInDegrees);
    QueryResult r;
    int more;
    ErrorRecorder errors;
    // No tests are set, so all 7 rows are matched. The unwritable path makes query return 1, yet
    // the rows remain in the result.
    EXPECT_EQ(r.query(AstroQuery(), table, "/nonexistent/dir/out.tab", more), 1);
    EXPECT_EQ(r.numRows(), 7);
}

} // namespace
