/*
 * Runs one chain search per pair of width class and group size, laying groups from the gap's start
 * until they reach XEND minus two sky margins or stop moving on. Each result is kept in done_, so
 * a repeated call returns the stored reference. In Fast mode one ChainBounds per class is built on
 * first use and shared by every group size of that class.
 */
#include "ChainSearch.h"

#include "GroupSearch.h"

#include <algorithm>

ChainSearch::ChainSearch(
    const StripTables& tables, const RunParams& run, const Gap& gap, ChainSearchMode mode)
    : tables_(tables)
    , run_(run)
    , gap_(gap)
    , mode_(mode)
{
}

const ChainResult& ChainSearch::search(int wide, int groupSize)
{
    const auto key = std::make_pair(wide, groupSize);
    const auto found = done_.find(key);
    if (found != done_.end())
        return found->second;

    ChainBounds* bounds = nullptr;
    if (mode_ == ChainSearchMode::Fast) {
        if (!bounds_[wide])
            bounds_[wide] = std::make_unique<ChainBounds>(tables_, wide);
        bounds = bounds_[wide].get();
    }
    const long long limit = static_cast<long long>(gap_.XEND) - 2LL * run_.sky;
    // A best chain ending at or past this makes groups compare by plain value.
    const long long valueModeFrom = static_cast<long long>(gap_.XEND) - 4LL * run_.sky;
    GroupSearch group(tables_, wide, groupSize, limit, valueModeFrom, bounds);

    ChainResult result;
    long long x1 = std::max(gap_.XSTART, 0);
    while (x1 < limit) {
        const GroupChoice choice = group.choose(static_cast<int>(x1));
        // A group worth nothing adds no strips but still moves x1 on.
        if (choice.value > 0)
            result.strips.insert(result.strips.end(), choice.strips.begin(), choice.strips.end());
        result.total += choice.value;
        // A group that does not move the chain on ends it.
        if (choice.end <= x1)
            break;
        x1 = choice.end;
    }
    return done_.emplace(key, std::move(result)).first->second;
}
