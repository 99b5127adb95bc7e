// Sky positions held at J2000: construction, equinox and system
// conversion, printing, distances and search boxes.
#include "SkyPosition.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

// wcs.h uses FILE without including stdio.h itself.
#include <wcs.h>

#include "error.h"
#include "jprec.h"

namespace {

// Degrees in one radian and its inverse; all angle conversions in this file use these two.
const double kDegPerRad = 57.29577951308232;
const double kRadPerDeg = 0.017453292519943295;

// WCSTools code of a coordinate-system name; -1 when unknown.
int systemCode(const char* name)
{
    // wcscsys takes a writable char*, so the name is copied; a null name reads as J2000, as
    // getEquinox reads it.
    std::string copy = name != nullptr ? name : "J2000";
    return wcscsys(&copy[0]);
}

bool isEquatorialCode(int code)
{
    // Only these two targets put the longitude back into hours after wcscon; every other system
    // leaves it in degrees.
    return code == WCS_J2000 || code == WCS_B1950;
}

double clampUnit(double x)
{
    return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x);
}

void copyText(char* buf, const std::string& text)
{
    // The terminator is copied too, so buf must hold size() + 1 bytes; nothing here checks its
    // length.
    std::memcpy(buf, text.c_str(), text.size() + 1);
}

std::string degreesText(double x)
{
    char buf[40];
    // %.17g gives enough digits for the double to read back as the same value, and its longest
    // output fits the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

} // namespace

// A copy converted for printing, and whether its longitude is in hours.
struct WorldCoords::Held {
    // A copy, so printing and get never change the object itself.
    WorldCoords pos;
    // False once pos holds a longitude in degrees after a conversion to a non-equatorial system.
    bool hours;
};

WorldCoords::WorldCoords()
    : status_(0)
{
}

WorldCoords::WorldCoords(const HMS& ra, const HMS& dec, double equinox)
    : ra_(ra)
    , dec_(dec)
    , status_(0)
{
    dec_.show_sign(1);
    convertToJ2000(equinox);
}

WorldCoords::WorldCoords(const HMS& ra, const HMS& dec, const char* equinox)
    : ra_(ra)
    , dec_(dec)
    , status_(0)
{
    dec_.show_sign(1);
    // With a named equinox the status is only the conversion's result; no range check runs before
    // it.
    status_ = convertEquinox(equinox, "J2000", 0.0, 1);
}

WorldCoords::WorldCoords(double ra, double dec, double equinox)
    : status_(0)
{
    setDegrees(ra, dec);
    convertToJ2000(equinox);
}

WorldCoords::WorldCoords(double ra, double dec, const char* equinox)
    : status_(0)
{
    setDegrees(ra, dec);
    status_ = convertEquinox(equinox, "J2000", 0.0, 1);
}

WorldCoords::WorldCoords(double rh, int rm, double rs, double dd, int dm, double ds, double equinox)
    : ra_(rh, rm, rs)
    , dec_(dd, dm, ds)
    , status_(0)
{
    dec_.show_sign(1);
    convertToJ2000(equinox);
}

WorldCoords::WorldCoords(
    double rh, int rm, double rs, double dd, int dm, double ds, const char* equinox)
    : ra_(rh, rm, rs)
    , dec_(dd, dm, ds)
    , status_(0)
{
    dec_.show_sign(1);
    status_ = convertEquinox(equinox, "J2000", 0.0, 1);
}

WorldCoords::WorldCoords(const char* ra, const char* dec, double equinox, int hflag)
    : ra_(ra, hflag)
    , dec_(dec, 0)
    , status_(0)
{
    // Either text holding no number leaves HUGE_VAL and skips the range check and conversion.
    if (isNull()) {
        status_ = 1; // no number in a text: the caller tests status
        return;
    }
    dec_.show_sign(1);
    convertToJ2000(equinox);
}

WorldCoords::WorldCoords(const char* ra, const char* dec, const char* equinox, int hflag)
    : status_(0)
{
    // Starts at 0 and holds whatever HMS leaves in it; it is passed on as degflag, so it decides
    // whether the longitude is multiplied by 15 for WCSTools.
    int degrees = 0;
    dec_ = HMS(dec, 0);
    ra_ = HMS(ra, hflag, &degrees);
    if (isNull()) {
        status_ = 1;
        return;
    }
    dec_.show_sign(1);
    double epoch;
    // Epoch names ("B1950", "1975.5") take the range check and precession; any other name goes to
    // WCSTools.
    if (getEquinox(equinox, epoch) == 0)
        convertToJ2000(epoch);
    else
        convertNameToJ2000(equinox, degrees);
}

void WorldCoords::setDegrees(double lon, double lat)
{
    // Degrees to hours, e.g. 180 degrees is held as 12 h.
    ra_ = HMS(lon / 15.0);
    dec_ = HMS(lat);
    dec_.show_sign(1);
}

void WorldCoords::convertToJ2000(double equinox)
{
    // The || short-circuits, so an out-of-range position is not converted; either failure is
    // reported and sets status 1.
    status_ = (checkRange() != 0 || convertEquinox(equinox, 2000.0) != 0) ? 1 : 0;
}

void WorldCoords::convertNameToJ2000(const char* equinox, int degflag)
{
    status_ = convertEquinox(equinox, "J2000", 0.0, degflag);
}

bool WorldCoords::isNull() const
{
    return ra_.val() == HUGE_VAL || dec_.val() == HUGE_VAL;
}

int WorldCoords::checkRange()
{
    // Written so that NaN fails too.
    double ra = ra_.val();
    if (!(ra >= -0.001 && ra < 25.0))
        return error("RA value out of range (0..24 hours)", "", 0);
    double dec = dec_.val();
    if (!(dec >= -90.0 && dec <= 90.0))
        return error("DEC value out of range (-90..+90 deg)", "", 0);
    return 0;
}

// An unset position is left as it is: converted, HUGE_VAL would become a
// finite position or NaN, neither of which reads as unset.
int WorldCoords::convertEquinox(double from, double to)
{
    // E.g. every constructor called with the default 2000 converts nothing here.
    if (from == to || isNull())
        return 0;
    // prej_q works in degrees for both values, so the held hours are multiplied by 15.
    double in[2] = {ra_.val() * 15.0, dec_.val()};
    double out[2];
    // An equinox of NaN, infinity or a year beyond the precession's reach
    // gives no position at all.
    if (prej_q(in, out, from, to) == 0 || !std::isfinite(out[0]) || !std::isfinite(out[1]))
        return fmt_error("could not convert equinox from %g to %g\n", from, to);
    setDegrees(out[0], out[1]);
    return 0;
}

int WorldCoords::convertEquinox(const char* from, const char* to, double epoch, int degflag)
{
    // A side that names a system keeps 0 here, since getEquinox leaves its argument untouched on
    // failure, and wcscon gets that 0.
    double eqFrom = 0.0, eqTo = 0.0;
    bool fromRead = getEquinox(from, eqFrom) == 0;
    bool toRead = getEquinox(to, eqTo) == 0;
    // E.g. "B1950" to "J2000" is precession from 1950 to 2000, with no FK4 frame change.
    if (fromRead && toRead)
        return convertEquinox(eqFrom, eqTo);

    int codeFrom = systemCode(from);
    if (codeFrom == -1)
        return error("bad equinox value: ", from, 0);
    int codeTo = systemCode(to);
    if (codeTo == -1)
        return error("bad equinox value: ", to, 0);
    // The names are checked first, so a bad name is reported even for an unset position.
    if (isNull())
        return 0;

    double lon = ra_.val();
    if (degflag != 0)
        lon *= 15.0;
    double lat = dec_.val();
    wcscon(codeFrom, codeTo, eqFrom, eqTo, &lon, &lat, epoch);
    if (isEquatorialCode(codeTo))
        lon /= 15.0;

    ra_ = HMS(lon);
    dec_ = HMS(lat);
    dec_.show_sign(1);
    return 0;
}

WorldCoords::Held WorldCoords::at(double equinox) const
{
    // A copy at an epoch keeps its longitude in hours.
    Held held{*this, true};
    // A failed conversion is reported, but the copy stays at J2000 and is printed as it is.
    if (equinox != 2000.0)
        held.pos.convertEquinox(2000.0, equinox);
    return held;
}

WorldCoords::Held WorldCoords::at(const char* equinox) const
{
    double epoch;
    if (getEquinox(equinox, epoch) == 0)
        return at(epoch);
    Held held{*this, true};
    // hours changes only on success; after a failure the copy is still J2000 in hours.
    if (held.pos.convertEquinox("J2000", equinox, 0.0, 1) == 0)
        held.hours = isEquatorialCode(systemCode(equinox));
    return held;
}

namespace {

void printHeld(const WorldCoords& pos, bool hours, char* ra, char* dec, int hms)
{
    if (hms != 0) {
        pos.ra().print(ra);
        pos.dec().print(dec);
        return;
    }
    // Only a longitude held in hours is multiplied by 15, so both texts are degrees.
    copyText(ra, degreesText(hours ? pos.ra().val() * 15.0 : pos.ra().val()));
    copyText(dec, degreesText(pos.dec().val()));
}

} // namespace

void WorldCoords::print(char* ra, char* dec, double equinox, int hms) const
{
    Held held = at(equinox);
    printHeld(held.pos, held.hours, ra, dec, hms);
}

void WorldCoords::print(char* ra, char* dec, const char* equinox, int hms) const
{
    Held held = at(equinox);
    printHeld(held.pos, held.hours, ra, dec, hms);
}

void WorldCoords::print(std::ostream& os, double equinox) const
{
    // The stream form uses operator<<, colon forms whatever unit the held longitude has.
    os << at(equinox).pos;
}

void WorldCoords::print(std::ostream& os, const char* equinox) const
{
    os << at(equinox).pos;
}

void WorldCoords::get(double& ra, double& dec, double equinox) const
{
    Held held = at(equinox);
    // The numeric-equinox path always keeps hours, so the factor 15 is unconditional here.
    ra = held.pos.ra_.val() * 15.0;
    dec = held.pos.dec_.val();
}

void WorldCoords::get(double& ra, double& dec, const char* equinox) const
{
    Held held = at(equinox);
    ra = held.hours ? held.pos.ra_.val() * 15.0 : held.pos.ra_.val();
    dec = held.pos.dec_.val();
}

std::ostream& operator<<(std::ostream& os, const WorldCoords& pos)
{
    if (pos.isNull())
        return os << "\"\"";
    return os << pos.ra() << ' ' << pos.dec();
}

double WorldCoords::dist(const WorldCoords& other) const
{
    double pa;
    return dist(other, pa);
}

double WorldCoords::dist(const WorldCoords& other, double& pa) const
{
    double distance;
    // dispos takes degrees, so both right ascensions are multiplied by 15.
    pa = dispos(ra_.val() * 15.0, dec_.val(), other.ra_.val() * 15.0, other.dec_.val(), distance);
    return distance;
}

double WorldCoords::dist(double ra0, double dec0, double ra1, double dec1)
{
    double distance;
    dispos(ra0, dec0, ra1, dec1, distance);
    return distance;
}

int WorldCoords::box(double radius, WorldCoords& corner1, WorldCoords& corner2) const
{
    double ra = ra_.val(); // hours
    double dec = dec_.val(); // degrees
    // w is the square's side in degrees: radius 60 arcminutes gives w about 1.414 and h about
    // 0.707.
    double w = std::sqrt(2.0 * (radius / 60.0) * (radius / 60.0));
    double h = w / 2.0;
    double ra0, ra1;
    double dec0 = dec - h;
    double dec1 = dec + h;
    // A box reaching either pole takes the whole right-ascension range, 0 to 24 h.
    if (dec0 <= -90.0) {
        dec0 = -90.0;
        ra0 = 0.0;
        ra1 = 24.0;
    } else if (dec1 >= 90.0) {
        dec1 = 90.0;
        ra0 = 0.0;
        ra1 = 24.0;
    } else {
        // The edge nearer the equator is the wider one.
        double edge = dec > 0.0 ? dec0 : dec1;
        // Half of w in hours, divided by the cosine of the chosen edge's declination: at dec 0
        // with radius 60, half is about 0.0471 h.
        double half = (w / 15.0 / 2.0) / std::fabs(std::cos(edge * kRadPerDeg));
        ra0 = ra - half;
        // E.g. ra 0.02 h with half 0.0471 gives ra0 about 23.973, above ra1, so the box crosses 0
        // h.
        if (ra0 < 0.0)
            ra0 += 24.0;
        ra1 = ra + half;
        if (ra1 > 24.0)
            ra1 -= 24.0;
    }
    // The constructor takes degrees, so hours are multiplied by 15; it runs the range check, and
    // at 2000 no precession is done.
    corner1 = WorldCoords(ra0 * 15.0, dec0, 2000.0);
    corner2 = WorldCoords(ra1 * 15.0, dec1, 2000.0);
    return 0;
}

WorldCoords WorldCoords::center(
    const WorldCoords& p1, const WorldCoords& p2, double& radius, double& width, double& height)
{
    if (p1.status() != 0 || p2.status() != 0) {
        error("invalid WCS position argument", "", 0);
        return WorldCoords();
    }
    double a1 = p1.ra().val() * 15.0, d1 = p1.dec().val();
    double a2 = p2.ra().val() * 15.0, d2 = p2.dec().val();
    // Plain means in degrees: 359 and 1 give 180.
    WorldCoords result((a1 + a2) / 2.0, (d1 + d2) / 2.0, 2000.0);
    // Width runs along p1's declination and height along p1's right ascension; the factor 60 turns
    // wcsdist's degrees into arcminutes, and radius is half the diagonal.
    width = wcsdist(a1, d1, a2, d1) * 60.0;
    height = wcsdist(a1, d1, a1, d2) * 60.0;
    radius = wcsdist(a1, d1, a2, d2) * 60.0 / 2.0;
    return result;
}

int getEquinox(const char* name, double& equinox)
{
    if (name == nullptr || std::strcmp(name, "J2000") == 0) {
        equinox = 2000.0;
        return 0;
    }
    if (std::strcmp(name, "B1950") == 0) {
        equinox = 1950.0;
        return 0;
    }
    // One leading J or B is dropped, so "J1975.5" reads 1975.5; sscanf also accepts a number
    // followed by other text, so "2000x" reads 2000.
    const char* number = (*name == 'J' || *name == 'B') ? name + 1 : name;
    return std::sscanf(number, "%lf", &equinox) == 1 ? 0 : 1;
}

double dispos(double ra0, double dec0, double ra1, double dec1, double& distance)
{
    double a0 = ra0 * kRadPerDeg, d0 = dec0 * kRadPerDeg;
    double a1 = ra1 * kRadPerDeg, d1 = dec1 * kRadPerDeg;
    double dra = a1 - a0;

    // The atan2 form: exact to rounding at every distance, where the acos of
    // the cosine resolves small angles only to about 1e-8 rad and so moves
    // a position on a search radius across it.
    double y1 = std::cos(d1) * std::sin(dra);
    double y2 = std::cos(d0) * std::sin(d1) - std::sin(d0) * std::cos(d1) * std::cos(dra);
    double x = std::sin(d0) * std::sin(d1) + std::cos(d0) * std::cos(d1) * std::cos(dra);
    // atan2 gives r in 0..pi radians, whatever the separation.
    double r = std::atan2(std::hypot(y1, y2), x);
    double pa = 0.0;
    // Below 4e-7 rad (about 0.08 arcseconds) the angle is left at 0.
    if (r > 4e-7) {
        double sr = std::sin(r);
        double cosp
            = (std::sin(d1) * std::cos(d0) - std::cos(d1) * std::sin(d0) * std::cos(dra)) / sr;
        double sinp = std::cos(d1) * std::sin(dra) / sr;
        // The clamp keeps rounding just past plus or minus 1 out of acos; a negative sinp maps pa
        // into 180..360. E.g. from (0,0) to (0,1) r is 1 degree, distance 60, pa 0; to (1,0) pa is
        // 90.
        pa = std::acos(clampUnit(cosp)) * kDegPerRad;
        if (sinp < 0.0)
            pa = 360.0 - pa;
    }
    // Radians to degrees, then times 60 for arcminutes.
    distance = r * kDegPerRad * 60.0;

    // At a pole the direction from right ascension means nothing: from the north pole every point
    // is south (180), from the south pole north (0). The comparisons are exact, so 89.9999 is not
    // overridden.
    if (dec0 == 90.0)
        pa = 180.0;
    if (dec0 == -90.0)
        pa = 0.0;
    return pa;
}
