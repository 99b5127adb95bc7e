#include "slitLine.h"

void writeStraightSlit(FILE* out, const catalog& object, float xslit, float dxslit,
                       float wSlit)
{
    output_cat line;
    line.id = object.ID;
    line.ra = object.ra;
    line.dec = object.dec;
    line.x = object.x;
    line.y = object.y;
    line.xslit = xslit;
    line.yslit = object.y;
    line.dxslit = dxslit;
    line.dyslit = wSlit;
    line.dx = object.d;
    line.f = object.f;
    writeSlit(out, line);
}
