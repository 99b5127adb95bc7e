// Method "ULDA" (decompression only): one packed low-dispersion spectrum to
// a FITS file, a primary header of its description and a binary table of
// one row per band (index, flux, epsilon).
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "press.h"
#include "uldaCards.h"

namespace {

// Bytes of the descriptive record, of a FITS block, and of one table row: 2 for the index, 2 for
// the flux, 1 for the epsilon.
const int RECORD = 189;
const int BLOCK = 2880;
const int ROW = 5;
const int32_t MAX_BANDS = 32767; // the band index is a 16-bit field

// The descriptive record; numbers in host byte order.
struct UldaRecord {
    double wave_start, wave_step, flux_step, flux_offset, exposure;
    int32_t ra, dec, nbands, neps;
    std::string comment, object, date, image, camera, expcode;
    char aperture, object_class;
};

// memcpy reads the value whatever the alignment of the offset.
template <typename T> T field(const unsigned char* rec, int offset)
{
    T v;
    memcpy(&v, rec + offset, sizeof v);
    return v;
}

// A text slot up to its first zero byte.
std::string text(const unsigned char* rec, int offset, int size)
{
    const char* s = reinterpret_cast<const char*>(rec + offset);
    const void* zero = memchr(s, 0, size_t(size));
    // A slot with no zero byte is kept whole, all size bytes.
    return std::string(s, zero ? static_cast<const char*>(zero) - s : size);
}

// Reads fixed offsets only; bytes 0 to 3, 132 to 140, 183 and 185 to 188 are not read.
UldaRecord parse(const unsigned char* rec)
{
    UldaRecord r;
    r.wave_start = field<double>(rec, 4);
    r.wave_step = field<double>(rec, 12);
    r.flux_step = field<double>(rec, 20);
    r.flux_offset = field<double>(rec, 28);
    r.exposure = field<double>(rec, 36);
    r.ra = field<int32_t>(rec, 44);
    r.dec = field<int32_t>(rec, 48);
    r.nbands = field<int32_t>(rec, 52);
    r.neps = field<int32_t>(rec, 56);
    r.comment = text(rec, 60, 72);
    r.object = text(rec, 141, 17);
    r.date = text(rec, 158, 10);
    r.image = text(rec, 168, 6);
    r.camera = text(rec, 174, 4);
    r.expcode = text(rec, 178, 4);
    r.aperture = static_cast<char>(rec[182]);
    r.object_class = static_cast<char>(rec[184]);
    return r;
}

// 17 cards; NAXIS 0 means the primary part has no data array.
std::vector<std::string> primary_header(const UldaRecord& r)
{
    return {
        ulda_text_card("SIMPLE", "T", "Standard FITS format"),
        ulda_int_card("BITPIX", 8, "8 bits per pixel."),
        ulda_int_card("NAXIS", 0, ""),
        ulda_text_card("EXTEND", "T", "There is a binary table extension."),
        ulda_int_card("RA", r.ra, ""),
        ulda_int_card("DEC", r.dec, ""),
        ulda_quoted_card("CAMERA", r.camera, "Camera idenifier"),
        ulda_text_card("IMAGE", r.image, "Image number"),
        ulda_char_card("APERTURE", r.aperture, "Aperture id"),
        ulda_quoted_card("DISPERSN", "LOW", "Camera idenifier"),
        ulda_quoted_card("DATE", r.date, "Observation date"),
        ulda_real_card("EXPOSURE", r.exposure, "Exposure time (sec)"),
        ulda_quoted_card("EXPCODE", r.expcode, "Exposure code"),
        ulda_quoted_card("OBJECT", r.object, "Object id"),
        ulda_char_card("CLASS", r.object_class, "Aperture id"),
        ulda_comment_card(r.comment),
        ulda_end_card(),
    };
}

// 20 cards describing rows of ROW bytes: 16-bit index and flux columns, which TZERO and TSCAL
// scale, and a byte epsilon column.
std::vector<std::string> table_header(const UldaRecord& r)
{
    return {
        ulda_text_card("XTENSION", "'BINTABLE'", "Binary table extension"),
        ulda_int_card("BITPIX", 8, "8 bits per pixel"),
        ulda_int_card("NAXIS", 2, ""),
        ulda_int_card("NAXIS1", ROW, ""),
        ulda_int_card("NAXIS2", r.nbands, "Number of spectral bands"),
        ulda_int_card("PCOUNT", 0, ""),
        ulda_int_card("GCOUNT", 1, ""),
        ulda_int_card("TFIELDS", 3, ""),
        ulda_text_card("TFORM1", "'I       '", "Wavelength"),
        ulda_quoted_card("TTYPE1", "Wavelength", "Wavelength"),
        ulda_quoted_card("TUNIT1", "Angstroms", "Wavelength"),
        ulda_real_card("TZERO1", r.wave_start, "Starting Wavelength"),
        ulda_real_card("TSCAL1", r.wave_step, "Wavelength increment"),
        ulda_text_card("TFORM2", "'I       '", "Flux"),
        ulda_quoted_card("TTYPE2", "Flux", "Flux"),
        ulda_real_card("TZERO2", r.flux_offset, "Flux offset"),
        ulda_real_card("TSCAL2", r.flux_step, "Flux increment"),
        ulda_text_card("TFORM3", "'B       '", "Epsilon"),
        ulda_quoted_card("TTYPE3", "Epsilon", "Epsilon"),
        ulda_end_card(),
    };
}

// The cards, one write each, then blank cards to a whole block.
int32_t write_header(char_out out, const std::vector<std::string>& cards)
{
    const std::string blank(80, ' ');
    // Rounds up to whole blocks of 36 cards of 80 bytes: 17 or 20 cards give 36. Each card must
    // hold at least 80 characters.
    const size_t ncards = (cards.size() + 35) / 36 * 36;
    for (size_t k = 0; k < ncards; k++) {
        const std::string& c = k < cards.size() ? cards[k] : blank;
        int32_t r = out(c.data(), 80);
        if (r < 0)
            return r;
    }
    return 0;
}

// A short count becomes PR_E_EOI with its text; a reader's own failure is passed on as it is.
int32_t end_of_input(int32_t r)
{
    if (r >= 0)
        r = PR_E_EOI;
    if (r == PR_E_EOI)
        pr_format_message(PR_E_EOI);
    return r;
}

// n bytes, however the reader splits them; fewer means the input ended.
int32_t read_all(char_in in, unsigned char* buf, int n)
{
    // Asking for 2 bytes and getting 1 fails with PR_E_EOI.
    int32_t r = press_read_full(in, reinterpret_cast<char*>(buf), n);
    return r == n ? 0 : end_of_input(r);
}

// Flux values of every band, then the run-length coded epsilons.
int32_t read_rows(char_in in, const UldaRecord& rec, std::vector<unsigned char>& rows)
{
    // The first two bytes hold the band number, high byte first; the two flux bytes are copied as
    // read.
    for (int32_t k = 0; k < rec.nbands; k++) {
        unsigned char* row = rows.data() + size_t(k) * ROW;
        row[0] = static_cast<unsigned char>(k >> 8);
        row[1] = static_cast<unsigned char>(k);
        int32_t r = read_all(in, row + 2, 2);
        if (r < 0)
            return r;
    }
    int32_t next = 0;
    // Each byte holds a run length in its high 5 bits and a value in its low 3 bits. Byte 26 sets
    // the epsilon of the next three rows to 2. Runs past the last band are dropped, and rows no
    // run reaches keep 0.
    for (int32_t e = 0; e < rec.neps; e++) {
        unsigned char byte;
        int32_t r = read_all(in, &byte, 1);
        if (r < 0)
            return r;
        for (int run = byte >> 3; run > 0 && next < rec.nbands; run--, next++)
            rows[size_t(next) * ROW + 4] = byte & 7;
    }
    return 0;
}

int uncompress(char_in in, char_out out)
{
    unsigned char raw[RECORD];
    // The record comes first; the headers depend on it.
    int32_t r = read_all(in, raw, RECORD);
    if (r < 0)
        return r;
    const UldaRecord rec = parse(raw);
    // The band count must fit the 16-bit index, so it is checked before any header is written or
    // rows are allocated.
    if (rec.nbands < 0 || rec.nbands > MAX_BANDS) {
        pr_format_message(PR_E_SIZE);
        return PR_E_SIZE;
    }
    if ((r = write_header(out, primary_header(rec))) < 0)
        return r;
    if ((r = write_header(out, table_header(rec))) < 0)
        return r;

    std::vector<unsigned char> rows(size_t(rec.nbands) * ROW, 0);
    if ((r = read_rows(in, rec, rows)) < 0)
        return r;
    if (!rows.empty()
        && (r = out(reinterpret_cast<const char*>(rows.data()), int32_t(rows.size()))) < 0)
        return r;
    // Zero bytes to a whole block; an empty table still gets one block.
    const int used = (ROW * rec.nbands - 1) % BLOCK + 1;
    const char zeros[BLOCK] = {};
    if (used < BLOCK && (r = out(zeros, BLOCK - used)) < 0)
        return r;
    return 0;
}

} // namespace

// Allocation failures in the strings and vectors become PR_E_MEMORY.
extern "C" int ulda_uncomp(char_in in, char_out out)
{
    try {
        return uncompress(in, out);
    } catch (const std::bad_alloc&) {
        pr_format_message(PR_E_MEMORY);
        return PR_E_MEMORY;
    }
}
