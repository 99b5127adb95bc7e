/*
 * Tests error reporting. error() joins its two texts, prints them with a newline on standard error
 * or passes them to a handler instead, records the text and code, and returns 1. The system and
 * formatted variants add errno's description or printf formatting. log_message() writes to
 * standard output or to its own handler. The handlers and the last error are process-wide and
 * outlast each test, so tests that rely on printing first remove any handler.
 */
#include "error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "SkyPosition.h"
#include "support_test_helpers.h"

namespace {

// Texts that collect received; shared by several tests, so it is cleared before each use.
std::vector<std::string> handled;
void collect(const char* text)
{
    handled.push_back(text);
}

struct ComposeCase {
    const char* msg1;
    const char* msg2;
    int code;
    const char* text;
};

// A null or empty part adds nothing, no separator is inserted, and the code is stored as given.
const ComposeCase kComposeCases[] = {
    {"can't stat ", "/no/such/file", 0, "can't stat /no/such/file"},
    {"invalid WCS position argument", "", 0, "invalid WCS position argument"},
    {"bad handle", "", 22, "bad handle"},
    {"", "detail only", 5, "detail only"},
    {"prefix ", nullptr, 0, "prefix "},
};

TEST(ErrorReport, PrintsComposedTextOnStandardErrorAndRecordsIt)
{
    set_error_handler(nullptr);
    for (const ComposeCase& c : kComposeCases) {
        SCOPED_TRACE(c.text);
        CaptureFd err(2);
        // Returns 1 whatever the code.
        EXPECT_EQ(error(c.msg1, c.msg2, c.code), 1);
        EXPECT_EQ(err.text(), std::string(c.text) + "\n");
        EXPECT_STREQ(last_error(), c.text);
        EXPECT_EQ(last_error_code(), c.code);
    }
}

TEST(ErrorReport, HandlerReceivesTextOnceAndNothingIsPrinted)
{
    handled.clear();
    // Returns the handler it replaces, here none, since earlier tests removed theirs.
    EXPECT_EQ(set_error_handler(collect), nullptr);
    CaptureFd err(2);
    EXPECT_EQ(error("can't open ", "x.tab", 3), 1);
    // Read before the handler is removed, so only what was printed while collect was set counts.
    std::string printed = err.text();
    EXPECT_EQ(set_error_handler(nullptr), &collect);

    EXPECT_EQ(printed, "");
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "can't open x.tab");
    EXPECT_STREQ(last_error(), "can't open x.tab");
    EXPECT_EQ(last_error_code(), 3);
}

TEST(ErrorReport, RemovingTheHandlerRestoresPrinting)
{
    set_error_handler(collect);
    EXPECT_EQ(set_error_handler(nullptr), &collect);
    CaptureFd err(2);
    error("back on stderr", "", 0);
    EXPECT_EQ(err.text(), "back on stderr\n");
}

TEST(ErrorReport, ClearEmptiesTextButKeepsCode)
{
    ErrorRecorder rec;
    error("bad argument", "", 22);
    clear_error();
    EXPECT_STREQ(last_error(), "");
    EXPECT_EQ(last_error_code(), 22);
}

TEST(ErrorReport, PrefixCanBePutInFrontOfTheLastError)
{
    ErrorRecorder rec;
    // A declination of 91 is out of range, so construction records an error and sets status 1.
    WorldCoords pos(10.0, 91.0);
    EXPECT_EQ(pos.status(), 1);
    ASSERT_STREQ(last_error(), "DEC value out of range (-90..+90 deg)");

    // The stored text can be passed back as the detail; it is joined with no space between.
    EXPECT_EQ(error("invalid position argument", last_error(), 22), 1);
    EXPECT_STREQ(last_error(), "invalid position argumentDEC value out of range (-90..+90 deg)");
    EXPECT_EQ(last_error_code(), 22);
    EXPECT_EQ(rec.messages().back(), last_error());
}

TEST(ErrorReport, LongMessageIsDeliveredWholeAndStoredCut)
{
    set_error_handler(nullptr);
    // "long: " (6) + 5990 x + "1234" (4) = 6000 characters, more than the store holds.
    std::string longText(5990, 'x');
    longText = "long: " + longText + "1234"; // 6000 characters
    ASSERT_EQ(longText.size(), 6000u);

    CaptureFd err(2);
    error(longText.c_str(), "", 0);
    EXPECT_EQ(err.text(), longText + "\n");
    EXPECT_EQ(std::strlen(last_error()), static_cast<size_t>(ERROR_TEXT_MAX));
    // Printed whole, but stored cut to ERROR_TEXT_MAX, which equals 5119 characters here.
    EXPECT_EQ(std::string(last_error()), longText.substr(0, 5119));

    // The cut text can itself be reused as a detail.
    handled.clear();
    set_error_handler(collect);
    // The handler gets all 7 + 5119 characters, while the stored copy is cut to 5119 again.
    error("again: ", last_error(), 0);
    set_error_handler(nullptr);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "again: " + longText.substr(0, 5119));
    EXPECT_EQ(std::string(last_error()), ("again: " + longText).substr(0, 5119));
}

TEST(ErrorReport, SystemErrorAddsReasonAndCode)
{
    ErrorRecorder rec;
    errno = ENOENT;
    EXPECT_EQ(sys_error("can't stat ", "/no/such"), 1);
    std::string expected = std::string("can't stat /no/such: ") + std::strerror(ENOENT);
    EXPECT_STREQ(last_error(), expected.c_str());
    EXPECT_EQ(last_error_code(), ENOENT);
}

TEST(ErrorReport, SystemErrorWithoutDescriptionIsAPlainError)
{
    // A number the system has no description for: no made-up reason text.
    ErrorRecorder rec;
    // 4242 has no system description, so only the two texts are kept and the code becomes 0.
    errno = 4242;
    EXPECT_EQ(sys_error("can't stat ", "/no/such"), 1);
    EXPECT_STREQ(last_error(), "can't stat /no/such");
    EXPECT_EQ(last_error_code(), 0);

    // Sets code 22 first, so the 0 checked below shows that fmt_sys_error reset it.
    error("something else", "", 22);
    errno = 4242;
    EXPECT_EQ(fmt_sys_error("connect failed on port %d", 80), 1);
    EXPECT_STREQ(last_error(), "connect failed on port 80");
    EXPECT_EQ(last_error_code(), 0);
}

TEST(ErrorReport, FormattedSystemErrorKeepsTheErrnoOfTheCall)
{
    ErrorRecorder rec;
    errno = ECONNREFUSED;
    EXPECT_EQ(fmt_sys_error("connect failed on port %d", 8080), 1);
    std::string expected
        = std::string("connect failed on port 8080: ") + std::strerror(ECONNREFUSED);
    EXPECT_STREQ(last_error(), expected.c_str());
    EXPECT_EQ(last_error_code(), ECONNREFUSED);
}

TEST(ErrorReport, FormattedErrorHasCodeZeroAndIsCutAt1023)
{
    ErrorRecorder rec;
    error("something else", "", 22);
    EXPECT_EQ(fmt_error("bad image coords: (%s, %s)", "10.5", "abc"), 1);
    EXPECT_STREQ(last_error(), "bad image coords: (10.5, abc)");
    EXPECT_EQ(last_error_code(), 0);

    // 3000 characters exceed ERROR_FMT_MAX, so the formatted text is cut to that length.
    std::string big(3000, 'y');
    fmt_error("%s", big.c_str());
    EXPECT_EQ(std::strlen(last_error()), static_cast<size_t>(ERROR_FMT_MAX));
    EXPECT_EQ(rec.messages().back(), big.substr(0, ERROR_FMT_MAX));
}

TEST(LogMessage, GoesToStandardOutputOrToTheHandler)
{
    {
        CaptureFd out(1);
        log_message("%d", 3);
        EXPECT_EQ(out.text(), "3\n");
    }
    handled.clear();
    // The log handler is separate from the error handler and starts out unset.
    EXPECT_EQ(set_log_message_handler(collect), nullptr);
    {
        CaptureFd out(1);
        log_message("rows: %d of %s", 12, "gsc");
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_EQ(set_log_message_handler(nullptr), &collect);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "rows: 12 of gsc");
}

} // namespace
