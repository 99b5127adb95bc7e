// The text of the selection tools' output: one brace group per row,
//   "{" field "} " with every item followed by one blank,
// all groups on one line and no line end anywhere.
#ifndef QUIRAN_SEL_BRACE_GROUP_H
#define QUIRAN_SEL_BRACE_GROUP_H

#include "astroCatalog.h"

#include <string>

// Appends "%s " of the row's field in column col; false when the field
// cannot be read (the library has reported it).
bool appendField(std::string& out, AcResult result, int row, int col);

// Appends one position value with "%s%2.2d:%2.2d:%s%.5f ": a sign text
// ("-" for a negative value, else positiveSign), the whole hours or degrees,
// the whole minutes, "0" when the seconds are below 10 (tested before
// rounding) and the seconds.
void appendSexagesimal(std::string& out, const WC_HMS& value, const char* positiveSign);

// Sign texts of a positive value: a blank for the RA, nothing for the Dec.
extern const char* const kRaPositiveSign;
extern const char* const kDecPositiveSign;

#endif
