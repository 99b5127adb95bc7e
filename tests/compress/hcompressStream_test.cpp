// Hcompress encoder: exact streams of small images worked out by hand, the
// FITS header reader, and refused inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compressTestKit.h"
#include "hcompressTestKit.h"
#include "press.h"

namespace {

// Every expected stream in this file begins with these two bytes.
const std::string kMagic = "\xDD\x99";

// Builds the fixed stream head: the two magic bytes, four big-endian 32-bit fields (nx, ny, scale,
// sum), then three single bytes, which the 2x2 cases set to the plane counts 0, 3, 0. That is 2 +
// 16 + 3 = 21 bytes.
std::string streamHead(int nx, int ny, int scale, int sum, int p0, int p1, int p2)
{
    return kMagic + be32(nx) + be32(ny) + be32(scale) + be32(sum) + char(p0) + char(p1) + char(p2);
}

class HcompressStream : public CompressTest { };

// One exact-output case. name labels the failure through SCOPED_TRACE, and expected is the whole
// stream byte for byte.
struct HandCase {
    const char* name;
    Image image;
    int scale;
    std::string expected;
};

// A constant image of value c and log2n levels has the sum c * 2^(log2n + 1)
// and no other coefficient.
// 2x2 [[1 2] [3 4]]: sum 10 -> 12 after rounding, hy 2, hx 4, hc 0; the
// quadrants 1 and 2 take 3 planes. Per plane: mode 1111, then code 011 (8)
// or code 111110 (0). 2x2 [[4 3] [2 1]] has the same magnitudes, negative.
const std::string kTwoByTwoBits = "1111 111110  1111 011  1111 111110 " // quadrant 1: 2 = 010
                                  "1111 011  1111 111110  1111 111110 " // quadrant 2: 4 = 100
                                  "0000";

// The two 2x2 cases append packBits of the planes and packBits of the signs separately, so the
// signs start on a fresh byte. The planes are 27 + 27 + 4 = 58 bits, padded with six 0 bits to 8
// bytes. The sign bits "00" or "11" then fill a ninth byte.
std::vector<HandCase> handCases()
{
    return {
        {"1x1 keeps the value as the sum", constantImage(1, 1, 1234), 0,
            streamHead(1, 1, 0, 1234, 0, 0, 0) + '\0'},
        {"1x1 sum is rounded by the scale", constantImage(1, 1, 1234), 10,
            streamHead(1, 1, 10, 123, 0, 0, 0) + '\0'},
        {"1x1 negative sum rounds away from zero", constantImage(1, 1, -15), 10,
            streamHead(1, 1, 10, -1, 0, 0, 0) + '\0'},
        {"4x4 of 100 has sum 800", constantImage(4, 4, 100), 0,
            streamHead(4, 4, 0, 800, 0, 0, 0) + '\0'},
        {"odd 3x5 constant", constantImage(3, 5, -7), 1,
            streamHead(3, 5, 1, -7 * 16, 0, 0, 0) + '\0'},
        {"2x2 positive differences", Image{2, 2, {1, 2, 3, 4}}, 0,
            streamHead(2, 2, 0, 12, 0, 3, 0) + packBits(kTwoByTwoBits) + packBits("00")},
        {"2x2 negative differences", Image{2, 2, {4, 3, 2, 1}}, 0,
            streamHead(2, 2, 0, 12, 0, 3, 0) + packBits(kTwoByTwoBits) + packBits("11")},
    };
}

TEST_F(HcompressStream, SmallImagesGiveTheStreamsWorkedOutByHand)
{
    // Each case compresses its image from host-order bytes and then, when the scale allows,
    // decodes the expected stream back.
    for (const HandCase& c : handCases()) {
        SCOPED_TRACE(c.name);
        setHcmp("raw", c.scale, 0, c.image.nx, c.image.ny);
        Converted out = pressMemory("HCMP", rawBytes(c.image));
        ASSERT_EQ(out.code, 0) << messages();
        // Both sides go through hex so that a mismatch shows which byte differs.
        EXPECT_EQ(hex(out.data), hex(c.expected));
        // The hand streams decode back to the image (scales 0 and 1 are exact).
        if (c.scale < 2) {
            // No sizes are given here, so the default 512x512 options stand. The decoded image
            // still matches, which shows the decoder takes nx and ny from the stream head.
            setHcmp("raw", 0);
            Converted back = unpressMemory("HCMP", c.expected);
            ASSERT_EQ(back.code, 0) << messages();
            EXPECT_EQ(fromRaw(back.data, c.image.nx, c.image.ny), c.image);
        }
    }
}

// "net" input is read most significant byte first, so 0x80 0x00 is -32768. The 1x1 sum is that
// value unscaled. 21 head bytes plus the end code byte make 22.
TEST_F(HcompressStream, OneByOneStreamIsTwentyTwoBytes)
{
    setHcmp("net", 0, 0, 1, 1);
    Converted out = pressMemory("HCMP", std::string("\x80\x00", 2));
    ASSERT_EQ(out.code, 0);
    EXPECT_EQ(out.data.size(), 22u);
    EXPECT_EQ(hex(out.data), hex(streamHead(1, 1, 0, -32768, 0, 0, 0) + '\0'));
}

// The same values given in host order and in most-significant-first order must give byte-identical
// streams, so byte order affects only reading.
TEST_F(HcompressStream, NetAndRawInputsGiveTheSameStream)
{
    Image image = randomImage(9, 14, 3);
    setHcmp("raw", 0, 0, 9, 14);
    Converted raw = pressMemory("HCMP", rawBytes(image));
    setHcmp("net", 0, 0, 9, 14);
    Converted net = pressMemory("HCMP", netBytes(image));
    ASSERT_EQ(raw.code, 0);
    ASSERT_EQ(net.code, 0);
    EXPECT_EQ(raw.data, net.data);
}

// fitsFile writes five cards and END, padded with blank cards to 2880 bytes. Only the first 6 * 80
// bytes reappear, followed directly by the same stream the raw input gives. The options ask for
// 1x1, so matching the 6x11 raw stream shows the header's NAXIS values win.
TEST_F(HcompressStream, FitsInputCopiesTheCardsThroughEndThenTheRawStream)
{
    Image image = randomImage(6, 11, 4, -300, 300);
    setHcmp("raw", 0, 0, 6, 11);
    Converted raw = pressMemory("HCMP", rawBytes(image));
    setHcmp("fits", 0, 0, 1, 1); // sizes come from the header
    Converted fits = pressMemory("HCMP", fitsFile(image));
    ASSERT_EQ(fits.code, 0) << messages();
    std::string cards = fitsFile(image).substr(0, 6 * 80); // five cards and END
    EXPECT_EQ(fits.data, cards + raw.data);
}

// The zero byte at index 10 and everything after it in the card come out as blanks, so the 'x' at
// index 12 is lost too. The first ten characters "COMMENT he" survive.
TEST_F(HcompressStream, ZeroByteInACardBlanksTheRestOfIt)
{
    Image image = constantImage(2, 2, 5);
    std::string file = fitsFile(image);
    std::string note = card("COMMENT hello");
    note[10] = '\0';
    note[12] = 'x';
    // The five image cards fill cards 0 to 4, and card 5 was END. The note takes END's place and
    // END is written again at card 6, still inside the first block.
    file.replace(5 * 80, 80, note); // the END card moves down one
    file.replace(6 * 80, 80, card("END"));
    setHcmp("fits", 0);
    Converted out = pressMemory("HCMP", file);
    ASSERT_EQ(out.code, 0) << messages();
    EXPECT_EQ(out.data.substr(5 * 80, 80), card("COMMENT he"));
}

// One header the encoder must refuse, with the exact message expected. fitsHeader supplies END and
// the blank cards.
struct HeaderCase {
    const char* name;
    std::vector<std::string> cards; // END and blocking added
    std::string text;
};

// Missing sizes, a zero size and a side of 32769 all give the same pr-19 text. A non-numeric value
// gives pr-8, which quotes the whole 80-character card after a newline and eight blanks.
std::vector<HeaderCase> headerCases()
{
    const std::string simple = "SIMPLE  =                    T";
    const std::string bitpix = "BITPIX  =                   16";
    const std::string naxis = "NAXIS   =                    2";
    const std::string naxis1 = "NAXIS1  =                    4";
    const std::string naxis2 = "NAXIS2  =                    4";
    return {
        {"three axes", {simple, bitpix, "NAXIS   =                    3", naxis1, naxis2},
            "(pr-9)  The image is not 2 dimensional."},
        {"no NAXIS1", {simple, bitpix, naxis, naxis2},
            "(pr-19)  hcompress only supports 2 axis fits files."},
        {"no NAXIS2", {simple, bitpix, naxis, naxis1},
            "(pr-19)  hcompress only supports 2 axis fits files."},
        {"NAXIS1 of 0", {simple, bitpix, naxis, "NAXIS1  =                    0", naxis2},
            "(pr-19)  hcompress only supports 2 axis fits files."},
        {"side above 32768", {simple, bitpix, naxis, naxis1, "NAXIS2  =                32769"},
            "(pr-19)  hcompress only supports 2 axis fits files."},
        {"NAXIS1 without a number", {simple, bitpix, naxis, "NAXIS1  = 'four'", naxis2},
            "(pr-8)  Error reading fits header line:\n        " + card("NAXIS1  = 'four'")},
        {"8-bit data", {simple, "BITPIX  =                    8", naxis, naxis1, naxis2},
            "(pr-12)  The type of the image data is not 'INTEGER*2'."},
        {"float data", {simple, "BITPIX  =                  -32", naxis, naxis1, naxis2},
            "(pr-12)  The type of the image data is not 'INTEGER*2'."},
        {"DATATYPE not INTEGER*2", {simple, bitpix, naxis, naxis1, naxis2, "DATATYPE= 'REAL*4'"},
            "(pr-12)  The type of the image data is not 'INTEGER*2'."},
        {"PSIZE not 0", {simple, bitpix, naxis, naxis1, naxis2, "PSIZE   =                    1"},
            "(pr-10)  The fits file contains groups, and cannot be compressed."},
        {"GCOUNT above 1",
            {simple, bitpix, naxis, naxis1, naxis2, "GCOUNT  =                    2"},
            "(pr-10)  The fits file contains groups, and cannot be compressed."},
    };
}

TEST_F(HcompressStream, UnusableHeadersAreRefusedWithTheirText)
{
    // Every refusal returns -8 whatever the message number. msg_clear empties the message buffer
    // so that messages() holds only this case's text.
    for (const HeaderCase& c : headerCases()) {
        SCOPED_TRACE(c.name);
        msg_clear(pr_msg);
        setHcmp("fits", 0); // options give 512x512, which a missing size must not borrow
        // A full block of zero data follows the header, so any refusal comes from the header and
        // not from missing data.
        std::string file = fitsHeader(c.cards) + std::string(2880, '\0');
        Converted out = pressMemory("HCMP", file);
        EXPECT_EQ(out.code, -8);
        EXPECT_EQ(messages(), c.text);
    }
}

TEST_F(HcompressStream, AcceptedHeaderCardsOfOtherForms)
{
    // DATATYPE read at columns 12-20 (the quote not examined); GCOUNT 1 and
    // PSIZE 0 pass; a header without BITPIX is read as 16-bit.
    Image image = constantImage(4, 4, 9);
    // Seven cards plus END make eight, so the stream starts at byte 8 * 80. The sum is 9 * 2^3 =
    // 72 for a constant 4x4 image.
    std::string file = fitsHeader({"SIMPLE  =                    T",
                           "NAXIS   =                    2", "NAXIS1  =                    4",
                           "NAXIS2  =                    4", "DATATYPE= xINTEGER*2'",
                           "GCOUNT  =                    1", "PSIZE   =                    0"})
        + netBytes(image);
    setHcmp("fits", 0);
    Converted out = pressMemory("HCMP", file);
    ASSERT_EQ(out.code, 0) << messages();
    EXPECT_EQ(out.data.substr(8 * 80), streamHead(4, 4, 0, 9 * 8, 0, 0, 0) + '\0');
}

// Each cut is refused as incomplete: no input, one card, the middle of END, just after END, and
// one byte short of the block. The header must therefore be a whole 2880-byte block even when END
// has already been read.
TEST_F(HcompressStream, HeaderCutShortIsIncomplete)
{
    const std::string header = fitsHeader({"SIMPLE  =                    T",
        "BITPIX  =                   16", "NAXIS   =                    2",
        "NAXIS1  =                    4", "NAXIS2  =                    4"});
    for (size_t cut : {size_t(0), size_t(80), size_t(5 * 80 + 40), size_t(6 * 80), size_t(2879)}) {
        SCOPED_TRACE(cut);
        msg_clear(pr_msg);
        setHcmp("fits", 0);
        Converted out = pressMemory("HCMP", header.substr(0, cut));
        EXPECT_EQ(out.code, -8);
        EXPECT_EQ(messages(), "(pr-11)  The fits header is incomplete.");
    }
}

// A 4x4 image needs 32 bytes, so 31 ends early. "hhh" is accepted by the decoder but refused here.
// A zero or negative size and a side of 32769 fail as an allocation failure (-17). The 65538 bytes
// are exactly 1 * 32769 * 2, so that refusal comes from the size and not from short input.
TEST_F(HcompressStream, RawInputProblems)
{
    struct Case {
        const char* name;
        const char* format;
        int nx, ny;
        size_t bytes;
        int code;
        const char* text;
    } cases[] = {
        {"a row cut short", "raw", 4, 4, 31, -7, "(pr-7)  Unexpected end of input detected."},
        {"no input", "net", 4, 4, 0, -7, "(pr-7)  Unexpected end of input detected."},
        {"decoder-only format", "hhh", 4, 4, 32, -13,
            "(pr-13)  Hcompress output format is not supported."},
        {"empty format", "", 4, 4, 32, -13, "(pr-13)  Hcompress output format is not supported."},
        {"no rows", "raw", 0, 4, 32, -17, "(pr-17)  Memory allocation failure."},
        {"negative width", "raw", 4, -1, 32, -17, "(pr-17)  Memory allocation failure."},
        {"side above 32768", "raw", 1, 32769, 65538, -17, "(pr-17)  Memory allocation failure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msg_clear(pr_msg);
        setHcmp(c.format, 0, 0, c.nx, c.ny);
        // The input is filled with 0x01 bytes; only its length matters to these cases.
        Converted out = pressMemory("HCMP", std::string(c.bytes, '\1'));
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(messages(), c.text);
    }
}

// 32768 is the largest accepted side, one below the refused 32769 above. The round trip at scale 0
// must be exact.
TEST_F(HcompressStream, LongestSideIsAccepted)
{
    Image image = randomImage(1, 32768, 8);
    setHcmp("raw", 0, 0, 1, 32768);
    Converted out = pressMemory("HCMP", rawBytes(image));
    ASSERT_EQ(out.code, 0) << messages();
    setHcmp("raw", 0);
    Converted back = unpressMemory("HCMP", out.data);
    ASSERT_EQ(back.code, 0) << messages();
    EXPECT_EQ(fromRaw(back.data, 1, 32768), image);
}

// A constant 4x4 image gives a 22-byte stream, and 22 * 8 = 176 bits. Spread over 16 pixels that
// is 11 bits per pixel. 16-bit input divided by 11 is about 1.45, printed as 1.5. The sixth
// setHcmp argument turns verbose on.
TEST_F(HcompressStream, VerboseReportsBitsPerPixel)
{
    // 8 bits of end code and padding, no signs, 168 bits of header: 176.
    setHcmp("raw", 0, 0, 4, 4, 1);
    Converted out = pressMemory("HCMP", rawBytes(constantImage(4, 4, 3)));
    ASSERT_EQ(out.code, 0);
    EXPECT_EQ(messages(), "(pr2)  11.0000 bits/pixel, compression factor   1.5.");
}

} // namespace
