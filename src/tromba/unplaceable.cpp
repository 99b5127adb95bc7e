#include "unplaceable.h"

#include "maskPlan.h"
#include "stripCore.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// How far x lies outside the gap's stretch of the quadrant.
double distanceFrom(const catalog& r, const Gap& gap)
{
    const double x = r.x;
    const double lo = std::max(gap.XSTART, 0);
    if (x < lo)
        return lo - x;
    if (x > gap.XEND)
        return x - gap.XEND;
    return 0;
}

std::string shown(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

bool algorithmN(const RunParams& run)
{
    return run.option == 'N' || run.option == 'n';
}

// Whether the object with its margin on either side is wider than every
// strip the search looks for, at most 150 pixels: algorithm M's members
// keep their margin inside the strip's half width, N's reach from a pixel
// before its margin to 150 pixels past the strip's start.
bool widerThanEveryStrip(const catalog& r, const RunParams& run)
{
    const double halfNeeded = static_cast<double>(r.d) + run.sky;
    return algorithmN(run) ? halfNeeded >= 75.5 : halfNeeded > 75;
}

bool laysStrips(const RunParams& run)
{
    return run.option == 'M' || run.option == 'm' || algorithmN(run);
}

float leftMargin(const catalog& r, const RunParams& run)
{
    return r.x - r.d - static_cast<float>(run.sky);
}

float rightMargin(const catalog& r, const RunParams& run)
{
    return r.x + r.d + static_cast<float>(run.sky);
}

// Whether some strip starting at x 0 or right of it keeps the object as a
// member by the test of the algorithm in use. Asked of objects no wider
// than every strip whose margin begins left of x 0, so x lies below 76. A
// member's margin begins less than a pixel left of its strip's start, so
// the starts tried are more than enough; wider strips than those tried
// only repeat what two pixels narrower ones keep.
bool memberFromTheLeftEdge(const catalog& r, const RunParams& run)
{
    const int lastStart = static_cast<int>(r.x) + 2;
    const int widest = algorithmN(run) ? 150 : std::max(150, 2 * lastStart + 2);
    for (int nx = 0; nx <= lastStart; ++nx)
        for (int dx = 1; dx <= widest; ++dx) {
            const StripFrame frame = stripFrame(nx, dx, run.sky);
            if (algorithmN(run) ? belongsStrip2(r, frame, nx, run.sky) : fitsStrip(r, frame))
                return true;
        }
    return false;
}

// Whether the quadrant's left edge cuts the margin of an object no wider
// than every strip so that no strip inside the quadrant keeps it.
bool cutByTheLeftEdge(const catalog& r, const RunParams& run)
{
    return leftMargin(r, run) < 0.0f && !memberFromTheLeftEdge(r, run);
}

void warnLine(std::FILE* err, const catalog& r, const std::string& reason)
{
    std::fprintf(err, "quiran_tromba: warning: object %d (x %g, d %g) is placed on no mask: %s\n",
        r.ID, static_cast<double>(r.x), static_cast<double>(r.d), reason.c_str());
}

} // namespace

Unplaceable::Unplaceable(std::string marginFormula)
    : marginFormula_(std::move(marginFormula))
{
}

void Unplaceable::planned(int mask, const RecordTable& refArc)
{
    obstacles_.planned(mask, refArc);
}

void Unplaceable::offered(
    int mask, const RecordTable& xObj, const std::vector<catalog>& unholdable, const Gap& gap)
{
    for (int i = 1; i < static_cast<int>(xObj.size()); ++i) {
        const catalog& r = xObj[i];
        const bool holdable = std::none_of(unholdable.begin(), unholdable.end(),
            [&r](const catalog& u) { return sameRecord(u, r); });
        const Verdict now{r, mask, gap, distanceFrom(r, gap), holdable};
        Verdict* v = find(r);
        if (!v) {
            byId_.emplace(r.ID, verdicts_.size());
            verdicts_.push_back(now);
        } else if (v->mask != mask || now.distance < v->distance) {
            *v = now;
        }
    }
}

void Unplaceable::warn(const RecordTable& unplaced, const RunParams& run, std::FILE* err) const
{
    if (!laysStrips(run) || obstacles_.none())
        return;
    std::unordered_multimap<int, const catalog*> left;
    for (int i = 1; i < static_cast<int>(unplaced.size()); ++i)
        left.emplace(unplaced[i].ID, &unplaced[i]);
    for (const Verdict& v : verdicts_) {
        const catalog& r = v.record;
        const auto range = left.equal_range(r.ID);
        if (std::none_of(range.first, range.second,
                [&r](const auto& entry) { return sameRecord(*entry.second, r); }))
            continue;
        const std::string reason = offeredReason(v, run);
        if (!reason.empty())
            warnLine(err, r, reason);
    }
    for (int i = 1; i < static_cast<int>(unplaced.size()); ++i)
        if (!find(unplaced[i]))
            warnLine(err, unplaced[i], unofferedReason(unplaced[i], run));
}

std::string Unplaceable::offeredReason(const Verdict& v, const RunParams& run) const
{
    const catalog& r = v.record;
    if (widerThanEveryStrip(r, run))
        return widerReason(r, run);
    if (!v.holdable)
        return "no slit inside x " + std::to_string(std::max(v.gap.XSTART, 0)) + " to "
            + std::to_string(v.gap.XEND) + " holds it whole";
    if (cutByTheLeftEdge(r, run))
        return "no strip inside the quadrant holds it: with " + margin(run) + " it reaches x "
            + shown(leftMargin(r, run)) + ", left of x 0";
    return ""; // others took its place
}

std::string Unplaceable::unofferedReason(const catalog& r, const RunParams& run) const
{
    if (widerThanEveryStrip(r, run))
        return widerReason(r, run);
    const YRange y = slitYRange(run);
    if (!(r.y >= static_cast<float>(y.YSTART) && r.y <= static_cast<float>(y.YEND)))
        return "its y lies outside " + std::to_string(y.YSTART) + " to " + std::to_string(y.YEND)
            + ", where slits may lie";
    const float from = leftMargin(r, run);
    const float to = rightMargin(r, run);
    return "with " + margin(run) + " it spans x " + shown(from) + " to " + shown(to) + ", reaching "
        + obstacles_.reached(from, to, run);
}

std::string Unplaceable::widerReason(const catalog& r, const RunParams& run) const
{
    return "it is wider than every strip the search looks for, 150 pixels at most: with "
        + margin(run) + " on either side it spans "
        + shown(2.0 * (static_cast<double>(r.d) + run.sky)) + " pixels";
}

std::string Unplaceable::margin(const RunParams& run) const
{
    return "its margin of " + std::to_string(run.sky) + " pixels (" + marginFormula_ + ")";
}

Unplaceable::Verdict* Unplaceable::find(const catalog& r)
{
    return const_cast<Verdict*>(static_cast<const Unplaceable*>(this)->find(r));
}

const Unplaceable::Verdict* Unplaceable::find(const catalog& r) const
{
    const auto range = byId_.equal_range(r.ID);
    for (auto at = range.first; at != range.second; ++at)
        if (sameRecord(verdicts_[at->second].record, r))
            return &verdicts_[at->second];
    return nullptr;
}
