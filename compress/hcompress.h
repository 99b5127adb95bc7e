/* Hcompress internals shared by the encoder and the decoder: image sizes,
 * the H-transform and its inverse, scaling, the 4-bit value code and the
 * byte-order helpers.
 *
 * Images are nx rows of ny values held as 32-bit integers in row order;
 * element (i, j) is at index i * ny + j. Coefficient arrays have the same
 * layout. Values and coefficients are in the image's integer units, sizes
 * and strides in elements. All functions returning int give 0 or a
 * negative PressCode.
 */
#ifndef QUIRAN_COMPRESS_HCOMPRESS_H
#define QUIRAN_COMPRESS_HCOMPRESS_H

#include <cstddef>
#include <cstdint>

#include "press.h"

/* First two bytes of a coefficient stream. */
extern const unsigned char code_magic[2];

/* Longest side the 32-bit transform and the 4-byte sum can hold. */
constexpr int32_t HC_MAX_SIDE = 32768;

/* Largest number of bit planes a coefficient can have. */
constexpr int HC_MAX_PLANES = 31;

/* Code of each 4-bit value (bits as written, most significant first) and
 * its length in bits. */
extern const int code[16];
extern const int ncode[16];

/* Smallest k with 2^k >= n; 0 for n <= 1. */
int hc_log2_ceil(int64_t n);

/* Number of values of an nx by ny image, or 0 when either side is below 1
 * or the array of 32-bit values would not fit in 2^32 - 1 bytes. */
size_t hc_image_count(int64_t nx, int64_t ny);

/* Forward H-transform in place. 0, or PR_E_MEMORY when the work area
 * cannot be allocated. */
int htrans(int32_t* a, int nx, int ny);

/* Divides every coefficient by scale, rounding half away from zero; a
 * scale below 2 leaves the array unchanged. */
void digitize(int32_t* a, int nx, int ny, int scale);

/* Inverse H-transform in place, smoothing the coefficients when smooth is
 * non-zero. 0, or PR_E_MEMORY when the work area cannot be allocated. */
int hinv(int32_t* a, int nx, int ny, int smooth, int scale);

/* Moves coefficients of the nxtop by nytop corner (row stride ny) towards
 * values interpolated from their neighbours, by at most scale / 2. */
void hsmooth(int32_t* a, int nxtop, int nytop, int ny, int scale);

/* Multiplies every coefficient by scale when it is 2 or more. */
void undigitize(int32_t* a, int nx, int ny, int scale);

/* Shuffles: the n elements at stride apart put even positions first, then
 * odd ones (shuffle), or the reverse (unshuffle). tmp holds n / 2 values. */
void shuffle(int32_t* a, int n, int stride, int32_t* tmp);
void unshuffle(int32_t* a, int n, int stride, int32_t* tmp);

/* The same for whole rows: the first ncols values of each of nrows rows
 * (row stride stride) take part, as if every column were shuffled alone.
 * tmp holds (nrows / 2) * HC_COLUMN_BLOCK values. */
constexpr int HC_COLUMN_BLOCK = 64;
void shuffle_rows(int32_t* a, int nrows, int ncols, int stride, int32_t* tmp);
void unshuffle_rows(int32_t* a, int nrows, int ncols, int stride, int32_t* tmp);

/* 32-bit values, most significant byte first; the callback's result. */
int32_t write_int(char_out out, const int32_t* value);
/* 4 bytes; a short read is PR_E_EOI. */
int32_t read_int(char_in in, int32_t* value);

/* Exchanges the bytes of each 16-bit pair of the first n bytes. */
void swap_bytes(char* buf, int n);
/* 1 when 16-bit values must be swapped to read them most significant byte
 * first (a little-endian host). */
int test_swap();

/* Writes the image, clamped to 16 bits, as "raw"/"hhh" (host order),
 * "net" (most significant byte first) or "fits" (as "net", then zero
 * values up to a multiple of 2880 bytes). */
int h_put_data(char_out out, const int32_t* a, int nx, int ny, const char* format);

/* Encodes the digitized coefficients (stream without FITS header). */
int hc_encode(char_out out, int32_t* a, int nx, int ny, int scale);

/* Reads the image for h_comp by local_press.format into a new array
 * (released with free); sets *nx and *ny. */
int hc_get_data(char_in in, char_out out, int32_t** image, int* nx, int* ny);

/* Decodes a stream (optional header included) into a new array (free);
 * writes or drops the header by *format and replaces an empty format. */
int hc_decode(char_in in, char_out out, int32_t** coefficients, int* nx, int* ny, int* scale);

/* Decodes the bit planes and signs after the three plane counts into a,
 * which holds nx * ny zeros. */
int hc_dodecode(char_in in, int32_t* a, int nx, int ny, const unsigned char nbitplanes[3]);

/* Writes the 36-card header of a 16-bit nx by ny image. */
int hc_makefits(char_out out, int nx, int ny);

#endif
