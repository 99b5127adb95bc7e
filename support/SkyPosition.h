/* WorldCoords: a sky position, right ascension (hours) and declination
 * (degrees), always held at equinox J2000, with a status (0 valid, 1 after
 * a construction error, which is reported through error.h except for text
 * without a number).
 *
 * Equinoxes are epochs in years (2000, 1950, 1975.5) or names: "J2000",
 * "B1950", "J2000.0", "1975.5" read as epochs (a Besselian label selects the
 * epoch only, no change of frame); any other name ("FK4", "GALACTIC", ...)
 * is a coordinate system of WCSTools.
 *
 * Units: constructors and get()/print() with hms 0 take and give degrees
 * for both values; ra() is in hours; distances are arcminutes; position
 * angles degrees.
 */
#ifndef QUIRAN_WORLDCOORDS_H
#define QUIRAN_WORLDCOORDS_H

#include <iosfwd>

#include "HMS.h"

class WorldCoords {
public:
    WorldCoords();

    WorldCoords(const HMS& ra, const HMS& dec, double equinox = 2000.0);
    WorldCoords(const HMS& ra, const HMS& dec, const char* equinox);

    /* ra and dec in degrees. */
    WorldCoords(double ra, double dec, double equinox = 2000.0);
    WorldCoords(double ra, double dec, const char* equinox);

    /* Parts: rh hours, rm minutes, rs seconds; dd degrees, dm, ds. A
     * negative or negative-zero dd makes the declination negative. */
    WorldCoords(
        double rh, int rm, double rs, double dd, int dm, double ds, double equinox = 2000.0);
    WorldCoords(double rh, int rm, double rs, double dd, int dm, double ds, const char* equinox);

    /* Texts as read by HMS; hflag nonzero: a decimal ra text is degrees. */
    WorldCoords(const char* ra, const char* dec, double equinox = 2000.0, int hflag = 0);
    WorldCoords(const char* ra, const char* dec, const char* equinox, int hflag = 0);

    const HMS& ra() const { return ra_; }
    const HMS& dec() const { return dec_; }
    int status() const { return status_; }

    /* True when either value is HUGE_VAL. */
    bool isNull() const;

    /* 0 when ra is in -0.001..25 h (25 excluded) and dec in -90..90 deg,
     * else 1 after a report. */
    int checkRange();

    /* Converts in place; 0 or 1 after a report. An unset position stays
     * unset. */
    int convertEquinox(double from, double to);
    /* degflag nonzero: the held longitude is hours and is passed to WCSTools
     * as degrees. For a target other than FK5/J2000 or FK4/B1950 the
     * longitude stays in degrees. */
    int convertEquinox(const char* from, const char* to, double epoch = 0.0, int degflag = 1);

    /* The position at an equinox or in a system; the object is unchanged.
     * hms nonzero: colon forms, else both values in degrees ("%.17g"). The
     * buffers must hold the texts (40 bytes do for valid positions). */
    void print(char* ra, char* dec, double equinox = 2000.0, int hms = 1) const;
    void print(char* ra, char* dec, const char* equinox, int hms = 1) const;
    void print(std::ostream& os, double equinox = 2000.0) const;
    void print(std::ostream& os, const char* equinox) const;
    void get(double& ra, double& dec, double equinox = 2000.0) const;
    void get(double& ra, double& dec, const char* equinox) const;

    /* Distance to other in arcminutes; pa: position angle of other seen
     * from here, degrees east of north. */
    double dist(const WorldCoords& other) const;
    double dist(const WorldCoords& other, double& pa) const;
    /* Degrees in, arcminutes out. */
    static double dist(double ra0, double dec0, double ra1, double dec1);

    /* The square whose half-diagonal is radius (arcminutes) around this
     * position; a box across 0 h has corner1's ra above corner2's.
     * Returns 0. */
    int box(double radius, WorldCoords& corner1, WorldCoords& corner2) const;

    /* Mean of two positions (no wrap at 0 h); radius, width and height in
     * arcminutes. An invalid argument is reported and gives an unset
     * result, leaving the numbers untouched. */
    static WorldCoords center(const WorldCoords& p1, const WorldCoords& p2, double& radius,
        double& width, double& height);

private:
    struct Held;
    Held at(double equinox) const;
    Held at(const char* equinox) const;
    void setDegrees(double lon, double lat);
    void convertToJ2000(double equinox);
    void convertNameToJ2000(const char* equinox, int degflag);

    HMS ra_;
    HMS dec_;
    int status_;
};

/* "" (two double quotes) when unset, else "ra dec" in colon forms. */
std::ostream& operator<<(std::ostream& os, const WorldCoords& pos);

/* Reads an equinox name into equinox: 0 when it reads as one, else 1
 * (equinox untouched). A null name is J2000. */
int getEquinox(const char* name, double& equinox);

/* Position angle (degrees) of (ra1, dec1) seen from (ra0, dec0), all in
 * degrees; distance set in arcminutes. */
double dispos(double ra0, double dec0, double ra1, double dec1, double& distance);

#endif
