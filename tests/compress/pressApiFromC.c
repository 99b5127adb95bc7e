/* A C caller of the compression interface: builds as C and links only when
 * the functions have plain, unmangled names. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "pressApi.h"

/* Packs text with gzip and unpacks it again; 1 when the round trip gives
 * the text back, 0 otherwise. */
int cPressRoundTrip(const char* text)
{
    const int32_t length = (int32_t)strlen(text);
    char* packed = NULL;
    char* unpacked = NULL;
    int packedSize = 0;
    int unpackedSize = 0;
    int same = 0;
    if (press_m2m(text, length, &packed, &packedSize, "GZIP") != PR_SUCCESS)
        return 0;
    if (unpress_m2m(packed, packedSize, &unpacked, &unpackedSize, "GZIP") == PR_SUCCESS)
        same = unpackedSize == length && memcmp(unpacked, text, (size_t)length) == 0;
    free(packed);
    free(unpacked);
    return same;
}
