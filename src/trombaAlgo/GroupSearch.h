// The choice of one group of algorithm M's chain search: every chain of N
// strips from x1 is a candidate, visited in nested ascending order of
// breakpoints, and a candidate replaces the best so far when it has more
// value per pixel of chain length (exact cross-multiplication) - or plain
// more value while the best so far ends at or beyond valueModeFrom. With
// bounds, subtrees none of whose chains could replace the best at the time
// they are reached are skipped, which leaves the outcome unchanged.
#ifndef QUIRAN_CHAIN_GROUP_H
#define QUIRAN_CHAIN_GROUP_H

#include "ChainBounds.h"
#include "ChainSearch.h"
#include "StripTables.h"

#include <vector>

struct GroupChoice {
    long long value = 0; // 0 when no chain has a value
    long long end = 0; // where the chosen chain ends
    std::vector<ChainStrip> strips; // its N strips when value > 0
};

class GroupSearch {
public:
    // limit: where an empty group ends (XEND - 2 sky).
    GroupSearch(const StripTables& tables, int wide, int groupSize, long long limit,
        long long valueModeFrom, ChainBounds* bounds);

    GroupChoice choose(int x1);

private:
    void visit(int level, int p, long long sum);
    bool beats(long long sum, long long end) const;
    bool cannotBeat(int remaining, int p, long long sum);

    const StripTables& tables_;
    int wide_;
    int groupSize_;
    long long limit_;
    long long valueModeFrom_;
    ChainBounds* bounds_;

    long long x1_ = 0;
    long long bestValue_ = 0;
    long long bestEnd_ = 0;
    std::vector<ChainStrip> path_, best_;
};

#endif
