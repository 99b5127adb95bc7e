// Parsing tab table text: preamble, heading, dash line, rows, [EOD], trimming,
// row limits, the column-list form, ownership of the text (from malloc or
// in a block) and head().
#include "TabTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "programRun.h"
#include "tabTableTestKit.h"

namespace {

// One parse scenario: a label for failure output, the text, the row limit passed to the
// constructor, and the column names and field rows expected.
struct ParseCase {
    const char* what;
    std::string text;
    int maxRows;
    Names names;
    Rows rows;
};

// Lets GoogleTest print a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.what;
}

class Parse : public testing::TestWithParam<ParseCase> { };

TEST_P(Parse, ColumnsAndRows)
{
    const ParseCase& c = GetParam();
    ErrorRecorder errors;
    // A parse that finds no heading still counts as success: the cases with empty results expect
    // status 0 and no messages too.
    TabTable table(c.text.c_str(), c.maxRows);
    EXPECT_EQ(table.status(), 0);
    EXPECT_EQ(namesOf(table), c.names);
    EXPECT_EQ(rowsOf(table), c.rows);
    EXPECT_TRUE(errors.messages().empty());
}

// The cases trace the format: lines before the heading are preamble, the heading is the line just
// before the first line beginning with '-', and rows follow until a line beginning with [EOD] in
// upper case. Each row gets exactly as many fields as there are names, padded with empty fields or
// cut. A maxRows of 0 or below takes every row. Test names use the index because the labels hold
// spaces.
INSTANTIATE_TEST_SUITE_P(Cases, Parse,
    testing::Values(ParseCase{"the worked example",
                        "a title\nequinox: 2000\nid\tra\tdec\n--\t--\t---\n1\t10.6\t41.2\n2\t10.7\n"
                        "[EOD]\nanything\n",
                        0, {"id", "ra", "dec"}, {{"1", "10.6", "41.2"}, {"2", "10.7", ""}}},
        ParseCase{"preamble only", "a title\nequinox: 2000\nid\tra\n", 0, {}, {}},
        ParseCase{"empty text", "", 0, {}, {}},
        ParseCase{"title beginning with a dash is the dash line",
            "-- my title --\nid\tra\n--\t--\n1\t2\n", 0, {}, {}},
        ParseCase{"dash line not ended is no dash line", "id\tra\n--", 0, {}, {}},
        ParseCase{"heading is the last line before the dash line",
            "title\nsomething: else\nid\tra\n-\n1\t2\n", 0, {"id", "ra"}, {{"1", "2"}}},
        ParseCase{
            "rest of the dash line is not examined", "id\n-x y z\tw\n5\n", 0, {"id"}, {{"5"}}},
        ParseCase{"missing and surplus fields",
            "id\tra\tdec\n-\n7\t10.5\n7\t10.5\t-3\tsurplus\tmore\n", 0, {"id", "ra", "dec"},
            {{"7", "10.5", ""}, {"7", "10.5", "-3"}}},
        ParseCase{"names and fields trimmed, CR LF lines", " id \t RA\r\n--\t--\r\n 7 \t10.5\r\n",
            0, {"id", "RA"}, {{"7", "10.5"}}},
        ParseCase{"blanks only become empty", "a\tb\n-\n \t\v\f \n", 0, {"a", "b"}, {{"", ""}}},
        ParseCase{"empty names", "\tb\t\n-\n1\t2\t3\n", 0, {"", "b", ""}, {{"1", "2", "3"}}},
        ParseCase{
            "final line without line feed is a row", "id\n-\n1\n2", 0, {"id"}, {{"1"}, {"2"}}},
        ParseCase{"only row without line feed", "id\tra\n--\t--\n7\t1.5", 0, {"id", "ra"},
            {{"7", "1.5"}}},
        ParseCase{
            "final CR LF line without line feed", "id\r\n-\r\n1\r\n2\r", 0, {"id"}, {{"1"}, {"2"}}},
        ParseCase{
            "final [EOD] without line feed ends the rows", "id\n-\n1\n[EOD]", 0, {"id"}, {{"1"}}},
        ParseCase{"maxRows stops before a final line without line feed", "id\n-\n1\n2", 1, {"id"},
            {{"1"}}},
        ParseCase{"[EOD] with more text ends the rows", "id\n-\n1\n[EOD] the end\n2\n", 0, {"id"},
            {{"1"}}},
        ParseCase{"[eod] in lower case is a row", "id\n-\n1\n[eod]\n2\n", 0, {"id"},
            {{"1"}, {"[eod]"}, {"2"}}},
        ParseCase{"[EOD] as the first row", "id\n-\n[EOD]\n1\n", 0, {"id"}, {}},
        ParseCase{"empty line among rows is a row of empty fields", "id\tx\n-\n1\ta\n\n3\tc\n", 0,
            {"id", "x"}, {{"1", "a"}, {"", ""}, {"3", "c"}}},
        ParseCase{"maxRows 2 of five", "id\n-\n1\n2\n3\n4\n5\n", 2, {"id"}, {{"1"}, {"2"}}},
        ParseCase{"maxRows 0 takes all", "id\n-\n1\n2\n3\n", 0, {"id"}, {{"1"}, {"2"}, {"3"}}},
        ParseCase{"maxRows -1 takes all", "id\n-\n1\n2\n3\n", -1, {"id"}, {{"1"}, {"2"}, {"3"}}},
        ParseCase{"maxRows counts before [EOD]", "id\n-\n1\n[EOD]\n", 1, {"id"}, {{"1"}}},
        ParseCase{"heading without rows", "id\tra\n--\t--\n", 0, {"id", "ra"}, {}},
        ParseCase{"blanks between separators, surplus field with blanks",
            "a\tb\tc\n-\n  1 \t \t3  \t  4  \n", 0, {"a", "b", "c"}, {{"1", "", "3"}}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::to_string(info.index); });

TEST(ParseLimits, OtherSeparatorLeavesTabsToTrimming)
{
    // With ';' as the separator a tab is just a blank: the tabs at the ends of "\t1\t" and " 2 \t"
    // are trimmed, but "3\t4" holds no ';', so it stays one field and ra is empty.
    TabTable table("id;ra\n-\n\t1\t; 2 \t\n3\t4\n", 0, ';');
    EXPECT_EQ(table.status(), 0);
    EXPECT_EQ(namesOf(table), (Names{"id", "ra"}));
    EXPECT_EQ(rowsOf(table), (Rows{{"1", "2"}, {"3\t4", ""}}));
}

TEST(ParseLimits, TwoHundredFiftySixColumnsAreTakenOneMoreIsRefused)
{
    // Builds a heading of n names c0, c1, ... joined by tabs, followed by a one-dash line and no
    // rows.
    auto heading = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? "\t" : "") + std::string("c") + std::to_string(i);
        return text + "\n-\n";
    };
    ErrorRecorder errors;
    TabTable wide(heading(256).c_str());
    EXPECT_EQ(wide.status(), 0);
    EXPECT_EQ(wide.numCols(), 256);
    EXPECT_STREQ(wide.colName(255), "c255");

    // One name too many fails the whole parse: status 1, no columns, and a message naming the 256
    // limit.
    TabTable tooWide(heading(257).c_str());
    EXPECT_EQ(tooWide.status(), 1);
    EXPECT_EQ(tooWide.numCols(), 0);
    EXPECT_EQ(errors.only(), "too many columns in tab table heading (max 256)");
}

// A 3000-byte name and a 20000-byte field both come back whole, neither cut short.
TEST(ParseLimits, LinesOfAnyLengthAreReadWhole)
{
    std::string longName(3000, 'n');
    std::string longField(20000, 'f');
    std::string text = "id\t" + longName + "\n-\n1\t" + longField + "\n";
    TabTable table(text.c_str());
    ASSERT_EQ(table.numCols(), 2);
    EXPECT_EQ(table.colName(1), longName);
    EXPECT_EQ(rowsOf(table), (Rows{{"1", longField}}));
}

TEST(ParseLimits, NoDashLineIsNotAFailure)
{
    // Without a line beginning with '-' there is no heading, so these two lines give no columns
    // and no rows, yet status stays 0. The same holds for a text in which no line is ended.
    TabTable table("id\tra\n1\t2\n");
    EXPECT_EQ(table.status(), 0);
    EXPECT_EQ(table.numCols(), 0);
    EXPECT_EQ(table.numRows(), 0);
    EXPECT_EQ(table.init("no lines ended"), 0);
}

TEST(ColumnLookup, CaseIgnoredFirstMatch)
{
    TabTable table("id\tRA\tmag\tMAG\n-\n1\t2\t3\t4\n");
    // "Mag" matches both "mag" and "MAG" regardless of case, and the first match, index 2, wins.
    // hasCol needs the whole name, so "i" does not match "id".
    EXPECT_EQ(table.colIndex("ra"), 1);
    EXPECT_EQ(table.colIndex("Mag"), 2);
    EXPECT_EQ(table.colIndex("dec"), -1);
    EXPECT_EQ(table.colIndex(nullptr), -1);
    EXPECT_EQ(table.hasCol("ID"), 1);
    EXPECT_EQ(table.hasCol("i"), 0);
    // An index outside 0 to numCols() - 1 gives a null name, not an error.
    EXPECT_EQ(table.colName(-1), nullptr);
    EXPECT_EQ(table.colName(4), nullptr);
    double mag = 0;
    // Lookup by "MAG" also lands on column 2, whose field is 3, not on the MAG column holding 4.
    EXPECT_EQ(table.get(0, "MAG", mag), 0);
    EXPECT_EQ(mag, 3);

    TabTable empty;
    // With no columns at all, lookup gives -1 and the name array is null.
    EXPECT_EQ(empty.colIndex("id"), -1);
    EXPECT_EQ(empty.colNames(), nullptr);
}

TEST(VisibleRows, NumRowsOnlyLowers)
{
    // numRows(n) only ever lowers the visible count: 10 and -1 change nothing, and once the count
    // is lowered to 2, asking for 3 again leaves 2. A value of 0 hides every row.
    TabTable table("id\n-\n1\n2\n3\n");
    table.numRows(10);
    EXPECT_EQ(table.numRows(), 3);
    table.numRows(-1);
    EXPECT_EQ(table.numRows(), 3);
    table.numRows(2);
    EXPECT_EQ(firstColumn(table), (std::vector<std::string>{"1", "2"}));
    table.numRows(3); // hidden rows stay hidden
    EXPECT_EQ(table.numRows(), 2);
    table.numRows(0);
    EXPECT_EQ(table.numRows(), 0);
}

TEST(ColumnListInit, RowsOnlyWithGivenColumns)
{
    // With names given, the text holds only rows, with no heading or dash line. [EOD] still ends
    // them, the empty line gives a row of empty fields, "4\t5" is padded and the fourth field 9 is
    // dropped.
    TextArray names{"id", "ra", "dec"};
    TabTable table(3, names, "1\t2\t3\n4\t5\n6\t7\t8\t9\n\n[EOD]\n10\t11\t12\n");
    EXPECT_EQ(table.status(), 0);
    EXPECT_EQ(namesOf(table), (Names{"id", "ra", "dec"}));
    EXPECT_EQ(
        rowsOf(table), (Rows{{"1", "2", "3"}, {"4", "5", ""}, {"6", "7", "8"}, {"", "", ""}}));

    // The row limit applies here too: three lines give two rows.
    TabTable limited(3, names, "1\n2\n3\n", 2);
    EXPECT_EQ(limited.numRows(), 2);

    TabTable noRows(3, names, "");
    EXPECT_EQ(noRows.numCols(), 3);
    EXPECT_EQ(noRows.numRows(), 0);
}

TEST(ColumnListInit, RowsWithoutColumnsPrintAsEmptyLines)
{
    // Zero columns with a null name array is accepted. Each line still makes a row, printed as a
    // bare newline; sorting by a name the table lacks returns 0, and findRow on column 0 finds
    // nothing.
    TabTable table(0, nullptr, "a\nb\n");
    EXPECT_EQ(table.numCols(), 0);
    std::ostringstream out;
    EXPECT_EQ(table.printRows(out), 0);
    EXPECT_EQ(out.str(), std::string(table.numRows(), '\n'));
    TextArray names{"a"};
    EXPECT_EQ(table.sort(1, names, 1), 0);
    EXPECT_EQ(table.findRow("a", 0), -1);
}

TEST(ColumnListInit, NullTextIsEmptyEvenWithoutCopy)
{
    TextArray names{"id"};
    TabTable table;
    // A last argument of 1 is the form the Ownership tests use to hand the text over to the table.
    // Here a null text gives an empty table, in both the column-list form and the plain form.
    EXPECT_EQ(table.init(1, names, nullptr, 0, 1), 0);
    EXPECT_EQ(table.numRows(), 0);
    EXPECT_EQ(table.init(nullptr, 0, 1), 0);
    EXPECT_EQ(table.numCols(), 0);
}

TEST(ColumnListInit, TableCanBeRefilledFromItsOwnNamesAndFields)
{
    TabTable table("id\tname\n-\n1\tfirst row\n");
    char* field = nullptr;
    ASSERT_EQ(table.get(0, 1, field), 0);
    // Names and text that point into the table's own buffer.
    ASSERT_EQ(table.init(table.numCols(), table.colNames(), field), 0);
    // init is given names and text that point into the storage it is about to replace; the names
    // still come back intact, and "first row", a single field, leaves name empty.
    EXPECT_EQ(namesOf(table), (Names{"id", "name"}));
    EXPECT_EQ(rowsOf(table), (Rows{{"first row", ""}}));
    // A second refill from the same names with fresh text works the same way.
    ASSERT_EQ(table.init(table.numCols(), table.colNames(), "a\tb\n"), 0);
    EXPECT_EQ(rowsOf(table), (Rows{{"a", "b"}}));
}

TEST(ColumnListInit, BadColumnCountsAreRefused)
{
    ErrorRecorder errors;
    TabTable table;
    // -1 lies outside the range 0 to 256; two columns with no name array are refused with a
    // message of their own.
    EXPECT_EQ(table.init(-1, nullptr, "1\n"), 1);
    EXPECT_EQ(errors.only(), "invalid number of columns for TabTable: -1 (0 to 256)");
    errors.messages().clear();
    EXPECT_EQ(table.init(2, nullptr, "1\n"), 1);
    EXPECT_EQ(errors.only(), "no column names given for TabTable");
}

TEST(Ownership, NoCopyTakesTheCallersText)
{
    const char text[] = "id\tra\n-\n1\t2\n";
    // The copy comes from malloc because with a last argument of 1 the table takes the buffer as
    // its own, which is why the test never frees own.
    char* own = static_cast<char*>(std::malloc(sizeof text));
    std::memcpy(own, text, sizeof text);
    TabTable table;
    ASSERT_EQ(table.init(own, 0, 1), 0);
    char* field = nullptr;
    ASSERT_EQ(table.get(0, 1, field), 0);
    EXPECT_GE(field, own); // split in place in the caller's text, released by clear
    EXPECT_LT(field, own + sizeof text);
    EXPECT_EQ(table.clear(), 0);
    EXPECT_EQ(table.numCols(), 0);
}

TEST(Ownership, InitFromOwnFieldIsSafe)
{
    TabTable table("t\nid\n-\n1\n");
    char* field = nullptr;
    // The field "1" points into the very text that init is about to replace.
    ASSERT_EQ(table.get(0, 0, field), 0);
    EXPECT_EQ(table.init(field), 0); // a text of one unended line: empty table
    EXPECT_EQ(table.numCols(), 0);
}

HugeBlock blockOf(const std::string& text)
{
    // The block holds the text plus its terminating NUL, which the table needs:
    // EmptyAndUnendedBlocks shows a block without it being refused.
    HugeBlock block(text.size() + 1);
    std::memcpy(block.data(), text.c_str(), text.size() + 1);
    return block;
}

// Small and mapped blocks alike: the table splits the text in place and
// releases the block with itself.
TEST(Ownership, BlockTextIsTheTables)
{
    std::string big = "id\tname\n--\t----\n";
    int rows = 0;
    // 5 << 20 is 5242880: rows "n\tstar n" are appended until the text reaches that many bytes,
    // and rows keeps the count to name the last row.
    while (big.size() < (size_t(5) << 20)) {
        const std::string n = std::to_string(++rows);
        big += n + "\tstar " + n + "\n";
    }
    for (const std::string& text : {std::string("id\tname\n-\n1\tVega\n2\tDeneb"), big}) {
        HugeBlock block = blockOf(text);
        // The data pointer is taken before the block is moved into the table, so that the fields
        // can be checked to lie inside it afterwards.
        const char* const bytes = block.data();
        TabTable table;
        ASSERT_EQ(table.initFromBlock(std::move(block)), 0);
        EXPECT_EQ(namesOf(table), (Names{"id", "name"}));
        const int last = table.numRows() - 1;
        ASSERT_GE(last, 1);
        char* field = nullptr;
        ASSERT_EQ(table.get(last, 1, field), 0);
        // The last row of the small text is the unended "2\tDeneb", which still counts as a row.
        EXPECT_EQ(std::string(field), text == big ? "star " + std::to_string(rows) : "Deneb");
        EXPECT_GE(field, bytes);
        EXPECT_LT(field, bytes + text.size());
    }
}

// A block cannot be handed over as malloc's: a table given its own text
// again takes a copy of it.
TEST(Ownership, OwnTextOfABlockIsCopied)
{
    TabTable table;
    ASSERT_EQ(table.initFromBlock(blockOf("id\tname\n-\n1\tVega\n")), 0);
    // The first name starts the text; split, it reads "id": one unended line.
    ASSERT_EQ(table.init(table.colName(0), 0, 1), 0);
    EXPECT_EQ(table.numCols(), 0);
}

TEST(Ownership, EmptyAndUnendedBlocks)
{
    ErrorRecorder errors;
    TabTable table("id\n-\n1\n");
    // An empty block replaces the earlier table with an empty one, returns 0 and records no
    // message.
    EXPECT_EQ(table.initFromBlock(HugeBlock()), 0);
    EXPECT_EQ(table.numCols(), 0);
    EXPECT_TRUE(errors.messages().empty());

    ASSERT_EQ(table.init("id\n-\n1\n"), 0);
    // Three bytes with no NUL after them: the table refuses the block, reports it, and is left
    // empty without its old rows.
    HugeBlock unended(3);
    std::memcpy(unended.data(), "id\n", 3);
    EXPECT_EQ(table.initFromBlock(std::move(unended)), 1);
    EXPECT_EQ(errors.last(), "TabTable text not terminated");
    EXPECT_EQ(table.numCols(), 0);
    EXPECT_EQ(table.numRows(), 0);
}

TEST(Head, ReadsHeadingAndLeavesTheStreamAtTheFirstRow)
{
    // head reads only up to the dash line, so the table gets names but no rows, and the next line
    // in the stream is the first row.
    std::istringstream in("title\nid\tra\n--\t--\n1\t2\n3\t4\n");
    TabTable table;
    ASSERT_EQ(TabTable::head(in, table), 0);
    EXPECT_EQ(namesOf(table), (Names{"id", "ra"}));
    EXPECT_EQ(table.numRows(), 0);
    std::string next;
    std::getline(in, next);
    EXPECT_EQ(next, "1\t2");
}

TEST(Head, WideHeadingIsReadWhole)
{
    std::string heading;
    // Two hundred names of about 28 bytes each make a heading of over 5000 bytes, checked below,
    // which the file form of head must read whole.
    for (int i = 0; i < 200; ++i)
        heading += (i ? "\t" : "") + std::string("a_rather_long_column_name_") + std::to_string(i);
    ASSERT_GT(heading.size(), 5000u);
    ScratchDir dir;
    writeText(dir / "wide.tab", "title\n" + heading + "\n-\n1\n");
    TabTable table;
    ASSERT_EQ(TabTable::head((dir / "wide.tab").c_str(), table), 0);
    EXPECT_EQ(table.numCols(), 200);
    EXPECT_STREQ(table.colName(199), "a_rather_long_column_name_199");
}

TEST(Head, MissingFileAndFolderAreReported)
{
    ScratchDir dir;
    // The file messages end with the system's reason text; opening the folder itself fails with
    // "Is a directory".
    ErrorRecorder errors;
    TabTable table;
    std::string missing = dir / "missing.tab";
    EXPECT_EQ(TabTable::head(missing.c_str(), table), 1);
    EXPECT_EQ(errors.only(), "can't open file: " + missing + ": No such file or directory");
    errors.messages().clear();
    EXPECT_EQ(TabTable::head(dir.path().c_str(), table), 1);
    EXPECT_EQ(errors.only(), "can't open file: " + dir.path() + ": Is a directory");
}

TEST(PrintRows, FieldsJoinedByTabsWhateverTheSeparator)
{
    // Names and fields are split at '|' and trimmed, so " 2" becomes 2. Printing always joins
    // fields with tabs, and the short row 4|5 is printed with an empty third field, hence the
    // trailing tab.
    TabTable table("id|ra | dec\n-\n1| 2|3\n4|5\n", 0, '|');
    ASSERT_EQ(namesOf(table), (Names{"id", "ra", "dec"}));
    std::ostringstream out;
    EXPECT_EQ(table.printRows(out), 0);
    EXPECT_EQ(out.str(), "1\t2\t3\n4\t5\t\n");
}

TEST(PrintRows, RowOutsideTheTableIsRefused)
{
    ErrorRecorder errors;
    TabTable table("id\n-\n1\n2\n3\n");
    std::ostringstream out;
    // The table has three rows, so index 3 is already outside it, and nothing is written for a
    // refused row.
    EXPECT_EQ(table.printRow(out, 3), 1);
    EXPECT_EQ(table.printRow(out, -1), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(errors.messages(),
        (std::vector<std::string>{
            "row index 3 out of range (max 2)", "row index -1 out of range (max 2)"}));
}

} // namespace
