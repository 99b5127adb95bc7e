/* DEFLATE decoder (RFC 1951) of the gzip method, with its bit reader,
 * sliding window and running CRC-32, all in one state record. One
 * decompression at a time.
 */
#ifndef QUIRAN_COMPRESS_GZIP_INFLATE_H
#define QUIRAN_COMPRESS_GZIP_INFLATE_H

#include <cstdint>

#include "press.h"

/* Sets the callbacks, empties the bit buffer, allocates the window and
 * resets the byte count and CRC; 0 or PR_E_MEMORY. */
int inflate_start(char_in in, char_out out);
/* Consumes from the reader exactly the bytes used and releases the
 * window. */
void inflate_end();

/* The next input byte (0..255) or a negative code. The library's own
 * readers are read in place; any other char_in gets one call per byte. */
int get_byte();

/* Inflates blocks up to the one marked last and hands the window on;
 * 0 or a negative code. */
int gzip_inflate();

/* After gzip_inflate: the next input byte after the DEFLATE data, taking
 * first the whole bytes the bit reader had read ahead; or a negative code. */
int inflate_next_byte();

/* After a member's trailer: 1 when the next input bytes are a member's
 * magic, 0 when they are not or the input has ended, PR_E_EOI when it ends
 * in the magic's first byte (a member cut short), or a negative code.
 * The library's readers give up nothing for it; a caller's own reader is
 * asked for at most the two bytes. */
int inflate_next_is_member();
/* Starts the next member: empty bit buffer, byte count and CRC. */
void inflate_next_member();

/* CRC-32 (RFC 1952) and length modulo 2^32 of the output so far. */
uint32_t inflate_crc();
uint32_t inflate_length();

/* Adds n bytes to the running CRC-32 and returns it; a null buffer resets
 * it. */
uint32_t updcrc(const unsigned char* buf, uint32_t n);

#endif
