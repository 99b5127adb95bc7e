/*
 * Exercises WorldCoords, which holds RA in hours and Dec in degrees at J2000. Positions are built
 * from degrees, text, parts or HMS with a numeric equinox, a named equinox or a system name, with
 * their range checks and messages caught by ErrorRecorder. Conversions and prints at other
 * equinoxes or systems are checked against prej_q and wcscon called directly, and are shown to
 * leave the held position unchanged. Unset positions must stay HUGE_VAL and stream as two quotes.
 * dispos, dist, box, center and getEquinox are tested with worked angles at the poles, across 0 h
 * and near zero.
 */
#include "SkyPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include <wcs.h>

#include "jprec.h"
#include "support_test_helpers.h"

namespace {

// The position is streamed through operator<<, so the tests see its text form, which is "\"\"" for
// an unset position.
std::string streamed(const WorldCoords& pos)
{
    std::ostringstream os;
    os << pos;
    return os.str();
}

TEST(WorldCoordsBuild, FromDegrees)
{
    // The constructor takes RA in degrees while ra() holds hours: 180 / 15 gives 12 h. In print, a
    // last argument of 0 gives degrees and 1 gives sexagesimal text.
    WorldCoords pos(180.0, -30.0, 2000.0);
    EXPECT_EQ(pos.status(), 0);
    EXPECT_EQ(pos.ra().str(), "12:00:00.000");
    EXPECT_EQ(pos.dec().str(), "-30:00:00.00");
    EXPECT_EQ(streamed(pos), "12:00:00.000 -30:00:00.00");

    char ra[40], dec[40];
    pos.print(ra, dec, 2000.0, 0);
    EXPECT_STREQ(ra, "180");
    EXPECT_STREQ(dec, "-30");
    pos.print(ra, dec, 2000.0, 1);
    EXPECT_STREQ(ra, "12:00:00.000");
    EXPECT_STREQ(dec, "-30:00:00.00");
}

struct RangeCase {
    double raDeg;
    double decDeg;
    int status;
    const char* message; // "" when none
};

// RA is given in degrees and checked in hours. -0.01 deg is about -0.000667 h and passes, while
// -0.02 deg fails. 24.5 h (367.5 deg) passes and 25 h fails. Dec passes at exactly ±90 and fails
// at ±90.0001. NaN fails on either axis.
const RangeCase kRangeCases[] = {
    {-0.01, 0, 0, ""}, // -0.000667 h
    {-0.02, 0, 1, "RA value out of range (0..24 hours)"}, // -0.00133 h
    {24.5 * 15, 0, 0, ""},
    {25.0 * 15, 0, 1, "RA value out of range (0..24 hours)"},
    {0, 90.0, 0, ""},
    {0, -90.0, 0, ""},
    {0, 90.0001, 1, "DEC value out of range (-90..+90 deg)"},
    {0, -90.0001, 1, "DEC value out of range (-90..+90 deg)"},
    {NAN, 0, 1, "RA value out of range (0..24 hours)"},
    {0, NAN, 1, "DEC value out of range (-90..+90 deg)"},
};

TEST(WorldCoordsBuild, RangeCheck)
{
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(std::to_string(c.raDeg) + " " + std::to_string(c.decDeg));
        ErrorRecorder rec;
        WorldCoords pos(c.raDeg, c.decDeg, 2000.0);
        EXPECT_EQ(pos.status(), c.status);
        if (*c.message == '\0') {
            EXPECT_TRUE(rec.messages().empty());
        } else {
            ASSERT_EQ(rec.messages().size(), 1u);
            EXPECT_EQ(rec.messages()[0], c.message);
        }
    }
}

struct TextCase {
    const char* ra;
    const char* dec;
    int hflag;
    int status;
    double raHours;
    double decDeg;
};

// With hflag 1, a decimal RA is read as degrees, so 187.5 / 15 = 12.5 h; with hflag 0, "12.5" is
// read as hours. Text that is not a number fails with status 1 and no message, and leaves the
// position unset.
const TextCase kTextCases[] = {
    {"12:30:00", "-00:30:00", 0, 0, 12.5, -0.5},
    {"12:30:00", "+45:15:00", 0, 0, 12.5, 45.25},
    {"187.5", "-10.5", 1, 0, 12.5, -10.5}, // decimal ra taken as degrees
    {"12.5", "-10.5", 0, 0, 12.5, -10.5},
    {"abc", "10", 0, 1, NAN, NAN},
    {"10", "abc", 0, 1, NAN, NAN},
};

TEST(WorldCoordsBuild, FromTextAtJ2000)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string(c.ra) + " " + c.dec);
        ErrorRecorder rec;
        WorldCoords pos(c.ra, c.dec, 2000.0, c.hflag);
        EXPECT_EQ(pos.status(), c.status);
        EXPECT_TRUE(rec.messages().empty()); // no number is a silent failure
        if (c.status == 0) {
            EXPECT_NEAR(pos.ra().val(), c.raHours, 1e-12);
            EXPECT_NEAR(pos.dec().val(), c.decDeg, 1e-12);
        } else {
            EXPECT_TRUE(pos.isNull());
            EXPECT_EQ(streamed(pos), "\"\"");
        }
    }
}

TEST(WorldCoordsBuild, TextWithNamedEquinox)
{
    ErrorRecorder rec;
    WorldCoords j2000("12:30:00", "-00:30:00", "J2000");
    EXPECT_EQ(j2000.status(), 0);
    EXPECT_EQ(j2000.ra().val(), 12.5);
    EXPECT_EQ(j2000.dec().val(), -0.5);

    WorldCoords outOfRange("25:00:00", "10:00:00", "J2000");
    EXPECT_EQ(outOfRange.status(), 1);
    EXPECT_EQ(rec.messages().back(), "RA value out of range (0..24 hours)");

    // "B1950" is the epoch 1950 of the numeric conversion.
    WorldCoords named("12:00:00", "30:00:00", "B1950");
    WorldCoords numeric("12:00:00", "30:00:00", 1950.0);
    double in[2] = {180.0, 30.0}, out[2];
    ASSERT_EQ(prej_q(in, out, 1950.0, 2000.0), 1);
    EXPECT_EQ(named.status(), 0);
    EXPECT_EQ(named.ra().val(), numeric.ra().val());
    EXPECT_EQ(named.dec().val(), numeric.dec().val());
    EXPECT_NEAR(named.ra().val() * 15.0, out[0], 1e-12);
    EXPECT_NEAR(named.dec().val(), out[1], 1e-12);
    EXPECT_GT(std::fabs(named.ra().val() - 12.0), 1e-3); // really precessed
}

TEST(WorldCoordsBuild, TextWithSystemNameGoesThroughWcscon)
{
    ErrorRecorder rec;
    // A decimal right ascension read as degrees goes to WCSTools in degrees.
    WorldCoords decimal("180.0", "30.0", "FK4", 1);
    double lon = 180.0, lat = 30.0;
    wcscon(WCS_B1950, WCS_J2000, 0.0, 2000.0, &lon, &lat, 0.0);
    EXPECT_EQ(decimal.status(), 0);
    EXPECT_NEAR(decimal.ra().val(), lon / 15.0, 1e-12);
    EXPECT_NEAR(decimal.dec().val(), lat, 1e-12);

    // A colon-form right ascension with a system name is taken in degrees.
    WorldCoords colon("12:00:00", "30:00:00", "FK4", 1);
    // The colon-form "12:00:00" is passed on as 12 degrees, not as 12 h (180 degrees), so the
    // expected value starts from lon = 12.0.
    lon = 12.0;
    lat = 30.0;
    wcscon(WCS_B1950, WCS_J2000, 0.0, 2000.0, &lon, &lat, 0.0);
    EXPECT_NEAR(colon.ra().val(), lon / 15.0, 1e-12);
    EXPECT_NEAR(colon.dec().val(), lat, 1e-12);
    EXPECT_TRUE(rec.messages().empty());
}

TEST(WorldCoordsBuild, UnknownSystemNameIsReported)
{
    ErrorRecorder rec;
    WorldCoords pos(180.0, 30.0, "FOO");
    EXPECT_EQ(pos.status(), 1);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "bad equinox value: FOO");
    // A failed conversion leaves the values as they were given.
    EXPECT_EQ(pos.ra().val(), 12.0);
    EXPECT_EQ(pos.dec().val(), 30.0);
}

TEST(WorldCoordsBuild, PartsAndHMSConstructors)
{
    // A Dec degree of -0.0 carries the sign, so -0 d 30 m becomes -0.5 degrees. A plain 0 could
    // not mark a southern position.
    WorldCoords parts(12, 30, 0, -0.0, 30, 0, 2000.0);
    EXPECT_EQ(parts.status(), 0);
    EXPECT_EQ(parts.dec().val(), -0.5);
    EXPECT_EQ(streamed(parts), "12:30:00.000 -00:30:00.00");

    WorldCoords partsNamed(12, 30, 0, 45, 0, 0, "J2000");
    EXPECT_EQ(partsNamed.ra().val(), 12.5);
    EXPECT_EQ(partsNamed.dec().val(), 45.0);

    // HMS for RA is read as hours, so 12 h equals the 180 degrees given to fromDegrees. Dec text
    // always shows its sign.
    WorldCoords fromHMS(HMS(12, 0, 0), HMS(30, 0, 0), 1950.0);
    WorldCoords fromDegrees(180.0, 30.0, 1950.0);
    EXPECT_EQ(fromHMS.ra().val(), fromDegrees.ra().val());
    EXPECT_EQ(fromHMS.dec().val(), fromDegrees.dec().val());
    EXPECT_EQ(fromHMS.dec().str().substr(0, 1), "+"); // declinations show the sign

    WorldCoords unset;
    EXPECT_TRUE(unset.isNull());
    EXPECT_EQ(unset.status(), 0);
    EXPECT_EQ(streamed(unset), "\"\"");
}

TEST(WorldCoordsConvert, NumericEquinoxRoundTripAndNoOp)
{
    WorldCoords pos(150.25, -20.5, 2000.0);
    WorldCoords same = pos;
    // Converting from an equinox to the same equinox returns 0 and leaves both values exactly as
    // they were.
    EXPECT_EQ(same.convertEquinox(1950.0, 1950.0), 0);
    EXPECT_EQ(same.ra().val(), pos.ra().val());
    EXPECT_EQ(same.dec().val(), pos.dec().val());

    EXPECT_EQ(same.convertEquinox(2000.0, 1950.0), 0);
    EXPECT_GT(std::fabs(same.ra().val() - pos.ra().val()), 1e-4);
    // Going 2000 to 1950 and back must return within 1e-9 degrees of the start, after the first
    // step moved RA by more than 1e-4 h.
    EXPECT_EQ(same.convertEquinox(1950.0, 2000.0), 0);
    EXPECT_NEAR(same.ra().val() * 15.0, 150.25, 1e-9);
    EXPECT_NEAR(same.dec().val(), -20.5, 1e-9);
}

// An equinox that the precession cannot start from gives no position,
// never one of NaN.
TEST(WorldCoordsConvert, EquinoxWithoutAPositionIsAFailure)
{
    // NaN, both infinities and 1e308 each give status 1 and exactly one message, with no NaN
    // position produced.
    for (double equinox : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308}) {
        SCOPED_TRACE(equinox);
        ErrorRecorder rec;
        WorldCoords pos("10:00:00", "-20:30:00", equinox, 1);
        EXPECT_EQ(pos.status(), 1);
        EXPECT_EQ(rec.messages().size(), 1u);
    }
}

TEST(WorldCoordsPrint, AtOtherEquinoxLeavesTheObjectUnchanged)
{
    // The position is given at 1950 and held at 2000. get and print at 1950 or "B1950" convert a
    // copy back to (180, 30), and a plain get still returns the J2000 RA, which lies more than 0.1
    // degrees away.
    WorldCoords pos(180.0, 30.0, 1950.0); // given at 1950, held at 2000
    double ra, dec;
    pos.get(ra, dec, 1950.0);
    EXPECT_NEAR(ra, 180.0, 1e-9);
    EXPECT_NEAR(dec, 30.0, 1e-9);
    pos.get(ra, dec, "B1950");
    EXPECT_NEAR(ra, 180.0, 1e-9);
    EXPECT_NEAR(dec, 30.0, 1e-9);

    char raText[40], decText[40];
    pos.print(raText, decText, 1950.0, 1);
    EXPECT_STREQ(raText, "12:00:00.000");
    EXPECT_STREQ(decText, "+30:00:00.00");
    std::ostringstream os;
    pos.print(os, "B1950");
    EXPECT_EQ(os.str(), "12:00:00.000 +30:00:00.00");

    pos.get(ra, dec);
    EXPECT_GT(std::fabs(ra - 180.0), 0.1); // still the J2000 position
}

TEST(WorldCoordsPrint, InAnotherSystemGivesDegrees)
{
    WorldCoords pos(266.40499, -28.93617, 2000.0);
    double lon = 266.40499, lat = -28.93617;
    wcscon(WCS_J2000, WCS_GALACTIC, 0.0, 0.0, &lon, &lat, 0.0);

    double l, b;
    // In GALACTIC, get returns degrees that match wcscon applied directly, and print with flag 0
    // writes l as %.17g.
    pos.get(l, b, "GALACTIC");
    EXPECT_NEAR(l, lon, 1e-9);
    EXPECT_NEAR(b, lat, 1e-9);

    char lText[40], bText[40], expected[40];
    pos.print(lText, bText, "GALACTIC", 0);
    std::snprintf(expected, sizeof expected, "%.17g", l);
    EXPECT_STREQ(lText, expected);

    // Back in an equatorial system the longitude is in hours again.
    double ra, dec;
    // Read in FK5, get returns the degrees the position was built from.
    pos.get(ra, dec, "FK5");
    EXPECT_NEAR(ra, 266.40499, 1e-9);
    EXPECT_NEAR(dec, -28.93617, 1e-9);
}

TEST(WorldCoordsPrint, UnsetPositionStaysUnsetAtOtherEquinoxes)
{
    WorldCoords unset;
    std::ostringstream os;
    unset.print(os, 1950.0);
    unset.print(os, "GALACTIC");
    // Each print of an unset position writes "\"\"", so the two prints give four quotes.
    EXPECT_EQ(os.str(), "\"\"\"\"");
}

TEST(WorldCoordsConvert, UnsetPositionStaysUnset)
{
    // Precessing HUGE_VAL would give a finite, valid-looking position, and
    // WCSTools gives NaN: neither reads as unset any more.
    ErrorRecorder rec;
    WorldCoords numeric;
    // Converting an unset position returns 0 and keeps both values at HUGE_VAL, for a numeric
    // equinox and for a system name alike.
    EXPECT_EQ(numeric.convertEquinox(1950.0, 2000.0), 0);
    EXPECT_TRUE(numeric.isNull());
    EXPECT_EQ(streamed(numeric), "\"\"");

    WorldCoords named;
    EXPECT_EQ(named.convertEquinox("J2000", "GALACTIC"), 0);
    EXPECT_TRUE(named.isNull());
    EXPECT_EQ(named.ra().val(), HUGE_VAL);
    EXPECT_EQ(named.dec().val(), HUGE_VAL);

    WorldCoords built(HMS(), HMS(), "FK4");
    EXPECT_EQ(built.status(), 0);
    EXPECT_TRUE(built.isNull());
    EXPECT_TRUE(rec.messages().empty());

    // A bad name is still a bad name.
    EXPECT_EQ(named.convertEquinox("J2000", "FOO"), 1);
    EXPECT_EQ(rec.messages().size(), 1u);
}

struct DistCase {
    double ra0, dec0, ra1, dec1;
    double arcmin;
    double pa;
};

// Inputs are in degrees, distance in arcmin, and the angle in degrees from north through east. One
// degree north gives 60' at 0, east gives 90, south gives 180, and 359 (one degree west) gives
// 270. From the north pole every direction is south (180). 0.00001 degrees is 0.0006', about
// 1.7e-7 rad, so the angle is 0. Opposite points are 180 degrees apart (10800'); there only a
// non-NaN angle is checked.
const DistCase kDistCases[] = {
    {0, 0, 0, 1, 60, 0}, {0, 0, 1, 0, 60, 90}, {0, 0, 0, -1, 60, 180}, // due south
    {0, 0, 359, 0, 60, 270}, {10, 20, 10, 20, 0, 0}, // the same position
    {10, 20, 10, 20.00001, 0.0006, 0}, // closer than 4e-7 rad: angle 0
    {0, 90, 10, 80, 600, 180}, // from the north pole
    {0, -90, 10, -80, 600, 0}, // from the south pole
    {120, -45, 300, 45, 10800, 0}, // opposite points
};

TEST(WorldCoordsDistance, DistanceAndPositionAngle)
{
    for (const DistCase& c : kDistCases) {
        SCOPED_TRACE(std::to_string(c.ra1) + " " + std::to_string(c.dec1));
        double d;
        double pa = dispos(c.ra0, c.dec0, c.ra1, c.dec1, d);
        EXPECT_NEAR(d, c.arcmin, 1e-5);
        if (c.arcmin != 10800) {
            EXPECT_NEAR(pa, c.pa, 1e-9);
        }
        EXPECT_FALSE(std::isnan(pa));
        // The static dist must give exactly the distance that dispos computes.
        EXPECT_EQ(WorldCoords::dist(c.ra0, c.dec0, c.ra1, c.dec1), d);
    }
}

TEST(WorldCoordsDistance, SamePositionIsZeroAtEveryDeclination)
{
    // 1801 declinations from -90 to +90 in steps of 0.1, each at four RAs. An identical pair must
    // give exactly 0 and a non-NaN angle. An RA step of 1e-9 degrees must stay under 1e-4', so a
    // cosine rounded past 1 cannot end in a NaN distance.
    for (int i = -900; i <= 900; ++i) {
        double dec = i / 10.0;
        for (double ra : {0.0, 47.3, 180.0, 359.9}) {
            double d;
            double pa = dispos(ra, dec, ra, dec, d);
            ASSERT_EQ(d, 0.0) << ra << " " << dec;
            ASSERT_FALSE(std::isnan(pa)) << ra << " " << dec;
            // Nearly the same: rounding may push the cosine past 1.
            dispos(ra, dec, ra + 1e-9, dec, d);
            ASSERT_LT(d, 1e-4) << ra << " " << dec;
        }
    }
}

// Small distances are resolved to the rounding of the positions (degrees
// near 360 hold about 1e-12'), so that a row written on a search radius
// stays on it: the acos of the cosine is off by up to about 1e-7'.
TEST(WorldCoordsDistance, SmallDistancesAreExactToRounding)
{
    for (double dec : {-89.0, -20.5, 0.0, 60.0, 85.0}) {
        for (double arcmin : {1e-4, 1e-2, 1.0, 5.0, 30.0}) {
            SCOPED_TRACE(std::to_string(dec) + " " + std::to_string(arcmin));
            double d;
            dispos(150.0, dec, 150.0, dec - arcmin / 60.0, d);
            EXPECT_NEAR(d, arcmin, 1e-11);
            // Along a parallel, where the offset in RA is arcmin / cos(dec).
            double dra = 2.0
                * std::asin(std::sin(arcmin / 120.0 * M_PI / 180.0) / std::cos(dec * M_PI / 180.0))
                * 180.0 / M_PI;
            dispos(150.0, dec, 150.0 + dra, dec, d);
            EXPECT_NEAR(d, arcmin, 1e-11);
        }
    }
}

TEST(WorldCoordsDistance, MemberFormsUseDegrees)
{
    // The two-argument constructor takes degrees. Points one degree apart east give 60' with an
    // angle of 90.
    WorldCoords a(0.0, 0.0), b(1.0, 0.0);
    double pa;
    EXPECT_NEAR(a.dist(b, pa), 60.0, 1e-9);
    EXPECT_NEAR(pa, 90.0, 1e-9);
    EXPECT_NEAR(b.dist(a), 60.0, 1e-9);
}

TEST(WorldCoordsBox, ReachesThePole)
{
    WorldCoords pos(10.0, 89.5);
    WorldCoords c1, c2;
    // The radius is 60' (1 degree), and the box is expected to reach sqrt(2)/2 degrees from the
    // centre in Dec: 89.5 - 0.7071 is about 88.79. It crosses the pole, so Dec is capped at 90 and
    // RA spans the full 0 to 24 h.
    EXPECT_EQ(pos.box(60.0, c1, c2), 0);
    EXPECT_EQ(c1.ra().val(), 0.0);
    EXPECT_NEAR(c1.dec().val(), 89.5 - std::sqrt(2.0) / 2, 1e-12); // 88.79...
    EXPECT_EQ(c2.ra().val(), 24.0);
    EXPECT_EQ(c2.dec().val(), 90.0);
    EXPECT_EQ(c1.status(), 0);
    EXPECT_EQ(c2.status(), 0);

    WorldCoords south(10.0, -89.5);
    south.box(60.0, c1, c2);
    EXPECT_EQ(c1.dec().val(), -90.0);
    EXPECT_EQ(c1.ra().val(), 0.0);
    EXPECT_EQ(c2.ra().val(), 24.0);
    EXPECT_NEAR(c2.dec().val(), -88.792893, 1e-6);
}

TEST(WorldCoordsBox, AcrossZeroHours)
{
    WorldCoords pos(0.0, 0.0);
    WorldCoords c1, c2;
    pos.box(60.0, c1, c2);
    // Half-width: (sqrt(2) / 30 h) / cos(0.7071 deg) = 0.0471440 h.
    EXPECT_NEAR(c1.ra().val(), 23.952856, 1e-6);
    EXPECT_NEAR(c2.ra().val(), 0.047144, 1e-6);
    // c1 lies past c2 in RA (23.95 h against 0.047 h), which shows the box wraps through 0 h
    // rather than being reordered.
    EXPECT_GT(c1.ra().val(), c2.ra().val());
    EXPECT_NEAR(c1.dec().val(), -0.707107, 1e-6);
    EXPECT_NEAR(c2.dec().val(), 0.707107, 1e-6);
}

TEST(WorldCoordsCenter, MeanWithoutWrap)
{
    WorldCoords p1(359.0, 0.0), p2(1.0, 0.0);
    double radius = -1, width = -1, height = -1;
    // The centre is expected at the mean RA, (359 + 1) / 2 = 180 degrees = 12 h. width is the 2
    // degrees between the points (120'), and radius is half of it.
    WorldCoords c = WorldCoords::center(p1, p2, radius, width, height);
    EXPECT_EQ(c.status(), 0);
    EXPECT_NEAR(c.ra().val(), 12.0, 1e-12);
    EXPECT_NEAR(c.dec().val(), 0.0, 1e-12);
    EXPECT_NEAR(width, 120.0, 1e-6);
    EXPECT_NEAR(height, 0.0, 1e-6);
    EXPECT_NEAR(radius, 60.0, 1e-6);
}

TEST(WorldCoordsCenter, InvalidArgumentIsReportedOnce)
{
    ErrorRecorder rec;
    // Dec 95 fails its range check. center then reports one message, returns an unset position
    // with status 0, and leaves radius, width and height as they were.
    WorldCoords bad(0.0, 95.0);
    ASSERT_EQ(bad.status(), 1);
    rec.messages().clear();
    double radius = 1, width = 2, height = 3;
    WorldCoords c = WorldCoords::center(bad, WorldCoords(1.0, 1.0), radius, width, height);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "invalid WCS position argument");
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(c.status(), 0);
    EXPECT_EQ(radius, 1);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
}

struct EquinoxCase {
    const char* name;
    int result;
    double equinox; // -1: untouched
};

// A null name counts as 2000, and names with a J or B prefix or a plain number are read as their
// year. System names, an empty string and a bare "J" return 1 and leave the equinox at -1.
const EquinoxCase kEquinoxCases[] = {
    {nullptr, 0, 2000},
    {"J2000", 0, 2000},
    {"B1950", 0, 1950},
    {"J2000.0", 0, 2000},
    {"B1900", 0, 1900},
    {"1975.5", 0, 1975.5},
    {"FK4", 1, -1},
    {"GALACTIC", 1, -1},
    {"", 1, -1},
    {"J", 1, -1},
};

TEST(WorldCoordsEquinox, ReadsNames)
{
    for (const EquinoxCase& c : kEquinoxCases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        double eq = -1;
        EXPECT_EQ(getEquinox(c.name, eq), c.result);
        EXPECT_EQ(eq, c.equinox);
    }
}

} // namespace
