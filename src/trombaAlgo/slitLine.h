// One straight slit line of the slit list: the object, then its slit's
// centre xslit, the object's y, the slit length dxslit and the slit width
// (pixels).
#ifndef QUIRAN_SLIT_LINE_H
#define QUIRAN_SLIT_LINE_H

#include "trombaTypes.h"

#include <cstdio>

void writeStraightSlit(FILE* out, const catalog& object, float xslit, float dxslit,
                       float wSlit);

#endif
