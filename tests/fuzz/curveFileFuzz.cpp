// Curved-slit Bezier files: quiran_tromba2paf's reader and its join with a
// slit list that holds one curved slit per curve read, then quiran_dim's
// record loop with the X geometry of each curve.
#include "curveTable.h"
#include "curvedSlits.h"
#include "fuzzInput.h"
#include "maskSlits.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzText(data, size);
    std::vector<arc_cat> curves;
    readCurves(text, curves);

    MaskSlits mask;
    for (const arc_cat& curve : curves) {
        output_cat slit;
        slit.id = curve.id;
        slit.f = 'A';
        mask.records.push_back(slit);
        ++mask.narc;
    }
    std::vector<int> unmatched;
    const std::vector<output_arc> joined = joinCurves(mask, curves, unmatched);
    if (joined.size() != curves.size() || !unmatched.empty())
        std::abort();

    FieldScanner in(text);
    std::vector<arc_cat> read;
    for (;;) {
        arc_cat curve;
        if (readArc(in, curve) != ReadStatus::Ok)
            break;
        read.push_back(curve);
    }
    for (const arc_cat& curve : read) {
        const arc_cat* last = lastCurveOf(read, curve.id);
        if (last == nullptr)
            std::abort();
        float x = 0, halfExtent = 0;
        curveXGeometry(*last, x, halfExtent);
    }
    return 0;
}
