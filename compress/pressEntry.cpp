// Entry points: conversions between descriptors and memory, size queries.
#include "press.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fdIo.h"

namespace {

typedef int (*Dispatch)(char_in, char_out, const char*);

const int32_t kLeastCapacity = 1024;

void set_buffer_input(const char* in, int in_size)
{
    local_press.in_buf = in;
    local_press.in_size = in_size > 0 ? in_size : 0;
    local_press.in_pos = 0;
}

// Runs a conversion into a new buffer of at least `hint` bytes.
int to_buffer(Dispatch dispatch, char_in in, int32_t hint, char** out, int* size, const char* type)
{
    PressState& s = local_press;
    int32_t capacity = hint < kLeastCapacity ? kLeastCapacity : hint;
    s.out_buf = static_cast<char*>(malloc(static_cast<size_t>(capacity)));
    if (s.out_buf == nullptr) {
        pr_format_message(PR_E_MEMORY);
        return PR_E_MEMORY;
    }
    s.out_size = capacity;
    s.out_len = 0;
    s.out_step = capacity;
    int result = dispatch(in, press_buffer_out, type);
    if (result < 0) {
        free(s.out_buf);
        s.out_buf = nullptr;
        return result;
    }
    *out = s.out_buf;
    *size = s.out_len;
    s.out_buf = nullptr;
    return 0;
}

int32_t larger(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t little_endian32(const unsigned char* p)
{
    uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

int end_of_input()
{
    pr_format_message(PR_E_EOI);
    return PR_E_EOI;
}

bool is_gzip(const char* type)
{
    return type != nullptr && strcmp(type, "GZIP") == 0;
}

// The gzip trailer's length field: the last 4 bytes of the data on fd.
int gzip_fsize(int fd, int* size)
{
    off_t here = lseek(fd, 0, SEEK_CUR);
    off_t end = here < 0 ? -1 : lseek(fd, 0, SEEK_END);
    if (end < 0) {
        pr_format_message(PR_SYS_ERROR, "lseek");
        return PR_E_IO;
    }
    if (end - here < 4)
        return end_of_input();
    if (lseek(fd, -4, SEEK_END) < 0) {
        pr_format_message(PR_SYS_ERROR, "lseek");
        return PR_E_IO;
    }
    unsigned char tail[4];
    ssize_t got = readFull(fd, tail, sizeof tail);
    if (got != static_cast<ssize_t>(sizeof tail)) {
        if (got >= 0)
            errno = EIO;
        pr_format_message(PR_SYS_ERROR, "read");
        return PR_E_IO;
    }
    *size = little_endian32(tail);
    return 0;
}

int from_file(Dispatch dispatch, int fd_in, int fd_out, const char* type)
{
    press_file_in_start(fd_in);
    local_press.out_fd = fd_out;
    int result = dispatch(press_file_in, press_file_out, type);
    press_file_in_end();
    return result;
}

int from_memory(Dispatch dispatch, const char* in, int in_size, int fd_out, const char* type)
{
    set_buffer_input(in, in_size);
    local_press.out_fd = fd_out;
    return dispatch(press_buffer_in, press_file_out, type);
}

int file_to_memory(Dispatch dispatch, int fd_in, char** out, int* size, const char* type)
{
    press_file_in_start(fd_in);
    int result = to_buffer(dispatch, press_file_in, *size, out, size, type);
    press_file_in_end();
    return result;
}

int memory_to_memory(Dispatch dispatch, const char* in, int in_size, int32_t hint, char** out,
    int* size, const char* type)
{
    set_buffer_input(in, in_size);
    return to_buffer(dispatch, press_buffer_in, hint, out, size, type);
}

} // namespace

extern "C" {

int press_f2f(int fd_in, int fd_out, const char* type)
{
    return from_file(press, fd_in, fd_out, type);
}

int press_f2m(int fd_in, char** out, int* size, const char* type)
{
    return file_to_memory(press, fd_in, out, size, type);
}

int press_m2f(const char* in, int in_size, int fd_out, const char* type)
{
    return from_memory(press, in, in_size, fd_out, type);
}

int press_m2m(const char* in, int in_size, char** out, int* size, const char* type)
{
    return memory_to_memory(press, in, in_size, *size, out, size, type);
}

int unpress_f2f(int fd_in, int fd_out, const char* type)
{
    return from_file(unpress, fd_in, fd_out, type);
}

int unpress_f2m(int fd_in, char** out, int* size, const char* type)
{
    return file_to_memory(unpress, fd_in, out, size, type);
}

int unpress_m2f(const char* in, int in_size, int fd_out, const char* type)
{
    return from_memory(unpress, in, in_size, fd_out, type);
}

int unpress_m2m(const char* in, int in_size, char** out, int* size, const char* type)
{
    return memory_to_memory(unpress, in, in_size, larger(*size, in_size), out, size, type);
}

int unpress_fsize(int fd, int* size, const char* type)
{
    if (is_gzip(type))
        return gzip_fsize(fd, size);
    char* out = nullptr;
    int length = *size;
    int result = unpress_f2m(fd, &out, &length, type);
    if (result < 0)
        return result;
    free(out);
    *size = length;
    return 0;
}

int unpress_msize(const char* in, int in_size, int* size, const char* type)
{
    if (is_gzip(type)) {
        if (in_size < 4)
            return end_of_input();
        *size = little_endian32(reinterpret_cast<const unsigned char*>(in) + in_size - 4);
        return 0;
    }
    char* out = nullptr;
    int length = *size;
    int result = unpress_m2m(in, in_size, &out, &length, type);
    if (result < 0)
        return result;
    free(out);
    *size = length;
    return 0;
}

} // extern "C"
