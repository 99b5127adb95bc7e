// Hcompress decoder: output formats, FITS headers copied or generated,
// clamping and padding, and damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compressTestKit.h"
#include "hcompressTestKit.h"
#include "press.h"

namespace {

// The same two leading bytes that every hcompress stream here starts with.
const std::string kMagic = "\xDD\x99";

// Stream of a constant image: only the sum, no planes, the end code byte.
std::string constantStream(int nx, int ny, int scale, int sum)
{
    // The four zero bytes are the three plane counts and the end code, giving 2 + 16 + 4 = 22
    // bytes.
    return kMagic + be32(nx) + be32(ny) + be32(scale) + be32(sum) + std::string(4, '\0');
}

// The 36-card header written for a stream without one.
std::string generatedHeader(int nx, int ny)
{
    char naxis1[64], naxis2[64];
    // "NAXIS1  = " is 10 characters and %10d right-aligns the number to end at column 20. Twelve
    // blanks then put the slash in column 33. NAXIS1 holds ny and NAXIS2 holds nx.
    snprintf(naxis1, sizeof naxis1, "NAXIS1  = %10d            /", ny);
    snprintf(naxis2, sizeof naxis2, "NAXIS2  = %10d            /", nx);
    return fitsHeader({"SIMPLE  =                    T /Standard FITS format",
        "BITPIX  =         16            /Bits per pixel.",
        "NAXIS   =                    2 /Number of axes", naxis1, naxis2,
        "DATATYPE= 'INTEGER*2'            /"});
}

class Hdecompress : public CompressTest { };

TEST_F(Hdecompress, GeneratedHeaderCardsAreExact)
{
    // Columns counted by hand: values end in column 20 (BITPIX, NAXIS1/2) or
    // 30 (SIMPLE, NAXIS); the DATATYPE slash stands in column 34.
    const std::string h = generatedHeader(4, 3);
    EXPECT_EQ(h.substr(80, 48), "BITPIX  =         16            /Bits per pixel.");
    EXPECT_EQ(h.substr(3 * 80, 33), "NAXIS1  =          3            /");
    EXPECT_EQ(h.substr(5 * 80 + 33, 1), "/");

    setHcmp("fits", 0);
    Converted out = unpressMemory("HCMP", constantStream(4, 3, 0, 800));
    ASSERT_EQ(out.code, 0) << messages();
    // One header block plus 4 * 3 * 2 = 24 data bytes, padded to a second whole block.
    ASSERT_EQ(out.data.size(), 2u * 2880);
    EXPECT_EQ(out.data.substr(0, 2880), generatedHeader(4, 3));
}

// "hhh" decodes exactly as "raw". For "fits", 16 values take 32 bytes, so 2880 - 32 zero bytes
// complete the data block.
TEST_F(Hdecompress, OutputFormatsOfOneStream)
{
    // 4x4 of value 100 has the sum 800.
    const std::string stream = constantStream(4, 4, 0, 800);
    const Image image = constantImage(4, 4, 100);
    struct Case {
        const char* format;
        std::string expected;
    } cases[] = {
        {"raw", rawBytes(image)},
        {"hhh", rawBytes(image)},
        {"net", netBytes(image)},
        {"fits", generatedHeader(4, 4) + netBytes(image) + std::string(2880 - 32, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        setHcmp(c.format, 0);
        Converted out = unpressMemory("HCMP", stream);
        ASSERT_EQ(out.code, 0) << messages();
        EXPECT_EQ(hex(out.data), hex(c.expected));
    }
}

// The generated header has six cards plus END. The encoder copies those seven cards and then
// writes the same stream the raw input gave, so the sizes it read from the header match.
TEST_F(Hdecompress, GeneratedHeaderIsReadByTheEncoder)
{
    Image image = randomImage(5, 7, 11, -1000, 1000);
    setHcmp("raw", 0, 0, 5, 7);
    Converted stream = pressMemory("HCMP", rawBytes(image));
    setHcmp("fits", 0);
    Converted fits = unpressMemory("HCMP", stream.data);
    ASSERT_EQ(fits.code, 0);
    Converted again = pressMemory("HCMP", fits.data);
    ASSERT_EQ(again.code, 0) << messages();
    EXPECT_EQ(again.data, fits.data.substr(0, 7 * 80) + stream.data);
}

// A stream made from FITS input carries its cards, and decoding it as "fits" rebuilds the input
// file exactly. Decoding the same stream as "raw" drops the cards and gives only the values.
TEST_F(Hdecompress, StreamHeaderIsCopiedForFitsAndDroppedOtherwise)
{
    Image image = randomImage(3, 4, 12, -50, 50);
    const std::string file = fitsFile(image);
    setHcmp("fits", 0);
    Converted stream = pressMemory("HCMP", file);
    ASSERT_EQ(stream.code, 0);

    setHcmp("fits", 0);
    Converted fits = unpressMemory("HCMP", stream.data);
    ASSERT_EQ(fits.code, 0) << messages();
    EXPECT_EQ(fits.data, file); // cards, blank cards to 36, data, zero padding

    setHcmp("raw", 0);
    Converted raw = unpressMemory("HCMP", stream.data);
    ASSERT_EQ(raw.code, 0);
    EXPECT_EQ(raw.data, rawBytes(image));
}

// An empty format is replaced according to the stream: "raw" for a bare stream and "fits" for one
// that carries cards. The chosen name is written into local_press.format, where it remains after
// the call.
TEST_F(Hdecompress, EmptyFormatIsReplacedAndKept)
{
    Image image = constantImage(2, 2, 1);
    setHcmp("", 0);
    Converted raw = unpressMemory("HCMP", constantStream(2, 2, 0, 4));
    ASSERT_EQ(raw.code, 0);
    EXPECT_EQ(raw.data, rawBytes(image));
    EXPECT_STREQ(local_press.format, "raw");

    setHcmp("fits", 0);
    Converted stream = pressMemory("HCMP", fitsFile(image));
    setHcmp("", 0);
    Converted fits = unpressMemory("HCMP", stream.data);
    ASSERT_EQ(fits.code, 0);
    EXPECT_EQ(fits.data, fitsFile(image));
    EXPECT_STREQ(local_press.format, "fits");
}

TEST_F(Hdecompress, ValuesOutsideSixteenBitsAreClamped)
{
    // A 1x1 image is its sum.
    for (int sum : {40000, -40000, 32767, -32768}) {
        SCOPED_TRACE(sum);
        setHcmp("net", 0);
        Converted out = unpressMemory("HCMP", constantStream(1, 1, 0, sum));
        ASSERT_EQ(out.code, 0);
        int expected = sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum;
        EXPECT_EQ(fromNet(out.data, 1, 1).at(0, 0), expected);
    }
}

TEST_F(Hdecompress, FitsDataIsPaddedToWholeBlocks)
{
    struct Case {
        int nx, ny;
        size_t padding_values;
    } cases[] = {{24, 30, 720}, {40, 36, 0}, {1, 1, 1439}, {1, 1441, 1439}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny));
        setHcmp("fits", 0);
        Converted out = unpressMemory("HCMP", constantStream(c.nx, c.ny, 0, 0));
        ASSERT_EQ(out.code, 0);
        size_t values = size_t(c.nx) * c.ny;
        ASSERT_EQ(out.data.size(), 2880 + 2 * (values + c.padding_values));
        EXPECT_EQ(out.data.substr(2880 + 2 * values), std::string(2 * c.padding_values, '\0'));
    }
}

TEST_F(Hdecompress, SmoothingChangesNothingAtScalesZeroAndOne)
{
    Image image = smoothImage(33, 40, 5, 50);
    // Encoding uses no smoothing and decoding turns smoothing on through the third setHcmp
    // argument. At scales 0 and 1 the decoded image must still equal the input exactly.
    for (int scale : {0, 1}) {
        SCOPED_TRACE(scale);
        setHcmp("raw", scale, 0, 33, 40);
        Converted stream = pressMemory("HCMP", rawBytes(image));
        setHcmp("raw", 0, 1);
        Converted out = unpressMemory("HCMP", stream.data);
        ASSERT_EQ(out.code, 0);
        EXPECT_EQ(fromRaw(out.data, 33, 40), image);
    }
}

TEST_F(Hdecompress, DirectlyWrittenPlanesDecode)
{
    // The 2x2 image [[1 2] [3 4]] with its planes in the direct form: a
    // 1x1 quadrant's plane is mode 0000 and one 4-bit value.
    const std::string stream = kMagic + be32(2) + be32(2) + be32(0) + be32(12)
        + std::string("\0\3\0", 3)
        + packBits("0000 0000  0000 1000  0000 0000 " // quadrant 1: 2 = 010
                   "0000 1000  0000 0000  0000 0000 " // quadrant 2: 4 = 100
                   "0000")
        + packBits("00");
    // This stream holds the same values as the coded 2x2 stream in the encoder tests, so both
    // plane forms must decode to the same image.
    setHcmp("raw", 0);
    Converted out = unpressMemory("HCMP", stream);
    ASSERT_EQ(out.code, 0) << messages();
    EXPECT_EQ(fromRaw(out.data, 2, 2), (Image{2, 2, {1, 2, 3, 4}}));
}

TEST_F(Hdecompress, VerboseReportsTheSettings)
{
    setHcmp("net", 0, 1, 512, 512, 1);
    Converted out = unpressMemory("HCMP", constantStream(3, 2, 25, 0));
    ASSERT_EQ(out.code, 0);
    // Note the two blanks before "scale" in the expected verbose line.
    EXPECT_EQ(messages(), "(pr1)   Smoothing: 1, image size: 3x2,  scale: 25, output format: net.");
}

struct DamageCase {
    const char* name;
    std::string stream;
    const char* format;
    int code;
    std::string text;
};

// head is 18 bytes: the magic bytes and four size fields, with no plane counts. A bad first byte
// pair, a short or non-SIMPLE first card, zero or negative sizes, and too many planes are all
// refused as an unsupported format (-13). 65536 * 65536 values need 2^33 bytes, beyond 32-bit
// counts, so that case fails allocation (-17). A read past the end inside the plane decoder is
// reported with its own -7 as the mode code. "cut in the signs" carries the complete planes of the
// 2x2 case but no sign byte.
std::vector<DamageCase> damageCases()
{
    const std::string head = kMagic + be32(2) + be32(2) + be32(0) + be32(12);
    const std::string planes = std::string("\0\3\0", 3);
    const std::string fmt = "(pr-13)  Hcompress output format is not supported.";
    const std::string eoi = "(pr-7)  Unexpected end of input detected.";
    return {
        {"empty input", "", "raw", -7, eoi},
        {"wrong magic", "\xDD\x98" + head.substr(2) + planes, "raw", -13, fmt},
        {"SI and a short card", "SIMPLE  = T", "raw", -13, fmt},
        {"first card not SIMPLE", card("SIZE    = 1"), "raw", -13, fmt},
        {"header without END", card("SIMPLE  = T") + card("NAXIS = 2"), "fits", -7, eoi},
        {"no rows", kMagic + be32(0) + be32(2) + be32(0) + be32(0) + std::string(4, '\0'), "raw",
            -13, fmt},
        {"negative width", kMagic + be32(2) + be32(-3) + be32(0) + be32(0) + std::string(4, '\0'),
            "raw", -13, fmt},
        {"more values than 32-bit byte counts hold",
            kMagic + be32(65536) + be32(65536) + be32(0) + be32(0), "raw", -17,
            "(pr-17)  Memory allocation failure."},
        {"a side longer than any encoder writes",
            kMagic + be32(2097160) + be32(8) + be32(0) + be32(0) + std::string(3, '\xff'), "fits",
            -13, fmt},
        {"32 planes", head + std::string("\0\40\0", 3), "raw", -13, fmt},
        {"cut in the sizes", head.substr(0, 9), "raw", -7, eoi},
        {"cut before the plane counts", head, "raw", -7, eoi},
        {"plane mode 5", head + planes + packBits("0101"), "raw", -4,
            "(pr-4)   code 5 in hdecompress qtree decode."},
        {"end of input read as a mode", head + planes, "raw", -4,
            "(pr-4)   code -7 in hdecompress qtree decode."},
        // mode 1111, then 1111 of a code that needs more bits
        {"cut inside a code", head + planes + packBits("1111 1111"), "raw", -7, eoi},
        {"end code not 0", head + std::string(3, '\0') + packBits("0001"), "raw", -1,
            "(pr-1)   bit plane in hdecompress."},
        {"no end code", head + std::string(3, '\0'), "raw", -1,
            "(pr-1)   bit plane in hdecompress."},
        {"cut in the signs",
            head + planes
                + packBits(
                    "1111 111110 1111 011 1111 111110 1111 011 1111 111110 1111 111110 0000"),
            "raw", -7, eoi},
        {"unknown output format", head + std::string(4, '\0'), "tiff", -13, fmt},
    };
}

TEST_F(Hdecompress, DamagedStreamsAreRefusedWithTheirText)
{
    // The message buffer is cleared per case, so messages() holds only that case's text.
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.name);
        msg_clear(pr_msg);
        setHcmp(c.format, 0);
        Converted out = unpressMemory("HCMP", c.stream);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(messages(), c.text);
    }
}

TEST_F(Hdecompress, OneByNImageDecodes)
{
    // Quadrants 2 and 3 of a 1xN image have no rows; the shared plane count
    // still codes quadrant 2's (empty) planes.
    for (int ny : {2, 3, 64, 65}) {
        SCOPED_TRACE(ny);
        Image image = randomImage(1, ny, uint32_t(ny));
        // Each size is run both as a single row and as a single column holding the same values.
        for (Image shape : {image, Image{ny, 1, image.v}}) {
            setHcmp("raw", 0, 0, shape.nx, shape.ny);
            Converted stream = pressMemory("HCMP", rawBytes(shape));
            ASSERT_EQ(stream.code, 0);
            setHcmp("raw", 0);
            Converted out = unpressMemory("HCMP", stream.data);
            ASSERT_EQ(out.code, 0) << messages();
            EXPECT_EQ(fromRaw(out.data, shape.nx, shape.ny), shape);
        }
    }
}

// The stream is built from FITS input at scale 3, so it carries cards. Every strict prefix must
// fail with a negative code in both output formats, with smoothing on. The full length is excluded
// by the loop bound. This test goes through unpressStream instead of the memory call.
TEST_F(Hdecompress, EveryCutOfAStreamFailsCleanly)
{
    Image image = randomImage(13, 21, 9);
    setHcmp("fits", 3, 0);
    Converted stream = pressMemory("HCMP", fitsFile(image));
    ASSERT_EQ(stream.code, 0);
    for (size_t cut = 0; cut < stream.data.size(); cut++) {
        SCOPED_TRACE(cut);
        for (const char* format : {"fits", "raw"}) {
            setHcmp(format, 0, 1);
            Converted out = unpressStream("HCMP", stream.data.substr(0, cut));
            EXPECT_LT(out.code, 0);
            if (strcmp(format, "raw") == 0) {
                EXPECT_EQ(out.data, ""); // no image data is written
            }
        }
    }
}

// Each round writes a well-formed head with sizes 1 to 40, scale 0 to 63, a random sum and plane
// counts below 32, then up to 599 random bytes. Any failure code is allowed. A success must
// produce exactly nx * ny 16-bit values.
TEST_F(Hdecompress, RandomBitsAfterAValidStartNeverCrash)
{
    std::mt19937 g(77);
    for (int round = 0; round < 300; round++) {
        int nx = 1 + int(g() % 40), ny = 1 + int(g() % 40);
        std::string stream = kMagic + be32(nx) + be32(ny) + be32(int(g() % 64)) + be32(int(g()));
        for (int k = 0; k < 3; k++)
            stream += char(g() % 32);
        stream += randomData(g() % 600, g());
        setHcmp("raw", 0, int(g() % 2));
        Converted out = unpressMemory("HCMP", stream);
        if (out.code == 0) {
            EXPECT_EQ(out.data.size(), size_t(nx) * ny * 2);
        }
    }
}

} // namespace
