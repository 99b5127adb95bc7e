// What the optimiser's driver and its gap algorithms share: the run
// parameters and the record tables. All lengths are detector pixels.
#ifndef QUIRAN_TROMBA_TYPES_H
#define QUIRAN_TROMBA_TYPES_H

#include "objectList.h"

#include <vector>

// A table of object records indexed from 1: entry 0 never holds data, and a
// table holding n records has at least n + 1 entries.
using RecordTable = std::vector<catalog>;

struct RunParams {
    int REFDIM = 0; // half side of a reference box (quiran.cfg)
    int DSLIT = 0; // gap in x between neighbouring slits (quiran.cfg)
    int DSPECT = 0; // gap in y between consecutive spectra (quiran.cfg)
    float wSlit = 0; // slit width
    int ySlit = 0; // y pitch of the slits of a strip
    int ExtraLArea = 0; // how far below y = 0 a spectrum may reach
    int ExtraHArea = 0; // how far above y = 2440 a spectrum may reach
    int sky = 0; // margin kept on each side of an object in its strip
    int nExp = 0; // number of masks
    int nQuad = 0; // quadrant, used in file names only
    char option = ' '; // algorithm letter
};

// The x range of one gap available to strips, both ends included.
struct Gap {
    int XSTART = 0;
    int XEND = 0;
};

// What filling one gap produced: slit list lines written, how many of them
// are compulsory objects, the records given slits, and the records of the
// gap that no slit inside it can hold whole, which it therefore never counts.
struct GapFill {
    int lines = 0;
    int compulsory = 0;
    std::vector<catalog> placed;
    std::vector<catalog> unholdable;
};

#endif
