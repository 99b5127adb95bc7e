// ULDA spectrum decompression: header cards, table rows, epsilon runs,
// padding, and records that cannot be converted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "compressTestKit.h"
#include "hcompressTestKit.h"
#include "press.h"

namespace {

// The descriptive record's fields; written in host byte order.
struct Record {
    // Defaults that produce the cards of primaryHeader and the TZERO and TSCAL values of
    // tableHeader.
    double wave_start = 1150.0, wave_step = 1.5, flux_step = 0.25, flux_offset = 10.0;
    double exposure = 1234.5;
    // nbands is the number of table rows; neps is the number of epsilon bytes after the flux
    // values.
    int32_t ra = 123456, dec = -54321, nbands = 3, neps = 1;
    std::string comment = "low dispersion", object = "HD 12345", date = "1986-03-14";
    std::string image = "12345", camera = "SWP", expcode = "EX1";
    char aperture = 'L', object_class = 'S';
};

template <typename T> void put(std::string& rec, size_t at, T value)
{
    // memcpy writes the value's bytes in host order at any offset, with no alignment needed.
    memcpy(&rec[at], &value, sizeof value);
}

// A text slot: the text, then zero bytes to the slot's end.
void putText(std::string& rec, size_t at, size_t size, const std::string& text)
{
    // A text of exactly size bytes fills the slot with no zero byte after it; a longer one is cut
    // to size.
    rec.replace(at, size, (text + std::string(size, '\0')).substr(0, size));
}

std::string recordBytes(const Record& r)
{
    // Five doubles sit from offset 4, four int32 values from 44, text slots from 60, and single
    // characters at 182 and 184.
    std::string rec(189, '\x5a'); // bytes not read are left non-zero
    put(rec, 4, r.wave_start);
    put(rec, 12, r.wave_step);
    put(rec, 20, r.flux_step);
    put(rec, 28, r.flux_offset);
    put(rec, 36, r.exposure);
    put(rec, 44, r.ra);
    put(rec, 48, r.dec);
    put(rec, 52, r.nbands);
    put(rec, 56, r.neps);
    putText(rec, 60, 72, r.comment);
    putText(rec, 141, 17, r.object);
    putText(rec, 158, 10, r.date);
    putText(rec, 168, 6, r.image);
    putText(rec, 174, 4, r.camera);
    putText(rec, 178, 4, r.expcode);
    rec[182] = r.aperture;
    rec[184] = r.object_class;
    return rec;
}

// Name, "= " and value fill columns 1-40; "/ " and the comment follow.
std::string kv(const std::string& left, const std::string& comment)
{
    std::string c = left;
    // Padding the left part to 40 columns puts the slash in column 41 whenever the value fits.
    c.resize(40, ' ');
    return card(c + "/ " + comment);
}

std::string blocks(const std::vector<std::string>& cards)
{
    std::string text;
    for (const std::string& c : cards)
        text += c;
    // Rounds up to whole 2880-byte blocks filled with spaces; 17 cards make 1360 characters and so
    // one block.
    text.resize((text.size() + 2879) / 2880 * 2880, ' ');
    return text;
}

std::string primaryHeader()
{
    // The header expected for the default Record: one card per field, then the comment text.
    return blocks({
        kv("SIMPLE  = T", "Standard FITS format"),
        kv("BITPIX  = 8", "8 bits per pixel."),
        kv("NAXIS   = 0", ""),
        kv("EXTEND  = T", "There is a binary table extension."),
        kv("RA      = 123456", ""),
        kv("DEC     = -54321", ""),
        "CAMERA  = 'SWP                         '/ Camera idenifier                      ",
        kv("IMAGE   = 12345", "Image number"),
        kv("APERTURE= 'L       '", "Aperture id"),
        kv("DISPERSN= 'LOW                         '", "Camera idenifier"),
        kv("DATE    = '1986-03-14                  '", "Observation date"),
        kv("EXPOSURE= 1.2345000000E+03", "Exposure time (sec)"),
        kv("EXPCODE = 'EX1                         '", "Exposure code"),
        kv("OBJECT  = 'HD 12345                    '", "Object id"),
        kv("CLASS   = 'S       '", "Aperture id"),
        card("COMMENT low dispersion"),
        card("END"),
    });
}

std::string tableHeader(int nbands)
{
    return blocks({
        kv("XTENSION= 'BINTABLE'", "Binary table extension"),
        kv("BITPIX  = 8", "8 bits per pixel"),
        kv("NAXIS   = 2", ""),
        kv("NAXIS1  = 5", ""),
        kv("NAXIS2  = " + std::to_string(nbands), "Number of spectral bands"),
        kv("PCOUNT  = 0", ""),
        kv("GCOUNT  = 1", ""),
        kv("TFIELDS = 3", ""),
        kv("TFORM1  = 'I       '", "Wavelength"),
        kv("TTYPE1  = 'Wavelength                  '", "Wavelength"),
        kv("TUNIT1  = 'Angstroms                   '", "Wavelength"),
        kv("TZERO1  = 1.1500000000E+03", "Starting Wavelength"),
        kv("TSCAL1  = 1.5000000000E+00", "Wavelength increment"),
        kv("TFORM2  = 'I       '", "Flux"),
        kv("TTYPE2  = 'Flux                        '", "Flux"),
        kv("TZERO2  = 1.0000000000E+01", "Flux offset"),
        kv("TSCAL2  = 2.5000000000E-01", "Flux increment"),
        kv("TFORM3  = 'B       '", "Epsilon"),
        kv("TTYPE3  = 'Epsilon                     '", "Epsilon"),
        card("END"),
    });
}

class Ulda : public CompressTest { };

TEST_F(Ulda, ThreeBandsWithOneRunOfEpsilons)
{
    // The epsilon byte 0x1d holds a run of 3 in its upper five bits and the value 5 in its lower
    // three, so every row gets 5.
    Record r;
    const std::string input
        = recordBytes(r) + bytes({0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5}) + bytes({0x1d});
    Converted out = unpressMemory("ULDA", input);
    ASSERT_EQ(out.code, 0) << messages();
    // Two header blocks plus one data block holding 15 bytes of rows.
    ASSERT_EQ(out.data.size(), 3u * 2880);
    EXPECT_EQ(out.data.substr(0, 2880), primaryHeader());
    EXPECT_EQ(out.data.substr(2880, 2880), tableHeader(3));
    // index (16 bits, high byte first), the two flux bytes, the epsilon
    EXPECT_EQ(hex(out.data.substr(5760, 15)),
        "0000f0f105"
        "0001f2f305"
        "0002f4f505");
    // The data block is zero-filled after the last row.
    EXPECT_EQ(out.data.substr(5760 + 15), std::string(2880 - 15, '\0'));
}

TEST_F(Ulda, EpsilonRuns)
{
    // Runs fill rows in order from row 0, and a run of 0 fills none. A run reaching past row 2 is
    // cut, so 0xff sets all three rows to 7 and the 0x09 after it changes nothing.
    struct Case {
        const char* name;
        std::string eps;
        std::string values; // epsilon of each of 3 rows
    } cases[] = {
        {"run 3 of 5", bytes({0x1d}), "\5\5\5"},
        {"run 1 of 5", bytes({0x0d}), std::string("\5\0\0", 3)},
        {"run 0 changes nothing", bytes({0x05, 0x0b}), std::string("\3\0\0", 3)},
        {"runs follow each other", bytes({0x0d, 0x12}), "\5\2\2"},
        {"a run past the last row is cut", bytes({0xff, 0x09}), "\7\7\7"},
        {"no epsilon bytes", "", std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        r.neps = int32_t(c.eps.size());
        // Six flux bytes give three rows, and neps counts exactly the epsilon bytes supplied.
        Converted out = unpressMemory("ULDA", recordBytes(r) + std::string(6, '\1') + c.eps);
        ASSERT_EQ(out.code, 0) << messages();
        std::string values;
        // The epsilon is the fifth byte of each five-byte row after the two header blocks.
        for (int k = 0; k < 3; k++)
            values += out.data[5760 + 5 * k + 4];
        EXPECT_EQ(hex(values), hex(c.values));
    }
}

TEST_F(Ulda, TableSizesAndPadding)
{
    // 576 rows of 5 bytes fill one block exactly, and 577 need a second. 32767 rows take 163835
    // bytes, or 57 blocks, with last index 32766. No rows still yields one zero-filled data block.
    struct Case {
        int32_t nbands;
        size_t size; // whole output
        const char* last_index; // of the last row
    } cases[] = {{576, 3 * 2880, "023f"}, {577, 4 * 2880, "0240"}, {0, 3 * 2880, ""},
        {32767, 2 * 2880 + 57 * 2880, "7ffe"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nbands);
        Record r;
        r.nbands = c.nbands;
        r.neps = 0;
        // Two flux bytes per band and no epsilon bytes.
        Converted out
            = unpressMemory("ULDA", recordBytes(r) + std::string(2 * size_t(c.nbands), '\7'));
        ASSERT_EQ(out.code, 0) << messages();
        ASSERT_EQ(out.data.size(), c.size);
        // NAXIS2 is the fifth card of the table header.
        EXPECT_EQ(out.data.substr(2880 + 4 * 80, 80),
            kv("NAXIS2  = " + std::to_string(c.nbands), "Number of spectral bands"));
        size_t data = 5 * size_t(c.nbands);
        EXPECT_EQ(out.data.substr(5760 + data), std::string(c.size - 5760 - data, '\0'));
        if (c.nbands > 0) {
            // The last row begins with its index, high byte first, one less than nbands.
            EXPECT_EQ(hex(out.data.substr(5760 + data - 5, 2)), c.last_index);
        }
    }
}

// A caller's reader may give fewer bytes than asked while input remains:
// the record, flux values and epsilons must be gathered whole.
TEST_F(Ulda, AReaderThatSplitsItsInputGivesTheWholeFile)
{
    Record r;
    r.nbands = 700;
    std::string eps;
    // Forty epsilon bytes with runs 1 to 31 and values 0 to 7.
    for (int k = 0; k < 40; k++)
        eps += static_cast<char>(((k % 31 + 1) << 3) | (k % 8));
    r.neps = int32_t(eps.size());
    const std::string input = recordBytes(r) + randomData(2 * 700, 3) + eps;
    const Converted whole = unpressMemory("ULDA", input);
    ASSERT_EQ(whole.code, 0) << messages();
    ASSERT_EQ(whole.data.size(), 4u * 2880);
    // Lengths include single bytes and one short of the 189-byte record, so fields are split
    // across reads.
    for (size_t segment : {1, 2, 3, 188, 512, 1000, 1460}) {
        SCOPED_TRACE(segment);
        Converted out = unpressSegmented("ULDA", input, segment);
        EXPECT_EQ(out.code, 0) << messages();
        EXPECT_TRUE(out.data == whole.data);
    }
    // Still the end of input when it really ends.
    Converted cut = unpressSegmented("ULDA", input.substr(0, input.size() - 1), 3);
    EXPECT_EQ(cut.code, -7);
}

TEST_F(Ulda, CardsAreAlwaysEightyPrintableCharacters)
{
    Record r;
    r.flux_offset = -10.0;
    r.ra = -1000000000;
    // NaN and infinity come out as NAN and INF.
    r.exposure = std::numeric_limits<double>::quiet_NaN();
    r.wave_step = std::numeric_limits<double>::infinity();
    r.wave_start = 1e300;
    // The zero byte, the tab and the control byte in object all come out as blanks.
    r.aperture = '\0';
    r.object_class = '\t';
    r.object = "A\x01"
               "B";
    r.camera = "ABCD"; // fills its slot: no zero byte after it
    // Six digits fill the image slot with no zero byte after them, and the card still shows
    // 123456.
    r.image = "123456";
    r.comment = std::string(72, 'c');
    r.neps = 0;
    Converted out = unpressMemory("ULDA", recordBytes(r) + std::string(6, '\0'));
    ASSERT_EQ(out.code, 0) << messages();
    ASSERT_EQ(out.data.size(), 3u * 2880);
    // The two header blocks, 5760 bytes, may hold only printable characters.
    for (size_t k = 0; k < 5760; k++)
        ASSERT_TRUE(out.data[k] >= ' ' && out.data[k] <= '~') << "byte " << k;
    auto cardAt = [&out](int block, int n) {
        return out.data.substr(size_t(block) * 2880 + size_t(n) * 80, 80);
    };
    // A value longer than its field pushes the comment: the card is cut at 80.
    EXPECT_EQ(cardAt(0, 4), "RA      = -1000000000                    / " + std::string(37, ' '));
    EXPECT_EQ(cardAt(1, 15),
        "TZERO2  = -1.0000000000E+01              / Flux offset" + std::string(26, ' '));
    EXPECT_EQ(cardAt(1, 11),
        "TZERO1  = 1.0000000000E+300              / Starting Wavelength" + std::string(18, ' '));
    // A value shorter than usual moves the comment left: the card is
    // blank-filled, never left with stale bytes.
    EXPECT_EQ(
        cardAt(0, 11), card("EXPOSURE= NAN" + std::string(10 + 14, ' ') + "/ Exposure time (sec)"));
    EXPECT_EQ(cardAt(1, 12),
        card("TSCAL1  = INF" + std::string(10 + 14, ' ') + "/ Wavelength increment"));
    // The zero aperture byte and the tab class byte each become eight blanks inside the quotes.
    EXPECT_EQ(cardAt(0, 8), kv("APERTURE= '        '", "Aperture id"));
    EXPECT_EQ(cardAt(0, 14), kv("CLASS   = '        '", "Aperture id"));
    EXPECT_EQ(cardAt(0, 13), kv("OBJECT  = 'A B                         '", "Object id"));
    EXPECT_EQ(cardAt(0, 6), kv("CAMERA  = 'ABCD                        '", "Camera idenifier"));
    EXPECT_EQ(cardAt(0, 7), kv("IMAGE   = 123456", "Image number"));
    // A 72-character comment exactly fills the card after COMMENT and its space.
    EXPECT_EQ(cardAt(0, 15), "COMMENT " + std::string(72, 'c'));
}

TEST_F(Ulda, RecordsThatCannotBeConverted)
{
    Record r;
    const std::string good = recordBytes(r) + std::string(6, '\1') + bytes({0x1d});
    // 32768 exceeds the largest 16-bit row index, 32767, and -1 is negative; both fail before any
    // header is written.
    Record many = r, negative = r;
    many.nbands = 32768;
    negative.nbands = -1;
    struct Case {
        const char* name;
        std::string input;
        int code;
        const char* text;
        bool headers_written;
    } cases[] = {
        {"empty input", "", -7, "(pr-7)  Unexpected end of input detected.", false},
        {"record of 188 bytes", good.substr(0, 188), -7,
            "(pr-7)  Unexpected end of input detected.", false},
        {"more bands than a 16-bit index", recordBytes(many), -21,
            "(pr-21)  The size of the data is not the expected size.", false},
        {"negative band count", recordBytes(negative), -21,
            "(pr-21)  The size of the data is not the expected size.", false},
        {"a flux value cut short", good.substr(0, 189 + 5), -7,
            "(pr-7)  Unexpected end of input detected.", true},
        {"no epsilon byte", good.substr(0, 189 + 6), -7,
            "(pr-7)  Unexpected end of input detected.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        msg_clear(pr_msg);
        // In these cases the two header blocks appear only when the record was read whole and
        // accepted, so later failures leave 5760 bytes of output.
        Converted out = unpressStream("ULDA", c.input);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(messages(), c.text);
        EXPECT_EQ(out.data.size(), c.headers_written ? 2u * 2880 : 0u);
    }
}

} // namespace
