#include "gapFill.h"
#include "recordSort.h"
#include "slitLine.h"
#include "stripCore.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kNarrowest = 10;
constexpr int kWidest = 150;
constexpr float kSlitShortening = 2; // N shortens slits by 2 pixels, whatever DSLIT is

struct StripChoice {
    int value = 0;
    RecordRefs slits;
};

// The strip at nx of width dx, with its slits.
StripChoice evaluate(const RecordRefs& objects, const RecordRefs& comp, int nx, int dx,
    const RunParams& run, std::vector<float>& ys)
{
    RecordRefs inStrip;
    selectStrip2(objects, nx, dx, run.sky, inStrip);
    StripChoice choice;
    choice.value = placeSlits(inStrip, comp, nx, dx, run, ys, &choice.slits);
    return choice;
}

// The width with the most value per pixel; the narrowest on equal ratios.
StripChoice bestWidth(const RecordRefs& objects, const RecordRefs& comp, int xCord,
    const RunParams& run, std::vector<float>& ys)
{
    StripChoice best;
    long long bestWidth = kWidest;
    for (int w = kNarrowest; w <= kWidest; ++w) {
        StripChoice c = evaluate(objects, comp, xCord, w, run, ys);
        if (static_cast<long long>(c.value) * bestWidth > static_cast<long long>(best.value) * w) {
            best = std::move(c);
            bestWidth = w;
        }
    }
    return best;
}

// A start from which no strip of up to 150 pixels can hold any object:
// 200 pixels left of every object's left margin. Starts before it only
// move on by a pixel each, so the gap may begin there. None when an object
// has no finite position.
long long firstUsefulStart(const RecordRefs& objects, const RecordRefs& comp, int sky)
{
    double left = HUGE_VAL;
    for (const RecordRefs* table : {&objects, &comp}) {
        for (const catalog* o : *table) {
            const double edge = static_cast<double>(o->x) - std::fabs(o->d);
            if (!std::isfinite(edge))
                return LLONG_MIN;
            left = std::min(left, edge);
        }
    }
    if (left == HUGE_VAL)
        return LLONG_MAX;
    return static_cast<long long>(std::floor(left)) - std::abs(static_cast<long long>(sky)) - 200;
}

// The strip end at which the slit, a pixel in from either end of the strip,
// holds every object of the strip whole and is at least a pixel long: end
// itself when it does. When no end inside the gap can, missed names an
// object the slit cannot hold.
float coveringEnd(
    const RecordRefs& slits, float x1, float end, const Gap& gap, const catalog*& missed)
{
    missed = nullptr;
    float covering = end;
    for (const catalog* o : slits) {
        const double need = std::max(
            std::ceil(rightEdge(*o)) + 1.0, static_cast<double>(x1) + kSlitShortening + 1.0);
        if (leftEdge(*o) < static_cast<double>(x1) + 1.0
            || std::max<double>(need, end) > gap.XEND) {
            missed = o;
            return end;
        }
        covering = std::max(covering, static_cast<float>(need));
    }
    return covering;
}

// Stretches the strip at xCord, ending at x2, to end at xStop; where the
// membership test, truncated about the moved centre, then drops an object
// the strip held, to the farthest end before xStop and past x2 at which the
// strip is worth as much, or not at all.
void stretch(const RecordRefs& objects, const RecordRefs& comp, int xCord, int xStop,
    const RunParams& run, std::vector<float>& ys, StripChoice& strip, float& x2)
{
    for (int end = xStop; end > xCord && (end == xStop || static_cast<float>(end) > x2); --end) {
        StripChoice stretched = evaluate(objects, comp, xCord, end - xCord, run, ys);
        if (stretched.value >= strip.value) {
            strip = std::move(stretched);
            x2 = static_cast<float>(end);
            return;
        }
    }
}

} // namespace

// computeMatrix2: an object written once is not offered to a later strip of
// the gap, and a strip that ends where it starts still moves the next one
// on by a pixel.
GapFill algorithmN(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap)
{
    GapFill fill;
    // An object no slit of the gap can hold is never counted.
    const RecordTable holdable
        = holdableInGap(xObj, nXObj, gap, static_cast<int>(kSlitShortening), &fill.unholdable);
    const RecordTable holdableComp
        = holdableInGap(xComp, nXComp, gap, static_cast<int>(kSlitShortening), nullptr);
    RecordRefs objects = refsOf(holdable, nXObj);
    RecordRefs comp = refsOf(holdableComp, nXComp);
    std::vector<float> ys;
    RecordTable slit;
    // Strips start inside the quadrant, whatever the left edge.
    int xCord = std::max(gap.XSTART, 0);
    // A gap reaching far left of its objects (a left edge far below 0)
    // would otherwise be walked a pixel at a time.
    const long long useful = firstUsefulStart(objects, comp, run.sky);
    if (useful > xCord)
        xCord = static_cast<int>(std::min<long long>(useful, gap.XEND));
    while (xCord < gap.XEND) {
        StripChoice strip = bestWidth(objects, comp, xCord, run, ys);

        // The strip ends at the right margin of its rightmost object.
        const float x1 = static_cast<float>(xCord);
        float x2 = x1;
        for (const catalog* o : strip.slits)
            x2 = std::max(x2,
                static_cast<float>(
                    truncSymmetricNanMax(o->x + o->d + static_cast<float>(run.sky))));

        // Nothing placeable behind it: stretch it instead.
        const int n = truncSymmetricNanMax(x2);
        if (evaluate(objects, comp, n, gap.XEND - n, run, ys).value == 0)
            stretch(objects, comp, xCord, std::min(xCord + kWidest, gap.XEND), run, ys, strip, x2);

        if (strip.value <= 0) {
            ++xCord;
            continue;
        }
        // Without a sky margin of two pixels the slit may miss part of an
        // object, or be a pixel long or less: the strip is lengthened within
        // the gap, or the object it cannot hold is left for a later mask.
        const catalog* missed = nullptr;
        x2 = coveringEnd(strip.slits, x1, x2, gap, missed);
        if (missed) {
            dropWritten(objects, {missed});
            dropWritten(comp, {missed});
            continue;
        }
        const int slits = static_cast<int>(strip.slits.size());
        slit.assign(strip.slits.size() + 1, catalog());
        for (int i = 0; i < slits; ++i)
            slit[i + 1] = *strip.slits[i];
        sort(slits, slit, 'y');
        const float ddx = x2 - x1;
        const float xslit = static_cast<float>(0.5 * ddx + x1);
        for (int i = 1; i <= slits; ++i)
            writeStraightSlit(out, slit[i], xslit, ddx - kSlitShortening, run.wSlit);
        fill.lines += slits;
        fill.compulsory += strip.value / kStripValueUnit;
        for (const catalog* o : strip.slits)
            fill.placed.push_back(*o);
        dropWritten(objects, strip.slits);
        dropWritten(comp, strip.slits);
        xCord = std::max(truncSymmetricNanMax(x2), xCord + 1);
    }
    return fill;
}
