/* Keyword file reader.
 *
 * A keyword file is a text file of lines such as
 *     REFDIM  "5"        ; half side of a reference box
 * Each call rewinds the stream, takes the first line (piece of at most 255
 * characters) that begins with the keyword and returns the text between its
 * double quotes.  A semicolon cuts the line, inside quotes too.
 *
 * All functions return 0 when a line matched the keyword (whether or not it
 * held a value) and 1 when none did, or when the stream or key is null; the
 * value is then the empty text or 0.  A numeric value that does not begin
 * with a number leaves *val unchanged and still returns 0.
 *
 * A read that fails ends the search like the end of the file (the result is
 * 1).  The stream's error flag then stays set until the next call rewinds
 * it: a caller that must tell a failed read from a missing key tests
 * ferror(inFile) after each call.
 */
#ifndef KARDOKEY_H
#define KARDOKEY_H

#include <stddef.h>
#include <stdio.h>

#if defined(__GNUC__)
#define KARDOKEY_API __attribute__((visibility("default")))
#else
#define KARDOKEY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Longest value a keyword can carry, without the terminator. */
#define KARDOKEY_MAX_VALUE 254

/* Copies the value into val, which must hold KARDOKEY_MAX_VALUE + 1 bytes. */
KARDOKEY_API int kardoKeyString(FILE* inFile, const char* key, char* val);

/* Copies at most size - 1 bytes of the value into val and terminates it
 * (nothing is written when size is 0). */
KARDOKEY_API int kardoKeyStringN(FILE* inFile, const char* key, char* val, size_t size);

KARDOKEY_API int kardoKeyInt(FILE* inFile, const char* key, int* val);
KARDOKEY_API int kardoKeyFloat(FILE* inFile, const char* key, float* val);
KARDOKEY_API int kardoKeyDouble(FILE* inFile, const char* key, double* val);

#ifdef __cplusplus
}
#endif

#endif
