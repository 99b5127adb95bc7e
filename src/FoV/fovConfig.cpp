/*
 * Fills a FovConfig from the keyword file and lists, for one quadrant, the keys that do not read
 * as numbers. Both build each limit key by appending the quadrant number to a base name, so the
 * keys read and the keys checked are named alike. Only the warnings depend on the quadrant asked
 * for; the whole config is always read.
 */
#include "fovConfig.h"

#include "configKey.h"

#include <string>

namespace {

int readLimit(KeywordFile& cfg, const char* name, int quadrant)
{
    // The quadrant is appended in decimal: "XLEFT" and 3 give the key XLEFT3.
    const std::string key = name + std::to_string(quadrant);
    return cfg.integer(key.c_str());
}

const char* const kLimitNames[] = {"XLEFT", "XRIGHT", "YDOWN", "YUP", "YCORNLEFT", "YCORNRIGHT"};

} // namespace

FovConfig readFovConfig(KeywordFile& cfg)
{
    FovConfig c;
    c.m = cfg.single("M");
    for (int n = 1; n <= 4; ++n) {
        // Entry 0 is skipped so that quad[n] is quadrant n.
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

std::vector<std::string> unsetKeyWarnings(KeywordFile& cfg, int quadrant)
{
    std::vector<std::string> warnings;
    if (quadrant < 1 || quadrant > 4)
        return warnings;
    const KeyReading m = cfg.reading("M", false);
    // A missing or non-numeric M gives one warning naming the key and the file path.
    if (m != KeyReading::Number)
        warnings.push_back(keyWarning(m, "M", cfg.path()));
    for (const char* name : kLimitNames) {
        const std::string key = name + std::to_string(quadrant);
        const KeyReading reading = cfg.reading(key.c_str(), true);
        if (reading != KeyReading::Number)
            warnings.push_back(keyWarning(reading, key.c_str(), cfg.path()));
    }
    return warnings;
}
