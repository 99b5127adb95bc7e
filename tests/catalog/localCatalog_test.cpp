// Local catalogues: reloads when the file's time moves on, descriptions
// kept valid across reloads, and files that are gone, empty, hold a zero
// byte or carry configuration lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "astroCatalog.h"
#include "catalogFixture.h"

namespace {

class LocalCatalogs : public CatalogFixture { };

// Moves the file's modification time on by some seconds.
void touchLater(const std::string& path, int seconds)
{
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    struct timeval times[2] = {{st.st_atime, 0}, {st.st_mtime + seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

int rowsAround(AcHandle h, double ra, double dec)
{
    AcResult r = nullptr;
    int n = 0;
    if (acCircularSearch(h, 0, nullptr, ra, dec, 0, 10, 0, 0, 0, nullptr, &n, &r) != 0)
        return -1;
    acrDelete(r);
    return n;
}

TEST_F(LocalCatalogs, ChangedFileIsReadAgainAndOldNamesStayValid)
{
    std::string path = dir_ / "stars.tab";
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    int numCols = 0;
    char** oldNames = nullptr;
    ASSERT_EQ(acGetDescription(h, &numCols, &oldNames), 0);
    const char* oldMag = acColName(h, 3);
    EXPECT_EQ(rowsAround(h, 187.5, -30.0), 5);

    writeText(path,
        "id\tra\tdec\tvmag\tbmag\tnote\n--\t--\t---\t----\t----\t----\n"
        "n1\t12:30:00.0\t-30:00:00\t1\t2\tx\n");
    touchLater(path, 10);
    EXPECT_EQ(acNumCols(h), 6);
    EXPECT_STREQ(acColName(h, 3), "vmag");
    EXPECT_EQ(rowsAround(h, 187.5, -30.0), 1);

    // Names handed out before the reload are still there to read.
    EXPECT_EQ(numCols, 5);
    EXPECT_STREQ(oldNames[0], "name");
    EXPECT_STREQ(oldNames[4], "class");
    EXPECT_STREQ(oldMag, "mag");

    // A second reload keeps both earlier descriptions.
    char** secondNames = acColNames(h);
    writeText(path, "a\tb\tc\n-\t-\t-\n");
    touchLater(path, 20);
    EXPECT_EQ(acNumCols(h), 3);
    EXPECT_STREQ(secondNames[5], "note");
    EXPECT_STREQ(oldNames[1], "ra");
    acClose(h);
}

TEST_F(LocalCatalogs, SameModificationTimeKeepsTheTableInMemory)
{
    std::string path = dir_ / "stars.tab";
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);

    writeText(path, "a\tb\n-\t-\n");
    struct timeval times[2] = {{before.st_atime, 0}, {before.st_mtime, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
    EXPECT_EQ(acNumCols(h), 5);
    EXPECT_EQ(rowsAround(h, 187.5, -30.0), 5);
    acClose(h);
}

TEST_F(LocalCatalogs, RemovedFileFailsTheNextQuestion)
{
    std::string path = dir_ / "stars.tab";
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(acNumCols(h), -1);
    EXPECT_EQ(errors_.last(), "can't access file: " + path + ": No such file or directory");
    EXPECT_EQ(acGetErrorCode(), ENOENT);
    EXPECT_EQ(rowsAround(h, 187.5, -30.0), -1);
    acClose(h);
}

// A reload that fails is tried again at the next question rather than
// leaving the old rows to answer for the new file.
TEST_F(LocalCatalogs, FailedReloadIsNotTakenForCurrent)
{
    std::string path = dir_ / "stars.tab";
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    writeText(path, "");
    touchLater(path, 10);
    EXPECT_EQ(acNumCols(h), -1);
    EXPECT_EQ(acNumCols(h), -1);
    writeText(path, "a\tb\n-\t-\n");
    touchLater(path, 20);
    EXPECT_EQ(acNumCols(h), 2);
    acClose(h);
}

TEST_F(LocalCatalogs, EmptyFileCannotBeOpened)
{
    std::string path = dir_ / "empty.tab";
    writeText(path, "");
    EXPECT_EQ(acOpen(path.c_str()), nullptr);
    EXPECT_EQ(errors_.last().rfind("can't map zero length file: ", 0), 0u) << errors_.last();
    EXPECT_NE(errors_.last().find(path), std::string::npos);
}

// A zero byte ends its own line, as when the file is read line by line,
// and the rows after it stay.
TEST_F(LocalCatalogs, ZeroByteEndsOnlyItsOwnLine)
{
    std::string path = dir_ / "zero.tab";
    writeText(path,
        std::string("name\tra\tdec\n----\t--\t---\n"
                    "z1\t12:30:00.0\t-30:00:00\n")
            + '\0' + "z2\t12:30:00.0\t-30:00:00\n" + "z3\t12:30:00.0\t-30:00:00" + '\0' + "junk\n"
            + "z4\t12:30:00.0\t-30:00:00\n");
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(rowsAround(h, 187.5, -30.0), 3);
    acClose(h);
}

// Zero bytes far into a file larger than the parts it is copied in.
TEST_F(LocalCatalogs, ZeroByteFarIntoALargeFileEndsOnlyItsOwnLine)
{
    std::string path = dir_ / "large.tab";
    std::string rows;
    const int before = 60000; // about 1.7 MB of rows
    for (int i = 0; i < before; ++i)
        rows += "r" + std::to_string(i) + "\t12:30:00.0\t-30:00:00\n";
    writeText(path,
        "name\tra\tdec\n----\t--\t---\n" + rows + "z1\t12:30:00.0\t-30:00:00" + '\0' + "junk\n"
            + "z2\t12:30:00.0\t-30:00:00\n");
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(rowsAround(h, 187.5, -30.0), before + 2);
    acClose(h);
}

// The rows a search found stay readable after the file was read again and
// after the catalogue was closed.
TEST_F(LocalCatalogs, FoundRowsOutliveReloadsAndTheCatalogue)
{
    std::string path = dir_ / "stars.tab";
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    int n = 0;
    ASSERT_EQ(acCircularSearch(h, 0, nullptr, 187.5, -30.0, 0, 10, 0, 0, 0, nullptr, &n, &r), 0);
    ASSERT_EQ(n, 5);
    std::vector<std::string> names;
    char* field = nullptr;
    for (int row = 0; row < n; ++row) {
        ASSERT_EQ(acrGetString(r, row, 0, &field), 0);
        names.push_back(field);
    }

    writeText(path, "a\tb\n-\t-\nx\ty\n");
    touchLater(path, 10);
    EXPECT_EQ(acNumCols(h), 2);
    acClose(h);
    for (int row = 0; row < n; ++row) {
        ASSERT_EQ(acrGetString(r, row, 0, &field), 0);
        EXPECT_EQ(field, names[row]);
        WC pos;
        EXPECT_EQ(acrGetWC(r, row, &pos), 0);
    }
    acrDelete(r);
}

// Configuration lines at the head of a listed table update its entry:
// here the position columns and the equinox.
TEST_F(LocalCatalogs, ConfigurationLinesOfTheFileUpdateTheEntry)
{
    std::string path = dir_ / "stars.tab";
    writeText(path,
        "ra_col: 2\ndec_col: 3\nequinox: 1950\n"
        "name\tmag\tra\tdec\n----\t---\t--\t---\n"
        "c1\t10\t12:30:00.0\t-30:00:00\n");
    AcHandle h = acOpen("stars");
    ASSERT_NE(h, nullptr);
    CatalogInfoEntry* e = CatalogInfo::lookup("stars");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ra_col(), 2);
    EXPECT_EQ(e->dec_col(), 3);
    EXPECT_EQ(e->equinox(), 1950.0);

    AcResult r = nullptr;
    int n = 0;
    ASSERT_EQ(acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &n, &r), 0);
    WC pos;
    ASSERT_EQ(acrGetWC(r, 0, &pos), 0);
    // Read from columns 2 and 3 (precessed to J2000, so only near).
    EXPECT_NEAR(pos.ra.val, 12.5, 0.1);
    EXPECT_NEAR(pos.dec.val, -30.0, 1.0);
    acrDelete(r);
    acClose(h);
}

int rowsWithinOneArcminute(AcHandle h, double ra, double dec)
{
    AcResult r = nullptr;
    int n = 0;
    if (acCircularSearch(h, 0, nullptr, ra, dec, 0, 1, 0, 0, 0, nullptr, &n, &r) != 0)
        return -1;
    acrDelete(r);
    return n;
}

// A file read again takes the settings of the header it has now: a line
// that is gone gives its setting back, to the same handle and to one
// opened afresh in the same process.
TEST_F(LocalCatalogs, RewrittenHeaderIsSeenWhenTheFileIsReadAgain)
{
    std::string path = dir_ / "moved.tab";
    const std::string rows = "id\tra\tdec\n--\t--\t---\nm1\t12:30:00.0\t-30:00:00\n";
    writeText(path, "equinox: 1950\nsymbol: circle\n" + rows);
    AcHandle h = acOpen(path.c_str());
    ASSERT_NE(h, nullptr);
    // Precessed from 1950, the row lies far more than 1' from where it reads.
    EXPECT_EQ(rowsWithinOneArcminute(h, 187.5, -30.0), 0);

    writeText(path, "symbol: square\n" + rows);
    touchLater(path, 10);
    EXPECT_EQ(rowsWithinOneArcminute(h, 187.5, -30.0), 1);
    AcHandle fresh = acOpen(path.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(rowsWithinOneArcminute(fresh, 187.5, -30.0), 1);
    CatalogInfoEntry* e = CatalogInfo::lookup(path.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->equinox(), 2000.0);
    EXPECT_STREQ(e->symbol(), "square");

    writeText(path, rows);
    touchLater(path, 20);
    EXPECT_EQ(acNumCols(fresh), 3);
    EXPECT_EQ(e->symbol(), nullptr);
    acClose(fresh);
    acClose(h);
}

// For a table listed in the configuration, a header line that is gone
// gives back the configured setting.
class ConfiguredTable : public LocalCatalogs {
protected:
    std::string config() override
    {
        return LocalCatalogs::config() + entry("local", "old", dir_ / "old.tab", "equinox: 1950\n");
    }
};

TEST_F(ConfiguredTable, HeaderLineGoneGivesBackTheConfiguredSetting)
{
    std::string path = dir_ / "old.tab";
    const std::string rows = "id\tra\tdec\n--\t--\t---\nm1\t12:30:00.0\t-30:00:00\n";
    writeText(path, "equinox: 2000\n" + rows);
    AcHandle h = acOpen("old");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(rowsWithinOneArcminute(h, 187.5, -30.0), 1);

    writeText(path, rows);
    touchLater(path, 10);
    EXPECT_EQ(rowsWithinOneArcminute(h, 187.5, -30.0), 0);
    EXPECT_EQ(CatalogInfo::lookup("old")->equinox(), 1950.0);
    acClose(h);
}

} // namespace
