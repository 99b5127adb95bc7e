// Base64 encoding and decoding of terminated texts.
#include "base64.h"

#include <cstdlib>
#include <cstring>

namespace {

// The position of each character is its 6-bit value; sextet is the inverse lookup.
const char basis_64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a character, or -1 outside the alphabet. '=' is 0.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // So a padded group still decodes, its padding giving zero bytes, which end the decoded text.
    if (c == '=')
        return 0;
    return -1;
}

} // namespace

int encode_base64_(const char* in, char* out)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(in);
    // Exactly three bytes are read, so the tail is handed over zero-padded.
    unsigned long bits
        = (static_cast<unsigned long>(b[0]) << 16) | (static_cast<unsigned long>(b[1]) << 8) | b[2];
    out[0] = basis_64[(bits >> 18) & 0x3f];
    out[1] = basis_64[(bits >> 12) & 0x3f];
    out[2] = basis_64[(bits >> 6) & 0x3f];
    out[3] = basis_64[bits & 0x3f];
    return 1;
}

int decode_base64_(const char* in, char* out)
{
    unsigned long bits = 0;
    for (int i = 0; i < 4; ++i) {
        int v = sextet(in[i]);
        if (v < 0)
            return 0;
        bits = (bits << 6) | static_cast<unsigned long>(v);
    }
    out[0] = static_cast<char>((bits >> 16) & 0xff);
    out[1] = static_cast<char>((bits >> 8) & 0xff);
    out[2] = static_cast<char>(bits & 0xff);
    return 1;
}

char* encode_base64(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t n = std::strlen(text);
    // Four characters per full group, four for a partial one, plus the terminator: n = 4 takes 9
    // bytes.
    char* out = static_cast<char*>(std::malloc(4 * (n / 3) + 4 * ((n % 3) != 0) + 1));
    if (out == nullptr)
        return nullptr;

    char* o = out;
    size_t i = 0;
    // n - i cannot wrap, since i never passes n.
    for (; n - i > 2; i += 3, o += 4)
        encode_base64_(text + i, o);
    size_t rest = n - i;
    if (rest > 0) {
        char group[3] = {0, 0, 0};
        std::memcpy(group, text + i, rest);
        encode_base64_(group, o);
        // The zero-padded group keeps the last real bits right; two bytes left get one '=', one
        // byte gets two.
        o[3] = '=';
        if (rest == 1)
            o[2] = '=';
        o += 4;
    }
    *o = '\0';
    return out;
}

char* decode_base64(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t n = std::strlen(text);
    // n + 1 bytes suffice, as each group of four gives at most four.
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out == nullptr)
        return nullptr;

    // Output never runs ahead of input, so the copy is decoded in place.
    std::memcpy(out, text, n + 1);
    size_t o = 0;
    for (size_t i = 0; n - i >= 4; i += 4) {
        char group[4];
        // The group is copied out first, because the three bytes written at o can overlap its own
        // characters when o is 1 or 2 below i.
        std::memcpy(group, out + i, 4);
        if (decode_base64_(group, out + o)) {
            o += 3;
        } else {
            // A group with a character outside the alphabet is kept as its four characters.
            std::memmove(out + o, group, 4);
            o += 4;
        }
    }
    // Characters left after the last full group are never moved: n = 10 decodes two groups and
    // drops two.
    out[o] = '\0';
    return out;
}
