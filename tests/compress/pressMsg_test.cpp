/*
 * Checks how pr_format_message and msg_append build the text in pr_msg. Each report is a line
 * holding (pr<code>), two spaces and the text. Successive reports are joined by one newline, and
 * the buffer keeps at most 2047 characters. Reports accumulate, so cases that need a fresh buffer
 * first call msg_clear.
 */
#include <cerrno>
#include <string>

#include "compressTestKit.h"
#include "press.h"

namespace {

class PressMsg : public CompressTest { };

TEST_F(PressMsg, TableIsSortedDescendingForTheLookup)
{
    // The table holds 22 entries whose codes fall strictly from first to last, the order the
    // lookup relies on.
    ASSERT_EQ(pr_num_msgs, 22);
    for (int k = 1; k < pr_num_msgs; k++)
        EXPECT_GT(pr_msgs[k - 1].code, pr_msgs[k].code) << k;
}

struct FormatCase {
    const char* name;
    // A captureless lambda that formats one report and returns the buffer's text.
    std::string (*form)();
    const char* line;
};

const FormatCase kFormatCases[] = {
    {"type with its name",
        [] {
            pr_format_message(-22, "ZIP");
            return messages();
        },
        "(pr-22)  Compression type 'ZIP' is not supported."},
    {"report keeps the text's own leading blank",
        [] {
            // The text for code 1 begins with its own blank, giving three spaces after (pr1).
            pr_format_message(1, 0, 512, 256, 10, "fits");
            return messages();
        },
        "(pr1)   Smoothing: 0, image size: 512x256,  scale: 10, output format: fits."},
    {"float report",
        [] {
            pr_format_message(2, 1.23456, 13.0);
            return messages();
        },
        "(pr2)  1.2346 bits/pixel, compression factor  13.0."},
    {"block type",
        [] {
            pr_format_message(-3, 3);
            return messages();
        },
        "(pr-3)   block type '3'."},
    {"code without entry -15",
        [] {
            // Codes -15 and -20 have no table entry and fall back to the not-found text.
            pr_format_message(-15);
            return messages();
        },
        "(pr-15)  Message not found."},
    {"code without entry -20",
        [] {
            pr_format_message(-20);
            return messages();
        },
        "(pr-20)  Message not found."},
    {"code without arguments",
        [] {
            pr_format_message(-17);
            return messages();
        },
        "(pr-17)  Memory allocation failure."},
};

TEST_F(PressMsg, FormsOneLineWithPrefixCodeAndText)
{
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        msg_clear(pr_msg);
        EXPECT_EQ(c.form(), c.line);
    }
}

TEST_F(PressMsg, ContinuationLinesAlignUnderTheText)
{
    std::string card = "NAXIS1  = 'abc'" + std::string(65, ' ');
    ASSERT_EQ(card.size(), 80u);
    // The continuation line is indented by eight spaces, the width of (pr-8) and its two blanks.
    pr_format_message(-8, card.c_str());
    EXPECT_EQ(messages(), "(pr-8)  Error reading fits header line:\n        " + card);
}

TEST_F(PressMsg, SuccessiveTextsAreSeparatedByOneNewline)
{
    pr_format_message(-16);
    pr_format_message(-21);
    EXPECT_EQ(messages(),
        "(pr-16)  The magic number of the compressed data is wrong.\n"
        "(pr-21)  The size of the data is not the expected size.");
}

TEST_F(PressMsg, SystemErrorTextComesFromErrnoAndClearsIt)
{
    // With errno 0 nothing is appended. With ENOSPC the errno number appears as +28, and errno is
    // reset to 0 afterwards.
    errno = 0;
    pr_format_message(PR_SYS_ERROR, "output file");
    EXPECT_EQ(messages(), "");

    errno = ENOSPC;
    pr_format_message(PR_SYS_ERROR, "output file");
    EXPECT_EQ(messages(), "(pr+28)  output file: No space left on device");
    EXPECT_EQ(errno, 0);
}

TEST_F(PressMsg, BufferKeepsAtMost2047CharactersAndDropsLaterTexts)
{
    std::string long_text(3000, 'x');
    msg_append(pr_msg, long_text.c_str());
    EXPECT_EQ(messages(), std::string(2047, 'x'));
    pr_format_message(-16);
    EXPECT_EQ(messages(), std::string(2047, 'x'));

    // A text that fits only in part is cut at the limit.
    msg_clear(pr_msg);
    // 2040 characters plus the separating newline leave room for six more, so only bcdefg of the
    // second text is kept.
    msg_append(pr_msg, std::string(2040, 'a').c_str());
    msg_append(pr_msg, "bcdefghijk");
    EXPECT_EQ(messages(), std::string(2040, 'a') + "\nbcdefg");
    // Once the buffer is full, later texts add nothing.
    msg_append(pr_msg, "more");
    EXPECT_EQ(messages().size(), 2047u);
}

TEST_F(PressMsg, EmptyTextIsNotAppended)
{
    msg_append(pr_msg, "first");
    msg_append(pr_msg, "");
    EXPECT_EQ(messages(), "first");
}

} // namespace
