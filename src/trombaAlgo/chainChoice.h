// Algorithm M's choices over the chain searches of a gap: the width class,
// then the group size whose chain places most slits.
#ifndef QUIRAN_CHAIN_CHOICE_H
#define QUIRAN_CHAIN_CHOICE_H

#include "ChainSearch.h"

#include <vector>

// The class whose chains of groups of 3 to 7 strips are worth most in all
// (compulsory slits weigh 100000); the lower class on equal sums, class 0
// when nothing is worth anything.
int chooseClass(ChainSearch& search);

// The chain of the group size 3 to 10 that places most slits (compulsory
// ones count as one here); the smaller size on equal counts. Empty when no
// size places any slit.
std::vector<ChainStrip> chooseChain(ChainSearch& search, int wide);

#endif
