// Entry points: conversions between descriptors and memory, size queries.
#include "press.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

typedef int (*Dispatch)(char_in, char_out, const char*);

// Smaller capacity hints are raised to this.
const int32_t kLeastCapacity = 1024;

// A negative size counts as empty input.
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
    // Failure frees the buffer and leaves *out and *size untouched. On success the caller owns the
    // buffer (to be released with free), and out_buf is cleared so that no later call frees it.
    // out_step is set to the first capacity, so each growth adds at least that much.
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

// The size queries' writer: counts what decoding yields, keeping nothing.
int64_t counted = 0;
// Accepts every call and ignores negative counts.
int32_t count_out(const char*, int32_t n)
{
    counted += n > 0 ? n : 0;
    return 0;
}

// The whole stream is counted, so that a size too large for the int it is
// returned in can be named.
int size_of(char_in in, int* size, const char* type)
{
    // counted is a single variable shared by every size query and reset by each.
    counted = 0;
    int result = unpress(in, count_out, type);
    if (result < 0)
        return result;
    // A stream of 3000000000 bytes, for example, gives PR_E_IO with a text naming that size.
    if (counted > INT32_MAX) {
        char what[64];
        snprintf(what, sizeof what, "decoded size of %lld bytes", static_cast<long long>(counted));
        return press_size_failure(what);
    }
    *size = static_cast<int>(counted);
    return 0;
}

// press_file_in_end runs whatever the result, so read-ahead on a seekable input goes back to its
// descriptor.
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

// *size is read as the capacity hint before it is overwritten with the output length.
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

// The caller's *size is only a capacity hint here.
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

// The hint is the larger of *size and in_size: with *size 0 and 5000 input bytes, the first
// capacity is 5000.
int unpress_m2m(const char* in, int in_size, char** out, int* size, const char* type)
{
    return memory_to_memory(unpress, in, in_size, larger(*size, in_size), out, size, type);
}

// Decodes the whole stream to count it; nothing is written.
int unpress_fsize(int fd, int* size, const char* type)
{
    press_file_in_start(fd);
    int result = size_of(press_file_in, size, type);
    press_file_in_end();
    return result;
}

int unpress_msize(const char* in, int in_size, int* size, const char* type)
{
    set_buffer_input(in, in_size);
    return size_of(press_buffer_in, size, type);
}

} // extern "C"
