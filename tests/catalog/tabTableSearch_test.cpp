// Row conditions and the searches of streams, tables and files; findRow and
// compareHeadings.
#include "TabTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "programRun.h"
#include "tabTableTestKit.h"

namespace {

// One compareCol case: the field value, its bounds, and the expected result, which is 0 when the
// value lies within the bounds and 1 when it does not.
struct CondCase {
    const char* value;
    const char* lo; // nullptr: no bound
    const char* hi;
    int result;
};

TEST(CompareCol, NumericWhereBothAreNumbersElseByteWise)
{
    // Bounds are inclusive. Where value and bound both read as numbers they compare as numbers, so
    // "07" and "7.0" equal 7; otherwise the bytes compare, so "ABC" falls outside [abc, abc] and
    // "abcd" orders after "abc". Each bound is judged on its own. The 19-digit ids exceed 2^53, so
    // neighbours such as ...696 and ...697 round to one double, yet the cases expect them to be
    // told apart.
    const CondCase cases[] = {
        {"10", "10", "12", 0},
        {"11.5", "10", "12", 0},
        {"12", "10", "12", 0},
        {"9.99", "10", "12", 1},
        {"12.5", "10", "12", 1},
        {"", "10", "12", 1}, // not a number: "" orders before "10"
        {"abc", "10", "12", 1}, // "abc" orders after "12"
        {"100", "5", nullptr, 0},
        {"5", "5", nullptr, 0},
        {"4.9", "5", nullptr, 1},
        {"-3", nullptr, "0", 0},
        {"7", "7", "7", 0},
        {"7.0", "7", "7", 0},
        {"07", "7", "7", 0},
        {"7.01", "7", "7", 1},
        {"abc", "abc", "abc", 0},
        {"ABC", "abc", "abc", 1},
        {"abcd", "abc", "abc", 1},
        {"11", "10", "x", 0}, // numeric lower bound, other side open
        {"9", "10", "x", 1},
        {"11", "a", "10", 1}, // numeric upper bound, lower open
        {"anything", nullptr, nullptr, 0},
        {"nan", "1", "2", 0}, // a NaN value passes
        {"b", "a", "c", 0},
        {"d", "a", "c", 1},
        {"-20.5", "-20.49", nullptr, 1},
        // Ids that read as one double: the numbers written decide.
        {"5853498713190525697", "5853498713190525697", "5853498713190525697", 0},
        {"5853498713190525696", "5853498713190525697", "5853498713190525697", 1},
        {"5853498713190526000", "5853498713190525697", "5853498713190525697", 1},
        {"5853498713190525697", "5853498713190525697", "5853498713190525999", 0},
        {"5853498713190526000", "5853498713190525697", "5853498713190525999", 1},
        {"05853498713190525696", "5853498713190525696", "5853498713190525696", 0},
        {"5853498713190525696", "5853498713190525697", "x", 1}, // other side open
        {"5853498713190525697", "5853498713190525697", "x", 0},
        // A letter after the digits ends the number; an x is no hexadecimal.
        {"5853498713190525697x", "5853498713190525696", "5853498713190525696", 1},
        {"5853498713190525697x", "5853498713190525697", "5853498713190525697", 0},
        {"5853498713190525696", "5853498713190525697x", "5853498713190525697x", 1},
    };
    TabTable table;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " in [" + (c.lo ? c.lo : "null") + ", "
            + (c.hi ? c.hi : "null") + "]");
        EXPECT_EQ(table.compareCol(c.value, c.lo, c.hi), c.result);
    }
}

// Seven rows chosen for a mag condition of 10 to 12: inside (11.5), on both edges (10, 12), just
// outside (9.99, 12.5), empty, and a word.
const char* const kStars = "stars\n"
                           "id\tname\tmag\n"
                           "--\t----\t---\n"
                           "1\tVega\t10\n"
                           "2\tDeneb\t11.5\n"
                           "3\tAltair\t12\n"
                           "4\tRigel\t9.99\n"
                           "5\tSpica\t12.5\n"
                           "6\tPolaris\t\n"
                           "7\tAntares\tfaint\n";

TEST(CompareRow, AllConditionsMustHold)
{
    TabTable table(kStars);
    TextArray names{"MAG", "id"};
    TextArray lo{"10", "2"};
    TextArray hi{"12", nullptr};
    // Row 1 (Deneb, 11.5, id 2) passes; row 0 (id 1) fails the second condition.
    EXPECT_EQ(table.compareRow(table, 1, 2, names, lo, hi), 0);
    EXPECT_EQ(table.compareRow(table, 0, 2, names, lo, hi), 1);
    // With a condition count of 0 nothing is tested and the row passes.
    EXPECT_EQ(table.compareRow(table, 0, 0, names, lo, hi), 0);
    EXPECT_EQ(table.compareRow(table, 0, 2, names, nullptr, nullptr), 0); // no bounds at all

    TextArray missing{"dec"};
    // A condition on a column the table lacks fails the row.
    EXPECT_EQ(table.compareRow(table, 0, 1, missing, lo, hi), 1);
    // The line forms split a raw row by the table's columns: mag 10 passes, 9 falls below, and a
    // missing mag is empty, which orders before "10".
    EXPECT_EQ(table.compareRow("1\tVega\t10", 1, names, lo, hi), 0);
    EXPECT_EQ(table.compareRow("1\tVega\t9", 1, names, lo, hi), 1);
    EXPECT_EQ(table.compareRow("1\tVega", 1, names, lo, hi), 1); // mag empty
}

TEST(TableSearch, KeepsRowsInTheSourceOrder)
{
    TabTable source(kStars);
    TabTable result("id\tname\tmag\n-\n");
    TextArray names{"mag"};
    TextArray lo{"10"};
    TextArray hi{"12"};
    // Rows 1 to 3 pass (10, 11.5, 12). The values 9.99 and 12.5 lie outside, the empty mag orders
    // before "10", and "faint" orders after "12".
    ASSERT_EQ(result.search(source, 1, names, lo, hi, 100), 0);
    EXPECT_EQ(firstColumn(result), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(namesOf(result), (Names{"id", "name", "mag"}));
}

TEST(TableSearch, MaxRowsLimitsAndZeroGivesOneRow)
{
    TabTable source(kStars);
    TabTable result("id\tname\tmag\n-\n");
    TextArray names{"mag"};
    TextArray lo{"0"};
    // The limit of 2 stops the copy after rows 1 and 2.
    ASSERT_EQ(result.search(source, 1, names, lo, nullptr, 2), 0);
    EXPECT_EQ(firstColumn(result), (std::vector<std::string>{"1", "2"}));
    // Here a limit of 0 or below still yields one row, unlike the by-column and file searches,
    // where 0 gives columns only.
    ASSERT_EQ(result.search(source, 1, names, lo, nullptr, 0), 0);
    EXPECT_EQ(firstColumn(result), (std::vector<std::string>{"1"}));
    ASSERT_EQ(result.search(source, 1, names, lo, nullptr, -5), 0);
    EXPECT_EQ(firstColumn(result), (std::vector<std::string>{"1"}));
}

TEST(TableSearch, MissingConditionColumnGivesAnEmptyTable)
{
    ErrorRecorder errors;
    TabTable source(kStars);
    TabTable result("id\tname\tmag\n-\n");
    // The condition column dec is absent from the source, yet the call returns 0 and records no
    // message, leaving the result with its own three columns and no rows.
    ASSERT_EQ(result.search(source, "dec", "1", 10), 0);
    EXPECT_EQ(result.numRows(), 0);
    EXPECT_EQ(result.numCols(), 3);
    EXPECT_TRUE(errors.messages().empty());
}

TEST(TableSearch, SingleValueByNameAndByColumn)
{
    TabTable source("id\tname\n-\n42\ta\n7\tb\n42.0\tc\n042\td\nabc\te\n");
    TabTable result("id\tname\n-\n");
    // The single-value search compares the way compareCol does: "42", "42.0" and "042" all equal
    // 42 as numbers, while "7" and "abc" do not. The name "ID" finds column id regardless of case.
    ASSERT_EQ(result.search(source, "ID", "42", 10), 0);
    EXPECT_EQ(rowsOf(result), (Rows{{"42", "a"}, {"42.0", "c"}, {"042", "d"}}));

    TabTable byCol; // takes the source's columns itself
    // A limit of 2 keeps the first two of the three matches.
    ASSERT_EQ(byCol.search(source, 0, "42", 2), 0);
    EXPECT_EQ(namesOf(byCol), (Names{"id", "name"}));
    EXPECT_EQ(rowsOf(byCol), (Rows{{"42", "a"}, {"42.0", "c"}}));

    ASSERT_EQ(byCol.search(source, 1, "e", 0), 0); // maxRows 0: columns, no rows
    EXPECT_EQ(byCol.numRows(), 0);
    EXPECT_EQ(byCol.numCols(), 2);

    // A value that is no number matches byte for byte.
    ASSERT_EQ(byCol.search(source, 0, "abc", 5), 0);
    EXPECT_EQ(rowsOf(byCol), (Rows{{"abc", "e"}}));
}

TEST(TableSearch, ByColumnFailures)
{
    ErrorRecorder errors;
    TabTable empty;
    TabTable source("id\tname\n-\n1\ta\n");
    TabTable result;
    // Each failure returns 1 and records one message: first for an empty source, then for a column
    // index beyond the source's two columns.
    EXPECT_EQ(result.search(empty, 0, "1", 5), 1);
    EXPECT_EQ(result.search(source, 2, "1", 5), 1);
    EXPECT_EQ(errors.messages(),
        (std::vector<std::string>{
            "table contains no columns", "column index 2 out of range (max 1)"}));
}

// The rows of source printed and read again into a table with names: what
// a search of every row of source gives.
Rows readBack(const TabTable& source, const char* names, char sep = '\t')
{
    std::ostringstream printed;
    source.printRows(printed);
    // Parsing the heading text alone gives the names and the separator; init then reads the
    // printed lines as bare rows under those names.
    TabTable table(names, 0, sep);
    EXPECT_EQ(table.init(table.numCols(), table.colNames(), printed.str().c_str()), 0);
    return rowsOf(table);
}

// A source table with its separator, and the heading text and separator of the result table.
struct ReadBackCase {
    const char* name;
    const char* source;
    char sourceSep;
    const char* result; // heading and dash line of the result table
    char resultSep;
};

// A search gives what its rows give when printed and read again: a first
// field that begins with the end-of-data mark stays a row, fields that
// hold the result's separator split, a narrower result drops fields.
TEST(TableSearch, RowsAreWhatThePrintedRowsReadBackGive)
{
    const ReadBackCase cases[] = {
        {"same columns", "id\tname\n-\n 1 \t a \n2\n\t\n3\tc\textra\n", '\t', "id\tname\n-\n",
            '\t'},
        {"end-of-data mark", "id\tname\n-\n1\ta\n [EOD]x\tb\n3\tc\n", '\t', "id\tname\n-\n", '\t'},
        {"tab inside a field", "id,name\n-\n1,a\tb\n2,c\n", ',', "id\tname\n-\n", '\t'},
        {"narrower result", "id\tname\tmag\n-\n1\ta\t5\n2\tb\t6\n", '\t', "id\tname\n-\n", '\t'},
        {"wider result", "id\tname\n-\n1\ta\n", '\t', "id\tname\tmag\n-\n", '\t'},
        {"result split at commas", "id\tname\n-\n1\ta,b\n", '\t', "id,name\n-\n", ','},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TabTable source(c.source, 0, c.sourceSep);
        TabTable result(c.result, 0, c.resultSep);
        // With no conditions every row passes, so the result holds all of the source's rows.
        ASSERT_EQ(result.search(source, 0, nullptr, nullptr, nullptr, 100), 0);
        EXPECT_EQ(rowsOf(result), readBack(source, c.result, c.resultSep));
    }
}

// A search drops no row of the table it searches, whether the rows found
// are shared with it or read again at another separator.
TEST(TableSearch, RowBeginningWithTheEndOfDataMarkIsKept)
{
    TabTable source("id\tname\n-\n1\ta\n [EOD]x\tb\n3\tc\n");
    // The leading blank keeps " [EOD]x" from being taken as the end mark while parsing, and
    // trimming then leaves "[EOD]x" as the field, so the source holds three rows.
    ASSERT_EQ(source.numRows(), 3);
    const Rows all{{"1", "a"}, {"[EOD]x", "b"}, {"3", "c"}};
    TabTable same("id\tname\n-\n");
    ASSERT_EQ(same.search(source, 0, nullptr, nullptr, nullptr, 100), 0);
    EXPECT_EQ(rowsOf(same), all);
    TabTable other("id|name\n-\n", 0, '|');
    ASSERT_EQ(other.search(source, 0, nullptr, nullptr, nullptr, 100), 0);
    // Read again at '|', each printed line holds no '|', so the whole line, tab included, fills id
    // and leaves name empty.
    EXPECT_EQ(rowsOf(other), (Rows{{"1\ta", ""}, {"[EOD]x\tb", ""}, {"3\tc", ""}}));
    TabTable byId;
    // A default result takes the source's columns, and the key "[EOD]x" matches that row byte for
    // byte.
    ASSERT_EQ(byId.search(source, 0, "[EOD]x", 10), 0);
    EXPECT_EQ(rowsOf(byId), (Rows{{"[EOD]x", "b"}}));
}

// The rows found stay valid, in their order, whatever becomes of the table
// searched: refilled, destroyed, searched again, sorted, or the result
// itself.
TEST(TableSearch, FoundRowsOutliveTheTableSearched)
{
    TabTable result("id\tname\tmag\n-\n");
    TextArray names{"mag"};
    TextArray lo{"10"};
    TextArray hi{"12"};
    {
        TabTable source(kStars);
        ASSERT_EQ(result.search(source, 1, names, lo, hi, 100), 0);
        // The source is refilled here and destroyed at the end of the block while result still
        // holds the rows found in it.
        ASSERT_EQ(source.init("id\tname\tmag\n-\n9\tnew\t11\n"), 0);
        EXPECT_EQ(rowsOf(source), (Rows{{"9", "new", "11"}}));
    }
    const Rows found{{"1", "Vega", "10"}, {"2", "Deneb", "11.5"}, {"3", "Altair", "12"}};
    EXPECT_EQ(rowsOf(result), found);

    TabTable again("id\tname\tmag\n-\n");
    TextArray over{"11"};
    // A mag of at least 11 keeps Deneb and Altair; sorting by name then puts Altair first.
    ASSERT_EQ(again.search(result, 1, names, over, nullptr, 100), 0);
    TextArray byName{"name"};
    EXPECT_EQ(again.sort(1, byName, 1), 0);
    EXPECT_EQ(rowsOf(again), (Rows{{"3", "Altair", "12"}, {"2", "Deneb", "11.5"}}));

    // A table searched into itself ends with the two matching rows in source order and keeps its
    // columns, while again's sorted rows stay as they were.
    ASSERT_EQ(result.search(result, 1, names, over, nullptr, 100), 0);
    EXPECT_EQ(rowsOf(result), (Rows{{"2", "Deneb", "11.5"}, {"3", "Altair", "12"}}));
    EXPECT_EQ(namesOf(result), (Names{"id", "name", "mag"}));
    EXPECT_EQ(rowsOf(again), (Rows{{"3", "Altair", "12"}, {"2", "Deneb", "11.5"}}));
}

TEST(StreamSearch, FirstRowsInStreamOrderFinalLineIncluded)
{
    TabTable result("id\tmag\n-\n");
    std::istringstream again("1\t5\n2\t5\n3\t5\n4\t5\n5\t5\n6\t5\n");
    TextArray names{"mag"};
    TextArray five{"5"};
    // The stream holds only rows; the result's heading names the columns, and the limit of 3 stops
    // after the first three matching lines.
    ASSERT_EQ(result.search(again, 1, names, five, five, 3), 0);
    EXPECT_EQ(firstColumn(result), (std::vector<std::string>{"1", "2", "3"}));

    std::istringstream unended("1\t4\n2\t5\n3\t5");
    // "1\t4" fails the mag condition, and the last line, though not ended, is still tested and
    // kept.
    ASSERT_EQ(result.search(unended, 1, names, five, five, 10), 0);
    EXPECT_EQ(firstColumn(result), (std::vector<std::string>{"2", "3"}));
}

TEST(StreamSearch, LongRowsAreTestedWhole)
{
    std::string longName(20000, 'x');
    // The 20000-byte field comes back whole, and the mag after it is still tested.
    std::istringstream in("1\t" + longName + "\t5\n2\tshort\t5\n");
    TabTable result("id\tname\tmag\n-\n");
    TextArray names{"mag"};
    TextArray five{"5"};
    ASSERT_EQ(result.search(in, 1, names, five, five, 10), 0);
    EXPECT_EQ(rowsOf(result), (Rows{{"1", longName, "5"}, {"2", "short", "5"}}));
}

// Each test writes kStars to stars.tab in a fresh scratch folder.
class FileSearch : public testing::Test {
protected:
    void SetUp() override { writeText(file_, kStars); }
    ScratchDir dir_;
    std::string file_ = dir_ / "stars.tab";
};

TEST_F(FileSearch, ConditionsOnAFile)
{
    TabTable result;
    TextArray names{"mag"};
    TextArray lo{"10"};
    TextArray hi{"12"};
    // A default result takes its columns from the file's heading.
    ASSERT_EQ(result.search(file_.c_str(), 1, names, lo, hi, 100), 0);
    EXPECT_EQ(namesOf(result), (Names{"id", "name", "mag"}));
    EXPECT_EQ(firstColumn(result), (std::vector<std::string>{"1", "2", "3"}));

    ASSERT_EQ(result.search(file_.c_str(), "name", "Rigel", 100), 0);
    EXPECT_EQ(rowsOf(result), (Rows{{"4", "Rigel", "9.99"}}));

    // Column 0 with the value "7" finds only Antares.
    ASSERT_EQ(result.search(file_.c_str(), 0, "7", 100), 0);
    EXPECT_EQ(rowsOf(result), (Rows{{"7", "Antares", "faint"}}));
}

TEST_F(FileSearch, MaxRowsZeroGivesColumnsOnly)
{
    TabTable result;
    TextArray names{"mag"};
    // In the file forms a limit of 0 gives the heading's columns and no rows.
    ASSERT_EQ(result.search(file_.c_str(), 1, names, nullptr, nullptr, 0), 0);
    EXPECT_EQ(result.numCols(), 3);
    EXPECT_EQ(result.numRows(), 0);
    ASSERT_EQ(result.search(file_.c_str(), 0, "1", 0), 0);
    EXPECT_EQ(result.numRows(), 0);
}

// The parse of a whole text and the search of a file read the same rows.
TEST_F(FileSearch, RowsAgreeWithTheParseOfTheWholeText)
{
    // The same rows with LF and with CR LF line ends, with and without a line feed after the last
    // row.
    const std::pair<const char*, Rows> cases[] = {
        {"id\tname\n--\t--\n1\ta\n2\tb", {{"1", "a"}, {"2", "b"}}},
        {"id\tname\r\n--\t--\r\n1\ta\r\n2\tb", {{"1", "a"}, {"2", "b"}}},
        {"id\tname\n--\t--\n1\ta", {{"1", "a"}}},
        {"id\tname\n--\t--\n1\ta\n2\tb\n", {{"1", "a"}, {"2", "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        writeText(file_, c.first);
        TabTable parsed(c.first);
        EXPECT_EQ(rowsOf(parsed), c.second);
        TabTable searched;
        ASSERT_EQ(searched.search(file_.c_str(), 0, nullptr, nullptr, nullptr, 10), 0);
        EXPECT_EQ(rowsOf(searched), c.second);
    }
}

// A NUL byte ends its line; the rows after it are read on.
TEST_F(FileSearch, NulByteEndsItsLineOnly)
{
    using namespace std::string_literals;
    // The NUL cuts "De\0neb\t1" to "De", so that row lacks mag while its id still passes 1 to 4,
    // and the next line is read as usual.
    writeText(
        file_, "id\tname\tmag\n--\t--\t--\n1\tVega\t0\n2\tDe\0neb\t1\n3\tRigel\t0\n4\tSpica\t1\n"s);
    TabTable result;
    TextArray names{"id"};
    TextArray lo{"1"};
    TextArray hi{"4"};
    ASSERT_EQ(result.search(file_.c_str(), 1, names, lo, hi, 10), 0);
    EXPECT_EQ(rowsOf(result),
        (Rows{{"1", "Vega", "0"}, {"2", "De", ""}, {"3", "Rigel", "0"}, {"4", "Spica", "1"}}));

    writeText(file_, "id\tna\0me\tmag\n--\t--\t--\n1\tVega\t0\n2\tDeneb\t1\n"s);
    // A NUL in the heading ends it too: "na" is the last name, so search and head both find only
    // two columns.
    ASSERT_EQ(result.search(file_.c_str(), 0, nullptr, nullptr, nullptr, 10), 0);
    EXPECT_EQ(namesOf(result), (Names{"id", "na"}));
    EXPECT_EQ(rowsOf(result), (Rows{{"1", "Vega"}, {"2", "Deneb"}}));
    TabTable heading;
    ASSERT_EQ(TabTable::head(file_.c_str(), heading), 0);
    EXPECT_EQ(namesOf(heading), (Names{"id", "na"}));
}

TEST_F(FileSearch, Failures)
{
    ErrorRecorder errors;
    TabTable result;
    std::string missing = dir_ / "none.tab";
    // A missing file fails both search forms with the same message.
    EXPECT_EQ(result.search(missing.c_str(), 0, nullptr, nullptr, nullptr, 10), 1);
    EXPECT_EQ(result.search(missing.c_str(), 0, "1", 10), 1);
    writeText(file_, "no heading here\n");
    // A file without a dash line gives no columns: the condition search returns 0, but the
    // single-value search returns 1 and reports no id column.
    EXPECT_EQ(result.search(file_.c_str(), 0, nullptr, nullptr, nullptr, 10), 0);
    EXPECT_EQ(result.numCols(), 0);
    EXPECT_EQ(result.search(file_.c_str(), 0, "1", 10), 1);
    writeText(file_, "id\n-\n1\n");
    // Column 3 of a one-column file is refused.
    EXPECT_EQ(result.search(file_.c_str(), 3, "1", 10), 1);
    std::string reason = ": No such file or directory";
    EXPECT_EQ(errors.messages(),
        (std::vector<std::string>{"can't open file: " + missing + reason,
            "can't open file: " + missing + reason, "no id column",
            "column index 3 out of range (max 0)"}));
}

TEST(FindRow, FirstVisibleRowWithTheKey)
{
    // findRow takes field col of the given line as its key, trims it, and returns the first
    // visible row whose field col equals it byte for byte, or -1 if none does.
    TabTable table("id\tname\n-\nA\tfirst\nX\tsecond\nB\tthird\nX\tfourth\n");
    EXPECT_EQ(table.findRow("X\tanything", 0), 1);
    EXPECT_EQ(table.findRow(" X \r", 0), 1); // keys compare trimmed
    // With col 1 the key is "first", which is found in row 0.
    EXPECT_EQ(table.findRow("Y\tfirst", 1), 0);
    EXPECT_EQ(table.findRow("x", 0), -1); // byte for byte
    EXPECT_EQ(table.findRow("X", 1), -1); // the line's name field is empty
    EXPECT_EQ(table.findRow("X", 5), -1); // no such column

    TextArray byName{"name"};
    // Sorting reorders the rows, so the first X that findRow meets is now row 1, the row named
    // fourth.
    table.sort(1, byName, 1); // first, fourth, second, third
    int row = table.findRow("X", 0);
    EXPECT_EQ(row, 1);
    char* name = nullptr;
    table.get(row, 1, name);
    EXPECT_STREQ(name, "fourth");
    std::string longKey(10000, 'k');
    // A 10000-byte key is compared whole.
    TabTable wide(("id\n-\nk\n" + longKey + "\n").c_str());
    EXPECT_EQ(wide.findRow(longKey.c_str(), 0), 1);
}

TEST(CompareHeadings, SameNamesSameOrderExactCase)
{
    TabTable a("RA\tDEC\n-\n");
    TabTable b("ra\tDEC\n-\n");
    TabTable c("RA\tDEC\n-\n1\t2\n");
    TabTable d("RA\tDEC\tmag\n-\n");
    TabTable e("DEC\tRA\n-\n");
    // compareHeadings gives 0 only for the same names in the same order with the same case; rows
    // play no part, as c shows.
    EXPECT_EQ(a.compareHeadings(b), 1);
    EXPECT_EQ(a.compareHeadings(c), 0);
    EXPECT_EQ(a.compareHeadings(d), 1);
    EXPECT_EQ(a.compareHeadings(e), 1);
}

} // namespace
