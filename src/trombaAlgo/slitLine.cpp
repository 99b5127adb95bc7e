/*
 * Builds slit-list lines from a record, copying its fields, and writes straight slits whose centre
 * x, length and width the caller gives.
 */
#include "slitLine.h"

output_cat objectColumns(const catalog& object)
{
    output_cat line;
    line.id = object.ID;
    line.ra = object.ra;
    line.dec = object.dec;
    line.x = object.x;
    line.y = object.y;
    line.xslit = object.x;
    line.yslit = object.y;
    // The dx column carries the object's d.
    line.dx = object.d;
    line.f = object.f;
    return line;
}

void writeStraightSlit(FILE* out, const catalog& object, float xslit, float dxslit, float wSlit)
{
    output_cat line = objectColumns(object);
    line.xslit = xslit;
    line.dxslit = dxslit;
    // The slit width goes in the dyslit column.
    line.dyslit = wSlit;
    writeSlit(out, line);
}
