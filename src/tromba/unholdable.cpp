/*
 * Keeps the objects no slit in their gap could hold, one entry per record with the last gap met.
 * At the end of the run, warn names those still unplaced.
 */
#include "unholdable.h"

#include "stripCore.h"

#include <algorithm>

void Unholdable::note(const std::vector<catalog>& records, const Gap& gap)
{
    for (const catalog& r : records) {
        auto same = [&r](const Entry& e) { return sameRecord(e.record, r); };
        const auto found = std::find_if(entries_.begin(), entries_.end(), same);
        // An object met again keeps its first position but takes the newer gap.
        if (found != entries_.end())
            found->gap = gap;
        else
            entries_.push_back(Entry{r, gap});
    }
}

void Unholdable::warn(const RecordTable& unplaced, std::FILE* err) const
{
    for (const Entry& e : entries_) {
        auto same = [&e](const catalog& r) { return sameRecord(e.record, r); };
        // size below 2 means only the unused entry 0, so nothing is unplaced.
        if (unplaced.size() < 2 || std::none_of(unplaced.begin() + 1, unplaced.end(), same))
            continue;
        std::fprintf(err,
            "quiran_tromba: warning: object %d (x %g, d %g) is placed on no mask: no slit "
            "inside x %d to %d holds it whole\n",
            e.record.ID, static_cast<double>(e.record.x), static_cast<double>(e.record.d),
            std::max(e.gap.XSTART, 0), e.gap.XEND);
    }
}
