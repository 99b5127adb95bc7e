/*
 * Picks the width class whose chains of group sizes 3 to 7 sum highest, then the group size 3 to
 * 10 in that class whose chain places most slits; both reuse ChainSearch's cached results.
 */
#include "chainChoice.h"

#include "StripTables.h"
#include "stripCore.h"

int chooseClass(ChainSearch& search)
{
    int best = 0;
    long long bestSum = 0;
    for (int w = 0; w < StripTables::kClasses; ++w) {
        long long sum = 0;
        for (int n = 3; n <= 7; ++n)
            sum += search.search(w, n).total;
        if (sum > bestSum) {
            bestSum = sum;
            best = w;
        }
    }
    return best;
}

std::vector<ChainStrip> chooseChain(ChainSearch& search, int wide)
{
    std::vector<ChainStrip> chosen;
    long long maxSum = 0;
    for (int n = 3; n <= 10; ++n) {
        const ChainResult& result = search.search(wide, n);
        // The remainder counts slits: a total of 200003 gives 3.
        const long long slits = result.total % kStripValueUnit;
        if (slits > maxSum) {
            maxSum = slits;
            chosen = result.strips;
        }
    }
    return chosen;
}
