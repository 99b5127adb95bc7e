// Saving tables and updating table files: exact bytes written, the ".BAK"
// files, links, rows kept before "[EOD]", and files left whole when an
// update fails.
#include "TabTable.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "programRun.h"
#include "tabTableTestKit.h"

namespace {

// A title line, a heading, a dash line and three rows with ids 1 to 3. The fixture writes this
// text to t.tab before each test, and many checks compare the file back against it.
const char* const kFile = "a catalogue\n"
                          "id\tname\tmag\n"
                          "--\t----\t---\n"
                          "1\told one\t10\n"
                          "2\ttwo\t11\n"
                          "3\tthree\t12\n";

// Each test gets a fresh scratch folder holding t.tab. errors_ collects the messages the table
// reports, and the tests compare them.
class TableFile : public testing::Test {
protected:
    void SetUp() override { writeText(file_, kFile); }

    std::string text() const { return readText(file_); }
    std::string backup() const { return readText(file_ + ".BAK"); }
    // The folder holds the table file and, when named, its backup only.
    void expectOnly(bool withBackup) const
    {
        // Any other name in the folder fails this comparison, for example a temporary file left
        // behind by an update.
        std::vector<std::string> expected = {"t.tab"};
        if (withBackup)
            expected.push_back("t.tab.BAK");
        EXPECT_EQ(dir_.entries(), expected);
    }

    ScratchDir dir_;
    // Built from dir_, so dir_ must stay declared above file_; members are constructed in
    // declaration order.
    std::string file_ = dir_ / "t.tab";
    ErrorRecorder errors_;
};

// Sets a file size limit for the life of the object; writes beyond it fail
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored first; its default action would end the test process at the first
        // write past the limit.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit limit = saved_;
        // Only the soft limit is lowered, so the destructor is allowed to raise it back to the
        // saved value.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    struct rlimit saved_;
};

TEST(Save, ColumnsWithoutRows)
{
    // A single "-" marks the heading. On save, each column gets as many dashes as its name has
    // letters: "id" gives "--", "dec" gives "---".
    TabTable table("id\tra\tdec\n-\n");
    std::ostringstream out;
    ASSERT_EQ(table.save(out), 0);
    EXPECT_EQ(out.str(), "TabTable\nid\tra\tdec\n--\t--\t---\n");
}

TEST(Save, RowsInRowOrderWithTabsWhateverTheSeparator)
{
    // Fields are split at '|'. The row "2" has no second field and saves with an empty one, and "
    // 3 " saves as "3". "long name" gets 9 dashes.
    TabTable table("x\nnumber|long name\n-\n 3 |c\n1|a\n2\n", 0, '|');
    TextArray by{"number"};
    // Direction 1 sorts ascending; the text below shows that save writes rows in this sorted
    // order, not input order.
    table.sort(1, by, 1);
    std::ostringstream out;
    ASSERT_EQ(table.save(out), 0);
    EXPECT_EQ(out.str(), "TabTable\nnumber\tlong name\n------\t---------\n1\ta\n2\t\n3\tc\n");

    TabTable back(out.str().c_str());
    EXPECT_EQ(namesOf(back), (Names{"number", "long name"}));
    EXPECT_EQ(rowsOf(back), (Rows{{"1", "a"}, {"2", ""}, {"3", "c"}}));
}

// What save writes reads back with the same columns and rows: an empty
// first name still gets a dash line, and a row whose first field begins
// with the end-of-data mark stays a row, as do the rows after it.
TEST(Save, TextReadsBackWithTheSameColumnsAndRows)
{
    // An empty first name still gets one dash in the saved dash line, so the reader can find the
    // heading.
    TextArray names{"", "ra", "dec"};
    // The second row's first field begins with a blank. The expected saved text keeps " [EOD]x"
    // byte for byte, and it reads back as the row "[EOD]x".
    TabTable table(3, names, "a\t1\t2\n [EOD]x\t3\t4\n\t5\t6\nc\t7\t8\n");
    ASSERT_EQ(table.numRows(), 4);
    std::ostringstream out;
    ASSERT_EQ(table.save(out), 0);
    EXPECT_EQ(
        out.str(), "TabTable\n\tra\tdec\n-\t--\t---\na\t1\t2\n [EOD]x\t3\t4\n\t5\t6\nc\t7\t8\n");
    TabTable back(out.str().c_str());
    EXPECT_EQ(namesOf(back), (Names{"", "ra", "dec"}));
    EXPECT_EQ(rowsOf(back),
        (Rows{{"a", "1", "2"}, {"[EOD]x", "3", "4"}, {"", "5", "6"}, {"c", "7", "8"}}));

    // A single column with an empty name.
    TextArray one{""};
    // "x\n\n" holds two rows, the second a single empty field; it saves as an empty line and reads
    // back as {""}.
    TabTable single(1, one, "x\n\n");
    std::ostringstream singleOut;
    ASSERT_EQ(single.save(singleOut), 0);
    EXPECT_EQ(singleOut.str(), "TabTable\n\n-\nx\n\n");
    TabTable singleBack(singleOut.str().c_str());
    EXPECT_EQ(namesOf(singleBack), (Names{""}));
    EXPECT_EQ(rowsOf(singleBack), (Rows{{"x"}, {""}}));
}

// Names given with the columns, and fields split at another separator,
// can hold what tab table text cannot: such a table is refused, and
// nothing is written.
TEST(Save, TextThatWouldNotReadBackIsRefused)
{
    struct Case {
        const char* name;
        std::vector<std::string> names;
        const char* text;
        char sep;
        const char* message;
    };
    // Added only to the name messages; the field case with ',' as separator has its own full
    // message.
    const std::string nameMessage = "would not read back the same (a tab, a line feed or white "
                                    "space at an end)";
    const Case cases[] = {
        {"tab in a name", {"id", "r\ta"}, "1\t2\n", '\t', "can't write column 1: its name "},
        {"line feed in a name", {"i\nd", "ra"}, "1\t2\n", '\t', "can't write column 0: its name "},
        {"blank before a name", {" id", "ra"}, "1\t2\n", '\t', "can't write column 0: its name "},
        {"carriage return after a name", {"id", "ra\r"}, "1\t2\n", '\t',
            "can't write column 1: its name "},
        {"tab in a field", {"id", "ra"}, "1,2\n3,4\tx\n", ',',
            "can't write row 1: column 1 holds a tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorRecorder errors;
        // The constructor takes an array of char pointers, so the names are copied into strings
        // whose buffers stay alive in texts through construction.
        std::vector<std::string> texts = c.names;
        std::vector<char*> names;
        for (std::string& text : texts)
            names.push_back(&text[0]);
        TabTable table(2, names.data(), c.text, 0, c.sep);
        // Construction accepts these names and fields; only save refuses them.
        ASSERT_EQ(table.status(), 0);
        std::ostringstream out;
        // Save returns 1 and writes nothing at all, not a partial table.
        EXPECT_EQ(table.save(out), 1);
        EXPECT_EQ(out.str(), "");
        // Columns and rows count from 0. With ',' as separator, row 1 is "3,4\tx" and its column 1
        // is "4\tx", which holds the tab.
        const std::string expected = c.sep == '\t' ? c.message + nameMessage : c.message;
        EXPECT_EQ(errors.only(), expected);
    }
}

TEST(Save, FirstNameBeginningWithADashReadsBackAsTheHeading)
{
    TextArray names{"-flag", "b"};
    TabTable table(2, names, "1\t2\n");
    std::ostringstream out;
    ASSERT_EQ(table.save(out), 0);
    // A first name starting with '-' would look like a dash line, so save writes a blank before
    // it. The dash count, 5, matches "-flag", and reading back drops the blank.
    EXPECT_EQ(out.str(), "TabTable\n -flag\tb\n-----\t-\n1\t2\n");
    TabTable back(out.str().c_str());
    EXPECT_EQ(namesOf(back), (Names{"-flag", "b"}));
    EXPECT_EQ(rowsOf(back), (Rows{{"1", "2"}}));
}

// Each failing save reports exactly one message, in call order; the open and write messages end
// with the system's error text.
TEST(Save, Failures)
{
    ErrorRecorder errors;
    ScratchDir dir;
    TabTable empty;
    std::ostringstream out;
    EXPECT_EQ(empty.save(out), 1);
    TabTable table("id\n-\n1\n");
    std::string nowhere = dir / "no/such/dir.tab";
    EXPECT_EQ(table.save(nowhere.c_str()), 1);
    // /dev/full opens, but every write to it fails with "No space left on device".
    EXPECT_EQ(table.save("/dev/full"), 1);
    std::ostringstream broken;
    // The stream is already failed before save writes anything.
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(table.save(broken), 1);
    EXPECT_EQ(errors.messages(),
        (std::vector<std::string>{"no data to save",
            "can't open file: " + nowhere + ": No such file or directory",
            "can't write file: /dev/full: No space left on device", "can't write tab table"}));
}

TEST(Save, FileHoldsExactlyTheText)
{
    ScratchDir dir;
    TabTable table("id\tname\n-\n1\tVega\n2\tDeneb\n");
    ASSERT_EQ(table.save((dir / "out.tab").c_str()), 0);
    EXPECT_EQ(readText(dir / "out.tab"), "TabTable\nid\tname\n--\t----\n1\tVega\n2\tDeneb\n");
    TabTable shorter("id\n-\n7\n");
    ASSERT_EQ(
        shorter.save((dir / "out.tab").c_str()), 0); // cut to the new text, no old bytes after it
    EXPECT_EQ(readText(dir / "out.tab"), "TabTable\nid\n--\n7\n");
}

TEST(PrintTableTop, TitleOrTheClassName)
{
    TabTable table;
    std::ostringstream out;
    // With a title, the top is that title; with none, it is the class name, each on its own line.
    table.printTableTop(out, "my title");
    table.printTableTop(out);
    EXPECT_EQ(out.str(), "my title\nTabTable\n");
}

TEST_F(TableFile, AppendAddsRowsAtTheEnd)
{
    TabTable rows("id\tname\tmag\n-\n4\tfour\t13\n5\tfive\n");
    ASSERT_EQ(rows.append(file_.c_str()), 0);
    // The row "5\tfive" lacks mag and is written with an empty last field, so it still has two
    // tabs for three columns. A plain append makes no backup.
    EXPECT_EQ(text(), std::string(kFile) + "4\tfour\t13\n5\tfive\t\n");
    expectOnly(false);
}

TEST_F(TableFile, AppendEndsAnUnendedLastLineFirst)
{
    // The last line has no line end; append must add one first, or the new row would join the
    // "10".
    writeText(file_, "id\tname\tmag\n--\t----\t---\n1\tone\t10");
    TabTable rows("id\tname\tmag\n-\n4\tfour\t13\n");
    ASSERT_EQ(rows.append(file_.c_str()), 0);
    EXPECT_EQ(text(), "id\tname\tmag\n--\t----\t---\n1\tone\t10\n4\tfour\t13\n");
}

TEST_F(TableFile, AppendPutsRowsBeforeEndOfData)
{
    writeText(file_, std::string(kFile) + "[EOD]\nnot a row\n");
    TabTable rows("id\tname\tmag\n-\n4\tfour\t13\n");
    ASSERT_EQ(rows.append(file_.c_str()), 0);
    // Placing rows before [EOD] means rewriting the file, so here, unlike a plain append, a .BAK
    // with the old text appears. Lines after [EOD] are not rows, so reading back gives 4.
    EXPECT_EQ(text(), std::string(kFile) + "4\tfour\t13\n[EOD]\nnot a row\n");
    EXPECT_EQ(backup(), std::string(kFile) + "[EOD]\nnot a row\n");
    expectOnly(true);
    TabTable back(text().c_str());
    EXPECT_EQ(back.numRows(), 4);
}

TEST_F(TableFile, AppendFailures)
{
    TabTable empty("id\tname\tmag\n-\n");
    EXPECT_EQ(empty.append(file_.c_str()), 1);
    TabTable otherCase("ID\tname\tmag\n-\n4\tfour\t13\n");
    EXPECT_EQ(otherCase.append(file_.c_str()), 1);
    std::string missing = dir_ / "none.tab";
    // otherCase has different columns, yet this call reports the open error: the file is opened
    // before the columns are compared.
    EXPECT_EQ(otherCase.append(missing.c_str()), 1);
    EXPECT_EQ(errors_.messages(),
        (std::vector<std::string>{"no data to append", "tables have different columns",
            "can't open file: " + missing + ": No such file or directory"}));
    EXPECT_EQ(text(), kFile);
    expectOnly(false);
}

TEST_F(TableFile, AppendThatCannotBeWrittenWholeLeavesTheFileAsItWas)
{
    std::string many = "id\tname\tmag\n-\n";
    for (int i = 0; i < 20000; ++i)
        many += std::to_string(i) + "\tname\t" + std::to_string(i % 20) + "\n";
    TabTable rows(many.c_str());
    {
        // The limit is the file's size plus 1000 bytes, far below the 20000 rows; the braces end
        // the limit before the checks.
        FileSizeLimit limit(std::string(kFile).size() + 1000);
        EXPECT_EQ(rows.append(file_.c_str()), 1);
    }
    EXPECT_EQ(errors_.only(), "can't append to file: " + file_ + ": File too large");
    // The rows that did fit before the limit are gone: the file is exactly its old text.
    EXPECT_EQ(text(), kFile);
}

TEST_F(TableFile, InsertReplacesByKeyAndAddsTheRest)
{
    TabTable rows("id\tname\tmag\n-\n1\tnew one\t9\n5\tfive\t14\n");
    // Key column 0: the file row with id 1 is replaced where it stands, and id 5, found nowhere,
    // goes at the end.
    ASSERT_EQ(rows.insert(file_.c_str(), 0), 0);
    EXPECT_EQ(text(),
        "a catalogue\nid\tname\tmag\n--\t----\t---\n"
        "1\tnew one\t9\n2\ttwo\t11\n3\tthree\t12\n5\tfive\t14\n");
    EXPECT_EQ(backup(), kFile);
    expectOnly(true);
}

TEST_F(TableFile, InsertWithDuplicateKeys)
{
    writeText(file_, "id\tname\n-\n1\ta\n2\tb\n1\tc\n");
    TabTable rows("id\tname\n-\n1\tx\n1\ty\n");
    ASSERT_EQ(rows.insert(file_.c_str(), -1), 0); // -1: column 0
    // Both file rows with key 1 become the table's first row with that key, "1\tx"; the second
    // table row "1\ty" matches nothing already replaced and is added at the end.
    EXPECT_EQ(text(), "id\tname\n-\n1\tx\n2\tb\n1\tx\n1\ty\n");
}

TEST_F(TableFile, InsertKeepsOtherLinesByteForByte)
{
    writeText(file_, "title\r\nid\tname\r\n-\r\n 1 \tkeep\r\n2\told\r\n3\tlast");
    TabTable rows("id\tname\n-\n2\tnew\n");
    ASSERT_EQ(rows.insert(file_.c_str(), 0), 0);
    // Only the matched row changes. " 1 \tkeep" keeps its blanks, the new row takes "\r\n", and
    // the unended last line "3\tlast" gets "\r\n" too.
    EXPECT_EQ(text(), "title\r\nid\tname\r\n-\r\n 1 \tkeep\r\n2\tnew\r\n3\tlast\r\n");
}

// Rows written into a file take the file's line end, that of its dash line;
// a last line the file did not end gets it too.
TEST_F(TableFile, RowsTakeTheLineEndOfTheFile)
{
    const std::string crlf = "id\tname\r\n--\t----\r\n1\tone\r\n2\ttwo\r\n";
    const std::string unended = "id\tname\r\n--\t----\r\n1\tone\r\n2\ttwo";
    const std::string withEnd = crlf + "[EOD]\r\nafter";
    TabTable rows("id\tname\n-\n2\tnew two\n3\tthree\n");
    TabTable row3("id\tname\n-\n3\tthree\n");

    writeText(file_, crlf);
    ASSERT_EQ(rows.append(file_.c_str()), 0);
    EXPECT_EQ(text(), crlf + "2\tnew two\r\n3\tthree\r\n");

    writeText(file_, unended);
    ASSERT_EQ(row3.append(file_.c_str()), 0);
    // The unended last line is ended with "\r\n" before the new row, taken from the dash line's
    // ending.
    EXPECT_EQ(text(), unended + "\r\n3\tthree\r\n");

    writeText(file_, withEnd);
    ASSERT_EQ(row3.append(file_.c_str()), 0);
    // The rewrite also ends "after", the unended line past [EOD].
    EXPECT_EQ(text(), crlf + "3\tthree\r\n[EOD]\r\nafter\r\n");

    writeText(file_, unended);
    ASSERT_EQ(rows.insert(file_.c_str(), 0), 0);
    // Row 2 is replaced and row 3, not in the file, is added after it with "\r\n"; the last line
    // was unended before.
    EXPECT_EQ(text(), "id\tname\r\n--\t----\r\n1\tone\r\n2\tnew two\r\n3\tthree\r\n");

    writeText(file_, crlf + "3\tthree");
    // Row 3 is the unended last line; removing it leaves exactly crlf, with no stray line end.
    ASSERT_EQ(row3.remove(file_.c_str(), 0), 0);
    EXPECT_EQ(text(), crlf);

    // Read back, the rows are the file's rows.
    writeText(file_, crlf);
    ASSERT_EQ(rows.insert(file_.c_str(), 0), 0);
    TabTable back(text().c_str());
    // Read back, no field carries the "\r" of the file's line ends.
    EXPECT_EQ(rowsOf(back), (Rows{{"1", "one"}, {"2", "new two"}, {"3", "three"}}));
}

TEST_F(TableFile, InsertBeforeEndOfDataAndNotAfterIt)
{
    writeText(file_, "id\tname\n-\n1\ta\n[EOD]\n1\tafter the end\n");
    TabTable rows("id\tname\n-\n1\tx\n9\tnine\n");
    ASSERT_EQ(rows.insert(file_.c_str(), 0), 0);
    // The row after [EOD] has key 1 but is not replaced; 1 matches only before the mark, and 9
    // goes before it.
    EXPECT_EQ(text(), "id\tname\n-\n1\tx\n9\tnine\n[EOD]\n1\tafter the end\n");
}

TEST_F(TableFile, InsertReadsLongLinesWhole)
{
    std::string longName(20000, 'n');
    writeText(file_, "id\tname\n-\n1\t" + longName + "\n2\tb\n");
    TabTable rows("id\tname\n-\n2\tB\n");
    ASSERT_EQ(rows.insert(file_.c_str(), 0), 0);
    EXPECT_EQ(text(), "id\tname\n-\n1\t" + longName + "\n2\tB\n");
    TabTable byLongKey(("id\tname\n-\n3\t" + longName + "\n").c_str());
    // Keyed on column 1, the long name matches row 1, whose id becomes 3; a line that long must be
    // matched whole.
    ASSERT_EQ(byLongKey.insert(file_.c_str(), 1), 0);
    EXPECT_EQ(text(), "id\tname\n-\n3\t" + longName + "\n2\tB\n");
}

TEST_F(TableFile, InsertKeepsTheModeAndReplacesAnOldBackup)
{
    chmod(file_.c_str(), 0640);
    writeText(file_ + ".BAK", "an old backup\n");
    TabTable rows("id\tname\tmag\n-\n2\tTWO\t11\n");
    ASSERT_EQ(rows.insert(file_.c_str(), 0), 0);
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    // The rewritten file keeps its 0640 mode, and the old .BAK is replaced by the file's previous
    // text.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(backup(), kFile);
    expectOnly(true);
}

TEST_F(TableFile, InsertFailuresLeaveTheFileAlone)
{
    TabTable rows("id\tname\tmag\n-\n2\tTWO\t11\n");
    EXPECT_EQ(rows.insert(file_.c_str(), 7), 1);
    TabTable other("id\tNAME\tmag\n-\n2\tTWO\t11\n");
    EXPECT_EQ(other.insert(file_.c_str(), 0), 1);
    TabTable empty("id\tname\tmag\n-\n");
    EXPECT_EQ(empty.insert(file_.c_str(), 0), 1);
    std::string missing = dir_ / "none.tab";
    EXPECT_EQ(rows.insert(missing.c_str(), 0), 1);
    // Column 7 is out of range for three columns (indices 0 to 2); "NAME" differs from "name", so
    // names are compared with case.
    EXPECT_EQ(errors_.messages(),
        (std::vector<std::string>{"column index 7 out of range (max 2)",
            "tables have different columns", "no data to insert",
            "can't open file: " + missing + ": No such file or directory"}));
    EXPECT_EQ(text(), kFile);
    expectOnly(false);
}

// A name an earlier version of the updates used, left by a killed run:
// it neither blocks an update nor is written through.
TEST_F(TableFile, ALeftoverTemporaryNameIsLeftAlone)
{
    std::string victim = dir_ / "victim";
    writeText(victim, "precious\n");
    // t.tab.TMP is a link to another file. The update must neither write through it nor fail
    // because the name is taken, and the link stays in the folder.
    ASSERT_EQ(symlink(victim.c_str(), (file_ + ".TMP").c_str()), 0);
    TabTable rows("id\tname\tmag\n-\n2\tTWO\t11\n");
    EXPECT_EQ(rows.insert(file_.c_str(), 0), 0);
    EXPECT_EQ(readText(victim), "precious\n");
    EXPECT_EQ(backup(), kFile);
    EXPECT_EQ(
        dir_.entries(), (std::vector<std::string>{"t.tab", "t.tab.BAK", "t.tab.TMP", "victim"}));
}

// Through a symbolic link each update changes the target and keeps the
// link and the target's mode; the backup holds the old text.
TEST_F(TableFile, UpdatesThroughALinkChangeTheTarget)
{
    const std::string appended = std::string(kFile) + "4\tfour\t13\n";
    // Appended: 4 was not in the file, so insert adds it at the end; the next update then removes
    // it. The file is not reset between updates, so each starts from the one before.
    const std::string inserted = "a catalogue\nid\tname\tmag\n--\t----\t---\n1\told one\t10\n"
                                 "2\ttwo\t11\n3\tthree\t12\n4\tfour\t13\n";
    const std::string removed = "a catalogue\nid\tname\tmag\n--\t----\t---\n1\told one\t10\n"
                                "2\ttwo\t11\n3\tthree\t12\n";
    struct Update {
        const char* name;
        // Captureless lambdas convert to this plain function pointer type.
        int (*run)(TabTable&, const char*);
        std::string expected;
    };
    const Update updates[] = {
        {"append", [](TabTable& t, const char* f) { return t.append(f); }, appended},
        {"insert", [](TabTable& t, const char* f) { return t.insert(f, 0); }, inserted},
        {"remove", [](TabTable& t, const char* f) { return t.remove(f, 0); }, removed},
    };
    std::string before = kFile;
    chmod(file_.c_str(), 0600);
    const std::string link = dir_ / "linked.tab";
    // The relative target "t.tab" resolves in the link's own folder.
    ASSERT_EQ(symlink("t.tab", link.c_str()), 0);
    for (const Update& update : updates) {
        SCOPED_TRACE(update.name);
        TabTable rows("id\tname\tmag\n-\n4\tfour\t13\n");
        ASSERT_EQ(update.run(rows, link.c_str()), 0);
        struct stat st;
        // lstat looks at the link itself, so this fails if an update replaced the link with a
        // plain file.
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(text(), update.expected);
        ASSERT_EQ(stat(file_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // A plain append makes no backup; the other updates leave one named after the link path,
        // not the target.
        if (std::string(update.name) != "append") {
            EXPECT_EQ(readText(link + ".BAK"), before);
        }
        before = update.expected;
    }
}

TEST_F(TableFile, UpdateThatCannotBeWrittenLeavesNoTemporaryFile)
{
    std::string many = "id\tname\tmag\n-\n";
    // Starting at 100 keeps every key clear of ids 1 to 3, so all 19900 rows are new text.
    for (int i = 100; i < 20000; ++i)
        many += std::to_string(i) + "\tname\t" + std::to_string(i % 20) + "\n";
    TabTable rows(many.c_str());
    {
        FileSizeLimit limit(std::string(kFile).size() + 1000);
        EXPECT_EQ(rows.insert(file_.c_str(), 0), 1);
    }
    // An insert reports "can't write file", where an append that hit the limit reported "can't
    // append to file".
    EXPECT_EQ(errors_.only(), "can't write file: " + file_ + ": File too large");
    EXPECT_EQ(text(), kFile);
    expectOnly(false);
}

TEST_F(TableFile, RemoveDropsMatchingRowsOnly)
{
    writeText(file_, "title\nid\tname\n--\t----\n1\ta\n2\tb\n2\tc\n3\td\n[EOD]\n2\tafter\n");
    TabTable rows("id\tname\n-\n2\tx\n");
    ASSERT_EQ(rows.remove(file_.c_str(), 0), 0);
    // Only the key column matters: both rows with id 2 before [EOD] go, though their names differ
    // from "x", and "2\tafter" past the mark stays.
    EXPECT_EQ(text(), "title\nid\tname\n--\t----\n1\ta\n3\td\n[EOD]\n2\tafter\n");
    EXPECT_EQ(backup(), "title\nid\tname\n--\t----\n1\ta\n2\tb\n2\tc\n3\td\n[EOD]\n2\tafter\n");
    expectOnly(true);
}

TEST_F(TableFile, RemoveFailures)
{
    TabTable empty("id\tname\tmag\n-\n");
    EXPECT_EQ(empty.remove(file_.c_str(), 0), 1);
    TabTable rows("id\tname\tmag\n-\n2\tx\t1\n");
    EXPECT_EQ(rows.remove(file_.c_str(), 3), 1);
    TabTable other("id\tname\n-\n2\tx\n");
    EXPECT_EQ(other.remove(file_.c_str(), 0), 1);
    // The empty table is refused first; the index 3 is past the file's three columns; other has
    // two columns against the file's three.
    EXPECT_EQ(errors_.messages(),
        (std::vector<std::string>{"no data rows to remove", "column index 3 out of range (max 2)",
            "tables have different columns"}));
    EXPECT_EQ(text(), kFile);
    expectOnly(false);
}

} // namespace
