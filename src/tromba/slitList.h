// The obstacle lines of a slit list and reading a written slit list back.
#ifndef QUIRAN_TROMBA_SLIT_LIST_H
#define QUIRAN_TROMBA_SLIT_LIST_H

#include "objectList.h"

#include <string>
#include <unordered_set>

// A reference box: centred on the object, 2 REFDIM pixels in each extent.
output_cat boxLine(const catalog& reference, int REFDIM);

// A curved slit: centred on the object, 2 d pixels in each extent.
output_cat curvedLine(const catalog& curved);

// The identifiers (column 1) of every line of the slit list at path. Throws
// ProgramFailure when it cannot be read or a line does not parse.
std::unordered_set<int> readPlacedIds(const std::string& path);

#endif
