// Interoperability with an independent hcompress (cfitsio): the same image
// gives the same stream, and each decoder reads the other's streams.
#include <gtest/gtest.h>

#include "cfitsioShim.h"
#include "compressTestKit.h"
#include "hcompressTestKit.h"

namespace {

class HcompressCfitsio : public CompressTest { };

struct Shape {
    int nx, ny;
};

// cfitsio's decoder is unreliable on 1xN images and reads 1x1 as 0; those
// shapes are covered by the hand-made streams instead.
const Shape kShapes[] = {{2, 2}, {3, 5}, {5, 3}, {37, 53}, {53, 37}, {64, 64}, {100, 7}, {7, 100},
    {2, 9}, {129, 130}, {512, 512}};
// Scales 0 and 1 must round-trip exactly, which the second test checks; 7 and 40 exercise the
// lossy digitizing path.
const int kScales[] = {0, 1, 7, 40};

std::string ourStream(const Image& image, int scale)
{
    // The raw bytes carry no header, so the width and height are passed along with the scale.
    // Smoothing only matters when decoding, so it stays 0 here.
    setHcmp("raw", scale, 0, image.nx, image.ny);
    Converted out = pressMemory("HCMP", rawBytes(image));
    EXPECT_EQ(out.code, 0) << messages();
    return out.data;
}

// Reads a big-endian 32-bit value byte by byte; for example, bytes 00 00 01 02 give 258.
int streamInt(const std::string& stream, size_t at)
{
    return int(uint32_t(uint8_t(stream[at])) << 24 | uint32_t(uint8_t(stream[at + 1])) << 16
        | uint32_t(uint8_t(stream[at + 2])) << 8 | uint32_t(uint8_t(stream[at + 3])));
}

Image ourDecode(const std::string& stream, int smooth)
{
    setHcmp("raw", 0, smooth);
    Converted out = unpressMemory("HCMP", stream);
    EXPECT_EQ(out.code, 0) << messages();
    // The decoded raw data has no dimensions, so they are read from the stream's own 4-byte fields
    // at offsets 2 and 6.
    return fromRaw(out.data, streamInt(stream, 2), streamInt(stream, 6));
}

TEST_F(HcompressCfitsio, SameImageGivesTheSameStream)
{
    // The seed advances for every image, so each shape and scale pair is tested on different data.
    uint32_t seed = 1;
    for (const Shape& s : kShapes) {
        for (int scale : kScales) {
            SCOPED_TRACE(std::to_string(s.nx) + "x" + std::to_string(s.ny) + " scale "
                + std::to_string(scale));
            // Each case runs twice, once on noise and once on a smooth image, which code quite
            // differently.
            for (const Image& image :
                {randomImage(s.nx, s.ny, seed++), smoothImage(s.nx, s.ny, seed++, 30)}) {
                std::string theirs, why;
                ASSERT_TRUE(cfitsioCompress(image, scale, &theirs, &why)) << why;
                // Comparing hex strings gives a readable diff when the streams part.
                EXPECT_EQ(hex(ourStream(image, scale)), hex(theirs));
            }
        }
    }
}

TEST_F(HcompressCfitsio, EachDecoderReadsTheOthersStreams)
{
    uint32_t seed = 100;
    for (const Shape& s : kShapes) {
        for (int scale : kScales) {
            for (int smooth : {0, 1}) {
                SCOPED_TRACE(std::to_string(s.nx) + "x" + std::to_string(s.ny) + " scale "
                    + std::to_string(scale) + " smooth " + std::to_string(smooth));
                Image image = smoothImage(s.nx, s.ny, seed++, 200);
                std::string ours = ourStream(image, scale);
                std::string theirs, why;
                ASSERT_TRUE(cfitsioCompress(image, scale, &theirs, &why)) << why;
                Image byThem;
                ASSERT_TRUE(cfitsioDecompress(ours, smooth, &byThem, &why)) << why;
                // Our decoder on their stream must match their decoder on our stream.
                EXPECT_EQ(ourDecode(theirs, smooth), byThem);
                // Only the lossless scales are also held to the starting image.
                if (scale <= 1) {
                    EXPECT_EQ(byThem, image);
                }
            }
        }
    }
}

} // namespace
