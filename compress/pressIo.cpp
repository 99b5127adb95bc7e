// The readers and writers through which every method sees its data.
#include "press.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fdIo.h"

extern "C" {

PressState local_press = {
    "fits", // format
    512, // nx
    512, // ny
    0, // smooth
    0, // verbose
    10, // scale
    0, // in_fd
    0, // out_fd
    nullptr, // in_buf
    0, // in_size
    0, // in_pos
    nullptr, // out_buf
    0, // out_size
    0, // out_len
    0, // out_step
};

} // extern "C"

namespace {

// Read-ahead of the descriptor reader. Methods ask for single bytes or
// small groups; one read per request would make a system call per byte.
const int32_t kReadBlock = 65536;
char read_block[kReadBlock];
int32_t read_pos = 0;
int32_t read_len = 0;

// Reads into the block behind the bytes it still holds until it holds at
// least `want`: one read of whatever has arrived at a time, since a pipe or
// socket whose writer waits for an answer never fills a whole block (so
// this does not wait for one as readFull would). The count held, or -1 on
// a read error.
ssize_t fill_read_block(int32_t want)
{
    int32_t held = read_len - read_pos;
    memmove(read_block, read_block + read_pos, static_cast<size_t>(held));
    read_pos = 0;
    read_len = held;
    while (read_len < want) {
        ssize_t got;
        do {
            got = read(local_press.in_fd, read_block + read_len,
                static_cast<size_t>(kReadBlock - read_len));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return got;
        if (got == 0)
            break;
        read_len += static_cast<int32_t>(got);
    }
    return read_len;
}

// Bytes in the block, reading on when it holds fewer than `want`: the
// count, PR_E_EOI at the end of the input or PR_E_IO on a read error.
int32_t file_available(int32_t want)
{
    if (read_len - read_pos >= want)
        return read_len - read_pos;
    ssize_t held = fill_read_block(want);
    if (held < 0) {
        pr_format_message(PR_SYS_ERROR, "input file");
        return PR_E_IO;
    }
    return held == 0 ? PR_E_EOI : static_cast<int32_t>(held);
}

int32_t buffer_available()
{
    const PressState& s = local_press;
    return s.in_pos < s.in_size ? s.in_size - s.in_pos : PR_E_EOI;
}

} // namespace

extern "C" {

void press_file_in_start(int fd)
{
    local_press.in_fd = fd;
    read_pos = 0;
    read_len = 0;
}

void press_file_in_end()
{
    off_t unused = read_len - read_pos;
    read_pos = 0;
    read_len = 0;
    if (unused == 0)
        return;
    // A pipe or socket cannot give bytes back: they stay consumed.
    int saved = errno;
    lseek(local_press.in_fd, -unused, SEEK_CUR);
    errno = saved;
}

int32_t press_file_in(char* buf, int32_t n)
{
    int32_t done = 0;
    while (done < n) {
        int32_t available = file_available(1);
        if (available == PR_E_EOI)
            break;
        if (available < 0)
            return available;
        int32_t take = std::min(n - done, available);
        memcpy(buf + done, read_block + read_pos, static_cast<size_t>(take));
        read_pos += take;
        done += take;
    }
    return done > 0 ? done : PR_E_EOI;
}

int32_t press_in_peek(char_in in, int32_t want, const char** data)
{
    if (in == press_file_in) {
        int32_t available = file_available(want);
        *data = read_block + read_pos;
        return available;
    }
    if (in == press_buffer_in) {
        *data = local_press.in_buf + local_press.in_pos;
        return buffer_available();
    }
    return 0;
}

void press_in_take(char_in in, int32_t n)
{
    if (in == press_file_in)
        read_pos += n;
    else if (in == press_buffer_in)
        local_press.in_pos += n;
}

int32_t press_read_full(char_in in, char* buf, int32_t n)
{
    int32_t done = 0;
    while (done < n) {
        int32_t got = in(buf + done, n - done);
        // A reader that gives nothing would be asked for ever.
        if (got == PR_E_EOI || got == 0)
            break;
        if (got < 0)
            return got;
        done += got;
    }
    return done > 0 || n <= 0 ? done : PR_E_EOI;
}

int32_t press_buffer_in(char* buf, int32_t n)
{
    PressState& s = local_press;
    int32_t available = buffer_available();
    if (available < 0 || n <= 0)
        return PR_E_EOI;
    int32_t take = std::min(n, available);
    memcpy(buf, s.in_buf + s.in_pos, static_cast<size_t>(take));
    s.in_pos += take;
    return take;
}

int32_t press_file_out(const char* buf, int32_t n)
{
    if (n > 0 && !writeAll(local_press.out_fd, buf, static_cast<size_t>(n))) {
        pr_format_message(PR_SYS_ERROR, "output file");
        return PR_E_IO;
    }
    return 0;
}

int32_t press_size_failure(const char* what)
{
    errno = EOVERFLOW;
    pr_format_message(PR_SYS_ERROR, what);
    return PR_E_IO;
}

int32_t press_buffer_out(const char* buf, int32_t n)
{
    PressState& s = local_press;
    if (n <= 0)
        return 0;
    int64_t need = static_cast<int64_t>(s.out_len) + n;
    if (need > s.out_size) {
        int64_t grown = std::max(need, static_cast<int64_t>(s.out_size) + s.out_step);
        // Its length is returned in an int: no allocation could help.
        if (need > INT32_MAX)
            return press_size_failure("output of more than 2147483647 bytes");
        grown = std::min<int64_t>(grown, INT32_MAX);
        char* bigger = static_cast<char*>(realloc(s.out_buf, static_cast<size_t>(grown)));
        if (bigger == nullptr) {
            pr_format_message(PR_E_MEMORY);
            return PR_E_MEMORY;
        }
        s.out_buf = bigger;
        s.out_size = static_cast<int32_t>(grown);
    }
    memcpy(s.out_buf + s.out_len, buf, static_cast<size_t>(n));
    s.out_len += n;
    return 0;
}

} // extern "C"
