#include "stripMends.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool slitCovers(const catalog& o, long long start, long long width, const RunParams& run)
{
    return coversObject(o, start + 0.5 * run.DSLIT, start + width - 0.5 * run.DSLIT);
}

bool samePlaced(RecordRefs a, RecordRefs b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Every object a member of the strip by the membership test, margin
// included, and held whole by its slit.
bool keepsAll(const RecordRefs& objects, long long start, long long width, const RunParams& run)
{
    const StripFrame frame = stripFrame(static_cast<int>(start), static_cast<int>(width), run.sky);
    for (const catalog* o : objects)
        if (!fitsStrip(*o, frame) || !slitCovers(*o, start, width, run))
            return false;
    return true;
}

struct Placement {
    long long start;
    long long width;
};

// The narrowest strip inside the room that keeps all objects and, at that
// width, the start nearest near (the left one of two as near). Widths run
// from the one the slit needs to the one at which the margins, taken
// without truncation, would surely fit: no wider strip fits where none of
// those did, as the room only narrows the starts it leaves.
bool narrowestKeeping(
    const RecordRefs& objects, const RunParams& run, const Room& room, long long near, Placement& p)
{
    double left = HUGE_VAL;
    double right = -HUGE_VAL;
    for (const catalog* o : objects) {
        left = std::min<double>(left, leftEdge(*o));
        right = std::max<double>(right, rightEdge(*o));
    }
    if (!(left >= room.lo && right <= room.hi))
        return false; // none, or an edge outside the room or not a number
    const double half = 0.5 * run.DSLIT;
    const long long latestStart = static_cast<long long>(std::floor(left - half));
    const long long earliestEnd = static_cast<long long>(std::ceil(right + half));
    const double margin = std::max<double>(half, run.sky);
    const double sure = std::ceil(std::max(right - left, 0.0) + 2 * margin) + 2;
    const long long widest = static_cast<long long>(
        std::min<double>(static_cast<double>(room.hi - room.lo), std::max(sure, 0.0)));
    for (long long w = std::max(earliestEnd - latestStart, run.DSLIT + 1LL); w <= widest; ++w) {
        bool found = false;
        const long long first = std::max(room.lo, earliestEnd - w);
        const long long last = std::min(latestStart, room.hi - w);
        for (long long s = first; s <= last; ++s) {
            if (found && std::llabs(s - near) >= std::llabs(p.start - near))
                break;
            if (keepsAll(objects, s, w, run)) {
                if (!found || std::llabs(s - near) < std::llabs(p.start - near))
                    p = Placement{s, w};
                found = true;
            }
        }
        if (found)
            return true;
    }
    return false;
}

} // namespace

Laid placeStrip(const RecordRefs& objects, const RecordRefs& comp, int start, int width,
    const RunParams& run, std::vector<float>& ys)
{
    Laid laid;
    laid.start = start;
    laid.width = width;
    // Reused: strips are placed by the thousand while a layout is weighed.
    static thread_local RecordRefs inStrip;
    inStrip.clear();
    selectStrip(objects, start, width, run.sky, inStrip);
    laid.compulsory
        = placeSlits(inStrip, comp, start, width, run, ys, &laid.placed) / kStripValueUnit;
    return laid;
}

bool cuttable(const Laid& laid, const RunParams& run, const Room& room)
{
    if (laid.start < room.lo || static_cast<long long>(laid.start) + laid.width > room.hi
        || static_cast<long long>(laid.width) - run.DSLIT < 1)
        return false;
    for (const catalog* o : laid.placed)
        if (!slitCovers(*o, laid.start, laid.width, run))
            return false;
    return true;
}

Laid narrowed(const Laid& laid, const RecordRefs& objects, const RecordRefs& comp,
    const RunParams& run, const Room& room, std::vector<float>& ys)
{
    const long long width = std::min<long long>(laid.width, room.hi - laid.start);
    for (long long w = std::max(1LL, run.DSLIT + 1LL); w <= width; ++w) {
        Laid narrower = placeStrip(objects, comp, laid.start, static_cast<int>(w), run, ys);
        if (samePlaced(narrower.placed, laid.placed) && cuttable(narrower, run, room))
            return narrower;
    }
    return Laid();
}

Laid movedWithinRoom(const Laid& laid, const RunParams& run, const Room& room)
{
    Laid moved;
    Placement p{};
    for (size_t i = 0; i < laid.placed.size(); ++i) {
        const catalog* o = laid.placed[i];
        if (!narrowestKeeping({o}, run, room, laid.start, p))
            continue;
        moved.placed.push_back(o);
        if (static_cast<int>(i) < laid.compulsory)
            ++moved.compulsory;
    }
    if (moved.placed.empty() || !narrowestKeeping(moved.placed, run, room, laid.start, p))
        return Laid();
    moved.start = static_cast<int>(p.start);
    moved.width = static_cast<int>(p.width);
    return moved;
}

Laid coveredOnly(const Laid& laid, const RecordRefs& objects, const RecordRefs& comp,
    const RunParams& run, const Room& room, std::vector<float>& ys)
{
    const long long width = std::min<long long>(laid.width, room.hi - laid.start);
    if (laid.start < room.lo || width - run.DSLIT < 1)
        return Laid();
    auto covered = [&](const RecordRefs& table) {
        RecordRefs kept;
        for (const catalog* o : table)
            if (slitCovers(*o, laid.start, width, run))
                kept.push_back(o);
        return kept;
    };
    return placeStrip(
        covered(objects), covered(comp), laid.start, static_cast<int>(width), run, ys);
}

long long laidValue(const Laid& laid)
{
    return static_cast<long long>(kStripValueUnit) * laid.compulsory
        + static_cast<long long>(laid.placed.size());
}
