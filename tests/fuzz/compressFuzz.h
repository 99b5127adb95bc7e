// What the decoder targets share: one method's decoder run from memory on
// the input, and the size query over the same bytes.
#ifndef QUIRAN_COMPRESS_FUZZ_H
#define QUIRAN_COMPRESS_FUZZ_H

#include "pressApi.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Decodes the bytes; the result on success. A success without an output
// buffer, or with a negative size, is a fault.
inline bool decodeAll(const uint8_t* data, size_t size, const char* type, std::string& result)
{
    char* out = nullptr;
    int outSize = 64;
    const int rc = unpress_m2m(
        reinterpret_cast<const char*>(data), static_cast<int>(size), &out, &outSize, type);
    if (rc > 0)
        std::abort();
    if (rc == PR_SUCCESS) {
        if (out == nullptr || outSize < 0)
            std::abort();
        result.assign(out, static_cast<size_t>(outSize));
    }
    std::free(out);
    return rc == PR_SUCCESS;
}

// Encodes the text and decodes it again: the round trip must give back the
// text, and the size query must tell its length.
inline void roundTrip(const std::string& text, const char* type)
{
    char* packed = nullptr;
    int packedSize = 64;
    if (press_m2m(text.data(), static_cast<int>(text.size()), &packed, &packedSize, type) != 0)
        std::abort();
    std::string back;
    if (!decodeAll(
            reinterpret_cast<const uint8_t*>(packed), static_cast<size_t>(packedSize), type, back)
        || back != text)
        std::abort();
    int told = -1;
    if (unpress_msize(packed, packedSize, &told, type) != 0
        || told != static_cast<int>(text.size()))
        std::abort();
    std::free(packed);
}

#endif
