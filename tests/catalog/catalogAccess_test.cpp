// The catalogue function interface end to end: a local table file and a
// catalogue server on 127.0.0.1, searched, read and failed through the
// ac and acr functions.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CatalogAccess.h"
#include "CatalogInfo.h"
#include "HMS.h"
#include "astroCatalog.h"
#include "catalogFixture.h"

// Declared with C linkage so that this C++ test links against the function defined in
// cInterface.c, which is built as C and calls the ac and acr functions by their plain names.
extern "C" int cInterfaceRowsAround(const char* table);

namespace {

// Adds nothing of its own. The tests use the fixture's scratch directory dir_, its error recorder
// errors_, its server_ and replies_, and its column(result, index) helper that lists one column of
// a result.
class CatalogAccess : public CatalogFixture { };

using Names = std::vector<std::string>;

TEST_F(CatalogAccess, LocalTableDescriptionByNameAndByPath)
{
    // The braced list is of std::string, so dir_ / "stars.tab" becomes a string here. The short
    // catalogue name and the table file's path must give the same five-column description.
    for (const std::string& name : {std::string("stars"), dir_ / "stars.tab"}) {
        AcHandle h = acOpen(name.c_str());
        ASSERT_NE(h, nullptr) << errors_.last();
        // Column indices start at 0. Index 3 is "mag", and 5 is one past the last of the five
        // columns, so it gives nullptr. Name lookup ignores case ("RA" is 1), and an unknown name
        // gives -1.
        EXPECT_EQ(acNumCols(h), 5);
        EXPECT_STREQ(acColName(h, 3), "mag");
        EXPECT_EQ(acColName(h, 5), nullptr);
        EXPECT_EQ(acColIndex(h, "RA"), 1);
        EXPECT_EQ(acColIndex(h, "vmag"), -1);
        int numCols = 0;
        char** colNames = nullptr;
        ASSERT_EQ(acGetDescription(h, &numCols, &colNames), 0);
        ASSERT_EQ(numCols, 5);
        EXPECT_STREQ(colNames[4], "class");
        // The names from acGetDescription are the very array acColNames returns. The caller gets
        // the handle's array rather than a copy, and does not free it.
        EXPECT_EQ(acColNames(h), colNames);
        acClose(h);
    }
}

TEST_F(CatalogAccess, LocalCircularSearchIsCutToItsRowLimit)
{
    AcHandle h = acOpen("stars");
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    int numFound = 99;
    std::string saved = dir_ / "found.tab";
    // The arguments are, in order: the handle; the column count and names (0 and nullptr for every
    // column); ra 187.5 and dec -30.0; inner radius 0 and outer radius 5; magnitude bounds 0 and
    // 0; a row limit of 2; a file to save the rows in; and the two outputs.
    ASSERT_EQ(
        acCircularSearch(h, 0, nullptr, 187.5, -30.0, 0, 5, 0, 0, 2, saved.c_str(), &numFound, &r),
        0)
        << errors_.last();
    EXPECT_EQ(numFound, 2);
    // acMore is 1 because the limit of 2 cut off further matches. The unlimited search below
    // (limit 0) finds all 5 rows and sets it back to 0.
    EXPECT_EQ(acMore(h), 1);
    EXPECT_EQ(column(r, 0), (Names{"s1", "s2"}));
    acrDelete(r);

    // The saved result opens again as a catalogue of its own.
    AcHandle again = acOpen(saved.c_str());
    ASSERT_NE(again, nullptr) << errors_.last();
    // The radius of 60 is far wider than the first search's, yet only s1 and s2 come back. This
    // shows the saved file holds just the two rows written under the limit.
    ASSERT_EQ(
        acCircularSearch(again, 0, nullptr, 187.5, -30.0, 0, 60, 0, 0, 0, nullptr, &numFound, &r),
        0);
    EXPECT_EQ(column(r, 0), (Names{"s1", "s2"}));
    acrDelete(r);
    acClose(again);

    ASSERT_EQ(
        acCircularSearch(h, 0, nullptr, 187.5, -30.0, 0, 5, 0, 0, 0, nullptr, &numFound, &r), 0);
    EXPECT_EQ(numFound, 5);
    EXPECT_EQ(acMore(h), 0);
    acrDelete(r);
    acClose(h);
}

TEST_F(CatalogAccess, LocalObjectAreaConditionAndClosestStar)
{
    AcHandle h = acOpen("stars");
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    int numFound = 0;

    // acGetObject finds a row by its id, the value in column 0.
    ASSERT_EQ(acGetObject(h, "s3", 0, nullptr, &r), 0);
    EXPECT_EQ(column(r, 0), (Names{"s3"}));
    acrDelete(r);

    // A box around s2 to s4.
    ASSERT_EQ(acGetArea(h, 0, nullptr, 187.51, -30.005, 187.555, -30.028, 0, 0, 0, nullptr,
                  &numFound, &r),
        0);
    // The corners (187.51, -30.005) and (187.555, -30.028) enclose s2, s3 and s4 but leave out s1
    // and s5.
    EXPECT_EQ(column(r, 0), (Names{"s2", "s3", "s4"}));
    acrDelete(r);

    // Condition i pairs cols[i] with mins[i] and maxs[i], all given as strings. Here mag must lie
    // from 10 to 13 and class from "A" to "A", that is exactly A. Only s1 and s3 meet both
    // conditions.
    char* cols[] = {(char*)"mag", (char*)"class"};
    char* mins[] = {(char*)"10", (char*)"A"};
    char* maxs[] = {(char*)"13", (char*)"A"};
    ASSERT_EQ(acCatalogSearch(h, 0, nullptr, 2, cols, mins, maxs, 0, nullptr, &numFound, &r), 0);
    EXPECT_EQ(numFound, 2);
    EXPECT_EQ(column(r, 0), (Names{"s1", "s3"}));
    acrDelete(r);

    // The nearest row to (187.55, -30.02), with magnitude bounds 0 and 0, is returned as a
    // single-row result.
    ASSERT_EQ(acSearchClosestStar(h, 0, nullptr, 187.55, -30.02, 0, 0, &r), 0);
    EXPECT_EQ(acrNumRows(r), 1);
    acrDelete(r);
    acClose(h);
}

// A setting the query refuses fails the search: it is not run without it.
TEST_F(CatalogAccess, RefusedSettingFailsTheSearch)
{
    AcHandle h = acOpen("stars");
    ASSERT_NE(h, nullptr);
    char* cols[] = {(char*)"mag"};
    char* bounds[] = {(char*)"10"};
    // A NaN is passed as a radius, a magnitude and a corner dec, to check that each is refused
    // before any query runs.
    const double nan = std::nan("");
    // Each case has a label for SCOPED_TRACE, a call that receives the numFound and result
    // pointers, and the exact sequence of messages the error recorder must hold afterwards.
    const struct {
        const char* name;
        std::function<int(int*, AcResult*)> search;
        std::vector<std::string> messages;
    } cases[] = {
        {"NaN radius",
            [&](int* n, AcResult* r) {
                return acCircularSearch(h, 0, nullptr, 187.5, -30, 0, nan, 0, 0, 0, nullptr, n, r);
            },
            {"radius argument is not a number"}},
        {"negative inner radius",
            [&](int* n, AcResult* r) {
                return acCircularSearch(h, 0, nullptr, 187.5, -30, -1, 5, 0, 0, 0, nullptr, n, r);
            },
            {"negative radius argument"}},
        {"NaN magnitude",
            [&](int* n, AcResult* r) {
                return acCircularSearch(h, 0, nullptr, 187.5, -30, 0, 5, nan, 12, 0, nullptr, n, r);
            },
            {"magnitude argument is not a number"}},
        {"negative row limit",
            [&](int* n, AcResult* r) {
                return acCircularSearch(h, 0, nullptr, 187.5, -30, 0, 5, 0, 0, -1, nullptr, n, r);
            },
            {"negative value set for max number of rows"}},
        {"columns without names",
            [&](int* n, AcResult* r) {
                return acCircularSearch(h, 2, nullptr, 187.5, -30, 0, 5, 0, 0, 0, nullptr, n, r);
            },
            {"invalid column name arguments"}},
        {"area with an unset corner",
            [&](int* n, AcResult* r) {
                // A NaN dec on one corner reports the range message twice. The second copy comes
                // after "invalid position argument", with the two texts joined without a
                // separator.
                return acGetArea(h, 0, nullptr, 187.5, -30, 187.6, nan, 0, 0, 0, nullptr, n, r);
            },
            {"DEC value out of range (-90..+90 deg)",
                "invalid position argumentDEC value out of range (-90..+90 deg)"}},
        {"condition without bounds",
            [&](int* n, AcResult* r) {
                return acCatalogSearch(h, 0, nullptr, 1, cols, nullptr, nullptr, 0, nullptr, n, r);
            },
            {"invalid search condition arguments"}},
        {"condition count without columns",
            [&](int* n, AcResult* r) {
                return acCatalogSearch(h, 0, nullptr, 1, nullptr, bounds, bounds, 0, nullptr, n, r);
            },
            {"invalid search condition arguments"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.messages().clear();
        int numFound = 42;
        // The result is preset to the sentinel 0x1 and is never dereferenced. If it is still 0x1
        // afterwards, the refused search wrote no result, while numFound must be changed from 42
        // to -1.
        AcResult r = reinterpret_cast<AcResult>(0x1);
        EXPECT_NE(c.search(&numFound, &r), 0);
        EXPECT_EQ(numFound, -1);
        EXPECT_EQ(r, reinterpret_cast<AcResult>(0x1));
        EXPECT_EQ(errors_.messages(), c.messages);
    }
    AcResult r = nullptr;
    // The closest-star search is refused too, with a column count of 2 but no names and a NaN
    // magnitude. Its result pointer, preset to nullptr, stays null.
    EXPECT_NE(acSearchClosestStar(h, 2, nullptr, 187.5, -30, nan, 0, &r), 0);
    EXPECT_EQ(r, nullptr);
    acClose(h);
}

TEST_F(CatalogAccess, ResultFieldsAndPositions)
{
    AcHandle h = acOpen("stars");
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    ASSERT_EQ(acGetObject(h, "s3", 0, nullptr, &r), 0);
    EXPECT_EQ(acrNumRows(r), 1);
    EXPECT_EQ(acrNumCols(r), 5);
    // acrColNames gives the names as stored ("ra" in lower case), while acrColIndex matches "MAG"
    // to index 3 regardless of case.
    EXPECT_STREQ(acrColNames(r)[1], "ra");
    EXPECT_EQ(acrColIndex(r, "MAG"), 3);
    EXPECT_EQ(acrColIndex(r, "vmag"), -1);

    char* s = nullptr;
    int i = 0;
    double d = 0;
    float f = 0;
    short sh = 0;
    char c = 0;
    EXPECT_EQ(acrGetString(r, 0, 0, &s), 0);
    EXPECT_STREQ(s, "s3");
    // The mag field 12.25 reads back exactly as double and float. The int and short readers below
    // give 12.
    EXPECT_EQ(acrGetDouble(r, 0, 3, &d), 0);
    EXPECT_EQ(d, 12.25);
    EXPECT_EQ(acrGetFloat(r, 0, 3, &f), 0);
    EXPECT_EQ(f, 12.25f);
    EXPECT_EQ(acrGetInt(r, 0, 3, &i), 0);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(acrGetShort(r, 0, 3, &sh), 0);
    EXPECT_EQ(sh, 12);
    EXPECT_EQ(acrGetChar(r, 0, 4, &c), 0);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(acrGetNString(r, 0, "CLASS", &s), 0);
    EXPECT_STREQ(s, "A");
    EXPECT_EQ(acrGetNDouble(r, 0, "mag", &d), 0);
    EXPECT_EQ(acrGetNFloat(r, 0, "mag", &f), 0);
    EXPECT_EQ(acrGetNInt(r, 0, "mag", &i), 0);
    EXPECT_EQ(acrGetNShort(r, 0, "mag", &sh), 0);
    // acrGetNChar on the "name" column returns the first character of "s3".
    EXPECT_EQ(acrGetNChar(r, 0, "name", &c), 0);
    EXPECT_EQ(c, 's');

    // A failing reader reports and leaves the value alone.
    errors_.messages().clear();
    i = -7;
    // The three failures are row 1 of a one-row result, an unknown column name, and text that is
    // not a number. Each returns 1 and adds one message, and none writes to i.
    EXPECT_EQ(acrGetInt(r, 1, 0, &i), 1);
    EXPECT_EQ(acrGetNInt(r, 0, "nosuch", &i), 1);
    EXPECT_EQ(acrGetInt(r, 0, 0, &i), 1); // "s3" is no number
    EXPECT_EQ(i, -7);
    EXPECT_EQ(errors_.messages().size(), 3u);

    WC pos;
    ASSERT_EQ(acrGetWC(r, 0, &pos), 0);
    // The expected fields come from HMS parsing the same sexagesimal strings. The val of ra is
    // compared with HMS's own val() rather than with a literal.
    HMS ra("12:30:08.0");
    HMS dec("-30:01:00");
    EXPECT_EQ(pos.ra.hours, ra.hours());
    EXPECT_EQ(pos.ra.min, 30);
    EXPECT_NEAR(pos.ra.sec, 8.0, 1e-9);
    EXPECT_NEAR(pos.ra.val, ra.val(), 1e-9);
    EXPECT_EQ(pos.dec.hours, dec.hours());
    EXPECT_EQ(pos.dec.min, 1);
    EXPECT_NEAR(pos.dec.sec, 0.0, 1e-9);
    // The minus sign covers the minutes as well: -30:01:00 is -(30 + 1/60) = -30.01667.
    EXPECT_NEAR(pos.dec.val, -30.0 - 1.0 / 60, 1e-9);
    acrDelete(r);
    acClose(h);
}

TEST_F(CatalogAccess, PositionsOfPixelOnlyAndUnreadableRows)
{
    // pixels.tab's header sets x_col 1 and y_col 2, so the table has pixel columns only.
    // broken.tab has ra and dec columns, but their values are words.
    writeText(dir_ / "pixels.tab", "x_col: 1\ny_col: 2\nname\tx\ty\n----\t-\t-\np1\t10\t20\n");
    writeText(dir_ / "broken.tab", "name\tra\tdec\n----\t--\t---\nb1\tnowhere\tnothing\n");

    AcHandle h = acOpen((dir_ / "pixels.tab").c_str());
    ASSERT_NE(h, nullptr) << errors_.last();
    AcResult r = nullptr;
    int n = 0;
    ASSERT_EQ(acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &n, &r), 0);
    ASSERT_EQ(n, 1);
    // Every field starts nonzero, so the checks below can see which fields acrGetWC overwrote.
    WC pos = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // A row without sky columns still succeeds. It gives zero hours, minutes and seconds, and
    // positive infinity as both values.
    EXPECT_EQ(acrGetWC(r, 0, &pos), 0);
    EXPECT_EQ(pos.ra.hours, 0);
    EXPECT_EQ(pos.ra.min, 0);
    EXPECT_EQ(pos.ra.sec, 0.0);
    EXPECT_TRUE(std::isinf(pos.ra.val) && pos.ra.val > 0);
    EXPECT_TRUE(std::isinf(pos.dec.val) && pos.dec.val > 0);
    acrDelete(r);
    acClose(h);

    h = acOpen((dir_ / "broken.tab").c_str());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &n, &r), 0);
    pos = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Unreadable ra and dec make acrGetWC return 1, and pos keeps its preset fields (hours 1,
    // dec.val 8).
    EXPECT_EQ(acrGetWC(r, 0, &pos), 1);
    EXPECT_EQ(pos.ra.hours, 1);
    EXPECT_EQ(pos.dec.val, 8.0);
    acrDelete(r);
    acClose(h);
}

// A name server answers an object name with its position in degrees.
TEST_F(CatalogAccess, ObjectNamesBecomeSkyPositions)
{
    // The path of a local table is passed as the name server, and its ra and dec columns give the
    // object's position.
    std::string names = dir_ / "names.tab";
    writeText(names, "name\tra\tdec\n----\t--\t---\nM31\t10.6847\t41.2690\n");
    WorldOrImageCoords pos;
    ASSERT_EQ(AstroCatalog::nameToWorldCoords("M31", pos, names.c_str(), nullptr), 0)
        << errors_.last();
    ASSERT_TRUE(pos.isWcs());
    double ra = 0;
    double dec = 0;
    pos.wc().get(ra, dec);
    EXPECT_NEAR(ra, 10.6847, 1e-9);
    EXPECT_NEAR(dec, 41.2690, 1e-9);

    WorldOrImageCoords untouched;
    // A name missing from the table returns 1 and leaves the coordinates null. An unknown server
    // name also returns 1.
    EXPECT_EQ(AstroCatalog::nameToWorldCoords("M32", untouched, names.c_str(), nullptr), 1);
    EXPECT_TRUE(untouched.isNull());
    EXPECT_EQ(AstroCatalog::nameToWorldCoords("M31", untouched, "nosuch", nullptr), 1);
}

TEST_F(CatalogAccess, CallableFromC)
{
    // The C caller returns 5 only if its search succeeded and row 0's ra hours read as 12. Any
    // failure on the way gives -1.
    EXPECT_EQ(cInterfaceRowsAround((dir_ / "stars.tab").c_str()), 5);
}

TEST_F(CatalogAccess, NullHandlesAreReportedWithCode22)
{
    // Closing a null handle is accepted without any message.
    acClose(nullptr);
    EXPECT_TRUE(errors_.messages().empty());

    // Every other function given a null handle records the same message and code 22. Those
    // returning int give 1, and those returning pointers give nullptr.
    EXPECT_EQ(acNumCols(nullptr), 1);
    EXPECT_EQ(errors_.last(), "internal error: bad catalog handle");
    EXPECT_EQ(acGetErrorCode(), 22);
    EXPECT_STREQ(acGetError(), "internal error: bad catalog handle");
    EXPECT_EQ(acMore(nullptr), 1);
    EXPECT_EQ(acColIndex(nullptr, "ra"), 1);
    EXPECT_EQ(acColName(nullptr, 0), nullptr);
    EXPECT_EQ(acColNames(nullptr), nullptr);
    EXPECT_EQ(acGetImage(nullptr, 0, 0, 1, 1), nullptr);

    int numFound = 42;
    AcResult r = reinterpret_cast<AcResult>(0x1);
    EXPECT_EQ(
        acCircularSearch(nullptr, 0, nullptr, 1, 1, 0, 1, 0, 0, 0, nullptr, &numFound, &r), 1);
    // Unlike the refused settings above, a null handle leaves numFound at 42 instead of setting it
    // to -1.
    EXPECT_EQ(numFound, 42);
    EXPECT_EQ(r, reinterpret_cast<AcResult>(0x1));

    errors_.messages().clear();
    // A null result handle gets its own message. Its readers return 1 or nullptr, leave pos as
    // preset, and set code 22.
    acrDelete(nullptr);
    EXPECT_EQ(errors_.last(), "internal error: bad query result handle");
    EXPECT_EQ(acrNumRows(nullptr), 1);
    EXPECT_EQ(acrColNames(nullptr), nullptr);
    WC pos = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    EXPECT_EQ(acrGetWC(nullptr, 0, &pos), 1);
    EXPECT_EQ(pos.ra.hours, 1);
    EXPECT_EQ(acGetErrorCode(), 22);
}

TEST_F(CatalogAccess, OpenFailuresAndWrongTypes)
{
    EXPECT_EQ(acOpen("nosuch"), nullptr);
    EXPECT_EQ(errors_.last(), "unknown catalog name: nosuch");

    // "more" is an entry whose type is directory, so acOpen refuses it and names the type in the
    // message.
    EXPECT_EQ(acOpen("more"), nullptr);
    EXPECT_EQ(
        errors_.last(), "'more' is of type 'directory', not a catalog, archive or image server");

    // An image server opens, but searches and description reads on it return 1. numFound and
    // numCols keep their values, and acNumCols gives -1.
    AcHandle h = acOpen("images");
    ASSERT_NE(h, nullptr);
    int numFound = 42;
    AcResult r = nullptr;
    EXPECT_EQ(acCircularSearch(h, 0, nullptr, 1, 1, 0, 1, 0, 0, 0, nullptr, &numFound, &r), 1);
    EXPECT_EQ(errors_.last(), "This operation is not allowed for catalogs of type imagesvr");
    EXPECT_EQ(numFound, 42);
    EXPECT_EQ(
        acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &numFound, &r), 1);
    EXPECT_EQ(numFound, 42);
    int numCols = 7;
    char** names = nullptr;
    EXPECT_EQ(acGetDescription(h, &numCols, &names), 1);
    EXPECT_EQ(errors_.last(), "This operation is not allowed for catalogs of type imagesvr");
    EXPECT_EQ(numCols, 7);
    EXPECT_EQ(acNumCols(h), -1);
    acClose(h);
    // No request reached the server, so the type check comes before any query is sent.
    EXPECT_TRUE(server_.targets().empty());
}

// The description comes from a one-row query; an HTML page from the
// primary server sends each query on to backup1.
TEST_F(CatalogAccess, RemoteDescriptionThenSearchThroughTheBackup)
{
    AcHandle h = acOpen("remote");
    ASSERT_NE(h, nullptr);
    int numCols = 0;
    char** colNames = nullptr;
    // Reading the description sends the first two requests listed below, and acMore is 0
    // afterwards.
    ASSERT_EQ(acGetDescription(h, &numCols, &colNames), 0) << errors_.last();
    EXPECT_EQ(numCols, 4);
    EXPECT_STREQ(colNames[0], "name");
    EXPECT_EQ(acMore(h), 0);

    char* cols[] = {(char*)"name", (char*)"mag"};
    AcResult r = nullptr;
    int numFound = 0;
    std::string saved = dir_ / "remote.tab";
    ASSERT_EQ(
        acCircularSearch(h, 2, cols, 187.5, -30.25, 0, 5, 0, 0, 2, saved.c_str(), &numFound, &r), 0)
        << errors_.last();
    EXPECT_EQ(numFound, 2);
    EXPECT_EQ(acMore(h), 1);
    EXPECT_EQ(column(r, 0), (Names{"r1", "r2"}));
    double mag = 0;
    EXPECT_EQ(acrGetNDouble(r, 1, "mag", &mag), 0);
    EXPECT_EQ(mag, 11.0);
    acrDelete(r);

    // Each query goes first to /bad and then to /cat. The description query uses position 0,0 with
    // empty radius and magnitude. For the search, 187.5 degrees / 15 = 12:30:00 hours, dec -30.25
    // is -30:15:00, the radii are 0,5, the columns are name,mag, and n=3 is one over the row limit
    // of 2.
    EXPECT_EQ(server_.targets(),
        (Names{"/bad?ra=00:00:00.000&dec=+00:00:00.00&n=2",
            "/cat?ra=00:00:00.000&dec=+00:00:00.00&r=,&m=,&n=2&c=",
            "/bad?ra=12:30:00.000&dec=-30:15:00.00&n=3",
            "/cat?ra=12:30:00.000&dec=-30:15:00.00&r=0,5&m=,&n=3&c=name,mag"}));
    // Request 3, the search sent to /cat, uses the HTTP GET method.
    EXPECT_EQ(server_.requests()[3].substr(0, 4), "GET ");

    // The saved rows open again as a local table.
    AcHandle local = acOpen(saved.c_str());
    ASSERT_NE(local, nullptr) << errors_.last();
    EXPECT_EQ(acNumCols(local), 4);
    acClose(local);
    acClose(h);
}

TEST_F(CatalogAccess, RemoteFailuresLeaveTheResultAlone)
{
    AcHandle h = acOpen("broken");
    ASSERT_NE(h, nullptr);
    AcResult r = reinterpret_cast<AcResult>(0x1);
    int numFound = 42;
    EXPECT_EQ(
        acCircularSearch(h, 0, nullptr, 187.5, -30, 0, 5, 0, 0, 0, nullptr, &numFound, &r), 1);
    // A failed remote search sets numFound to -1, leaves the result sentinel in place, and records
    // the server's message with its trailing newline.
    EXPECT_EQ(numFound, -1);
    EXPECT_EQ(r, reinterpret_cast<AcResult>(0x1));
    EXPECT_EQ(errors_.last(), "HTTP error: Server busy\n");
    EXPECT_EQ(server_.targets(), (Names{"/bad?ra=12:30:00.000", "/bad?again=-30:00:00.00"}));
    // After the failure acNumCols gives -1.
    EXPECT_EQ(acNumCols(h), -1);
    acClose(h);
}

// An equinox that no position can be converted from fails the reply, and
// its header changes nothing of the catalogue's entry: the next reply is
// read as before.
TEST_F(CatalogAccess, RefusedEquinoxInAReplyLeavesTheEntryAlone)
{
    AcHandle h = acOpen("remote");
    ASSERT_NE(h, nullptr);
    CatalogInfoEntry* e = CatalogInfo::lookup("remote");
    ASSERT_NE(e, nullptr);
    // Each reply header sets dec_col 3 before the refused equinox. The entry's dec_col stays 2 and
    // its equinox stays 2000, so not even the header lines before the bad equinox are applied.
    for (const char* bad : {"nan", "-inf", "1e308"}) {
        SCOPED_TRACE(bad);
        replies_.ok("/cat", "Content-type: text/plain\r\n",
            std::string("dec_col: 3\nequinox: ") + bad + "\n" + REMOTE_TABLE);
        errors_.messages().clear();
        AcResult r = nullptr;
        int numFound = 0;
        EXPECT_EQ(
            acCircularSearch(h, 0, nullptr, 187.5, -30, 0, 5, 0, 0, 0, nullptr, &numFound, &r), 1);
        EXPECT_EQ(numFound, -1);
        EXPECT_EQ(
            errors_.messages(), std::vector<std::string>{std::string("bad equinox value: ") + bad});
        EXPECT_EQ(e->dec_col(), 2);
        EXPECT_EQ(e->equinox(), 2000.0);
    }
    // A reply without those header lines is then read as before: row 0 gives ra.val 12.5 and
    // dec.val -30.
    replies_.ok("/cat", "Content-type: text/plain\r\n", REMOTE_TABLE);
    AcResult r = nullptr;
    int numFound = 0;
    ASSERT_EQ(acCircularSearch(h, 0, nullptr, 187.5, -30, 0, 5, 0, 0, 0, nullptr, &numFound, &r), 0)
        << errors_.last();
    WC pos;
    ASSERT_EQ(acrGetWC(r, 0, &pos), 0);
    EXPECT_NEAR(pos.ra.val, 12.5, 1e-9);
    EXPECT_NEAR(pos.dec.val, -30.0, 1e-9);
    acrDelete(r);
    acClose(h);
}

TEST_F(CatalogAccess, AuthorisationRequestStopsBeforeTheBackup)
{
    AcHandle h = acOpen("locked");
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    int numFound = 0;
    EXPECT_EQ(
        acCircularSearch(h, 0, nullptr, 187.5, -30, 0, 5, 0, 0, 0, nullptr, &numFound, &r), 1);
    EXPECT_EQ(numFound, -1);
    // The catalogue gets a single request, to /auth, and no request is sent on to a backup.
    EXPECT_EQ(server_.targets(), (Names{"/auth?ra=12:30:00.000"}));
    acClose(h);
}

// A template that cannot express the query fails it, although the backup
// could have served it.
TEST_F(CatalogAccess, UnexpandableTemplateTriesNoBackup)
{
    AcHandle h = acOpen("byid");
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    EXPECT_EQ(acGetObject(h, "r2", 0, nullptr, &r), 1);
    EXPECT_EQ(errors_.last(), "byid catalog does not suppport search by id");
    // The query fails before any request is made, so no server sees a request.
    EXPECT_TRUE(server_.targets().empty());
    acClose(h);
}

} // namespace
