/*
 * Reads the curve records of the curved-slit file and joins each curve to the curved slit of the
 * same identifier. The slit's position and size fields are copied into an output_arc, then the
 * nine Bezier values. A slit with no curve keeps zeros and is reported through unmatched.
 */
#include "curvedSlits.h"

namespace {

output_arc fromSlit(const output_cat& slit)
{
    output_arc arc;
    arc.id = slit.id;
    arc.ra = slit.ra;
    arc.dec = slit.dec;
    arc.x = slit.x;
    arc.y = slit.y;
    arc.xslit = slit.xslit;
    arc.yslit = slit.yslit;
    arc.dxslit = slit.dxslit;
    arc.dyslit = slit.dyslit;
    arc.f = slit.f;
    return arc;
}

void takeCurve(output_arc& arc, const arc_cat& curve)
{
    arc.bezier_dy = curve.bezier_dy;
    arc.bezier_x0 = curve.bezier_x0;
    arc.bezier_ax = curve.bezier_ax;
    arc.bezier_bx = curve.bezier_bx;
    arc.bezier_cx = curve.bezier_cx;
    arc.bezier_y0 = curve.bezier_y0;
    arc.bezier_ay = curve.bezier_ay;
    arc.bezier_by = curve.bezier_by;
    arc.bezier_cy = curve.bezier_cy;
}

} // namespace

ListRead readCurves(const std::string& text, std::vector<arc_cat>& curves)
{
    // Clearing first means that after a stopped read, curves holds just the records before the bad
    // one.
    curves.clear();
    FieldScanner in(text);
    for (;;) {
        arc_cat curve;
        const ReadStatus status = readArc(in, curve);
        if (status == ReadStatus::End)
            return ListRead{};
        if (status != ReadStatus::Ok)
            return ListRead{status, in.line()};
        curves.push_back(curve);
    }
}

std::vector<output_arc> joinCurves(
    const MaskSlits& mask, const std::vector<arc_cat>& curves, std::vector<int>& unmatched)
{
    std::vector<output_arc> joined;
    for (int k = 0; k < mask.narc; ++k) {
        // Picks the last narc records. Example: 10 records and narc 2 give indices 8 and 9.
        const output_cat& slit = mask.records[mask.count() - mask.narc + k];
        output_arc arc = fromSlit(slit);
        bool matched = false;
        // The loop does not stop at a match, so a later curve with the same id overwrites an
        // earlier one.
        for (const arc_cat& curve : curves) {
            if (curve.id != slit.id)
                continue;
            takeCurve(arc, curve);
            matched = true;
        }
        // unmatched is appended to and never cleared here.
        if (!matched)
            unmatched.push_back(slit.id);
        joined.push_back(arc);
    }
    return joined;
}
