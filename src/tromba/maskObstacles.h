// The obstacles of each mask planned (reference boxes, curved slits and
// the two ends of the quadrant), kept to tell why an object fits no gap:
// with its sky margin it reaches into the stretch of x that strips keep
// clear around one of them. Positions in pixels.
#ifndef QUIRAN_TROMBA_MASK_OBSTACLES_H
#define QUIRAN_TROMBA_MASK_OBSTACLES_H

#include "trombaTypes.h"

#include <string>
#include <vector>

class MaskObstacles {
public:
    // The obstacles of mask, as the gaps are cut between them: refArc with
    // its sentinels. Masks are given in turn.
    void planned(int mask, const RecordTable& refArc);

    bool none() const { return runs_.empty(); }

    // What the object's margin, from left to right (x - d - sky to
    // x + d + sky), reaches into on every mask planned, for instance
    // "between x 238 and 282, kept clear of strips around the box of
    // reference 1 at x 260"; where nothing does so on every mask, mask by
    // mask ("on mask 1 ...; on masks 2 and 3 ..."). Empty when no mask was
    // planned.
    std::string reached(float left, float right, const RunParams& run) const;

private:
    // Consecutive masks with the same obstacles.
    struct Masks {
        int first;
        int last;
        RecordTable refArc;
    };
    std::vector<Masks> runs_;
};

#endif
