// Base64: any text decodes without fault, and a text encoded then decoded
// comes back whole.
#include "base64.h"
#include "fuzzInput.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzText(data, size); // ends at its first zero byte below

    char* decoded = decode_base64(text.c_str());
    if (decoded == nullptr || std::strlen(decoded) > text.size())
        std::abort();
    std::free(decoded);

    char* encoded = encode_base64(text.c_str());
    if (encoded == nullptr)
        std::abort();
    char* back = decode_base64(encoded);
    if (back == nullptr || std::strcmp(back, text.c_str()) != 0)
        std::abort();
    std::free(back);
    std::free(encoded);

    if (size >= 4) {
        char out[3];
        decode_base64_(text.data(), out);
        char group[4];
        encode_base64_(text.data(), group);
    }
    return 0;
}
