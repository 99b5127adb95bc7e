/*
 * Reads and writes the whitespace-separated record lists. Each reader chains one RecordRead field
 * per column in file order, optionally ending with a whole-record check, and yields Ok, End,
 * Truncated or Malformed. The first failure fixes the status, and every later field is skipped.
 * writeCatalog and writeSlit print lines in the same column order, and readFailure turns a bad
 * status into a failure naming the file and line.
 */
#include "objectList.h"

#include <cmath>

namespace {

// Tracks a record being read field by field: the first field may meet the
// end of the file (the list ends), a later one may not.
class RecordRead {
public:
    explicit RecordRead(FieldScanner& in)
        : in_(in)
    {
    }

    // A failed status short-circuits every later field, so the reported status is always the first
    // failure.
    template <typename Reader> RecordRead& field(Reader read)
    {
        if (status_ != ReadStatus::Ok)
            return *this;
        // End is given only before the first field, because a list ending between records is
        // normal. An arc record with three of its ten fields is Truncated.
        if (in_.atEnd()) {
            status_ = fields_ == 0 ? ReadStatus::End : ReadStatus::Truncated;
        } else if (!read()) {
            // The scanner consumed nothing, so line() still points at the bad field.
            status_ = ReadStatus::Malformed;
        } else {
            ++fields_;
        }
        return *this;
    }
    // A whole record whose values make no sense is malformed too.
    template <typename Check> RecordRead& require(Check valid)
    {
        // Runs only when every field converted.
        if (status_ == ReadStatus::Ok && !valid())
            status_ = ReadStatus::Malformed;
        return *this;
    }
    ReadStatus status() const { return status_; }

private:
    FieldScanner& in_;
    int fields_ = 0;
    ReadStatus status_ = ReadStatus::Ok;
};

// Positions and half-extents (pixels) the optimiser can place: a value
// that is not finite, or a negative half-extent, would reach its arithmetic
// as an impossible strip.
bool placeable(float x, float y, float d)
{
    // A half-extent of exactly zero passes.
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(d) && d >= 0;
}

// A sky position (degrees) that is not finite would be carried into slit
// lists and masks as "nan".
bool onTheSky(double ra, double dec)
{
    return std::isfinite(ra) && std::isfinite(dec);
}

bool finiteCurve(const arc_cat& r)
{
    // The dy column is checked along with the eight coefficients.
    for (float v : {r.bezier_dy, r.bezier_ax, r.bezier_bx, r.bezier_cx, r.bezier_x0, r.bezier_ay,
             r.bezier_by, r.bezier_cy, r.bezier_y0})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

// Columns are ID, ra, dec (degrees), x, y, d and the flag character, the same order writeCatalog
// prints.
ReadStatus readCatalog(FieldScanner& in, catalog& r)
{
    return RecordRead(in)
        .field([&] { return in.readInt(r.ID); })
        .field([&] { return in.readDouble(r.ra); })
        .field([&] { return in.readDouble(r.dec); })
        .field([&] { return in.readFloat(r.x); })
        .field([&] { return in.readFloat(r.y); })
        .field([&] { return in.readFloat(r.d); })
        .field([&] { return in.readChar(r.f); })
        .require([&] { return placeable(r.x, r.y, r.d) && onTheSky(r.ra, r.dec); })
        .status();
}

// RA and Dec stay text tokens here, so no sky check is possible; only the pixel values are
// checked.
ReadStatus readSexagesimal(FieldScanner& in, sexagesimal_cat& r)
{
    return RecordRead(in)
        .field([&] { return in.readInt(r.ID); })
        .field([&] { return in.readWord(r.ra); })
        .field([&] { return in.readWord(r.dec); })
        .field([&] { return in.readFloat(r.x); })
        .field([&] { return in.readFloat(r.y); })
        .field([&] { return in.readFloat(r.d); })
        .field([&] { return in.readChar(r.f); })
        .require([&] { return placeable(r.x, r.y, r.d); })
        .status();
}

ReadStatus readArc(FieldScanner& in, arc_cat& r)
{
    return RecordRead(in)
        .field([&] { return in.readInt(r.id); })
        .field([&] { return in.readFloat(r.bezier_dy); })
        .field([&] { return in.readFloat(r.bezier_ax); })
        .field([&] { return in.readFloat(r.bezier_bx); })
        .field([&] { return in.readFloat(r.bezier_cx); })
        .field([&] { return in.readFloat(r.bezier_x0); })
        .field([&] { return in.readFloat(r.bezier_ay); })
        .field([&] { return in.readFloat(r.bezier_by); })
        .field([&] { return in.readFloat(r.bezier_cy); })
        .field([&] { return in.readFloat(r.bezier_y0); })
        .require([&] { return finiteCurve(r); })
        .status();
}

// There is no whole-record check: any values that convert are kept, including infinities from
// overflow.
ReadStatus readSlit(FieldScanner& in, output_cat& r)
{
    return RecordRead(in)
        .field([&] { return in.readInt(r.id); })
        .field([&] { return in.readDouble(r.ra); })
        .field([&] { return in.readDouble(r.dec); })
        .field([&] { return in.readFloat(r.x); })
        .field([&] { return in.readFloat(r.y); })
        .field([&] { return in.readFloat(r.xslit); })
        .field([&] { return in.readFloat(r.yslit); })
        .field([&] { return in.readFloat(r.dxslit); })
        .field([&] { return in.readFloat(r.dyslit); })
        .field([&] { return in.readFloat(r.dx); })
        .field([&] { return in.readChar(r.f); })
        .status();
}

int writeCatalog(FILE* out, const catalog& r)
{
    // Sky values get 16 significant digits and pixel values get %g's six. The result is fprintf's
    // count, which is negative on a write error.
    return std::fprintf(out, "%d %.16g %.16g %g %g %g %c\n", r.ID, r.ra, r.dec,
        static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.d), r.f);
}

int writeSlit(FILE* out, const output_cat& r)
{
    // Fields are tab-separated, and dyslit and dx are printed fixed to two decimals in width 8, so
    // reading a written slit back rounds them.
    return std::fprintf(out, "%d\t%.16g\t%.16g\t%g\t%g\t%g\t%g\t%g\t%8.2f\t%8.2f\t%c\n", r.id, r.ra,
        r.dec, static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.xslit),
        static_cast<double>(r.yslit), static_cast<double>(r.dxslit), static_cast<double>(r.dyslit),
        static_cast<double>(r.dx), r.f);
}

const char* readStatusText(ReadStatus status)
{
    switch (status) {
    case ReadStatus::Ok:
        return "record read";
    case ReadStatus::End:
        return "end of file";
    case ReadStatus::Malformed:
        return "malformed record";
    case ReadStatus::Truncated:
        return "record cut short by the end of the file";
    }
    // Reached only for a value outside the four enumerators.
    return "unknown read status";
}

ProgramFailure readFailure(const std::string& path, const FieldScanner& in, ReadStatus status)
{
    return ProgramFailure(
        1, path + " line " + std::to_string(in.line()) + ": " + readStatusText(status));
}
