// The obstacle lines of a slit list, the list's text held as it is written,
// and the identifiers it places.
#ifndef QUIRAN_TROMBA_SLIT_LIST_H
#define QUIRAN_TROMBA_SLIT_LIST_H

#include "objectList.h"

#include <cstdio>
#include <string>
#include <unordered_set>

// A reference box: centred on the object, 2 REFDIM pixels in each extent.
output_cat boxLine(const catalog& reference, int REFDIM);

// A curved slit: centred on the object, 2 d pixels in each extent.
output_cat curvedLine(const catalog& curved);

// The lines of one slit list, written to a stream and held in memory: what
// was placed is learnt from them, not from wherever the list was sent (a
// pipe or a device gives back nothing, an appended file more than the list).
class SlitListText {
public:
    // Throws std::bad_alloc when memory is short.
    SlitListText();
    ~SlitListText();
    SlitListText(const SlitListText&) = delete;
    SlitListText& operator=(const SlitListText&) = delete;

    FILE* stream() const { return stream_; }
    // Everything written to stream() so far; throws std::bad_alloc when a
    // write to it failed.
    std::string text();

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    FILE* stream_ = nullptr;
};

// The identifiers (column 1) of every line of the slit list text. Throws
// ProgramFailure, naming the list by name, when a line does not parse.
std::unordered_set<int> placedIds(const std::string& text, const std::string& name);

#endif
