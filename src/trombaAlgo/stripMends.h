// The ways algorithm M can lay a strip of its chosen chain that a maker
// could not cut as the search chose it: narrower at its own start, moved
// within the room left free around it, or kept where it is with only the
// objects its slit holds. A strip's slits are DSLIT pixels shorter than the
// strip and centred on it; positions and widths are pixels.
#ifndef QUIRAN_STRIP_MENDS_H
#define QUIRAN_STRIP_MENDS_H

#include "stripCore.h"
#include "trombaTypes.h"

#include <vector>

// A strip as laid: its start and width and the objects given slits, the
// compulsory ones first. No objects: no strip.
struct Laid {
    int start = 0;
    int width = 0;
    int compulsory = 0;
    RecordRefs placed;
};

// The free stretch of the gap a strip may take, lo to hi.
struct Room {
    long long lo;
    long long hi;
};

// The strip at start of width holding what the two passes place of
// objects and comp (both in ascending y); ys is working space.
Laid placeStrip(const RecordRefs& objects, const RecordRefs& comp, int start, int width,
    const RunParams& run, std::vector<float>& ys);

// Inside the room, its slit at least a pixel long and holding every object
// placed in it whole.
bool cuttable(const Laid& laid, const RunParams& run, const Room& room);

// The same start at the narrowest width, no wider than the strip, that
// places the same objects; no strip when there is none.
Laid narrowed(const Laid& laid, const RecordRefs& objects, const RecordRefs& comp,
    const RunParams& run, const Room& room, std::vector<float>& ys);

// The strip's objects that some strip inside the room keeps as members,
// sky margin included, with a slit holding them whole: laid at the
// narrowest width that so keeps them all and, at that width, the start
// nearest the strip's own. The others wait for a later strip or mask.
Laid movedWithinRoom(const Laid& laid, const RunParams& run, const Room& room);

// The strip at its own start, cut to the room, placing only those of
// objects and comp that its slit holds whole.
Laid coveredOnly(const Laid& laid, const RecordRefs& objects, const RecordRefs& comp,
    const RunParams& run, const Room& room, std::vector<float>& ys);

// 100000 per compulsory slit plus one per slit, without a ceiling.
long long laidValue(const Laid& laid);

#endif
