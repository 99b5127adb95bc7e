/*
 * Checks the world coordinate keywords of a FITS header against magnitude limits. bounds builds
 * the table once: angles and CD and PC terms up to 360, reference pixels up to 1e9, scales up to
 * 360 times 3600 arcseconds, and equinoxes and projection parameters up to 1e4.
 * implausibleWcsKeyword reports the first keyword, in table order, that is present but beyond its
 * limit or not a number.
 */
#include "wcsKeywords.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <wcstools/fitshead.h>

namespace {

struct Bound {
    std::string keyword;
    double largest; // largest magnitude accepted, in unit
    const char* unit;
};

std::vector<Bound> bounds()
{
    const double degrees = 360.0;
    std::vector<Bound> b;
    for (const char* key : {"CRVAL1", "CRVAL2", "CDELT1", "CDELT2", "CROTA1", "CROTA2", "CD1_1",
             "CD1_2", "CD2_1", "CD2_2", "LONPOLE", "LATPOLE"})
        b.push_back({key, degrees, "degrees"});
    // Rotation and scale matrix: CD = CDELT x PC.
    for (const char* key :
        {"PC1_1", "PC1_2", "PC2_1", "PC2_2", "PC001001", "PC001002", "PC002001", "PC002002"})
        b.push_back({key, degrees, ""});
    for (const char* key : {"CRPIX1", "CRPIX2"})
        b.push_back({key, 1e9, "pixels"});
    for (const char* key : {"SECPIX", "SECPIX1", "SECPIX2"})
        b.push_back({key, degrees * 3600.0, "arcseconds"});
    for (const char* key : {"EQUINOX", "EPOCH"})
        b.push_back({key, 1e4, "years"});
    // PV1_0 to PV2_39 make 80 entries, followed by PROJP0 to PROJP9.
    for (int axis = 1; axis <= 2; ++axis)
        for (int m = 0; m < 40; ++m)
            b.push_back({"PV" + std::to_string(axis) + "_" + std::to_string(m), 1e4, ""});
    for (int m = 0; m < 10; ++m)
        b.push_back({"PROJP" + std::to_string(m), 1e4, ""});
    return b;
}

std::string describe(const Bound& b, double value)
{
    char text[64];
    // %g keeps even 1e300 or inf short enough for the buffer.
    std::snprintf(text, sizeof text, "%g", value);
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", b.largest);
    std::string unit = *b.unit ? std::string(" ") + b.unit : std::string();
    return b.keyword + " = " + text
        + ": a world coordinate value must be a finite number of at most " + limit + unit
        + " in magnitude";
}

} // namespace

std::string implausibleWcsKeyword(const char* header)
{
    static const std::vector<Bound> all = bounds();
    for (const Bound& b : all) {
        double value = 0.0;
        // Keywords that hgetr8 does not find are skipped.
        if (!hgetr8(header, b.keyword.c_str(), &value))
            continue;
        // Negated, so that NaN is reported as well as values beyond the limit.
        if (!(std::fabs(value) <= b.largest))
            return describe(b, value);
    }
    return std::string();
}
