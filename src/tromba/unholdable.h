// Objects that no slit inside their gap could hold whole on some mask. The
// gap algorithms never count them there; those still unplaced when the run
// ends are named, with the stretch of x that could not hold them.
#ifndef QUIRAN_TROMBA_UNHOLDABLE_H
#define QUIRAN_TROMBA_UNHOLDABLE_H

#include "trombaTypes.h"

#include <cstdio>
#include <vector>

class Unholdable {
public:
    // Records the objects of a gap that no slit inside it holds whole.
    void note(const std::vector<catalog>& records, const Gap& gap);

    // One warning line on err for each noted object that is among unplaced
    // (1-based), in the order first noted.
    void warn(const RecordTable& unplaced, std::FILE* err) const;

private:
    struct Entry {
        catalog record;
        Gap gap; // the last gap that could not hold it
    };
    std::vector<Entry> entries_;
};

#endif
