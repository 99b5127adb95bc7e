/* Base64 with the standard alphabet (A-Z a-z 0-9 + /) and '=' padding, no
 * line breaks. Inputs are terminated texts; results are allocated with
 * malloc and released by the caller with free.
 */
#ifndef QUIRAN_BASE64_H
#define QUIRAN_BASE64_H

/* The encoded text, or null when memory runs out (or text is null). */
char* encode_base64(const char* text);

/* The decoded text. '=' decodes as zero bits, so the text ends at the
 * first padded byte; a group holding a character outside the alphabet is
 * copied unchanged; 1 to 3 characters after the last group are dropped.
 * Null when memory runs out (or text is null). */
char* decode_base64(const char* text);

/* One group: three bytes to four characters; returns 1. */
int encode_base64_(const char* in, char* out);

/* One group: four characters to three bytes; returns 1, or 0 (out
 * untouched) when a character is outside the alphabet. */
int decode_base64_(const char* in, char* out);

#endif
