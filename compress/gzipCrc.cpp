// CRC-32 by slicing: table k gives the CRC of a byte followed by k zero
// bytes, so eight bytes fold into the CRC with eight lookups at once.
#include "gzipCrc.h"

namespace {

const uint32_t kPolynomial = 0xEDB88320u;

struct CrcTables {
    uint32_t t[8][256];

    constexpr CrcTables()
        : t()
    {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (int s = 1; s < 8; s++)
            for (uint32_t n = 0; n < 256; n++)
                t[s][n] = (t[s - 1][n] >> 8) ^ t[0][t[s - 1][n] & 0xFF];
    }
};

constexpr CrcTables kTables;

inline uint32_t littleEndian32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

uint32_t crc32Extend(uint32_t crc, const unsigned char* buf, size_t n)
{
    const auto& t = kTables.t;
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (; n >= 8; n -= 8, buf += 8) {
        uint32_t lo = c ^ littleEndian32(buf);
        uint32_t hi = littleEndian32(buf + 4);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24]
            ^ t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n > 0; n--, buf++)
        c = t[0][(c ^ *buf) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
