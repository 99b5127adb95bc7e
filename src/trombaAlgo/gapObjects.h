// The objects and compulsory objects of one gap as algorithm M lays its
// chain, each table in ascending y, found by x so that a strip looks only
// at the objects near it. What the strips laid so far took is kept apart,
// one mark per record, so that a layout can be tried and dropped cheaply.
#ifndef QUIRAN_GAP_OBJECTS_H
#define QUIRAN_GAP_OBJECTS_H

#include "stripCore.h"
#include "trombaTypes.h"

#include <utility>
#include <vector>

// One mark per record of the gap: taken by a strip laid.
using Taken = std::vector<char>;

class GapObjects {
public:
    GapObjects(const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp,
        const RunParams& run);

    // Nothing taken yet.
    Taken noneTaken() const;

    // The records not taken that can be members of some strip inside lo to
    // hi (pixels), in ascending y.
    void near(const Taken& taken, long long lo, long long hi, RecordRefs& objects,
        RecordRefs& comp) const;

    // Marks r taken, with every record equal to it field for field: a
    // compulsory object stands in both tables. The marks this sets, of
    // records not taken before, are appended to *marked when it is given,
    // so that a layout tried can be taken back.
    void take(const catalog* r, Taken& taken, std::vector<size_t>* marked = nullptr) const;

    // Whether the record of a mark can be a member of a strip that starts
    // at from or later: a mark that cannot no longer matters to a layout
    // whose strips all start there or later.
    bool reaches(size_t mark, long long from) const;

private:
    struct Table {
        RecordRefs byY;
        std::vector<std::pair<float, int>> byX; // x and place in byY
        size_t first; // of its marks in a Taken
    };
    void index(Table& table, const RecordTable& records, int n, size_t first);
    void near(const Table& table, const Taken& taken, double lo, double hi, RecordRefs& out) const;
    void take(
        const Table& table, const catalog* r, Taken& taken, std::vector<size_t>* marked) const;

    Table objects_;
    Table comp_;
    double reach_; // how far outside a strip a member's x may lie
    mutable std::vector<int> places_; // working space of near
};

#endif
