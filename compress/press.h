/* Internals of the compression library shared by its methods: the
 * process-wide option and state record, the readers and writers, the
 * methods of the dispatch table and the message formatter.
 */
#ifndef QUIRAN_COMPRESS_PRESS_H
#define QUIRAN_COMPRESS_PRESS_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "pressApi.h"

extern "C" {

/* Options of all methods (kept for the life of the process) and the
 * working fields of the current call (set by each entry point). */
struct PressState {
    const char* format; /* hcompress data format: "fits", "raw", "net", ... */
    int32_t nx; /* hcompress: rows of a raw or net image */
    int32_t ny; /* hcompress: values per row */
    int32_t smooth; /* hcompress decoder: non-zero smooths */
    uint8_t verbose; /* non-zero: hcompress adds reports 1 and 2 */
    int32_t scale; /* hcompress scale factor */
    int in_fd;
    int out_fd;
    const char* in_buf; /* memory reader input, not owned */
    int32_t in_size;
    int32_t in_pos;
    char* out_buf; /* memory writer output, from malloc */
    int32_t out_size;
    int32_t out_len;
    int32_t out_step;
};
extern PressState local_press;

/* Readers and writers over local_press. press_file_in_start sets the
 * input descriptor; the reader reads ahead in blocks, and
 * press_file_in_end moves a seekable descriptor back to just after the
 * last byte handed out (what was read ahead from a pipe stays consumed). */
void press_file_in_start(int fd);
void press_file_in_end();
int32_t press_file_in(char* buf, int32_t n);
int32_t press_buffer_in(char* buf, int32_t n);
int32_t press_file_out(const char* buf, int32_t n);
int32_t press_buffer_out(const char* buf, int32_t n);

/* The failure of a conversion whose output does not fit the int its length
 * is returned in: PR_E_IO, with a text of EOVERFLOW naming `what` (the
 * size, or the bound it passed). */
int32_t press_size_failure(const char* what);

/* Asks `in` until n bytes are at buf or the input ends, however few bytes
 * each call gives: the count (fewer than n only at the end of the input),
 * PR_E_EOI when it ended before the first byte, or the reader's failure. */
int32_t press_read_full(char_in in, char* buf, int32_t n);

/* Lets a method read the input of the library's own readers without a call
 * per byte. press_in_peek points *data at the bytes `in` holds (reading
 * when it holds fewer than `want`, at most 65536, until it does or the
 * input ends) and returns their count, PR_E_EOI at the end, another
 * negative code on a read error, or 0 when `in` is not one of the
 * library's readers (then ask it through calls). press_in_take consumes
 * the first n of them. */
int32_t press_in_peek(char_in in, int32_t want, const char** data);
void press_in_take(char_in in, int32_t n);

/* A block of at least `bytes` from the system allocator (released with
 * free), advised into huge pages; null when there is no
 * memory. For blocks of a fixed size only: realloc would move a large one
 * off its huge pages, by a copy. */
void* press_alloc(size_t bytes);

/* Methods; each returns 0 or a negative code. */
int none_comp(char_in in, char_out out);
int none_uncomp(char_in in, char_out out);
int ux_comp(char_in in, char_out out);
int ux_uncomp(char_in in, char_out out);
int gzip_comp(char_in in, char_out out);
int gzip_uncomp(char_in in, char_out out);
int h_comp(char_in in, char_out out);
int h_uncomp(char_in in, char_out out);
int ulda_uncomp(char_in in, char_out out);

/* Message table: sorted by code, descending. */
struct MsgEntry {
    int32_t code;
    const char* text;
};
extern const MsgEntry pr_msgs[];
extern const int pr_num_msgs;

/* Forms the text of code from table (count entries) with args, prefixes it
 * with "(<prefix><code>)  " and appends it to buffer (PR_MSG_SIZE bytes). */
void msg_format(
    char* buffer, const char* prefix, int count, const MsgEntry* table, int code, va_list args);
/* Appends text to buffer on a new line, as far as room allows. */
void msg_append(char* buffer, const char* text);
/* Empties buffer and returns it. */
char* msg_clear(char* buffer);

} /* extern "C" */

#endif
