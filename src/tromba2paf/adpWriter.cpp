/*
 * Builds one mask's aperture definition file as PAF keyword lines. writeAdp passes a single
 * PafLines through the header, observation, shutter-band, CCD and slit blocks in that fixed order.
 * PafLines writes each key with its value in double quotes and remembers the first key whose line
 * would not read back whole. Float fields are formatted with %g and double fields with %.16g.
 * Nothing here checks whether the writes reached the stream.
 */
#include "adpWriter.h"

#include "maskNames.h"

#include <cstdarg>

namespace {

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first pass, on a null buffer, only measures the text. It consumes args, which is why the
    // copy made above is used for the second pass.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string g(float value)
{
    // %g keeps six significant digits, so 1234567.0f is written as "1.23457e+06".
    return formatted("%g", static_cast<double>(value));
}
std::string g16(double value)
{
    // 16 significant digits with trailing zeros dropped, so 0.1 is written as "0.1".
    return formatted("%.16g", value);
}
std::string d(int value)
{
    return std::to_string(value);
}

class PafLines {
public:
    explicit PafLines(FILE* out)
        : out_(out)
    {
    }

    // A key with no value, used for the block markers.
    void bare(const char* key) { std::fprintf(out_, "%s\n", key); }
    void line(const std::string& key, const std::string& value)
    {
        // Only the first overlong key is kept. The line itself is still written in full.
        if (overlong_.empty() && !pafLineFits(key, value))
            overlong_ = key;
        std::fprintf(out_, "%s \"%s\"\n", key.c_str(), value.c_str());
    }
    const std::string& overlong() const { return overlong_; }

private:
    FILE* out_;
    std::string overlong_;
};

void writeHeaderBlock(PafLines& paf, const AdpContent& c)
{
    const HeaderKeywords& h = *c.header;
    paf.bare("PAF.HDR.START");
    paf.line("PAF.TYPE", "paramfile");
    // Program id, revision, creation time and quadrant are joined with '+'.
    paf.line("PAF.ID", h.progid + "+" + c.version + "+" + c.creaTime + "+" + d(h.quadrant));
    paf.line("PAF.NAME", c.paffname);
    paf.line("PAF.DESC", "ADP: Aperture Definition File in Pixel");
    paf.line("PAF.CRTE.NAME", "quiran-" + c.version);
    paf.line("PAF.CRTE.DAYTIM", c.creaTime);
    // Fields with no value are still written, as an empty quoted value.
    paf.line("PAF.LCHG.NAME", "");
    paf.line("PAF.LCHG.DAYTIM", "");
    paf.line("PAF.CHCK.NAME", "");
    paf.line("PAF.CHCK.DAYTIM", "");
    paf.line("PAF.CHCK.CHECKSUM", "");
    paf.bare("PAF.HDR.END");
}

void writeObservationBlock(PafLines& paf, const AdpContent& c)
{
    const HeaderKeywords& h = *c.header;
    const MaskSlits& m = *c.mask;
    paf.line("INSTRUME", h.instrume);
    paf.line("OCS.CON.QUAD", d(h.quadrant));
    paf.line(focusTemperatureKey(h.quadrant), g16(h.focu_temp));
    paf.line("INS.ADF.TYPE", "MOS");
    paf.line("INS.ADF.VERSION", c.version);
    paf.line("INS.ADF.UNIT", "PIXEL");
    paf.line("INS.ADF.ID", c.paffname);
    paf.line("INS.ADF.COMMENT", "");
    paf.line("INS.MASK" + d(h.quadrant) + ".ID", "-1");
    paf.line("TPL.FILE.DIRNAME", "$INS_ROOT/$INS_USER/ADF");
    paf.line("TPL.FILE.KEEP", "T");
    paf.line("DATE-OBS", h.date_obs);
    paf.line("TEL.GS1.ALPHA", h.gui_ra);
    paf.line("TEL.GS1.DELTA", h.gui_dec);
    paf.line("TEL.GS1.PPOS", h.gui_ppos);
    paf.line("ADA.POSANG", g16(h.pos_ang));
    paf.line("TEL.TARG.ALPHA", h.alpha);
    paf.line("TEL.TARG.DELTA", h.delta);
    paf.line("TEL.TARG.EQUINOX", h.equinox);
    paf.line("TEL.TARG.NAME", "");
    paf.line(kGrismKey, c.grism);
    paf.line("INS.ADF.GRISM.SPECTLEN", g(c.spectlen));
    paf.line("INS.ADF.SKYREG", g(c.skyregion));
    paf.line("INS.REF.NO", d(m.nref));
    paf.line("INS.ARC.NO", d(m.narc));
    // Rectangular and curved slits together.
    paf.line("INS.SLIT.NO", d(m.count() - m.nref));
    // One count for the shutter bands. writeBands then numbers them from 1.
    paf.line("INS.SHU.NO", d(c.bands->count()));
}

void writeBands(PafLines& paf, const ShutterBands& bands)
{
    for (int k = 1; k <= bands.count(); ++k) {
        // Band k takes entry k-1 of lower and of upper.
        paf.line("INS.SHU" + d(k) + ".POSL", d(bands.lower[k - 1]));
        paf.line("INS.SHU" + d(k) + ".POSH", d(bands.upper[k - 1]));
    }
}

void writeCcdBlock(PafLines& paf, const HeaderKeywords& h)
{
    paf.line("PRO.CCD.MASK.DAYTIM", h.datim);
    paf.line("PRO.CCD.MASK.TEMP", g16(h.temp));
    // Each coefficient is written under its own key, in the order stored in the header.
    for (const CcdCoefficient& coefficient : h.ccd)
        paf.line(coefficient.key, g16(coefficient.value));
}

// The eight lines shared by reference boxes and slits of every kind.
template <typename Slit>
void writeOpening(PafLines& paf, const std::string& prefix, const char* type, const Slit& s)
{
    paf.line(prefix + ".TYPE", type);
    paf.line(prefix + ".ID", d(s.id));
    paf.line(prefix + ".OBJ.RA", g16(s.ra));
    paf.line(prefix + ".OBJ.DEC", g16(s.dec));
    paf.line(prefix + ".X", g(s.xslit));
    paf.line(prefix + ".Y", g(s.yslit));
    paf.line(prefix + ".DIMX", g(s.dxslit));
    paf.line(prefix + ".DIMY", g(s.dyslit));
}

void writeCurve(PafLines& paf, const std::string& prefix, const output_arc& a)
{
    paf.line(prefix + ".BEZIER.DY", g(a.bezier_dy));
    paf.line(prefix + ".BEZIER.AX", g(a.bezier_ax));
    paf.line(prefix + ".BEZIER.BX", g(a.bezier_bx));
    paf.line(prefix + ".BEZIER.CX", g(a.bezier_cx));
    paf.line(prefix + ".BEZIER.XX", g(a.bezier_x0));
    paf.line(prefix + ".BEZIER.AY", g(a.bezier_ay));
    paf.line(prefix + ".BEZIER.BY", g(a.bezier_by));
    paf.line(prefix + ".BEZIER.CY", g(a.bezier_cy));
    paf.line(prefix + ".BEZIER.YY", g(a.bezier_y0));
}

void writeSlits(PafLines& paf, const MaskSlits& m, const std::vector<output_arc>& curved)
{
    // The first nref records are written as the reference boxes, numbered from 1.
    for (int r = 1; r <= m.nref; ++r)
        writeOpening(paf, "INS.REF" + d(r), "SQUARE", m.records[r - 1]);
    const int rectangular = m.rectangularCount();
    // Rectangular slit s is record nref+s-1. Example: nref 3 and 5 rectangular slits give
    // INS.SLIT1..5 from records 3..7.
    for (int s = 1; s <= rectangular; ++s)
        writeOpening(paf, "INS.SLIT" + d(s), "RECTANGLE", m.records[m.nref + s - 1]);
    // Curved slits go on numbering from the rectangular ones.
    for (size_t k = 0; k < curved.size(); ++k) {
        // In that example, the first curved slit becomes INS.SLIT6.
        const std::string prefix = "INS.SLIT" + d(rectangular + 1 + static_cast<int>(k));
        writeOpening(paf, prefix, "CURVE", curved[k]);
        writeCurve(paf, prefix, curved[k]);
    }
}

} // namespace

std::string writeAdp(FILE* out, const AdpContent& content)
{
    PafLines paf(out);
    writeHeaderBlock(paf, content);
    writeObservationBlock(paf, content);
    writeBands(paf, *content.bands);
    writeCcdBlock(paf, *content.header);
    writeSlits(paf, *content.mask, *content.curved);
    // The empty text means every line fits.
    return paf.overlong();
}
