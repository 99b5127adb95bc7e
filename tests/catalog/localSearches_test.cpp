// Searches of local tables through the function interface: the closest
// star, areas across RA 0, saved results that open again, object ids,
// conditions and sort columns the table lacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CatalogAccess.h"
#include "astroCatalog.h"
#include "catalogFixture.h"

namespace {

class LocalSearches : public CatalogFixture {
protected:
    // Opens a table written to the scratch folder; closed by TearDown.
    AcHandle openTable(const std::string& name, const std::string& text)
    {
        writeText(dir_ / name, text);
        AcHandle h = acOpen((dir_ / name).c_str());
        handles_.push_back(h);
        return h;
    }

    void TearDown() override
    {
        for (AcHandle h : handles_)
            acClose(h);
    }

    std::vector<AcHandle> handles_;
};

using Ids = std::vector<std::string>;

// Positions in degrees (a decimal RA with a point is degrees).
const char kSky[] = "id\tra\tdec\tmag\n--\t--\t---\t---\n"
                    "FAR\t180.0\t-60.0\t10\n"
                    "BAD\tnowhere\t-20.5\t11\n"
                    "NEAR\t150.0\t-20.5\t11\n"
                    "SOUTH\t150.0\t-1.0\t13\n"
                    "NORTH\t150.0\t1.0\t13\n";

TEST_F(LocalSearches, ClosestStarIsTheNearestRowInTheMagnitudeRange)
{
    AcHandle h = openTable("sky.tab", kSky);
    ASSERT_NE(h, nullptr);
    struct Case {
        const char* name;
        double ra, dec, mag0, mag1;
        Ids expected;
        int more;
    };
    const Case cases[] = {
        {"nearest of all rows, not the first", 150.0, -20.5, 0, 0, {"NEAR"}, 1},
        {"a row without a position is passed over", 150.0, -20.4, 10.5, 11.5, {"NEAR"}, 0},
        {"magnitude range leaves the far row", 150.0, -20.5, 9.5, 10.5, {"FAR"}, 0},
        {"equal distances keep table order", 150.0, 0.0, 12.5, 13.5, {"SOUTH"}, 1},
        {"no row in the magnitude range", 150.0, -20.5, 20, 21, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcResult r = nullptr;
        ASSERT_EQ(acSearchClosestStar(h, 0, nullptr, c.ra, c.dec, c.mag0, c.mag1, &r), 0)
            << errors_.last();
        EXPECT_EQ(column(r, 0), c.expected);
        EXPECT_EQ(acMore(h), c.more);
        acrDelete(r);
    }
    EXPECT_EQ(errors_.messages(), std::vector<std::string>{});
}

// Rows at one distance from the centre whose computed distances part in
// the last bits: the first in table order is the closest star, whichever
// of the two comes first.
TEST_F(LocalSearches, ClosestStarOfRowsAtOneDistanceIsTheFirst)
{
    struct Case {
        double ra, dec;
        std::string one, other;
    };
    std::vector<Case> cases = {
        {0.0, 0.0, "0.5\t0.0", "359.5\t0.0"},
        {0.0, 30.0, "0.0\t30.5", "0.0\t29.5"},
        {150.0, -20.0, "150.0\t-20.25", "150.0\t-19.75"},
    };
    for (int ra = 0; ra < 360; ra += 10)
        cases.push_back(
            {0.0, 90.0, std::to_string(ra) + ".0\t89.0", std::to_string(350 - ra) + ".0\t89.0"});
    int n = 0;
    for (const Case& c : cases) {
        for (bool swap : {false, true}) {
            const std::string& first = swap ? c.other : c.one;
            const std::string& second = swap ? c.one : c.other;
            SCOPED_TRACE(std::to_string(c.ra) + " " + std::to_string(c.dec) + ": [" + first
                + "] before [" + second + "]");
            AcHandle h = openTable("tie" + std::to_string(n++) + ".tab",
                "id\tra\tdec\n--\t--\t---\nFIRST\t" + first + "\nSECOND\t" + second + "\n");
            ASSERT_NE(h, nullptr) << errors_.last();
            AcResult r = nullptr;
            ASSERT_EQ(acSearchClosestStar(h, 0, nullptr, c.ra, c.dec, 0, 0, &r), 0)
                << errors_.last();
            EXPECT_EQ(column(r, 0), Ids{"FIRST"});
            acrDelete(r);
        }
    }
}

// Distances that truly differ still decide, however small the difference
// beside the distances themselves.
TEST_F(LocalSearches, ClosestStarNearerByAnyRealAmountWins)
{
    struct Case {
        const char* name;
        double dec;
        const char* farther;
        const char* nearer;
    };
    const Case cases[] = {
        {"nearer by far", 0.0, "0.5\t0.0", "359.9\t0.0"},
        {"nearer by a thousandth of an arcsecond", 0.0, "0.5\t0.0", "359.5000003\t0.0"},
        {"nearer at the pole", 90.0, "10.0\t89.0", "200.0\t89.0001"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcHandle h = openTable("near" + std::to_string(n++) + ".tab",
            std::string("id\tra\tdec\n--\t--\t---\nFARTHER\t") + c.farther + "\nNEARER\t" + c.nearer
                + "\n");
        ASSERT_NE(h, nullptr) << errors_.last();
        AcResult r = nullptr;
        ASSERT_EQ(acSearchClosestStar(h, 0, nullptr, 0.0, c.dec, 0, 0, &r), 0) << errors_.last();
        EXPECT_EQ(column(r, 0), Ids{"NEARER"});
        EXPECT_EQ(acMore(h), 1);
        acrDelete(r);
    }
}

// Without position columns no row can be measured: the search fails with
// one report, however many rows there are, and hands out no result.
TEST_F(LocalSearches, ClosestStarWithoutPositionColumnsFailsOnce)
{
    std::string rows;
    for (int i = 0; i < 200; ++i)
        rows += "s" + std::to_string(i) + "\t10.0\t1.0\n";
    struct Case {
        const char* header;
        const char* report;
    };
    const Case cases[] = {
        {"ra_col: -1\ndec_col: -1\n", "This catalog does not have coordinates"},
        {"ra_col: 5\n", "column index 5 out of range (max 2)"},
        {"dec_col: 3\n", "column index 3 out of range (max 2)"},
        {"ra_col: -1\nx_col: 1\ny_col: 7\n", "column index 7 out of range (max 2)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        AcHandle h = openTable("nopos" + std::to_string(n++) + ".tab",
            std::string(c.header) + "id\tra\tdec\n--\t--\t---\n" + rows);
        ASSERT_NE(h, nullptr) << errors_.last();
        errors_.messages().clear();
        AcResult r = nullptr;
        EXPECT_EQ(acSearchClosestStar(h, 0, nullptr, 10.0, 1.0, 0, 0, &r), 1);
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(errors_.only(), c.report);
    }
}

TEST_F(LocalSearches, AreaFromTwoCornersRunsTheShorterWayRoundInRa)
{
    AcHandle h = openTable("ring.tab",
        "id\tra\tdec\n--\t--\t---\nAT_180\t180.0\t0.0\nAT_0\t0.0\t0.0\nAT_90\t90.0\t0.0\n");
    ASSERT_NE(h, nullptr);
    struct Case {
        double ra0, dec0, ra1, dec1;
        Ids expected;
    };
    const Case cases[] = {
        {359, -1, 1, 1, {"AT_0"}},
        {1, 1, 359, -1, {"AT_0"}},
        {179, -1, 181, 1, {"AT_180"}},
        {89, -1, 91, 1, {"AT_90"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ra0) + " to " + std::to_string(c.ra1));
        AcResult r = nullptr;
        int n = -2;
        ASSERT_EQ(
            acGetArea(h, 0, nullptr, c.ra0, c.dec0, c.ra1, c.dec1, 0, 0, 0, nullptr, &n, &r), 0);
        EXPECT_EQ(column(r, 0), c.expected);
        EXPECT_EQ(n, static_cast<int>(c.expected.size()));
        acrDelete(r);
    }
}

// A table with an empty first column name and a row that begins with the
// end-of-data mark: searched, every row comes back; saved, the file opens
// again with the same columns and rows.
TEST_F(LocalSearches, SavedResultOpensAgainWithEveryRow)
{
    AcHandle h = openTable("odd.tab",
        "\tra\tdec\n--\t--\t---\n"
        "a\t10.0\t1.0\n [EOD]x\t11.0\t2.0\nb\t12.0\t3.0\n");
    ASSERT_NE(h, nullptr);
    const Ids firsts{"a", "[EOD]x", "b"};
    const std::string saved = dir_ / "saved.tab";
    AcResult r = nullptr;
    int n = 0;
    ASSERT_EQ(
        acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, saved.c_str(), &n, &r), 0)
        << errors_.last();
    EXPECT_EQ(n, 3);
    EXPECT_EQ(column(r, 0), firsts);
    acrDelete(r);

    AcHandle back = acOpen(saved.c_str());
    ASSERT_NE(back, nullptr) << errors_.last();
    handles_.push_back(back);
    EXPECT_EQ(acNumCols(back), 3);
    EXPECT_STREQ(acColName(back, 0), "");
    EXPECT_STREQ(acColName(back, 2), "dec");
    r = nullptr;
    ASSERT_EQ(
        acCatalogSearch(back, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &n, &r), 0);
    EXPECT_EQ(column(r, 0), firsts);
    EXPECT_EQ(column(r, 2), (Ids{"1.0", "2.0", "3.0"}));
    acrDelete(r);

    // The row limit counts the row like any other.
    r = nullptr;
    ASSERT_EQ(acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 2, nullptr, &n, &r), 0);
    EXPECT_EQ(column(r, 0), (Ids{"a", "[EOD]x"}));
    EXPECT_EQ(acMore(h), 1);
    acrDelete(r);
}

TEST_F(LocalSearches, ObjectIdFindsOnlyRowsWhoseIdEqualsIt)
{
    // Designations that begin with a number come before the rows that are
    // one: only a whole number is compared by value.
    AcHandle h = openTable("ids.tab",
        "id\tra\tdec\n--\t--\t---\nnan\t10.0\t1.0\n17\t11.0\t2.0\nabc\t12.0\t3.0\n"
        "3C 273\t13.0\t4.0\n2MASS J0001\t14.0\t5.0\n7abc\t15.0\t6.0\n7\t16.0\t7.0\n");
    ASSERT_NE(h, nullptr);
    struct Case {
        const char* id;
        Ids expected;
    };
    const Case found[] = {
        {"17", {"17"}},
        {"017", {"17"}},
        {"17.0", {"17"}},
        {"abc", {"abc"}},
        {"nan", {}},
        {"NaN", {}},
        {"18", {}},
        {"3C 48", {}},
        {"3C", {}},
        {"3", {}},
        {"3C 273", {"3C 273"}},
        {"2MASS J9999", {}},
        {"2", {}},
        {"7xyz", {}},
        {"7abc", {"7abc"}},
        {"7", {"7"}},
        {"07", {"7"}},
        {"7.0", {"7"}},
        {" 7 ", {"7"}},
    };
    for (const Case& c : found) {
        SCOPED_TRACE(c.id);
        AcResult r = nullptr;
        ASSERT_EQ(acGetObject(h, c.id, 0, nullptr, &r), 0) << errors_.last();
        EXPECT_EQ(column(r, 0), c.expected);
        acrDelete(r);
    }

    for (const char* id : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(id == nullptr ? "null id" : "empty id");
        errors_.messages().clear();
        AcResult r = nullptr;
        EXPECT_EQ(acGetObject(h, id, 0, nullptr, &r), 1);
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(errors_.only(), "no object id given");
        EXPECT_EQ(acGetErrorCode(), 22);
    }
}

// A condition on a column the table lacks fails the search with one
// message, however many rows the table has.
TEST_F(LocalSearches, ConditionOnAMissingColumnFailsOnce)
{
    std::string text = "id\tra\tdec\tmag\n--\t--\t---\t---\n";
    for (int i = 0; i < 5000; ++i)
        text += "s" + std::to_string(i) + "\t10.0\t1.0\t12\n";
    AcHandle h = openTable("many.tab", text);
    ASSERT_NE(h, nullptr);
    errors_.messages().clear();

    char nope[] = "nope";
    char mag[] = "mag";
    char lo[] = "10";
    char hi[] = "20";
    char* cols[] = {mag, nope};
    char* mins[] = {lo, lo};
    char* maxs[] = {hi, hi};
    AcResult r = nullptr;
    int n = 0;
    EXPECT_EQ(acCatalogSearch(h, 0, nullptr, 2, cols, mins, maxs, 0, nullptr, &n, &r), 1);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(errors_.only(), "invalid search column: nope");
    EXPECT_EQ(acGetErrorCode(), 22);

    // The same condition on a column it has finds every row.
    char* present[] = {mag};
    ASSERT_EQ(acCatalogSearch(h, 0, nullptr, 1, present, mins, maxs, 0, nullptr, &n, &r), 0);
    EXPECT_EQ(n, 5000);
    acrDelete(r);
}

TEST_F(LocalSearches, SortColumnTheTableLacksFailsTheQuery)
{
    std::unique_ptr<AstroCatalog> cat(AstroCatalog::open("stars"));
    ASSERT_NE(cat, nullptr);
    char mag[] = "MAG";
    char nope[] = "nope";
    char* byMag[] = {mag};
    char* byNope[] = {mag, nope};

    AstroQuery q;
    ASSERT_EQ(q.sort(1, byMag, 0), 0);
    QueryResult sorted;
    ASSERT_EQ(cat->query(q, nullptr, sorted), 6);
    EXPECT_EQ(sorted.colName(0), std::string("name"));
    char* first = nullptr;
    ASSERT_EQ(sorted.get(0, 0, first), 0);
    EXPECT_STREQ(first, "far");

    errors_.messages().clear();
    ASSERT_EQ(q.sort(2, byNope, 0), 0);
    QueryResult failed;
    EXPECT_EQ(cat->query(q, nullptr, failed), -1);
    EXPECT_EQ(errors_.only(), "invalid sort column: nope");
}

} // namespace
