// Method "GZIP", decompression: the gzip member header and trailer
// (RFC 1952) around the DEFLATE data.
#include "gzipInflate.h"

#include <cstdint>
#include <cstdio>

namespace {

const int kDeflate = 8;
const int kFlagHeaderCrc = 0x02;
const int kFlagExtra = 0x04;
const int kFlagName = 0x08;
const int kFlagComment = 0x10;
const int kFlagsReserved = 0xE0;

// Skips input up to and including a zero byte.
int skip_text()
{
    for (;;) {
        int b = get_byte();
        if (b <= 0)
            return b;
    }
}

int read_header()
{
    int b0 = get_byte();
    if (b0 < 0)
        return b0;
    int b1 = get_byte();
    if (b1 < 0)
        return b1;
    if (b0 != 0x1F || b1 != 0x8B) {
        pr_format_message(PR_E_MAGIC);
        return PR_E_MAGIC;
    }
    int method = get_byte();
    if (method < 0)
        return method;
    if (method != kDeflate) {
        char number[16];
        snprintf(number, sizeof number, "%d", method);
        pr_format_message(PR_E_METHOD, number);
        return PR_E_METHOD;
    }
    int flags = get_byte();
    if (flags < 0)
        return flags;
    if (flags & (kFlagHeaderCrc | kFlagsReserved)) {
        pr_format_message(PR_E_TYPE, "");
        return PR_E_TYPE;
    }
    // Modification time, extra flags, operating system.
    for (int k = 0; k < 6; k++) {
        int b = get_byte();
        if (b < 0)
            return b;
    }
    if (flags & kFlagExtra) {
        int lo = get_byte();
        if (lo < 0)
            return lo;
        int hi = get_byte();
        if (hi < 0)
            return hi;
        for (int n = lo | (hi << 8); n > 0; n--) {
            int b = get_byte();
            if (b < 0)
                return b;
        }
    }
    if (flags & kFlagName) {
        int result = skip_text();
        if (result < 0)
            return result;
    }
    if (flags & kFlagComment) {
        int result = skip_text();
        if (result < 0)
            return result;
    }
    return 0;
}

// The CRC-32 and length of the trailer, both little-endian.
int read_trailer(uint32_t& crc, uint32_t& length)
{
    uint32_t fields[2] = {0, 0};
    for (int k = 0; k < 8; k++) {
        int b = inflate_next_byte();
        if (b < 0)
            return b;
        fields[k / 4] |= static_cast<uint32_t>(b) << (8 * (k % 4));
    }
    crc = fields[0];
    length = fields[1];
    return 0;
}

int uncompress_member()
{
    int result = read_header();
    if (result < 0)
        return result;
    result = gzip_inflate();
    if (result < 0)
        return result;
    uint32_t crc;
    uint32_t length;
    result = read_trailer(crc, length);
    if (result < 0)
        return result;
    if (crc != inflate_crc()) {
        pr_format_message(PR_E_CRC);
        return PR_E_CRC;
    }
    if (length != inflate_length()) {
        pr_format_message(PR_E_SIZE);
        return PR_E_SIZE;
    }
    return 0;
}

} // namespace

// Every member, as gzip decodes them: what follows the last one and is not
// a member's magic (trailing zeros, a record of the caller) is left unread.
extern "C" int gzip_uncomp(char_in in, char_out out)
{
    int result = inflate_start(in, out);
    if (result < 0)
        return result;
    result = uncompress_member();
    while (result == 0 && (result = inflate_next_is_member()) == 1) {
        inflate_next_member();
        result = uncompress_member();
    }
    inflate_end();
    if (result == PR_E_EOI)
        pr_format_message(PR_E_EOI);
    return result < 0 ? result : 0;
}
