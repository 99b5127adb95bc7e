/*
 * Wraps cfitsio's hcompress encoder and decoder so tests can check this library against them.
 * cfitsioCompress hands fits_hcompress the sides in cfitsio's order and drops the upper four bytes
 * of the 8-byte sum. cfitsioDecompress restores those bytes by sign extension before
 * fits_hdecompress, checks the decoded sides and clamps every value to 16 bits. Both report a
 * failure through *why and return false.
 */
#include "cfitsioShim.h"

#include <fitsio.h>

#include <vector>

namespace {

// Offset of the sum: magic, nx, ny, scale.
const size_t kSumAt = 2 + 3 * 4;

// Fills *why with the caller's label, the status and cfitsio's text for that status, and always
// returns false so callers can return its result directly.
bool failed(int status, const char* what, std::string* why)
{
    char text[FLEN_STATUS] = "";
    fits_get_errstatus(status, text);
    *why = std::string(what) + ": cfitsio status " + std::to_string(status) + " " + text;
    return false;
}

} // namespace

bool cfitsioCompress(const Image& image, int scale, std::string* stream, std::string* why)
{
    std::vector<int> a(image.v.begin(), image.v.end());
    std::vector<char> out(image.v.size() * 8 + 1024);
    long nbytes = long(out.size());
    int status = 0;
    fits_hcompress(a.data(), image.ny, image.nx, scale, out.data(), &nbytes, &status);
    if (status != 0)
        return failed(status, "fits_hcompress", why);
    std::string s(out.data(), size_t(nbytes));
    // The upper half of the 8-byte sum must only repeat the sign of the rest.
    const char sign = (s[kSumAt + 4] & 0x80) ? '\xff' : '\0';
    // The sum is big-endian at bytes 14 to 21. A sum of -3 is ff ff ff ff ff ff ff fd: byte 18 has
    // its top bit set, so the first four bytes must all be 0xff. A sum of 2^32 has 00 00 00 01
    // there and is refused.
    if (s.substr(kSumAt, 4) != std::string(4, sign)) {
        *why = "cfitsio's sum does not fit 4 bytes";
        return false;
    }
    *stream = s.erase(kSumAt, 4);
    return true;
}

bool cfitsioDecompress(const std::string& stream, int smooth, Image* image, std::string* why)
{
    // The header and the 4-byte sum, 18 bytes in all, must be present before any byte is read.
    if (stream.size() < kSumAt + 4) {
        *why = "stream too short";
        return false;
    }
    std::string wide = stream;
    // The top bit of the sum's first byte decides whether the four inserted bytes are 0xff or 0.
    wide.insert(kSumAt, 4, (stream[kSumAt] & 0x80) ? '\xff' : '\0');
    wide.append(64, '\0'); // slack for a decoder reading ahead
    const int nx = int(uint8_t(stream[2]) << 24 | uint8_t(stream[3]) << 16 | uint8_t(stream[4]) << 8
        | uint8_t(stream[5]));
    const int ny = int(uint8_t(stream[6]) << 24 | uint8_t(stream[7]) << 16 | uint8_t(stream[8]) << 8
        | uint8_t(stream[9]));
    // There is room for nx*ny values plus a margin; the sides cfitsio reports are checked against
    // nx and ny afterwards.
    std::vector<int> a(size_t(nx) * ny + 16);
    int dnx = 0, dny = 0, scale = 0, status = 0;
    std::vector<unsigned char> in(wide.begin(), wide.end());
    fits_hdecompress(in.data(), smooth, a.data(), &dnx, &dny, &scale, &status);
    if (status != 0)
        return failed(status, "fits_hdecompress", why);
    if (size_t(dnx) * size_t(dny) != size_t(nx) * ny) {
        *why = "cfitsio decoded " + std::to_string(dnx) + "x" + std::to_string(dny);
        return false;
    }
    image->nx = nx;
    image->ny = ny;
    image->v.resize(size_t(nx) * ny);
    for (size_t k = 0; k < image->v.size(); k++)
        image->v[k] = int16_t(a[k] < -32768 ? -32768 : a[k] > 32767 ? 32767 : a[k]);
    return true;
}
