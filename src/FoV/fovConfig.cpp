#include "fovConfig.h"

#include "configKey.h"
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

const char* const kLimitNames[] = {"XLEFT", "XRIGHT", "YDOWN", "YUP", "YCORNLEFT", "YCORNRIGHT"};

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

std::vector<std::string> unsetKeyWarnings(FILE* cfg, const std::string& path, int quadrant)
{
    std::vector<std::string> warnings;
    if (quadrant < 1 || quadrant > 4)
        return warnings;
    const KeyReading m = keyReading(cfg, "M", false);
    if (m != KeyReading::Number)
        warnings.push_back(keyWarning(m, "M", path));
    for (const char* name : kLimitNames) {
        const std::string key = name + std::to_string(quadrant);
        const KeyReading reading = keyReading(cfg, key.c_str(), true);
        if (reading != KeyReading::Number)
            warnings.push_back(keyWarning(reading, key.c_str(), path));
    }
    return warnings;
}
