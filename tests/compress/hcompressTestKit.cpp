/*
 * Provides the inputs and expected values for the hcompress tests. It builds seeded random, sloped
 * and constant images stored row after row, and turns them into host-order or
 * most-significant-first bytes and back. It also makes 80-character FITS cards, headers and files
 * padded to 2880-byte blocks. Hand-written bit strings are packed into bytes and bytes are shown
 * as hex. setHcmp only reorders its arguments for press_setopt, so the tests can leave the
 * trailing ones at their defaults.
 */
#include "hcompressTestKit.h"

#include <cstring>
#include <random>

#include "pressApi.h"

Image randomImage(int nx, int ny, uint32_t seed, int lo, int hi)
{
    // A fixed seed gives the same image on every run with the same standard library, which keeps
    // failures reproducible.
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> pick(lo, hi);
    // The element count is multiplied in size_t rather than int.
    Image image{nx, ny, std::vector<int16_t>(size_t(nx) * ny)};
    for (int16_t& v : image.v)
        v = int16_t(pick(g));
    return image;
}

// Value at row i, column j is 1000 + 3i - 2j plus noise. For example i = 2, j = 5 gives 996 before
// noise. Neighbouring values differ by small amounts, so the image is smooth.
Image smoothImage(int nx, int ny, uint32_t seed, int noise)
{
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> pick(-noise, noise);
    Image image{nx, ny, std::vector<int16_t>(size_t(nx) * ny)};
    for (int i = 0; i < nx; i++) {
        for (int j = 0; j < ny; j++)
            image.v[size_t(i) * ny + j] = int16_t(1000 + 3 * i - 2 * j + pick(g));
    }
    return image;
}

Image constantImage(int nx, int ny, int16_t value)
{
    return Image{nx, ny, std::vector<int16_t>(size_t(nx) * ny, value)};
}

std::string rawBytes(const Image& image)
{
    std::string bytes(image.v.size() * 2, '\0');
    memcpy(&bytes[0], image.v.data(), bytes.size());
    return bytes;
}

// The value is converted to uint16_t before the shift, so negatives split cleanly: -2 is 0xFFFE,
// giving 0xFF then 0xFE.
std::string netBytes(const Image& image)
{
    std::string bytes;
    for (int16_t v : image.v) {
        bytes += char(uint16_t(v) >> 8);
        bytes += char(v & 0xff);
    }
    return bytes;
}

// The value count comes from the byte length, not from nx and ny, so output of the wrong length
// gives an Image that compares unequal.
Image fromRaw(const std::string& bytes, int nx, int ny)
{
    Image image{nx, ny, std::vector<int16_t>(bytes.size() / 2)};
    memcpy(image.v.data(), bytes.data(), image.v.size() * 2);
    return image;
}

Image fromNet(const std::string& bytes, int nx, int ny)
{
    Image image{nx, ny, std::vector<int16_t>(bytes.size() / 2)};
    for (size_t k = 0; k < image.v.size(); k++)
        image.v[k] = int16_t(uint8_t(bytes[2 * k]) << 8 | uint8_t(bytes[2 * k + 1]));
    return image;
}

std::string card(const std::string& text)
{
    std::string c = text;
    // resize both pads short text with blanks and cuts text longer than 80 characters.
    c.resize(80, ' ');
    return c;
}

std::string fitsHeader(const std::vector<std::string>& cards)
{
    std::string header;
    for (const std::string& c : cards)
        header += card(c);
    header += card("END");
    // Rounds up to a whole block: six cards are 480 bytes, which becomes 2880; 37 cards are 2960
    // bytes, which becomes 5760.
    header.resize((header.size() + 2879) / 2880 * 2880, ' ');
    return header;
}

std::string fitsFile(const Image& image)
{
    std::string file = fitsHeader({"SIMPLE  =                    T",
        "BITPIX  =                   16", "NAXIS   =                    2",
        "NAXIS1  = " + std::to_string(image.ny), "NAXIS2  = " + std::to_string(image.nx)});
    file += netBytes(image);
    // The data is padded with zero bytes, not blanks. For example 6x11 gives 132 data bytes, and
    // 2880 + 132 rounds up to 5760.
    file.resize((file.size() + 2879) / 2880 * 2880, '\0');
    return file;
}

std::string be32(int32_t value)
{
    // Converting to uint32_t keeps the shifts well defined for negatives, so -1 becomes four 0xFF
    // bytes.
    uint32_t v = uint32_t(value);
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string packBits(const std::string& bits)
{
    std::string bytes;
    int n = 0;
    unsigned byte = 0;
    for (char c : bits) {
        if (c == ' ')
            continue;
        byte = byte << 1 | (c == '1');
        if (++n == 8) {
            bytes += char(byte);
            byte = 0;
            n = 0;
        }
    }
    // The leftover bits are moved to the top of the last byte. For example "0101 1" leaves 01011
    // with n = 5, and shifting by 3 gives 0x58.
    if (n > 0)
        bytes += char(byte << (8 - n));
    return bytes;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

void setHcmp(const char* format, int scale, int smooth, int nx, int ny, int verbose)
{
    // press_setopt takes verbose, smooth, scale, format, nx, ny in that order.
    press_setopt("HCMP", verbose, smooth, scale, format, nx, ny);
}
