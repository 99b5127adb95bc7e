// Objects a run leaves on no mask although no other object took their
// place: with their sky margin they are wider than every strip the search
// looks for; on the last mask that offered them, no slit inside the gap
// they lie in could hold them whole, or the quadrant's left edge cuts their
// margin so that no strip inside it keeps them; or no mask offered them to
// any gap, as their y lies where no slit may or their margin reaches into
// the room kept clear around an obstacle. Those still unplaced when the run
// ends are named, with the reason.
#ifndef QUIRAN_TROMBA_UNPLACEABLE_H
#define QUIRAN_TROMBA_UNPLACEABLE_H

#include "maskObstacles.h"
#include "trombaTypes.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

class Unplaceable {
public:
    // marginFormula: how the sky margin follows from the user's values
    // (skyMarginFormula).
    explicit Unplaceable(std::string marginFormula);

    // The obstacles of mask, refArc with its sentinels; masks in turn.
    void planned(int mask, const RecordTable& refArc);

    // The objects mask offered to gap, and those of them that no slit inside
    // it holds whole. An object offered to several gaps of a mask (a
    // negative sky margin reaches past its own) is judged in the gap it
    // lies in, or else the nearest one.
    void offered(
        int mask, const RecordTable& xObj, const std::vector<catalog>& unholdable, const Gap& gap);

    // One warning line on err for each object of unplaced (1-based) judged
    // unplaceable, in the order first offered, then for each that no gap
    // was offered, in table order. Nothing when the run lays no strips or
    // plans no mask.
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
    // Why r is left out, or nothing when others only took its place.
    std::string offeredReason(const Verdict& v, const RunParams& run) const;
    std::string unofferedReason(const catalog& r, const RunParams& run) const;
    std::string widerReason(const catalog& r, const RunParams& run) const;
    std::string margin(const RunParams& run) const;

    std::string marginFormula_;
    MaskObstacles obstacles_;

    std::vector<Verdict> verdicts_;
    std::unordered_multimap<int, size_t> byId_;
};

#endif
