// Ids longer than a double holds, and numbers written in different ways,
// through the object lookup and the conditions of a local table: the
// library's own search and quiran_sel run on the same table file.
#include "astroCatalog.h"
#include "programRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::string>;

// Every row sits at the search centre, so the circle keeps them all and
// only the condition parts them. The first three ids read as one double.
const char kTable[] = "Survey sources\nid\tra\tdec\tmag\n--\t--\t---\t---\n"
                      "5853498713190525696\t10:00:00\t-20:30:00\t12.5\n"
                      "5853498713190525697\t10:00:00\t-20:30:00\t13\n"
                      "5853498713190526000\t10:00:00\t-20:30:00\t14.25\n"
                      "07\t10:00:00\t-20:30:00\t15\n";

// What quiran_sel prints for a row at the search centre.
std::string braceGroup(const std::string& id, const std::string& mag)
{
    // A row at the centre prints its id, two spaces, the fixed position and then its magnitude,
    // exactly as the table gives them.
    return "{" + id + "  10:00:00.00000 -20:30:00.00000 " + mag + " } ";
}

// What quiran_sel prints for a row of kTable.
std::string braceGroup(const std::string& id)
{
    // The magnitude comes from the id. Any id other than the three long ones is taken to be "07",
    // with magnitude 15.
    const std::string mag = id == "5853498713190525696" ? "12.5"
        : id == "5853498713190525697"                   ? "13"
        : id == "5853498713190526000"                   ? "14.25"
                                                        : "15";
    return braceGroup(id, mag);
}

// Collects column 0 of each row as text. A row whose acrGetString call fails is left out, so a
// missing id shows as a shorter vector rather than a separate failure.
std::vector<std::string> firstColumn(AcResult r)
{
    std::vector<std::string> ids;
    for (int row = 0; row < acrNumRows(r); ++row) {
        char* value = nullptr;
        if (acrGetString(r, row, 0, &value) == 0)
            ids.push_back(value);
    }
    return ids;
}

// A single condition on one column with its lower and upper bounds, and the ids it must find in
// table order.
struct IdCase {
    const char* column;
    const char* lower;
    const char* upper;
    Ids found;
};

// The first three ids equal one double, but the cases demand exact comparison. For example,
// 5853498713190525698 finds nothing, and 5853498713190525695..5853498713190525696 finds only the
// ...696 row. Leading zeros, exponent form and "7.0" must still match the same number.
const IdCase kCases[] = {
    {"id", "5853498713190525697", "5853498713190525697", {"5853498713190525697"}},
    {"id", "5853498713190526000", "5853498713190526000", {"5853498713190526000"}},
    {"id", "5853498713190525696", "5853498713190525696", {"5853498713190525696"}},
    {"id", "05853498713190525696", "05853498713190525696", {"5853498713190525696"}},
    {"id", "5.853498713190525697e18", "5.853498713190525697e18", {"5853498713190525697"}},
    {"id", "5853498713190525698", "5853498713190525698", {}},
    {"id", "5853498713190525697", "5853498713190525999", {"5853498713190525697"}},
    {"id", "5853498713190525697", "5853498713190526000",
        {"5853498713190525697", "5853498713190526000"}},
    {"id", "5853498713190525695", "5853498713190525696", {"5853498713190525696"}},
    {"id", "7", "7", {"07"}},
    {"id", "07", "07", {"07"}},
    {"id", "7.0", "7.0", {"07"}},
    {"mag", "13", "14.25", {"5853498713190525697", "5853498713190526000"}},
    {"mag", "12", "13.5", {"5853498713190525696", "5853498713190525697"}},
};

std::string caseName(const IdCase& c)
{
    // Gives names such as "id 7..7" for SCOPED_TRACE, so a failure shows which case it came from.
    return std::string(c.column) + " " + c.lower + ".." + c.upper;
}

class LongIds : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder and a fresh handle on the same table. A failed open
    // stops the test before its body runs.
    void SetUp() override
    {
        table_ = dir_.write("sources.tab", kTable);
        handle_ = acOpen(table_.c_str());
        ASSERT_NE(handle_, nullptr) << acGetError();
    }
    void TearDown() override { acClose(handle_); }

    ScratchDir dir_;
    std::string table_;
    AcHandle handle_ = nullptr;
};

TEST_F(LongIds, ObjectLookupFindsTheIdWritten)
{
    for (const IdCase& c : kCases) {
        // The object lookup takes one id, so only id cases with equal bounds are used; the
        // magnitude cases and the ranges are skipped.
        if (std::string(c.column) != "id" || std::string(c.lower) != c.upper)
            continue;
        SCOPED_TRACE(caseName(c));
        AcResult r = nullptr;
        ASSERT_EQ(acGetObject(handle_, c.lower, 0, nullptr, &r), 0) << acGetError();
        EXPECT_EQ(firstColumn(r), c.found);
        acrDelete(r);
    }
}

TEST_F(LongIds, LibraryConditionsCompareTheNumbersWritten)
{
    for (const IdCase& c : kCases) {
        SCOPED_TRACE(caseName(c));
        // The search takes arrays of char*. Each of these single pointers, passed by address,
        // serves as an array of length one, matching the count of 1 given below.
        char* column = const_cast<char*>(c.column);
        char* lower = const_cast<char*>(c.lower);
        char* upper = const_cast<char*>(c.upper);
        int numFound = -1;
        AcResult r = nullptr;
        ASSERT_EQ(acCatalogSearch(
                      handle_, 0, nullptr, 1, &column, &lower, &upper, 0, nullptr, &numFound, &r),
            0)
            << acGetError();
        EXPECT_EQ(firstColumn(r), c.found);
        acrDelete(r);
    }
}

TEST_F(LongIds, SelectionConditionsCompareTheNumbersWritten)
{
    for (const IdCase& c : kCases) {
        SCOPED_TRACE(caseName(c));
        // The same condition as the library search, given on the command line against the same
        // table file.
        RunResult run = runProgram(programPath("quiran_sel"),
            {table_, "10:00:00", "-20:30:00", "0", "5", "0", "1", c.column, c.lower, c.upper});
        std::string expected;
        // The expected text is built in table order from the found ids, so the order of the output
        // is checked too.
        for (const std::string& id : c.found)
            expected += braceGroup(id);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, "");
    }
}

// An x after an id's digits ends the number, as "%lf" reads it, rather
// than making it a hexadecimal one: the number before it is compared.
TEST(LongIdsWithALetter, ConditionsCompareTheNumberBeforeIt)
{
    ScratchDir dir;
    // The "x" row and the plain row read as one double, so only an exact comparison of the digits
    // before the "x" tells them apart.
    const std::string table = dir.write("lettered.tab",
        "Survey sources\nid\tra\tdec\tmag\n--\t--\t---\t---\n"
        "5853498713190525697x\t10:00:00\t-20:30:00\t13\n"
        "5853498713190525696\t10:00:00\t-20:30:00\t12.5\n");
    struct LetterCase {
        const char* value;
        const char* found;
        const char* mag;
    };
    const LetterCase cases[] = {
        {"5853498713190525696", "5853498713190525696", "12.5"},
        {"5853498713190525697", "5853498713190525697x", "13"},
    };
    AcHandle handle = acOpen(table.c_str());
    ASSERT_NE(handle, nullptr) << acGetError();
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(c.value);
        char column[] = "id";
        char* names[] = {column};
        // The same array is passed as both the lower and the upper bound, so each search is for a
        // single value.
        char* values[] = {const_cast<char*>(c.value)};
        int numFound = -1;
        AcResult r = nullptr;
        ASSERT_EQ(acCatalogSearch(
                      handle, 0, nullptr, 1, names, values, values, 0, nullptr, &numFound, &r),
            0)
            << acGetError();
        EXPECT_EQ(firstColumn(r), Ids{c.found});
        acrDelete(r);

        RunResult run = runProgram(programPath("quiran_sel"),
            {table, "10:00:00", "-20:30:00", "0", "5", "0", "1", "id", c.value, c.value});
        EXPECT_EQ(run.status, 0);
        // The id is printed as written in the table, "x" included; only the comparison stops at
        // the letter.
        EXPECT_EQ(run.out, braceGroup(c.found, c.mag));
        EXPECT_EQ(run.err, "");
    }
    acClose(handle);
}

} // namespace
