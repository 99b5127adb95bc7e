// Compression followed by decompression: exact at scales 0 and 1, within
// the scale otherwise, and a FITS file restored byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "compressTestKit.h"
#include "hcompressTestKit.h"

namespace {

class HcompressRoundTrip : public CompressTest { };

// The input bytes must match the named format: "net" images go through netBytes, and anything else
// goes through rawBytes.
std::string compress(const Image& image, const char* format, int scale)
{
    setHcmp(format, scale, 0, image.nx, image.ny);
    Converted out
        = pressMemory("HCMP", std::string(format) == "net" ? netBytes(image) : rawBytes(image));
    EXPECT_EQ(out.code, 0) << messages();
    return out.data;
}

// The caller supplies the dimensions because the decompressed bytes do not carry them.
Image decompress(const std::string& stream, const char* format, int smooth, int nx, int ny)
{
    setHcmp(format, 0, smooth);
    Converted out = unpressMemory("HCMP", stream);
    EXPECT_EQ(out.code, 0) << messages();
    return std::string(format) == "net" ? fromNet(out.data, nx, ny) : fromRaw(out.data, nx, ny);
}

struct Errors {
    int max = 0;
    double rms = 0;
};

// Returns the largest absolute difference and the root mean square difference. b is indexed with
// a's size, so the two images must hold equally many values. For example, differences of 3 and 4
// give a max of 4 and an rms of sqrt(12.5), about 3.54.
Errors errors(const Image& a, const Image& b)
{
    Errors e;
    double sum = 0;
    for (size_t k = 0; k < a.v.size(); k++) {
        int d = std::abs(int(a.v[k]) - int(b.v[k]));
        e.max = std::max(e.max, d);
        sum += double(d) * d;
    }
    e.rms = std::sqrt(sum / double(a.v.size()));
    return e;
}

TEST_F(HcompressRoundTrip, ScalesZeroAndOneAreExact)
{
    struct Shape {
        int nx, ny;
    } shapes[] = {
        {37, 53}, {53, 37}, {1, 64}, {64, 1}, {1, 1}, {2, 3}, {3, 2}, {1, 2}, {17, 1}, {512, 512}};
    uint32_t seed = 40;
    for (const Shape& s : shapes) {
        for (int scale : {0, 1}) {
            for (const char* format : {"raw", "net"}) {
                for (int smooth : {0, 1}) {
                    SCOPED_TRACE(std::to_string(s.nx) + "x" + std::to_string(s.ny) + " scale "
                        + std::to_string(scale) + " " + format + " smooth "
                        + std::to_string(smooth));
                    Image image = randomImage(s.nx, s.ny, seed++);
                    std::string stream = compress(image, format, scale);
                    EXPECT_EQ(decompress(stream, format, smooth, s.nx, s.ny), image);
                }
            }
        }
    }
}

TEST_F(HcompressRoundTrip, ExtremeValuesAreExact)
{
    // Blocks of -32768 beside 32767 give the largest sums and differences.
    Image image = constantImage(64, 48, 32767);
    // The index is i * 48 + j, so this marks a checkerboard of 8 by 4 tiles.
    for (int i = 0; i < 64; i++) {
        for (int j = 0; j < 48; j++) {
            if ((i / 8 + j / 4) % 2 == 0)
                image.v[size_t(i) * 48 + j] = -32768;
        }
    }
    EXPECT_EQ(decompress(compress(image, "raw", 0), "raw", 0, 64, 48), image);
}

TEST_F(HcompressRoundTrip, LargerScalesLoseAtMostTheScale)
{
    for (int noise : {0, 30}) {
        Image image = smoothImage(128, 96, 3, noise);
        // Starting at SIZE_MAX lets the first scale pass; after that, each coarser scale must give
        // a strictly shorter stream.
        size_t previous = SIZE_MAX;
        for (int scale : {2, 4, 16, 64}) {
            std::string stream = compress(image, "raw", scale);
            EXPECT_LT(stream.size(), previous) << "scale " << scale;
            previous = stream.size();
            for (int smooth : {0, 1}) {
                SCOPED_TRACE("noise " + std::to_string(noise) + " scale " + std::to_string(scale)
                    + " smooth " + std::to_string(smooth));
                Errors e = errors(decompress(stream, "raw", smooth, 128, 96), image);
                // At scale 16, for instance, no value may be off by more than 16, and the rms may
                // not exceed 4.5.
                EXPECT_LE(e.max, scale);
                EXPECT_LE(e.rms, scale / 4.0 + 0.5);
            }
        }
    }
}

TEST_F(HcompressRoundTrip, SmoothingHelpsOnASmoothImage)
{
    // Noise 0 keeps the image smooth, so smoothing should recover detail rather than invent it.
    Image image = smoothImage(128, 96, 3, 0);
    for (int scale : {4, 16, 64}) {
        SCOPED_TRACE(scale);
        std::string stream = compress(image, "raw", scale);
        double plain = errors(decompress(stream, "raw", 0, 128, 96), image).rms;
        double smoothed = errors(decompress(stream, "raw", 1, 128, 96), image).rms;
        EXPECT_LT(smoothed, plain);
    }
}

TEST_F(HcompressRoundTrip, OneBlockFitsFileIsRestoredByteForByte)
{
    // 24x30 values: 1440 bytes of data and 1440 of padding.
    const std::string file = fitsFile(randomImage(24, 30, 6));
    // 24 * 30 values of 2 bytes fill 1440 bytes, so the file is one header block plus one padded
    // data block.
    ASSERT_EQ(file.size(), 2u * 2880);
    setHcmp("fits", 0);
    Converted stream = pressMemory("HCMP", file);
    ASSERT_EQ(stream.code, 0) << messages();
    // Even a single block must shrink.
    EXPECT_LT(stream.data.size(), file.size());
    setHcmp("fits", 0);
    Converted back = unpressMemory("HCMP", stream.data);
    ASSERT_EQ(back.code, 0) << messages();
    EXPECT_EQ(back.data, file);
}

TEST_F(HcompressRoundTrip, OwnCallbacksCarryTheSameBytes)
{
    Image image = randomImage(40, 33, 8, -2000, 2000);
    setHcmp("raw", 0, 0, 40, 33);
    Converted memory = pressMemory("HCMP", rawBytes(image));
    setHcmp("raw", 0, 0, 40, 33);
    // The stream interface with callbacks must produce exactly the bytes of the in-memory call.
    Converted stream = pressStream("HCMP", rawBytes(image));
    ASSERT_EQ(stream.code, 0);
    EXPECT_EQ(stream.data, memory.data);
    // No dimensions are given because decompression takes them from the stream.
    setHcmp("raw", 0);
    Converted back = unpressStream("HCMP", stream.data);
    ASSERT_EQ(back.code, 0);
    EXPECT_EQ(fromRaw(back.data, 40, 33), image);
}

// A caller's reader may give fewer bytes than asked while input remains:
// cards, rows and stream fields must be gathered whole.
TEST_F(HcompressRoundTrip, AReaderThatSplitsItsInputChangesNothing)
{
    const std::string file = fitsFile(randomImage(57, 41, 12, -3000, 3000));
    setHcmp("fits", 0);
    const Converted stream = pressMemory("HCMP", file);
    ASSERT_EQ(stream.code, 0) << messages();
    // Segment sizes of 1, 3 and 79 split every 80-byte FITS card; the larger sizes split rows and
    // blocks.
    for (size_t segment : {1, 3, 79, 512, 1000, 1460}) {
        SCOPED_TRACE(segment);
        setHcmp("fits", 0);
        Converted packed = pressSegmented("HCMP", file, segment);
        EXPECT_EQ(packed.code, 0) << messages();
        // EXPECT_TRUE on == keeps a failure from printing both long binary strings.
        EXPECT_TRUE(packed.data == stream.data);
        setHcmp("fits", 0);
        // The reader is split on the decompression side too, so stream fields must also be
        // gathered whole.
        Converted back = unpressSegmented("HCMP", stream.data, segment);
        EXPECT_EQ(back.code, 0) << messages();
        EXPECT_TRUE(back.data == file);
    }
}

} // namespace
