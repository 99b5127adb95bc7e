#include "unplaceable.h"

#include "stripCore.h"

#include <algorithm>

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
    switch (run.option) {
    case 'M':
    case 'm':
        return halfNeeded > 75;
    case 'N':
    case 'n':
        return halfNeeded >= 75.5;
    default:
        return false; // no strips laid at all
    }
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
    std::unordered_multimap<int, const catalog*> left;
    for (int i = 1; i < static_cast<int>(unplaced.size()); ++i)
        left.emplace(unplaced[i].ID, &unplaced[i]);
    for (const Verdict& v : verdicts_) {
        const catalog& r = v.record;
        const auto range = left.equal_range(r.ID);
        if (std::none_of(range.first, range.second,
                [&r](const auto& entry) { return sameRecord(*entry.second, r); }))
            continue;
        if (!v.holdable)
            std::fprintf(err,
                "quiran_tromba: warning: object %d (x %g, d %g) is placed on no mask: no slit "
                "inside x %d to %d holds it whole\n",
                r.ID, static_cast<double>(r.x), static_cast<double>(r.d), std::max(v.gap.XSTART, 0),
                v.gap.XEND);
        else if (widerThanEveryStrip(r, run))
            std::fprintf(err,
                "quiran_tromba: warning: object %d (x %g, d %g) is placed on no mask: no strip "
                "the search lays, 150 pixels at most, is wide enough for it with its sky margin "
                "of %d\n",
                r.ID, static_cast<double>(r.x), static_cast<double>(r.d), run.sky);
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
