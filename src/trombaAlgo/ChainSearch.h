// Algorithm M's chain search: a chain of strips of one width class laid
// from the start of the gap towards its end, group after group, each group
// the best run of N consecutive strips (N = 3 to 10) by slits per pixel.
// Positions are pixels; values are strip values (100000 per compulsory
// slit plus one per slit).
#ifndef QUIRAN_CHAIN_SEARCH_H
#define QUIRAN_CHAIN_SEARCH_H

#include "ChainBounds.h"
#include "StripTables.h"
#include "trombaTypes.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

// Fast skips only what provably cannot change the outcome; Literal visits
// every chain in order and is kept as the reference the fast one must match.
enum class ChainSearchMode { Fast, Literal };

// One strip of a chain: its start and its breakpoint (0 for a skip).
struct ChainStrip {
    int start = 0;
    int breakpoint = 0;
};

struct ChainResult {
    long long total = 0; // sum of the values of all groups
    std::vector<ChainStrip> strips; // the strips of groups worth more than 0
};

class ChainSearch {
public:
    ChainSearch(
        const StripTables& tables, const RunParams& run, const Gap& gap, ChainSearchMode mode);

    // Groups of groupSize strips of class wide; asking again for the same
    // pair gives back the same result without searching again.
    const ChainResult& search(int wide, int groupSize);

private:
    const StripTables& tables_;
    RunParams run_;
    Gap gap_;
    ChainSearchMode mode_;
    std::map<std::pair<int, int>, ChainResult> done_;
    std::unique_ptr<ChainBounds> bounds_[StripTables::kClasses];
};

#endif
