// Images, FITS files, bit strings and option settings for the hcompress
// and ULDA tests.
#ifndef QUIRAN_TESTS_COMPRESS_HCOMPRESS_TEST_KIT_H
#define QUIRAN_TESTS_COMPRESS_HCOMPRESS_TEST_KIT_H

#include <cstdint>
#include <string>
#include <vector>

// nx rows of ny 16-bit values, row after row.
struct Image {
    int nx = 0, ny = 0;
    std::vector<int16_t> v;
    int16_t at(int i, int j) const { return v[size_t(i) * ny + j]; }
    bool operator==(const Image& o) const { return nx == o.nx && ny == o.ny && v == o.v; }
};

// Uniform values in lo..hi, or a smooth slope with noise of +-noise.
Image randomImage(int nx, int ny, uint32_t seed, int lo = -32768, int hi = 32767);
Image smoothImage(int nx, int ny, uint32_t seed, int noise);
Image constantImage(int nx, int ny, int16_t value);

// Values in host byte order ("raw") or most significant byte first ("net").
std::string rawBytes(const Image& image);
std::string netBytes(const Image& image);
Image fromRaw(const std::string& bytes, int nx, int ny);
Image fromNet(const std::string& bytes, int nx, int ny);

// The text blank-filled to one 80-character card.
std::string card(const std::string& text);
// The cards, END, and blank cards up to a whole 2880-byte block.
std::string fitsHeader(const std::vector<std::string>& cards);
// A 16-bit FITS file: header, values, zero bytes up to a whole block.
std::string fitsFile(const Image& image);

// 32-bit value, most significant byte first.
std::string be32(int32_t value);
// "0101 1" style text (blanks ignored) packed first bit highest, the last
// byte filled with 0 bits.
std::string packBits(const std::string& bits);
// Lowercase hex with no separators, for readable failure output.
std::string hex(const std::string& bytes);

// Sets the hcompress options (press_setopt "HCMP"); format must be a
// literal or otherwise outlive its use.
void setHcmp(
    const char* format, int scale, int smooth = 0, int nx = 512, int ny = 512, int verbose = 0);

#endif
