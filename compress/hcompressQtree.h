/* Quadtree coder of the hcompress encoder. */
#ifndef QUIRAN_COMPRESS_HCOMPRESS_QTREE_H
#define QUIRAN_COMPRESS_HCOMPRESS_QTREE_H

#include "hcompress.h"
#include "hcompressBitWriter.h"

/* Codes the nbitplanes lowest bit planes of the nqx by nqy quadrant that
 * starts at a (row stride stride), highest plane first. Values must be
 * non-negative. Allocation failures throw std::bad_alloc. */
void qtree_encode(HcBitWriter& w, const int32_t* a, int stride, int nqx, int nqy, int nbitplanes);

#endif
