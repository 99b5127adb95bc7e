/*
 * Tests a pixel position against one quadrant's limits in double precision. Each comparison is
 * negated, so a NaN coordinate fails it. Quadrants 1 and 2 keep points on or below both corner
 * lines, and 3 and 4 keep points on or above them.
 */
#include "fovTest.h"

bool insideField(const FovConfig& config, int quadrant, float xf, float yf)
{
    const QuadrantLimits& q = config.quad[quadrant];
    const double x = xf, y = yf, m = config.m;
    if (!(x >= q.xLeft))
        return false;
    if (!(x <= q.xRight))
        return false;
    if (!(y >= q.yDown))
        return false;
    if (!(y <= q.yUp))
        return false;
    if (quadrant <= 2) {
        if (!(y <= q.yCornLeft + m * (x - q.xLeft)))
            return false;
        if (!(y <= q.yCornRight - m * (x - q.xRight)))
            return false;
    } else {
        if (!(y >= q.yCornLeft - m * (x - q.xLeft)))
            return false;
        if (!(y >= q.yCornRight + m * (x - q.xRight)))
            return false;
    }
    return true;
}
