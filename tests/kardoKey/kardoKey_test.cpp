/*
 * Tests the kardoKey readers on keyword text written to a temporary file. A table of cases runs
 * each key through kardoKeyString, kardoKeyInt, kardoKeyFloat and kardoKeyDouble in turn on one
 * stream, so every reader must give the same result code and consistent values. Result 0 means a
 * line was found and 1 means none was. Separate tests cover an empty file, a null stream or key,
 * the sized copy kardoKeyStringN, a stream whose reads fail, and calls made after the stream has
 * moved.
 */
#include "kardoKey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Rewinding is needed so the first read starts at the text just written. If tmpfile fails, the
// File holds null, and unique_ptr does not call fclose on a null pointer.
File fileWith(const std::string& text)
{
    FILE* f = std::tmpfile();
    if (f != nullptr) {
        std::fputs(text.c_str(), f);
        std::rewind(f);
    }
    return File(f, std::fclose);
}

// A 300-character line: the reader sees 255 characters, then a piece that
// begins with SPLIT.
std::string longLine()
{
    // head is 10 characters, so 245 'y' bring the line to 255. The quote opened here is not closed
    // within that piece, and the expected LONGLINE value is those 245 'y'.
    std::string head = "LONGLINE \"";
    std::string line = head + std::string(255 - head.size(), 'y');
    // tail is 10 characters plus 35 blanks, which makes 45. The line is 300 characters before its
    // newline, and SPLIT starts the second piece at character 256.
    std::string tail = "SPLIT \"45\"";
    line += tail + std::string(45 - tail.size(), ' ');
    return line + "\n";
}

std::string keywordFile()
{
    // Line order matters. SHUT_TOLX comes before SHUT_TOL, DUP appears with no value before its
    // valued line, REFDIM is first for the empty key, and LAST has no line end.
    return "REFDIM \"5\"\n"
           "SHUT_TOLX \"3\"\n"
           "SHUT_TOL \"7\"\n"
           "Mfirst \"11\"\n"
           " BLANKED \"9\"\n"
           "NOVALUE 42\n"
           "EMPTYQ \"\"\n"
           "UNCLOSED \"runs to end\n"
           "TRAILING \"abc\" more text\n"
           "SEMI \"a;b\"\n"
           "QQ \"\" 7\n"
           "PX \"12px\"\n"
           "EXP \"1e3\"\n"
           "WORD \"abc\"\n"
           "DUP\n"
           "DUP \"8\"\n"
           "TAB\t\"tabbed\"\n"
           "CRLF \"unclosed\r\n"
        + longLine() + "LAST \"no line end\"";
}

// Preset into every numeric output. A row expecting kUnchanged shows that a found value with no
// leading number leaves the output as it was, while a missing key or an empty value sets it to 0.
const int kUnchanged = -99;

struct Case {
    const char* key;
    // 0 when a line for the key is found, 1 when none is.
    int result; // of every reader
    std::string text; // kardoKeyString
    int integer; // kardoKeyInt, kUnchanged when not converted
    double number; // kardoKeyFloat and kardoKeyDouble, kUnchanged likewise
};

// EXP shows integer conversion stopping at the 'e' (1) while floating conversion takes the
// exponent (1000). PX shows digits followed by letters still convert. QQ expects " 7", the text
// after the empty quotes.
const Case kCases[] = {
    {"REFDIM", 0, "5", 5, 5}, {"SHUT_TOL", 0, "3", 3, 3}, // prefix of SHUT_TOLX, which comes first
    {"M", 0, "11", 11, 11}, // first line beginning with M
    {"BLANKED", 1, "", 0, 0}, // leading blank matches nothing
    {"NOVALUE", 0, "", 0, 0}, // no quotes
    {"EMPTYQ", 0, "", 0, 0}, {"UNCLOSED", 0, "runs to end", kUnchanged, kUnchanged},
    {"TRAILING", 0, "abc", kUnchanged, kUnchanged},
    {"SEMI", 0, "a", kUnchanged, kUnchanged}, // the semicolon cuts inside quotes
    {"QQ", 0, " 7", 7, 7}, {"PX", 0, "12px", 12, 12}, {"EXP", 0, "1e3", 1, 1000},
    {"WORD", 0, "abc", kUnchanged, kUnchanged}, {"DUP", 0, "", 0, 0}, // the first line decides
    {"TAB", 0, "tabbed", kUnchanged, kUnchanged}, {"CRLF", 0, "unclosed", kUnchanged, kUnchanged},
    {"LONGLINE", 0, std::string(245, 'y'), kUnchanged, kUnchanged},
    {"SPLIT", 0, "45", 45, 45}, // second piece of the long line
    {"LAST", 0, "no line end", kUnchanged, kUnchanged}, {"ABSENT", 1, "", 0, 0},
    {"", 0, "5", 5, 5}, // an empty key matches the first line
};

// gtest prints a parameter with this, so a failing case is shown by its key.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.key << '"';
}

class KeywordFile : public ::testing::TestWithParam<Case> { };

// A fresh file per case keeps cases independent. All four calls share the stream, so each reader
// must find its line wherever the previous call left the position.
TEST_P(KeywordFile, EveryReaderAgrees)
{
    const Case& c = GetParam();
    File f = fileWith(keywordFile());
    ASSERT_NE(f.get(), nullptr);

    // "stale" must be replaced. For ABSENT it becomes "", so a miss clears the buffer.
    char text[KARDOKEY_MAX_VALUE + 1] = "stale";
    EXPECT_EQ(kardoKeyString(f.get(), c.key, text), c.result);
    EXPECT_EQ(std::string(text), c.text);

    int integer = kUnchanged;
    EXPECT_EQ(kardoKeyInt(f.get(), c.key, &integer), c.result);
    EXPECT_EQ(integer, c.integer);

    float single = kUnchanged;
    EXPECT_EQ(kardoKeyFloat(f.get(), c.key, &single), c.result);
    EXPECT_FLOAT_EQ(single, static_cast<float>(c.number));

    double dbl = kUnchanged;
    EXPECT_EQ(kardoKeyDouble(f.get(), c.key, &dbl), c.result);
    EXPECT_DOUBLE_EQ(dbl, c.number);
}

// gtest needs a non-empty name of letters, digits or underscores. The table's keys qualify, apart
// from the empty key.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string key = info.param.key;
    return key.empty() ? "EmptyKey" : key;
}

INSTANTIATE_TEST_SUITE_P(Reader, KeywordFile, ::testing::ValuesIn(kCases), caseName);

// With no lines at all, every reader reports a miss and still zeroes its output.
TEST(KeywordReader, EmptyFileFindsNothing)
{
    File f = fileWith("");
    char text[8] = "stale";
    int integer = 5;
    double dbl = 5;
    EXPECT_EQ(kardoKeyString(f.get(), "REFDIM", text), 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(kardoKeyInt(f.get(), "REFDIM", &integer), 1);
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(kardoKeyDouble(f.get(), "REFDIM", &dbl), 1);
    EXPECT_EQ(dbl, 0.0);
}

// kardoKeyStringN is used so the null-stream call has an explicit buffer size of 8.
TEST(KeywordReader, NullStreamOrKeyFindsNothing)
{
    File f = fileWith(keywordFile());
    char text[8] = "stale";
    int integer = 5;
    float single = 5;
    EXPECT_EQ(kardoKeyStringN(nullptr, "REFDIM", text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(kardoKeyInt(nullptr, "REFDIM", &integer), 1);
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(kardoKeyFloat(f.get(), nullptr, &single), 1);
    EXPECT_EQ(single, 0.0f);
}

// A size of 4 leaves room for 3 characters and the terminator, so "runs to end" becomes "run".
TEST(KeywordReader, SizedCopyTruncatesAndTerminates)
{
    File f = fileWith(keywordFile());
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(kardoKeyStringN(f.get(), "UNCLOSED", small, sizeof small), 0);
    EXPECT_STREQ(small, "run");

    char untouched[2] = {'q', 'q'};
    // Size 0 writes nothing, not even a terminator, yet the key still counts as found.
    EXPECT_EQ(kardoKeyStringN(f.get(), "UNCLOSED", untouched, 0), 0);
    EXPECT_EQ(untouched[0], 'q');
}

// A failed read ends the search like the end of the file; the stream keeps
// its error flag until the next call, for the caller to see.
TEST(KeywordReader, AFailedReadFindsNothingAndLeavesTheErrorFlag)
{
    File folder(std::fopen("/", "r"), std::fclose); // every read fails: a folder
    ASSERT_NE(folder.get(), nullptr);
    int value = 9;
    EXPECT_EQ(kardoKeyInt(folder.get(), "REFDIM", &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_NE(std::ferror(folder.get()), 0);
    char text[KARDOKEY_MAX_VALUE + 1] = "x";
    // The second call reads again from the failing stream, so it misses again and the flag is set
    // again.
    EXPECT_EQ(kardoKeyString(folder.get(), "REFDIM", text), 1);
    EXPECT_STREQ(text, "");
    EXPECT_NE(std::ferror(folder.get()), 0);
}

// PX leaves the stream past the first line. REFDIM, on line one, is still found, so each call
// starts from the top.
TEST(KeywordReader, CallsDoNotDependOnStreamPosition)
{
    File f = fileWith(keywordFile());
    int integer = 0;
    EXPECT_EQ(kardoKeyInt(f.get(), "PX", &integer), 0);
    EXPECT_EQ(kardoKeyInt(f.get(), "REFDIM", &integer), 0);
    EXPECT_EQ(integer, 5);
}

} // namespace
