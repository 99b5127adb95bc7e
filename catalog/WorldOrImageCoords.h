/* WorldOrImageCoords: a position that is either a sky position or a pixel
 * position. Both are held; the flag tells which one holds the value. An
 * unset position has HUGE_VAL coordinates (the defaults of WorldCoords and
 * ImageCoords).
 */
#ifndef QUIRAN_WORLDORIMAGECOORDS_H
#define QUIRAN_WORLDORIMAGECOORDS_H

#include "ImageCoords.h"
#include "SkyPosition.h"

class WorldOrImageCoords {
public:
    /* Both unset, image kind. */
    WorldOrImageCoords()
        : isWcs_(0)
    {
    }
    WorldOrImageCoords(const WorldCoords& wc)
        : wc_(wc)
        , isWcs_(1)
    {
    }
    WorldOrImageCoords(const ImageCoords& ic)
        : ic_(ic)
        , isWcs_(0)
    {
    }

    const WorldCoords& wc() const { return wc_; }
    const ImageCoords& ic() const { return ic_; }
    /* Nonzero when the world position holds the value. */
    int isWcs() const { return isWcs_; }

    /* The status of the position that holds the value (0 valid). */
    int status() const { return isWcs_ ? wc_.status() : ic_.status(); }
    /* True when the position that holds the value is unset. */
    bool isNull() const { return isWcs_ ? wc_.isNull() : ic_.isNull(); }

private:
    WorldCoords wc_;
    ImageCoords ic_;
    int isWcs_;
};

#endif
