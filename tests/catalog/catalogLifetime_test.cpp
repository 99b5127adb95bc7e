// Catalogues outlive the directory entries they were opened on being
// replaced: a directory loaded again, the whole tree loaded again, a local
// table read again. Run under the sanitizers, a use of a freed entry or
// description fails here.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "CatalogAccess.h"
#include "LocalCatalog.h"
#include "astroCatalog.h"
#include "catalogFixture.h"

namespace {

class CatalogLifetime : public CatalogFixture {
protected:
    // Rows of a circular search around (187.5, -30), radius 5; -1 on failure.
    static int rowsAround(AcHandle h)
    {
        AcResult r = nullptr;
        int numFound = -1;
        if (acCircularSearch(h, 0, nullptr, 187.5, -30.0, 0, 5, 0, 0, 0, nullptr, &numFound, &r)
            != 0)
            return -1;
        acrDelete(r);
        return numFound;
    }
};

TEST_F(CatalogLifetime, DirectoryLoadedTwiceKeepsOpenCatalogues)
{
    replies_.text(
        "/more.cfg", entry("catalog", "inner", server_.url("/cat?ra=%ra&dec=%dec&r=%r1,%r2&n=%n")));
    CatalogInfoEntry* more = CatalogInfo::lookup("more");
    ASSERT_EQ(CatalogInfo::load(more), 0) << errors_.last();
    CatalogInfoEntry* inner = CatalogInfo::lookup(more, "inner");
    ASSERT_NE(inner, nullptr);
    AstroCatalog cat(inner);
    ASSERT_EQ(cat.numCols(), 4) << errors_.last();

    ASSERT_EQ(CatalogInfo::load(more), 0);
    ASSERT_EQ(CatalogInfo::load(more), 0);
    EXPECT_NE(CatalogInfo::lookup(more, "inner"), inner) << "the new children are new entries";

    EXPECT_STREQ(cat.entry()->longName(), "inner catalog");
    QueryResult result;
    int numFound = -1;
    EXPECT_EQ(cat.circularSearch(0, nullptr, WorldOrImageCoords(WorldCoords(187.5, -30.0)), 0, 5, 0,
                  0, 0, nullptr, numFound, result),
        0)
        << errors_.last();
    EXPECT_EQ(numFound, 3);
    EXPECT_EQ(result.longName(), std::string("inner catalog"));
}

TEST_F(CatalogLifetime, RootLoadedTwiceKeepsOpenCatalogues)
{
    AcHandle local = acOpen("stars");
    AcHandle remote = acOpen("remote");
    ASSERT_NE(local, nullptr);
    ASSERT_NE(remote, nullptr);
    std::string table = dir_.write("own.tab", STARS_TABLE);
    AcHandle file = acOpen(table.c_str());
    ASSERT_NE(file, nullptr);

    ASSERT_EQ(CatalogInfo::load(), 0);
    ASSERT_EQ(CatalogInfo::load(), 0);

    EXPECT_EQ(rowsAround(local), 5) << errors_.last();
    EXPECT_EQ(rowsAround(remote), 3) << errors_.last();
    EXPECT_EQ(rowsAround(file), 5) << errors_.last();
    EXPECT_EQ(acNumCols(local), 5);
    // Names still resolve in the new tree, and the table path again.
    AcHandle again = acOpen(table.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rowsAround(again), 5);
    acClose(again);
    acClose(file);
    acClose(remote);
    acClose(local);
}

// Column names handed out stay readable across reloads of a changed file,
// and a file read again with the same heading hands out the same names.
TEST_F(CatalogLifetime, LocalTableReadAgainKeepsHandedOutNames)
{
    std::string table = dir_.write("changing.tab", STARS_TABLE);
    AcHandle h = acOpen(table.c_str());
    ASSERT_NE(h, nullptr);
    char** first = acColNames(h);
    ASSERT_NE(first, nullptr);
    char** middle = nullptr;

    for (int i = 1; i <= 20; ++i) {
        std::string text = STARS_TABLE;
        if (i == 10)
            text.replace(0, 4, "NAME");
        writeText(table, text);
        struct utimbuf times = {1000000 + i, 1000000 + i};
        ASSERT_EQ(utime(table.c_str(), &times), 0);
        EXPECT_EQ(rowsAround(h), 5) << i;
        if (i == 10)
            middle = acColNames(h);
    }
    EXPECT_STREQ(first[0], "name");
    ASSERT_NE(middle, nullptr);
    EXPECT_STREQ(middle[0], "NAME");
    EXPECT_STREQ(first[4], "class");
    char** last = acColNames(h);
    EXPECT_STREQ(last[0], "name");
    EXPECT_NE(last, first) << "the heading changed in between";
    EXPECT_EQ(acColNames(h), last);
    acClose(h);
}

} // namespace
