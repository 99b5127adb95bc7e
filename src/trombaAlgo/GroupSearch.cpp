#include "GroupSearch.h"

GroupSearch::GroupSearch(const StripTables& tables, int wide, int groupSize, long long limit,
    long long valueModeFrom, ChainBounds* bounds)
    : tables_(tables)
    , wide_(wide)
    , groupSize_(groupSize)
    , limit_(limit)
    , valueModeFrom_(valueModeFrom)
    , bounds_(bounds)
    , path_(groupSize)
{
}

GroupChoice GroupSearch::choose(int x1)
{
    x1_ = x1;
    bestValue_ = 0;
    bestEnd_ = limit_;
    best_.clear();
    visit(0, x1, 0);
    return GroupChoice{bestValue_, bestEnd_, best_};
}

void GroupSearch::visit(int level, int p, long long sum)
{
    if (level == groupSize_) {
        if (beats(sum, p)) {
            bestValue_ = sum;
            bestEnd_ = p;
            best_ = path_;
        }
        return;
    }
    if (bounds_ && cannotBeat(groupSize_ - level, p, sum))
        return;
    const int n = tables_.count(wide_, p);
    if (n == 0) {
        path_[level] = ChainStrip{p, 0};
        visit(level + 1, p + tables_.width(wide_, p, 0), sum);
        return;
    }
    for (int k = 1; k <= n; ++k) {
        path_[level] = ChainStrip{p, k};
        visit(level + 1, p + tables_.width(wide_, p, k), sum + tables_.value(wide_, p, k));
    }
}

// sum / (end - x1) > best value / (best end - x1), or sum > best value
// near the end of the gap. Chains never end left of x1, and the best so far
// always ends right of it, so both lengths are safe to multiply by.
bool GroupSearch::beats(long long sum, long long end) const
{
    if (bestEnd_ >= valueModeFrom_)
        return sum > bestValue_;
    return sum * (bestEnd_ - x1_) > bestValue_ * (end - x1_);
}

bool GroupSearch::cannotBeat(int remaining, int p, long long sum)
{
    if (bestEnd_ >= valueModeFrom_)
        return sum + bounds_->maxValue(remaining, p) <= bestValue_;
    const long long c = bestEnd_ - x1_;
    return bounds_->maxGain(remaining, p, c, bestValue_) <= bestValue_ * (p - x1_) - c * sum;
}
