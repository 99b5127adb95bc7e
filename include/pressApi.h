/* Procedural interface of the compression library.
 *
 * Every conversion reads its input through a char_in callback and writes its
 * output through a char_out callback; the entry points differ only in the
 * callbacks they hand to press() or unpress(). Methods are named by a
 * four-letter text compared exactly: "UCMP" (Unix compress), "GZIP",
 * "HCMP" (hcompress), "ULDA" (decompression only) and "NONE" (copy).
 *
 * Every call returns 0 or a negative code (PressCode) and appends its
 * reasons to pr_msg. Forms that produce a buffer take *size as a capacity
 * hint; on success *out is a new buffer from malloc (release it with free)
 * and *size its length; on failure neither is changed. An output longer
 * than INT_MAX fails with PR_E_IO and the text of EOVERFLOW.
 *
 * Descriptor forms read from the input's position. A seekable input is left
 * right after the last byte the method used (what the reader took ahead is
 * given back), so a record that follows a gzip, hcompress or ULDA stream can
 * be read next (a .Z stream has no end of its own: it runs to the end of
 * the input). Gzip data are decoded member after member, as gzip does;
 * bytes after the last member that do not start another one are left
 * unread. On
 * a pipe or socket the reader takes ahead whatever has arrived, up to
 * 64 KiB beyond that byte, and it stays consumed; read such a record from
 * a buffer (the memory forms) instead.
 *
 * Not thread safe: options, coder state and pr_msg are process-wide, so one
 * conversion runs at a time and a callback must not start another.
 */
#ifndef QUIRAN_PRESS_API_H
#define QUIRAN_PRESS_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Places between 1 and n bytes at buf and returns how many; PR_E_EOI when
 * no input is left, or another negative code on failure. */
typedef int32_t (*char_in)(char* buf, int32_t n);

/* Consumes the n bytes at buf; returns 0 or a negative code. */
typedef int32_t (*char_out)(const char* buf, int32_t n);

enum PressCode {
    PR_I_RATE = 2, /* hcompress encoder report */
    PR_I_SMOOTH = 1, /* hcompress decoder report */
    PR_SUCCESS = 0,
    PR_E_BITPLANE = -1, /* hcompress: bad end code after the bit planes */
    PR_E_BITS = -2, /* .Z: code width above 16 */
    PR_E_BLOCK = -3, /* gzip: block type 3 */
    PR_E_CODE = -4, /* hcompress: bad quadtree code */
    PR_E_CRC = -5, /* gzip: CRC-32 of the trailer differs */
    PR_E_DATA = -6, /* invalid compressed data */
    PR_E_EOI = -7, /* input ended where more was required */
    PR_E_FITS = -8, /* hcompress: unreadable header card */
    PR_E_NAXIS = -9, /* hcompress: image not 2 dimensional */
    PR_E_FITSGRP = -10, /* hcompress: random groups */
    PR_E_FITSINC = -11, /* hcompress: header without END */
    PR_E_DATATYPE = -12, /* hcompress: data type not INTEGER*2 */
    PR_E_FORMAT = -13, /* hcompress: unknown format or bad stream start */
    PR_E_INC_LIT = -14, /* gzip: incomplete code */
    PR_E_IO = -15, /* a system call failed, or a length does not fit an int
                      (text from errno) */
    PR_E_MAGIC = -16, /* wrong magic number */
    PR_E_MEMORY = -17, /* allocation failed */
    PR_E_METHOD = -18, /* gzip: method byte not 8 */
    PR_E_NAXES = -19, /* hcompress: NAXIS1/NAXIS2 missing or not positive */
    PR_E_SIZE = -21, /* gzip: trailer length differs */
    PR_E_TYPE = -22, /* method not supported for this direction */
    PR_SYS_ERROR = -9999 /* pr_format_message selector: text from errno */
};

/* Texts collected by the library, newline separated, at most 2047
 * characters; never emptied by the functions below. The Compress class
 * empties it when it starts a conversion. */
#define PR_MSG_SIZE 2048
extern char pr_msg[PR_MSG_SIZE];

/* Forms the text of code with the printf arguments of its table entry and
 * appends it to pr_msg. PR_SYS_ERROR takes one text naming what failed and
 * appends nothing when errno is 0 (errno is 0 afterwards). */
int pr_format_message(int code, ...);

int press_f2f(int fd_in, int fd_out, const char* type);
int press_f2m(int fd_in, char** out, int* size, const char* type);
int press_m2f(const char* in, int in_size, int fd_out, const char* type);
int press_m2m(const char* in, int in_size, char** out, int* size, const char* type);

int unpress_f2f(int fd_in, int fd_out, const char* type);
int unpress_f2m(int fd_in, char** out, int* size, const char* type);
int unpress_m2f(const char* in, int in_size, int fd_out, const char* type);
int unpress_m2m(const char* in, int in_size, char** out, int* size, const char* type);

/* Decompressed length of the data from fd's position, or of the buffer:
 * what decoding yields, counted without keeping it; a failure as decoding
 * fails, and PR_E_IO (EOVERFLOW, with the size) when it exceeds INT_MAX. */
int unpress_fsize(int fd, int* size, const char* type);
int unpress_msize(const char* in, int in_size, int* size, const char* type);

/* Options by type: "UCMP", "NONE": int verbose. "HCMP": int verbose,
 * int smooth, int scale, const char* format, int nx, int ny. "GZIP":
 * int verbose, int second (stored as the hcompress scale). Others: -22. */
int press_setopt(const char* type, ...);

/* The dispatchers, for callers with callbacks of their own. */
int press(char_in in, char_out out, const char* type);
int unpress(char_in in, char_out out, const char* type);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
