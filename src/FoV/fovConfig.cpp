#include "fovConfig.h"

#include "kardoKey.h"

#include <string>

namespace {

int readLimit(FILE* cfg, const char* name, int quadrant)
{
    const std::string key = name + std::to_string(quadrant);
    int value = 0;
    kardoKeyInt(cfg, key.c_str(), &value);
    return value;
}

} // namespace

FovConfig readFovConfig(FILE* cfg)
{
    FovConfig c;
    kardoKeyFloat(cfg, "M", &c.m);
    for (int n = 1; n <= 4; ++n) {
        QuadrantLimits& q = c.quad[n];
        q.xLeft = readLimit(cfg, "XLEFT", n);
        q.xRight = readLimit(cfg, "XRIGHT", n);
        q.yDown = readLimit(cfg, "YDOWN", n);
        q.yUp = readLimit(cfg, "YUP", n);
        q.yCornLeft = readLimit(cfg, "YCORNLEFT", n);
        q.yCornRight = readLimit(cfg, "YCORNRIGHT", n);
    }
    return c;
}
