// Plans, writes and reports one mask, then removes the objects it placed.
#ifndef QUIRAN_TROMBA_MASK_RUN_H
#define QUIRAN_TROMBA_MASK_RUN_H

#include "objectTables.h"
#include "unplaceable.h"

#include <cstdio>
#include <string>

// Writes the slit list of mask number mask under root and its two report
// blocks to report; leaves in tables what later masks still have to place.
// Tells unplaceable the mask's obstacles, what each gap offered and which
// of those no slit inside it holds.
// Throws ProgramFailure when the slit list cannot be written (nothing of it is
// left behind then).
void runMask(int mask, ObjectTables& tables, const RunParams& run, const std::string& root,
    std::FILE* report, Unplaceable& unplaceable);

#endif
