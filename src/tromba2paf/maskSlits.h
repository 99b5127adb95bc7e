// The slit list of one mask: reference boxes first, then the rectangular
// slits, the curved slits last, as the optimiser writes them.
#ifndef QUIRAN_MASK_SLITS_H
#define QUIRAN_MASK_SLITS_H

#include "objectList.h"

#include <string>
#include <vector>

struct MaskSlits {
    std::vector<output_cat> records;
    // Records lettered R and A. The first nref records are taken as the
    // reference boxes and the last narc as the curved slits, whatever their
    // letters: the optimiser's order is trusted.
    int nref = 0;
    int narc = 0;

    int count() const { return static_cast<int>(records.size()); }
    int rectangularCount() const { return count() - nref - narc; }
};

struct ListRead {
    ReadStatus status = ReadStatus::End; // End: the whole text was read
    int line = 0; // where a malformed or cut-short record stands
};

// Reads slit list text. A malformed record (a record whose position or slit
// values are not all finite is one), or a last record cut short by the end
// of the text (Truncated), stops the read; the records before it are kept.
ListRead readSlitList(const std::string& text, MaskSlits& mask);

#endif
