#include "unplaceable.h"

#include "maskPlan.h"
#include "stripCore.h"

#include <algorithm>
#include <string>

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

// Whether the object with its margin on either side is wider than every
// strip the search lays, at most 150 pixels: algorithm M's members keep
// their margin inside the strip's half width, N's reach from a pixel before
// its margin to 150 pixels past the strip's start.
bool widerThanEveryStrip(const catalog& r, const RunParams& run)
{
    const double halfNeeded = static_cast<double>(r.d) + run.sky;
    return run.option == 'N' || run.option == 'n' ? halfNeeded >= 75.5 : halfNeeded > 75;
}

bool laysStrips(const RunParams& run)
{
    return run.option == 'M' || run.option == 'm' || run.option == 'N' || run.option == 'n';
}

// Whether the object's left margin reaches a pixel or more left of x 0: the
// membership test of either algorithm forgives less than a pixel, and no
// strip starts left of the quadrant.
bool marginLeavesTheQuadrant(const catalog& r, const RunParams& run)
{
    return r.x - r.d - static_cast<float>(run.sky) <= -1.0f;
}

void warnLine(std::FILE* err, const catalog& r, const std::string& reason)
{
    std::fprintf(err, "quiran_tromba: warning: object %d (x %g, d %g) is placed on no mask: %s\n",
        r.ID, static_cast<double>(r.x), static_cast<double>(r.d), reason.c_str());
}

} // namespace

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
    if (!laysStrips(run))
        return;
    std::unordered_multimap<int, const catalog*> left;
    for (int i = 1; i < static_cast<int>(unplaced.size()); ++i)
        left.emplace(unplaced[i].ID, &unplaced[i]);
    const std::string margin = "with its sky margin of " + std::to_string(run.sky);
    for (const Verdict& v : verdicts_) {
        const catalog& r = v.record;
        const auto range = left.equal_range(r.ID);
        if (std::none_of(range.first, range.second,
                [&r](const auto& entry) { return sameRecord(*entry.second, r); }))
            continue;
        if (!v.holdable)
            warnLine(err, r,
                "no slit inside x " + std::to_string(std::max(v.gap.XSTART, 0)) + " to "
                    + std::to_string(v.gap.XEND) + " holds it whole");
        else if (widerThanEveryStrip(r, run))
            warnLine(err, r,
                "no strip the search lays, 150 pixels at most, is wide enough for it " + margin);
        else if (marginLeavesTheQuadrant(r, run))
            warnLine(err, r, "no strip inside the quadrant holds it " + margin);
    }
    // Objects no mask offered to any gap.
    const YRange y = slitYRange(run);
    for (int i = 1; i < static_cast<int>(unplaced.size()); ++i) {
        const catalog& r = unplaced[i];
        if (find(r))
            continue;
        if (r.y >= static_cast<float>(y.YSTART) && r.y <= static_cast<float>(y.YEND))
            warnLine(err, r, "no gap of any mask holds it " + margin);
        else
            warnLine(err, r,
                "its y lies outside " + std::to_string(y.YSTART) + " to " + std::to_string(y.YEND)
                    + ", where slits may lie");
    }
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
