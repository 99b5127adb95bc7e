// Laying algorithm M's chosen chain: the slits of each strip, written to
// the slit list strip by strip from left to right, in ascending y within a
// strip. A strip's slits are DSLIT pixels shorter than the strip; every
// strip laid lies inside the gap, and every slit is at least a pixel long
// and covers its object.
#ifndef QUIRAN_CHAIN_LAYOUT_H
#define QUIRAN_CHAIN_LAYOUT_H

#include "ChainSearch.h"
#include "StripTables.h"
#include "trombaTypes.h"

#include <cstdio>
#include <vector>

// How the ways to lay a strip the search chose but a maker could not cut
// are weighed against each other, by what the gap then holds: compulsory
// slits first, as the strip value counts them, then slits; or slits alone,
// which only shows what the first way would trade.
enum class MendWeighing { Value, Slits };

GapFill layChain(FILE* out, const std::vector<ChainStrip>& chain, const StripTables& tables,
    int wide, const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
    const RunParams& run, const Gap& gap, MendWeighing weighing = MendWeighing::Value);

#endif
