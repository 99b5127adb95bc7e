// Status texts of the compression library, collected in pr_msg.
#include "press.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {

// Texts collect here line by line until msg_clear empties the buffer.
char pr_msg[PR_MSG_SIZE] = "";

// Must stay sorted by code, largest first, for the binary search of find_text. Codes without an
// entry get "Message not found."
const MsgEntry pr_msgs[] = {
    {2, "%6.4f bits/pixel, compression factor %5.1f."},
    {1, " Smoothing: %d, image size: %dx%d,  scale: %d, output format: %s."},
    {-1, " bit plane in hdecompress."},
    {-2, "Only codes up to '%d' bits are supported."},
    {-3, " block type '%d'."},
    {-4, " code %d in hdecompress qtree decode."},
    {-5, "The CRC stored in the file does not match the data."},
    {-6, "Data could not be decompressed."},
    {-7, "Unexpected end of input detected."},
    {-8, "Error reading fits header line:\n%s"},
    {-9, "The image is not 2 dimensional."},
    {-10, "The fits file contains groups, and cannot be compressed."},
    {-11, "The fits header is incomplete."},
    {-12, "The type of the image data is not '%s'."},
    {-13, "Hcompress output format is not supported."},
    {-14, "Incomplete literal tree."},
    {-16, "The magic number of the compressed data is wrong."},
    {-17, "Memory allocation failure."},
    {-18, "Compression method '%s' is not supported."},
    {-19, "hcompress only supports 2 axis fits files."},
    {-21, "The size of the data is not the expected size."},
    {-22, "Compression type '%s' is not supported."},
};
const int pr_num_msgs = sizeof(pr_msgs) / sizeof(pr_msgs[0]);

} // extern "C"

namespace {

const int kTextMax = PR_MSG_SIZE - 1;

// The table is sorted by code, largest first.
const char* find_text(int count, const MsgEntry* table, int code)
{
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        int mid = low + (high - low) / 2;
        if (table[mid].code == code)
            return table[mid].text;
        if (table[mid].code > code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return "Message not found.";
}

// The text is cut to PR_MSG_SIZE - 1 characters; a formatting error gives an empty text.
std::string format_text(const char* format, va_list args)
{
    char text[PR_MSG_SIZE];
    int n = vsnprintf(text, sizeof text, format, args);
    if (n < 0)
        return std::string();
    return text;
}

} // namespace

extern "C" {

char* msg_clear(char* buffer)
{
    buffer[0] = '\0';
    return buffer;
}

// An empty buffer takes the text as it is. Otherwise a newline and as much of the text as fits are
// added, and an empty text or a full buffer adds nothing, not even the newline.
void msg_append(char* buffer, const char* text)
{
    size_t len = strlen(buffer);
    if (len == 0) {
        snprintf(buffer, PR_MSG_SIZE, "%s", text);
        return;
    }
    long room = kTextMax - static_cast<long>(len) - 1;
    if (room <= 0 || text[0] == '\0')
        return;
    buffer[len] = '\n';
    snprintf(buffer + len + 1, static_cast<size_t>(room) + 1, "%s", text);
}

void msg_format(
    char* buffer, const char* prefix, int count, const MsgEntry* table, int code, va_list args)
{
    // System errors take their number from errno and are skipped when it is 0. errno is reset
    // after use, so one error is reported once.
    if (code == PR_SYS_ERROR) {
        int number = errno;
        if (number == 0)
            return;
        const char* what = va_arg(args, const char*);
        char line[PR_MSG_SIZE];
        snprintf(line, sizeof line, "(%s+%d)  %s: %s", prefix, number, what ? what : "",
            strerror(number));
        errno = 0;
        msg_append(buffer, line);
        return;
    }

    std::string text = format_text(find_text(count, table, code), args);
    char start[64];
    // For code -7 with prefix "pr", the start is "(pr-7)  ", and each newline in the text is
    // followed by 8 spaces.
    snprintf(start, sizeof start, "(%s%d)  ", prefix, code);
    std::string line = start;
    // Continuation lines line up under the first character of the text.
    std::string indent(line.size(), ' ');
    for (char c : text) {
        line += c;
        if (c == '\n')
            line += indent;
    }
    msg_append(buffer, line.c_str());
}

// Appends the text of code to pr_msg and always returns 0.
int pr_format_message(int code, ...)
{
    va_list args;
    va_start(args, code);
    msg_format(pr_msg, "pr", pr_num_msgs, pr_msgs, code, args);
    va_end(args);
    return 0;
}

} // extern "C"
