// The catalog config file parser: logical lines, keyword rules, errors with
// their line numbers, and updates of an entry from a table header.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "CatalogInfo.h"
#include "ErrorRecorder.h"
#include "ScratchDir.h"
#include "caseName.h"

namespace {

// This wraps the text in a stream for CatalogInfo::load and owns the returned head entry. The name
// argument appears in any error message.
std::unique_ptr<CatalogInfoEntry> parse(const std::string& text, const char* name = "test.cfg")
{
    std::istringstream in(text);
    return std::unique_ptr<CatalogInfoEntry>(CatalogInfo::load(in, name));
}

// The first entry tests comment and blank lines and a backslash joining "Test " to "Stars". It
// also has a url with ':' characters kept whole after the keyword's colon. The second tests a
// value with no blank after the colon, trailing blanks and a tab that are trimmed, and a CRLF line
// end.
const char* const twoEntries = "# catalogues of the test\n"
                               "\n"
                               "serv_type: catalog\n"
                               "long_name: Test \\\n"
                               "Stars\n"
                               "short_name: test\n"
                               "url: http://cat.example:8080/cgi-bin/stars?%ra%dec\n"
                               "serv_type:local\n"
                               "long_name:   Local Table\t\n"
                               "short_name: local\r\n"
                               "url: /data/table.tab\n";

TEST(CatalogConfigFile, ReadsEntriesInOrderWithContinuationsAndWholeUrls)
{
    ErrorRecorder errors;
    auto list = parse(twoEntries);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->servType(), "catalog");
    EXPECT_STREQ(list->longName(), "Test Stars");
    EXPECT_STREQ(list->shortName(), "test");
    EXPECT_STREQ(list->url(), "http://cat.example:8080/cgi-bin/stars?%ra%dec");

    const CatalogInfoEntry* second = list->next();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->servType(), "local");
    EXPECT_STREQ(second->longName(), "Local Table");
    EXPECT_STREQ(second->shortName(), "local");
    EXPECT_EQ(second->next(), nullptr);
    EXPECT_FALSE(list->localOrigin());
    EXPECT_TRUE(errors.messages().empty());
}

struct ParseError {
    const char* what;
    const char* text;
    const char* message;
};

class CatalogConfigFileErrors : public ::testing::TestWithParam<ParseError> { };

// Each bad text yields nullptr and exactly one message, which is also last_error().
// last_error_code() stays 0, unlike the code 22 for bad handles.
TEST_P(CatalogConfigFileErrors, ReportsOnceAndReturnsNothing)
{
    ErrorRecorder errors;
    const ParseError& c = GetParam();
    EXPECT_EQ(parse(c.text), nullptr);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], c.message);
    EXPECT_STREQ(last_error(), c.message);
    EXPECT_EQ(last_error_code(), 0);
}

const char* const entryA = "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\n";

INSTANTIATE_TEST_SUITE_P(Texts, CatalogConfigFileErrors,
    ::testing::Values(ParseError{"line without colon",
                          "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: x\nbad line\n",
                          "error in catalog config file: test.cfg: line 5: missing ':'"},
        ParseError{"blanks then hash, no colon", "   # not a comment\n",
            "error in catalog config file: test.cfg: line 1: missing ':'"},
        ParseError{"blanks then hash with colon before serv_type", "\n   # note: x\n",
            "error in catalog config file: test.cfg: line 2: missing 'serv_type:' keyword"},
        ParseError{"keyword before serv_type", "# c\nlong_name: A\n",
            "error in catalog config file: test.cfg: line 2: missing 'serv_type:' keyword"},
        ParseError{"missing url reported at the next serv_type",
            "serv_type: catalog\nlong_name: A\nshort_name: a\n# no url\n\nserv_type: local\n"
            "long_name: B\nshort_name: b\nurl: /b\n",
            "error in catalog config file: test.cfg: line 6: missing url"},
        ParseError{"missing url of the last entry, at the last line",
            "serv_type: catalog\nlong_name: A\nshort_name: a\n# end\n\n",
            "error in catalog config file: test.cfg: line 5: missing url"},
        ParseError{"missing long_name first", "serv_type: catalog\nurl: x\n",
            "error in catalog config file: test.cfg: line 2: missing long_name"},
        ParseError{"missing short_name", "serv_type: catalog\nlong_name: A\nurl: x\n",
            "error in catalog config file: test.cfg: line 3: missing short_name"},
        ParseError{"a continued line counts once",
            "serv_type: catalog\nlong_name: A\\\nB\\\nC\nshort_name: a\nbad\n",
            "error in catalog config file: test.cfg: line 4: missing ':'"},
        ParseError{"only comments and empty lines", "# one\n\n#two\n",
            "no entries in config file: test.cfg"},
        ParseError{"empty text", "", "no entries in config file: test.cfg"}),
    caseName<ParseError>);

// Gives its text, then fails the read as a device or a folder does.
class FailingAfter : public std::streambuf {
public:
    // setg gives the whole text as the stream's buffer. Once the text is consumed, the stream
    // calls underflow.
    explicit FailingAfter(std::string text)
        : text_(std::move(text))
    {
        setg(&text_[0], &text_[0], &text_[0] + text_.size());
    }

protected:
    // The standard istream catches an exception thrown by its buffer during input and sets badbit.
    // The parser therefore sees a failed read, not the end of the text.
    int_type underflow() override { throw std::ios_base::failure("read failed"); }

private:
    std::string text_;
};

// A stream that cannot be read is a read error naming the source: not an
// end of the text, nor a want of memory, and none of its entries are kept.
TEST(CatalogConfigFile, ReadErrorsNameTheSource)
{
    // The sources are a directory opened as a file, a file that was never opened, and a read that
    // fails after one complete entry. Each gives nullptr and only the read error naming the
    // source, even where entry A was already whole.
    ScratchDir dir;
    std::ifstream folder(dir.path());
    std::ifstream missing(dir / "missing.cfg");
    FailingAfter cut(std::string(entryA) + "serv_type: catalog\nlong_name: B\n");
    std::istream failing(&cut);
    const struct {
        const char* what;
        std::istream& in;
    } cases[] = {{"a folder", folder}, {"a file never opened", missing},
        {"a read failing after an entry", failing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorRecorder errors;
        EXPECT_EQ(CatalogInfo::load(c.in, "file:/etc/cat.cfg"), nullptr);
        EXPECT_EQ(errors.messages(),
            std::vector<std::string>{"error reading catalog config file: file:/etc/cat.cfg"});
        EXPECT_EQ(last_error_code(), 0);
    }
}

TEST(CatalogConfigFile, KeywordRulesFirstAndLastWins)
{
    auto list = parse("serv_type: catalog\n"
                      "long_name: A\n"
                      "short_name: a\n"
                      "url: http://first/\n"
                      "url: http://second/\n"
                      "symbol: circle 4\n"
                      "symbol: square 2\n"
                      "copyright: first\n"
                      "copyright: second\n"
                      "help: some help\n"
                      "help:\n"
                      "sort_order: increasing\n"
                      "is_tcs: 1\n"
                      "equinox: 1950.0\n"
                      "Url: ignored\n"
                      "unknown: ignored\n");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->url(), "http://second/");
    EXPECT_STREQ(list->symbol(), "circle 4");
    EXPECT_STREQ(list->copyright(), "second");
    EXPECT_EQ(list->help(), nullptr) << "an empty value clears the text";
    EXPECT_STREQ(list->sortOrder(), "increasing");
    EXPECT_EQ(list->is_tcs(), 1);
    EXPECT_EQ(list->equinox(), 1950.0);
}

struct ColumnCase {
    const char* what;
    const char* lines;
    int id, ra, dec, x, y;
};

class CatalogConfigColumns : public ::testing::TestWithParam<ColumnCase> { };

TEST_P(CatalogConfigColumns, ColumnDefaultsFollowTheGivenColumns)
{
    const ColumnCase& c = GetParam();
    auto list = parse(std::string(entryA) + c.lines);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->id_col(), c.id);
    EXPECT_EQ(list->ra_col(), c.ra);
    EXPECT_EQ(list->dec_col(), c.dec);
    EXPECT_EQ(list->x_col(), c.x);
    EXPECT_EQ(list->y_col(), c.y);
}

// The defaults are id 0, ra 1, dec 2 and x, y -1. An x given alone sets ra to -1 but keeps dec at
// 2, while x and y together set both to -1. -99, "none" and a value beyond int count as not given.
// "7abc" is read as 7.
INSTANTIATE_TEST_SUITE_P(Lines, CatalogConfigColumns,
    ::testing::Values(ColumnCase{"none given", "", 0, 1, 2, -1, -1},
        ColumnCase{"minus 99 is not given", "ra_col: -99\n", 0, 1, 2, -1, -1},
        ColumnCase{"ra alone", "ra_col: 3\n", 0, 3, 2, -1, -1},
        ColumnCase{"x alone", "x_col: 0\n", 0, -1, 2, 0, -1},
        ColumnCase{"x and y", "x_col: 4\ny_col: 5\n", 0, -1, -1, 4, 5},
        ColumnCase{"leading number or none", "id_col: 7abc\ndec_col: none\n", 7, 1, 2, -1, -1},
        ColumnCase{"beyond int", "ra_col: 99999999999\n", 0, 1, 2, -1, -1}),
    caseName<ColumnCase>);

// B shares short name "a" with the first entry, and c shares long name "A". Both are dropped
// without a message, and D still loads after the first entry.
TEST(CatalogConfigFile, DuplicateNamesAreDroppedAndTheRestLoads)
{
    ErrorRecorder errors;
    auto list = parse(std::string(entryA)
        + "serv_type: catalog\nlong_name: B\nshort_name: a\nurl: http://h/dup-short\n"
          "serv_type: catalog\nlong_name: A\nshort_name: c\nurl: http://h/dup-long\n"
          "serv_type: catalog\nlong_name: D\nshort_name: d\nurl: http://h/d\n");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next(), nullptr);
    EXPECT_STREQ(list->next()->longName(), "D");
    EXPECT_EQ(list->next()->next(), nullptr);
    EXPECT_TRUE(errors.messages().empty());
}

// The dropped entry does not reserve its long name B, so the later B with short name b loads.
TEST(CatalogConfigFile, AnEntryDroppedForItsNamesTakesNoNameAway)
{
    auto list = parse(std::string(entryA)
        + "serv_type: catalog\nlong_name: B\nshort_name: a\nurl: http://h/dropped\n"
          "serv_type: catalog\nlong_name: B\nshort_name: b\nurl: http://h/b\n");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next(), nullptr);
    EXPECT_STREQ(list->next()->url(), "http://h/b");
    EXPECT_EQ(list->next()->next(), nullptr);
}

struct WholeText {
    const char* what;
    std::string tail; // after the url line of entry A
    const char* help; // the help text read
};

class CatalogConfigLogicalLines : public ::testing::TestWithParam<WholeText> { };

// The logical lines of a whole file, as its parse sees them.
TEST_P(CatalogConfigLogicalLines, JoinAsTheLineReaderDoes)
{
    const WholeText& c = GetParam();
    auto list = parse(std::string(entryA) + c.tail);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->help(), c.help);
}

// The string is built with an explicit length of 20, so the zero byte stays in it. The help value
// ends at that byte as "a", and the symbol line after it still parses.
INSTANTIATE_TEST_SUITE_P(Texts, CatalogConfigLogicalLines,
    ::testing::Values(WholeText{"joined", "help: a\\\nb\n", "ab"},
        WholeText{"lone backslash line continues", "help: a\\\n\\\nb\n", "ab"},
        WholeText{"empty line ends the join", "help: a\\\n\nhelp: c\n", "c"},
        WholeText{"no line feed at the end", "help: a\\\nlast", "alast"},
        WholeText{"join cut by the end is lost", "help: a\nhelp: b\\\n", "a"},
        WholeText{"join cut without line feed", "help: a\nhelp: b\\", "a"},
        WholeText{"carriage return stripped", "help: a \r\n", "a"},
        WholeText{"zero byte ends the value", std::string("help: a\0b\nsymbol: s\n", 20), "a"}),
    caseName<WholeText>);

TEST(CatalogConfigFile, LogicalLines)
{
    // CatalogInfo::getline returns one joined logical line per call and false at the end. It
    // yields no empty lines: an empty line only ends a join.
    auto read = [](const std::string& text) {
        std::istringstream in(text);
        std::vector<std::string> lines;
        std::string line;
        while (CatalogInfo::getline(in, line))
            lines.push_back(line);
        return lines;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(read("a\\\nb\nc\n"), (V{"ab", "c"}));
    EXPECT_EQ(read("a\\\n\\\nb\n"), (V{"ab"})) << "a lone backslash line continues too";
    EXPECT_EQ(read("a\\\n\nb\n"), (V{"a", "b"})) << "an empty line ends the join";
    EXPECT_EQ(read("a\nb\\\n"), (V{"a"})) << "a join cut by the end of input is lost";
    EXPECT_EQ(read("a\nlast"), (V{"a", "last"}));
}

// Lines of 70000 and 30000 characters, the second continued with "t", are read whole, and the
// entry after them still loads.
TEST(CatalogConfigFile, LinesOfAnyLengthAreReadWhole)
{
    std::string help(70000, 'h');
    auto list = parse(std::string(entryA) + "help: " + help + "\nsymbol: " + std::string(30000, 's')
        + "\\\nt\nserv_type: catalog\nlong_name: Z\nshort_name: z\nurl: http://h/z\n");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list->help()), help);
    EXPECT_EQ(std::string(list->symbol()), std::string(30000, 's') + "t");
    ASSERT_NE(list->next(), nullptr) << "the entries after a long line are read";
    EXPECT_STREQ(list->next()->longName(), "Z");
}

TEST(CatalogConfigFile, ErrorMessageNamesTheFileGiven)
{
    ErrorRecorder errors;
    EXPECT_EQ(parse("x\n", "file:/etc/cat.cfg"), nullptr);
    EXPECT_STREQ(
        last_error(), "error in catalog config file: file:/etc/cat.cfg: line 1: missing ':'");
    // cfg_error returns 1 and joins its two message parts without a separator: "a" and "b" give
    // "ab".
    EXPECT_EQ(CatalogInfo::cfg_error("f", 3, "a", "b"), 1);
    EXPECT_STREQ(last_error(), "error in catalog config file: f: line 3: ab");
}

// The header's title line, its comment line and its line without a colon are skipped. serv_type,
// long_name, url, backup1 and symbol keep their config values, while help, search_cols, x_col and
// equinox are taken. Setting x_col also turns ra to -1. The y_col line comes after the dash line
// and is not read.
TEST(CatalogConfigFile, UpdateFromTableHeaderChangesOnlyWhatAServerMaySet)
{
    auto list = parse(std::string(entryA) + "symbol: circle 3\n");
    ASSERT_NE(list, nullptr);
    std::istringstream header("A title line\n"
                              "serv_type: local\n"
                              "long_name: Hijacked\n"
                              "url: http://elsewhere/\n"
                              "backup1: http://elsewhere/\n"
                              "help: server help\n"
                              "symbol: square 9\n"
                              "search_cols: mag\n"
                              "# ra_col: 5\n"
                              "no colon here\n"
                              "x_col: 3\n"
                              "equinox: 1950\n"
                              "id\tra\tdec\n"
                              "--\t--\t---\n"
                              "y_col: 4\n");
    CatalogInfo::updateConfigEntry(header, list.get());
    EXPECT_STREQ(list->servType(), "catalog");
    EXPECT_STREQ(list->longName(), "A");
    EXPECT_STREQ(list->url(), "http://h/a");
    EXPECT_EQ(list->backup1(), nullptr);
    EXPECT_STREQ(list->help(), "server help");
    EXPECT_STREQ(list->symbol(), "circle 3");
    EXPECT_STREQ(list->searchCols(), "mag");
    EXPECT_EQ(list->x_col(), 3);
    EXPECT_EQ(list->y_col(), -1) << "lines after the dash line are rows";
    EXPECT_EQ(list->ra_col(), -1);
    EXPECT_EQ(list->equinox(), 1950.0);

    std::istringstream none("help: x\n");
    // A null entry is accepted and the call returns.
    CatalogInfo::updateConfigEntry(none, nullptr);
}

TEST(CatalogConfigFile, UpdateReadsLongHeaderLinesWhole)
{
    CatalogInfoEntry e;
    std::string copyright(5000, 'c');
    std::istringstream header("copyright: " + copyright + "\nra_col: 4\n-\n");
    CatalogInfo::updateConfigEntry(header, &e);
    EXPECT_EQ(std::string(e.copyright()), copyright);
    EXPECT_EQ(e.ra_col(), 4);
}

// An equinox that positions cannot be converted from is refused: a table
// header stops there and fails, a config file keeps the default and says so.
TEST(CatalogConfigFile, EquinoxWithoutPositionsIsRefused)
{
    // In a header, the bad equinox returns 1 and stops the read: the ra_col 4 after it is not
    // applied, and equinox stays 2000. Loaded from a config file, the entry still loads with 2000.
    // Each path adds one "bad equinox value" message, two in all.
    for (const char* bad : {"nan", "inf", "-1e308"}) {
        SCOPED_TRACE(bad);
        ErrorRecorder rec;
        CatalogInfoEntry e;
        std::istringstream header(std::string("equinox: ") + bad + "\nra_col: 4\n-\n");
        EXPECT_EQ(CatalogInfo::updateConfigEntry(header, &e), 1);
        EXPECT_EQ(e.equinox(), 2000.0);
        EXPECT_EQ(e.ra_col(), 1);

        std::istringstream file(std::string("serv_type: local\nlong_name: L\nshort_name: l\n"
                                            "url: l.tab\nequinox: ")
            + bad + "\n");
        std::unique_ptr<CatalogInfoEntry> list(CatalogInfo::load(file, "cfg"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->equinox(), 2000.0);
        EXPECT_EQ(
            rec.messages(), std::vector<std::string>(2, std::string("bad equinox value: ") + bad));
    }
}

} // namespace
