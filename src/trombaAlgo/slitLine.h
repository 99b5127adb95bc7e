// One straight slit line of the slit list: the object, then its slit's
// centre xslit, the object's y, the slit length dxslit and the slit width
// (pixels).
#ifndef QUIRAN_SLIT_LINE_H
#define QUIRAN_SLIT_LINE_H

#include "trombaTypes.h"

#include <cstdio>

// A slit line centred on the object: its identity, position, d and letter,
// with the slit centre at the object; the slit's extents are left to the
// caller.
output_cat objectColumns(const catalog& object);

void writeStraightSlit(FILE* out, const catalog& object, float xslit, float dxslit, float wSlit);

#endif
