// Objects a run leaves on no mask although no other object took their
// place: on the last mask that offered them, no slit inside the gap they
// lie in could hold them whole, no strip the search lays is wide enough for
// them with their sky margin, or their margin leaves the quadrant; or no
// mask offered them to any gap. Those still unplaced when the run ends are
// named, with the reason.
#ifndef QUIRAN_TROMBA_UNPLACEABLE_H
#define QUIRAN_TROMBA_UNPLACEABLE_H

#include "trombaTypes.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

class Unplaceable {
public:
    // The objects mask offered to gap, and those of them that no slit inside
    // it holds whole. An object offered to several gaps of a mask (a
    // negative sky margin reaches past its own) is judged in the gap it
    // lies in, or else the nearest one.
    void offered(
        int mask, const RecordTable& xObj, const std::vector<catalog>& unholdable, const Gap& gap);

    // One warning line on err for each object of unplaced (1-based) judged
    // unplaceable, in the order first offered, then for each that no gap
    // was offered, in table order. Nothing when the run lays no strips.
    void warn(const RecordTable& unplaced, const RunParams& run, std::FILE* err) const;

private:
    struct Verdict {
        catalog record;
        int mask;
        Gap gap;
        double distance; // of its x from the gap, 0 inside
        bool holdable; // by some slit inside the gap
    };
    Verdict* find(const catalog& r);
    const Verdict* find(const catalog& r) const;

    std::vector<Verdict> verdicts_;
    std::unordered_multimap<int, size_t> byId_;
};

#endif
