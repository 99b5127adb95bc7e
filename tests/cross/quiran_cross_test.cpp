// quiran_cross end to end, on FITS images and catalogues made here.  Every
// catalogue object sits on an exact pixel position of the image's TAN
// system, so the predicted positions are known in advance.  The runs whose
// whole outputs are compared are case folders under cases/.
#include "statusTable.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "FitsImage.h"
#include "crossFixture.h"

namespace {

const std::string program = programPath("quiran_cross");
const std::string dashes = "-------------------------------\n";
const std::string banner = "Output of CROSS program\n" + dashes;

struct Star {
    int id;
    double x; // pixels
    double y;
    int flag;
};

struct Pixel {
    double x;
    double y;
};

// Stars 1 to 12 of the field at 10h +2.5 (0.2"/pixel, 200x200): star 9 has
// flag 0 and star 10 lies off the image.
const std::vector<Star> fieldStars = {
    {1, 50.25, 60.5, 1},
    {2, 120.125, 30.75, 1},
    {3, 170, 180, 1},
    {4, 20, 150, 1},
    {5, 100, 100, 1},
    {6, 80.5, 140.25, 1},
    {7, 10.5, 10.5, 1},
    {8, 190.75, 90.125, 1},
    {9, 60, 140, 0},
    {10, 230, 100, 1},
    {11, 140, 120, 1},
    {12, 30, 40, 1},
};

// The instrument sees stars 1-8 and 11 where they are, and objects on top of
// the flag-0 star 9 and the off-image star 10.
const std::vector<Pixel> fieldObjects = {
    {50.25, 60.5},
    {120.125, 30.75},
    {170, 180},
    {20, 150},
    {100, 100},
    {80.5, 140.25},
    {10.5, 10.5},
    {190.75, 90.125},
    {140, 120},
    {60, 140},
    {230, 100},
};

// Every star of the field where the image's own system puts it.
const std::string fieldOutput = "ID\tX_IMAGE\tY_IMAGE\n"
                                "1\t00050.250\t00060.500\n"
                                "2\t00120.125\t00030.750\n"
                                "3\t00170.000\t00180.000\n"
                                "4\t00020.000\t00150.000\n"
                                "5\t00100.000\t00100.000\n"
                                "6\t00080.500\t00140.250\n"
                                "7\t00010.500\t00010.500\n"
                                "8\t00190.750\t00090.125\n"
                                "9\t00060.000\t00140.000\n"
                                "10\t00230.000\t00100.000\n"
                                "11\t00140.000\t00120.000\n"
                                "12\t00030.000\t00040.000\n";

// Positions of the nine matches (stars 1-8, 11) in instrument order.
const std::string fieldMatches = "00050.250\t00060.500\n"
                                 "00120.125\t00030.750\n"
                                 "00170.000\t00180.000\n"
                                 "00020.000\t00150.000\n"
                                 "00100.000\t00100.000\n"
                                 "00080.500\t00140.250\n"
                                 "00010.500\t00010.500\n"
                                 "00190.750\t00090.125\n"
                                 "00140.000\t00120.000\n";

const std::string firstHeader = "X_IMAGE\tY_IMAGE\n";
const std::string lastHeader = "X_IMAGE Y_IMAGE\n";

class CrossField {
public:
    FitsLayout layout;

    std::string path(const std::string& name) const { return dir_.path(name); }

    void writeImage() { writeFits(path("field.fits"), layout); }

    // RA in [0, 360), or in [-180, 180) when signedRa is set.
    void writeStars(const std::vector<Star>& stars, bool signedRa = false)
    {
        std::string text = "# id ra dec flag\n";
        for (const Star& s : stars) {
            double ra, dec;
            tanSky(layout, s.x, s.y, ra, dec);
            if (signedRa && ra >= 180.0)
                ra -= 360.0;
            text += format("%d %.12f %.12f %d\n", s.id, ra, dec, s.flag);
        }
        writeText(path("astro.cat"), text);
    }

    void writeObjects(const std::vector<Pixel>& objects)
    {
        std::string text;
        for (const Pixel& p : objects)
            text += format("%.3f %.3f\n", p.x, p.y);
        writeText(path("teluna.cat"), text);
    }

    RunResult run(const std::string& tolerance, const std::string& fitplate,
        const std::string& sigma, const std::string& niter, const std::string& astro = "",
        const std::string& stdinPath = "")
    {
        return runProgram(program,
            {astro.empty() ? path("astro.cat") : astro, path("teluna.cat"), path("field.fits"),
                path("out"), tolerance, fitplate, sigma, niter, "4", "0"},
            nullptr, "", stdinPath);
    }

    std::string read(const std::string& name) const { return readText(path(name)); }
    bool has(const std::string& name) const { return fileExists(path(name)); }

    // Files in the folder besides the inputs.
    std::vector<std::string> outputs() const
    {
        std::vector<std::string> names;
        for (const std::string& n : listFolder(dir_.dir())) {
            if (n != "field.fits" && n != "astro.cat" && n != "teluna.cat")
                names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string counts(int nref, int ncross) const
    {
        return banner + format("nref = %d\nncross = %d\n\n", nref, ncross);
    }

private:
    TempDir dir_;
};

const std::vector<std::string> threeOutputs = {"out", "out_first", "out_last"};

TEST(QuiranCross, RefusesPlateCoefficientCountsOutsideThreeToTwenty)
{
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    f.writeObjects(fieldObjects);
    for (const char* n : {"2", "21", "-3", "x"}) {
        SCOPED_TRACE(n);
        const RunResult r = f.run("2", n, "2", "1");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Error-Cross: number of parameters to fit must be from 3 to 20"),
            std::string::npos)
            << r.err;
        EXPECT_TRUE(f.outputs().empty());
    }
}

TEST(QuiranCross, OutlierIsClippedAway)
{
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    std::vector<Pixel> objects = fieldObjects;
    objects[3] = {26, 146}; // star 4, 7.2 pixels from where it is
    f.writeObjects(objects);
    const RunResult r = f.run("2", "3", "2", "2");
    EXPECT_EQ(r.status, 0) << r.err;

    // First fit on nine pairs, the outlier among them; the second on eight.
    const std::string head = f.counts(11, 11) + "nmatch= 9\nrms: ";
    ASSERT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
    const std::string tail = " arcsec\n" + dashes + "nmatch= 8\nrms: 0.000 arcsec\n" + dashes;
    ASSERT_GT(r.out.size(), head.size() + tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
    const double rms = std::atof(r.out.c_str() + head.size());
    EXPECT_GT(rms, 0.05);

    EXPECT_EQ(f.read("out"), fieldOutput);
    std::string last = fieldMatches;
    last.erase(last.find("00020.000\t00150.000\n"), 20);
    EXPECT_EQ(f.read("out_last"), lastHeader + last);

    // After the first fit, pulled by the outlier: nine lines, none exact.
    std::istringstream first(f.read("out_first"));
    std::string line;
    std::getline(first, line);
    EXPECT_EQ(line + "\n", firstHeader);
    int lines = 0;
    double x, y;
    double sum = 0.0;
    double sumSquares = 0.0;
    while (first >> x >> y) {
        EXPECT_NEAR(x, objects[lines].x, 3.0);
        EXPECT_NEAR(y, objects[lines].y, 3.0);
        const double d2 = std::pow(x - objects[lines].x, 2) + std::pow(y - objects[lines].y, 2);
        sum += std::sqrt(d2);
        sumSquares += d2;
        ++lines;
    }
    EXPECT_EQ(lines, 9);

    // The figure after "rms" is the mean distance in arcseconds (0.2"/pixel),
    // which the outlier keeps well apart from the root mean square.
    const double secpix = 0.2;
    EXPECT_NEAR(rms, sum / lines * secpix, 0.002);
    EXPECT_GT(std::sqrt(sumSquares / lines) * secpix - rms, 0.02);
}

// A lone match is at exactly the mean distance, which is not strictly below
// sigma 1 times the mean: clipping drops it after the first fit.
TEST(QuiranCross, MatchAtTheMeanDistanceIsClipped)
{
    CrossField f;
    f.writeImage();
    f.writeStars({{1, 50.25, 60.5, 1}});
    f.writeObjects({{50.5, 60.25}});
    const RunResult r = f.run("2", "3", "1", "2");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string head = f.counts(1, 1) + "nmatch= 1\nrms: ";
    const std::string tail
        = " arcsec\n" + dashes + "Clipping left no match: iterations stop, last solution kept\n";
    EXPECT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
    ASSERT_GT(r.out.size(), head.size() + tail.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
    EXPECT_EQ(f.read("out_first").substr(firstHeader.size()),
        f.read("out_last").substr(lastHeader.size()));
}

// Twenty coefficients per axis is the most the plate model holds; the fitted
// system is written back into the header text.
TEST(QuiranCross, MostPlateCoefficients)
{
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    f.writeObjects(fieldObjects);
    const RunResult r = f.run("2", "20", "10", "1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.compare(0, f.counts(11, 11).size() + 9, f.counts(11, 11) + "nmatch= 9"), 0)
        << r.out;
    const std::string out = f.read("out");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 13);
}

TEST(QuiranCross, TwoObjectsMayShareAPartner)
{
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    std::vector<Pixel> objects = fieldObjects;
    objects.push_back({101, 100}); // next to star 5
    f.writeObjects(objects);
    const RunResult r = f.run("2", "3", "3", "1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.compare(0, f.counts(12, 11).size() + 10, f.counts(12, 11) + "nmatch= 10"), 0)
        << r.out;
}

// Stars on both sides of 0h, the western ones listed near 360 degrees or
// below 0.
TEST(QuiranCross, FieldAcrossRightAscensionZero)
{
    for (bool signedRa : {false, true}) {
        SCOPED_TRACE(signedRa);
        CrossField f;
        f.layout.crval1 = 0.0;
        f.layout.crval2 = -30.0;
        f.writeImage();
        f.writeStars(fieldStars, signedRa);
        f.writeObjects(fieldObjects);
        const RunResult r = f.run("2", "3", "10", "2"); // sigma 10 clips nothing
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out,
            f.counts(11, 11) + "nmatch= 9\nrms: 0.000 arcsec\n" + dashes
                + "nmatch= 9\nrms: 0.000 arcsec\n" + dashes);
        EXPECT_EQ(f.read("out"), fieldOutput);
        EXPECT_EQ(f.read("out_last"), lastHeader + fieldMatches);
    }
}

// Squared distance exactly at the squared tolerance: a 2^-14 degree pixel,
// the star on the reference pixel, and a tolerance of 10 pixels in the
// program's own arithmetic.
TEST(QuiranCross, ObjectExactlyAtTheToleranceDoesNotMatch)
{
    struct Case {
        const char* object;
        bool matches;
    };
    const Case cases[] = {{"110.000 100.000\n", false}, {"109.999 100.000\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        CrossField f;
        f.layout.cd[0] = -1.0 / 16384;
        f.layout.cd[3] = 1.0 / 16384;
        f.writeImage();
        writeText(f.path("astro.cat"), "1 150.000000000000 2.500000000000 1\n");
        writeText(f.path("teluna.cat"), c.object);

        FitsImage image;
        ASSERT_TRUE(image.read(f.path("field.fits")));
        ASSERT_TRUE(image.setUpWcs(0));
        const double secpix = image.secpix();
        double tolerance = 10 * secpix;
        while (tolerance / secpix > 10.0)
            tolerance = std::nextafter(tolerance, 0.0);
        while (tolerance / secpix < 10.0)
            tolerance = std::nextafter(tolerance, 100.0);
        ASSERT_EQ(tolerance / secpix, 10.0);

        const RunResult r = f.run(format("%.17g", tolerance), "3", "2", "0");
        EXPECT_EQ(r.status, 0) << r.err;
        if (c.matches) {
            EXPECT_EQ(r.out, f.counts(1, 1));
            EXPECT_EQ(f.read("out"), "ID\tX_IMAGE\tY_IMAGE\n1\t00100.000\t00100.000\n");
        } else {
            EXPECT_EQ(r.out,
                f.counts(1, 1) + "Error-Cross: No matches between " + f.path("astro.cat") + " and "
                    + f.path("teluna.cat") + ":\n");
            EXPECT_TRUE(f.outputs().empty());
        }
    }
}

// A catalogue that cannot be opened is a failure (see the case folders).
TEST(QuiranCross, EmptyCatalogueMatchesNothing)
{
    struct Case {
        const char* name;
        const char* teluna;
        int ncross;
    };
    // ncross reads 0 whenever the instrument catalogue is empty
    const Case cases[] = {{"empty", "", 0}, {"far away", "5 195\n", 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrossField f;
        f.writeImage();
        f.writeStars(fieldStars);
        writeText(f.path("teluna.cat"), c.teluna);
        const RunResult r = f.run("2", "3", "2", "1");
        EXPECT_EQ(r.status, 0);
        const int nref = *c.teluna ? 1 : 0;
        EXPECT_EQ(r.out,
            f.counts(nref, c.ncross) + "Error-Cross: No matches between " + f.path("astro.cat")
                + " and " + f.path("teluna.cat") + ":\n");
        EXPECT_TRUE(f.outputs().empty());
    }
}

TEST(QuiranCross, UnreadableImageIsAnError)
{
    struct Case {
        const char* name;
        bool write;
        FitsLayout layout;
        const char* message;
    };
    FitsLayout headerOnly;
    headerOnly.withData = false;
    FitsLayout noWcs;
    noWcs.withWcs = false;
    const Case cases[] = {
        {"missing", false, FitsLayout(), "Error-Cross: Cannot read FITS image "},
        {"header only", true, headerOnly, "Error-Cross: Cannot read FITS image "},
        {"no world coordinates", true, noWcs,
            "Error-Cross: No usable world coordinate system in FITS image "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrossField f;
        if (c.write) {
            f.layout = c.layout;
            f.writeImage();
        }
        f.writeStars(fieldStars);
        f.writeObjects(fieldObjects);
        const RunResult r = f.run("2", "3", "2", "1");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner);
        EXPECT_NE(r.err.find(c.message + f.path("field.fits") + "\n"), std::string::npos) << r.err;
        EXPECT_TRUE(f.outputs().empty());
    }

    // Text that is no FITS at all.
    CrossField f;
    writeText(f.path("field.fits"), "this is not an image\n");
    f.writeStars(fieldStars);
    f.writeObjects(fieldObjects);
    const RunResult r = f.run("2", "3", "2", "1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error-Cross: Cannot read FITS image " + f.path("field.fits") + "\n"),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(f.outputs().empty());
}

// WCSTools writes some world coordinate values into fixed-size text while
// it sets up the system: values no real image has (here ones that overran
// its stack) are refused before it sees them.
TEST(QuiranCross, ImplausibleWorldCoordinatesAreRefused)
{
    struct Case {
        const char* name;
        void (*change)(FitsLayout&);
        const char* message; // after "Error-Cross: Unusable FITS image <path>: "
    };
    const Case cases[] = {
        {"CD2_2 1e300", [](FitsLayout& l) { l.cd[3] = 1e300; },
            "CD2_2 = 1e+300: a world coordinate value must be a finite number of at most 360 "
            "degrees in magnitude"},
        {"CD1_2 1e39", [](FitsLayout& l) { l.cd[1] = 1e39; },
            "CD1_2 = 1e+39: a world coordinate value must be a finite number of at most 360 "
            "degrees in magnitude"},
        {"EQUINOX -3.5e38", [](FitsLayout& l) { l.equinox = -3.5e38; },
            "EQUINOX = -3.5e+38: a world coordinate value must be a finite number of at most "
            "10000 years in magnitude"},
        {"CDELT2 not a number",
            [](FitsLayout& l) {
                l.extraCards = {{"CDELT2", "NAN"}};
            },
            "CDELT2 = nan: a world coordinate value must be a finite number of at most 360 "
            "degrees in magnitude"},
        {"PV2_1 1e20",
            [](FitsLayout& l) {
                l.extraCards = {{"PV2_1", "1E20"}};
            },
            "PV2_1 = 1e+20: a world coordinate value must be a finite number of at most 10000 in "
            "magnitude"},
        {"SECPIX 1e300",
            [](FitsLayout& l) {
                l.extraCards = {{"SECPIX", "1E300"}};
            },
            "SECPIX = 1e+300: a world coordinate value must be a finite number of at most "
            "1.296e+06 arcseconds in magnitude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrossField f;
        c.change(f.layout);
        f.writeImage();
        f.writeStars(fieldStars);
        f.writeObjects(fieldObjects);
        const RunResult r = f.run("2", "3", "2", "1");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner);
        EXPECT_EQ(r.err,
            "Error-Cross: Unusable FITS image " + f.path("field.fits") + ": " + c.message + "\n");
        EXPECT_TRUE(f.outputs().empty());
    }
}

// Infinity or not-a-number would loop forever (iterations) or match
// everything (tolerance).
TEST(QuiranCross, NumericArgumentsMustBeFinite)
{
    struct Case {
        int position; // 5 to 10
        const char* value;
        const char* name;
    };
    const Case cases[] = {
        {5, "inf", "match tolerance in arcsec"},
        {6, "nan", "number of parameters to fit"},
        {7, "-infinity", "sigma clipping to be applyed on residual rms"},
        {8, "inf", "number of matching & fitting iterations"},
        {8, "1e999", "number of matching & fitting iterations"},
        {9, "INF", "CROSS flag position in catalog"},
        {10, "nan", "verbose (0|1)"},
    };
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    f.writeObjects(fieldObjects);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> args{f.path("astro.cat"), f.path("teluna.cat"),
            f.path("field.fits"), f.path("out"), "2", "3", "2", "1", "4", "0"};
        args[c.position - 1] = c.value;
        const RunResult r = runProgram(program, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
            format("Error-Cross: PAR %d (%s) is not a finite number: %s\n", c.position, c.name,
                c.value));
        EXPECT_TRUE(f.outputs().empty());
    }
}

// An identifier beyond the int range would be held at its end, merged with
// its neighbour or dropped from an output that lists every object; an RA or
// Dec that is no position on the sky gave "-nan" or scattered lines.
TEST(QuiranCross, MalformedRecordsEndTheRun)
{
    struct Case {
        const char* line; // appended to the catalogue as its line 14
        const char* say; // after "malformed record: "
    };
    const Case cases[] = {
        {"3000000000 150.000000000000 2.500000000000 1",
            "identifier 3000000000 is beyond the int range"},
        {"-2147483649 150.000000000000 2.500000000000 1",
            "identifier -2147483649 is beyond the int range"},
        {"1e10 150.000000000000 2.500000000000 1", "identifier 1e10 is beyond the int range"},
        // WCSTools reads text without digits as 0
        {"14 150.000000000000 nan 1", "Dec nan is not a position on the sky"},
        {"14 150.000000000000 garbled 1", "Dec garbled is not a position on the sky"},
        {"14 inf 2.500000000000 1", "RA inf is not a position on the sky"},
        {"14 150.000000000000 -1e300 1", "Dec -1e300 is not a position on the sky"},
        {"14 150.000000000000 1e400 1", "Dec 1e400 is not a position on the sky"},
        {"14 150.000000000000 95.0 1", "Dec 95.0 is not a position on the sky"},
        {"14 -1e300 2.500000000000 1", "RA -1e300 is not a position on the sky"},
        // whole hours with minutes too large to be finite
        {"14 10 1e400 2.500000000000 1", "RA 10 is not a position on the sky"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CrossField f;
        f.writeImage();
        f.writeStars(fieldStars);
        writeText(f.path("astro.cat"), f.read("astro.cat") + c.line + "\n");
        f.writeObjects(fieldObjects);
        const RunResult r = f.run("2", "3", "2", "1");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner);
        EXPECT_EQ(r.err,
            "Error-Cross: " + f.path("astro.cat") + " line 14: malformed record: " + c.say + "\n");
        EXPECT_TRUE(f.outputs().empty());
    }
}

// The readers keep their line budgets and say what they left unread.
TEST(QuiranCross, LinesLeftUnreadAreCounted)
{
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    std::string objects;
    for (const Pixel& p : fieldObjects)
        objects += format("%.3f %.3f\n", p.x, p.y);
    writeText(f.path("teluna.cat"), objects + "5 195"); // no line feed
    // 10,003 objects on standard input: the last three are not read.
    std::string many = "# id ra dec flag\n";
    for (int id = 1; id <= 10002; ++id)
        many += format("%d 150.000000000000 2.500000000000 0\n", id);
    writeText(f.path("many.cat"), many);
    const RunResult r = f.run("2", "3", "2", "0", "stdin", f.path("many.cat"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
        "Warning-Cross: " + f.path("teluna.cat")
            + ": 1 line left unread (only as many lines are read as the file has line feeds, "
              "and a line of more than 1023 bytes counts as several)\n"
              "Warning-Cross: stdin: 3 lines left unread (a catalogue on standard input is read "
              "up to its first 10000 lines)\n");
    EXPECT_EQ(r.out,
        f.counts(11, 0) + "Error-Cross: No matches between stdin and " + f.path("teluna.cat")
            + ":\n");
}

TEST(QuiranCross, OutputThatCannotBeCreatedIsAnError)
{
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    f.writeObjects(fieldObjects);
    const std::string out = f.path("no-such-folder/out");
    const RunResult r = runProgram(program,
        {f.path("astro.cat"), f.path("teluna.cat"), f.path("field.fits"), out, "2", "3", "2", "1",
            "4", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error-Cross: Cannot create " + out + "_first"), std::string::npos)
        << r.err;
    EXPECT_TRUE(f.outputs().empty());
}

TEST(QuiranCross, VerboseListsCataloguesAndSystems)
{
    CrossField f;
    f.writeImage();
    f.writeStars(fieldStars);
    f.writeObjects(fieldObjects);
    const RunResult r = runProgram(program,
        {f.path("astro.cat"), f.path("teluna.cat"), f.path("field.fits"), f.path("out"), "2", "3",
            "3", "1", "4", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, f.counts(11, 11) + "nmatch= 9\nrms: 0.000 arcsec\n" + dashes);
    EXPECT_NE(r.err.find("\n50.25000 60.50000\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\n12 "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("CTYPE1"), std::string::npos) << r.err;
    EXPECT_EQ(f.read("out"), fieldOutput);
}

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// WCSTools' own sky2xy on the same image and the same positions.
TEST(QuiranCross, AgreesWithSky2xyWithoutIterations)
{
    const std::string sky2xy = findOnPath("sky2xy");
    if (sky2xy.empty())
        GTEST_SKIP() << "sky2xy is not installed";
    CrossField f;
    f.layout.cd[1] = 4e-6; // a rotated system
    f.layout.cd[2] = -3e-6;
    f.writeImage();
    f.writeStars(fieldStars);
    f.writeObjects(fieldObjects);
    const RunResult r = f.run("2", "3", "2", "0");
    ASSERT_EQ(r.status, 0) << r.err;

    std::string list;
    std::istringstream astro(f.read("astro.cat"));
    std::string line;
    std::getline(astro, line); // comment
    while (std::getline(astro, line)) {
        std::istringstream fields(line);
        std::string id, ra, dec;
        fields >> id >> ra >> dec;
        list += ra + " " + dec + " J2000\n";
    }
    writeText(f.path("sky.list"), list);
    const RunResult s
        = runProgram(sky2xy, {"-n", "6", f.path("field.fits"), "@" + f.path("sky.list")});
    ASSERT_EQ(s.status, 0) << s.err;

    std::istringstream ours(f.read("out"));
    std::getline(ours, line); // header
    std::istringstream theirs(s.out);
    int compared = 0;
    while (std::getline(theirs, line)) {
        const std::string::size_type arrow = line.find("->");
        ASSERT_NE(arrow, std::string::npos) << line;
        double sx = 0, sy = 0;
        std::istringstream(line.substr(arrow + 2)) >> sx >> sy;
        int id = 0;
        double x = 0, y = 0;
        ASSERT_TRUE(ours >> id >> x >> y);
        EXPECT_NEAR(x, sx, 1e-3) << id;
        EXPECT_NEAR(y, sy, 1e-3) << id;
        ++compared;
    }
    EXPECT_EQ(compared, 12);
}

// The astronomer's catalogue of the field as the status table writes it.
std::string readAstroCatalogue()
{
    CrossField f;
    f.writeStars(fieldStars);
    return f.read("astro.cat");
}

// Statuses under injected faults: all three outputs or none, and a failed
// write or read is never a success.
TEST(QuiranCross, StatusTable)
{
    auto inputs = [](const std::string& dir) {
        CrossField f;
        f.writeImage();
        f.writeStars(fieldStars);
        f.writeObjects(fieldObjects);
        for (const char* name : {"field.fits", "astro.cat", "teluna.cat"})
            writeText(dir + "/" + name, f.read(name));
    };
    auto args = [](const std::string& out) {
        return std::vector<std::string>{
            "astro.cat", "teluna.cat", "field.fits", out, "2", "3", "2", "1", "4", "0"};
    };
    const std::vector<std::string> none{"out", "out_first", "out_last"};
    // Earlier outputs in place: a failure must leave each wholly old or
    // wholly new, and remove none.
    auto earlierOutputs = [](const std::string& dir) {
        for (const char* name : {"out", "out_first", "out_last"})
            writeText(dir + "/" + name, std::string("earlier ") + name + "\n");
    };
    auto stays = [](std::vector<std::string> old, std::vector<std::string> renewed) {
        return [old, renewed](const std::string& dir) {
            for (const std::string& name : old)
                EXPECT_EQ(readText(dir + "/" + name), "earlier " + name + "\n") << name;
            for (const std::string& name : renewed)
                EXPECT_EQ(readText(dir + "/" + name).rfind("X_IMAGE", 0), 0u) << name;
        };
    };
    StatusCase thirdNotInPlace = renameErrorCase("the third output cannot be put in place", "out",
        args("out"), 1, "Error-Cross: Cannot write out: Input/output error\n");
    thirdNotInPlace.prepare = earlierOutputs;
    thirdNotInPlace.verify = stays({"out"}, {"out_first", "out_last"});
    StatusCase firstNotInPlace = renameErrorCase("the first output cannot be put in place",
        "out_first", args("out"), 1, "Error-Cross: Cannot write out_first: Input/output error\n");
    firstNotInPlace.prepare = earlierOutputs;
    firstNotInPlace.verify = stays({"out", "out_first", "out_last"}, {});
    StatusCase cutShort{"output beyond the file size limit, earlier outputs in place",
        Fault::FileSizeLimit, earlierOutputs, args("out"), 1,
        "Error-Cross: Cannot write out: File too large\n", {}, 250};
    cutShort.verify = stays({"out", "out_first", "out_last"}, {});
    // The astronomer's catalogue is read twice: once to count its lines,
    // then line by line; 64 bytes a read, as the fault injection reads.
    const size_t astroReads = (readAstroCatalogue().size() + 63) / 64 + 1;
    const std::string astroFault = "Error-Cross: Cannot read astro.cat: Input/output error\n";
    expectStatusTable(program, inputs,
        {
            {"good run", Fault::None, nullptr, args("out"), 0, ""},
            {"standard output full", Fault::StandardOutputFull, nullptr, args("out"), 1,
                "Error-Cross: cannot write standard output: No space left on device\n"},
            {"outputs beyond the file size limit", Fault::FileSizeLimit, nullptr, args("out"), 1,
                "Error-Cross: Cannot write out_first: File too large\n", none, 150},
            {"read-only output folder", Fault::ReadOnlyFolder, nullptr, args("ro/out"), 1,
                "Error-Cross: Cannot create ro/out_first: Permission denied\n",
                {"ro/out", "ro/out_first", "ro/out_last"}},
            thirdNotInPlace,
            firstNotInPlace,
            cutShort,
            readErrorCase("read error while the catalogue's lines are counted", "astro.cat", 1,
                args("out"), 1, astroFault, none),
            readErrorCase("read error in the middle of the catalogue", "astro.cat",
                static_cast<int>(astroReads) + 2, args("out"), 1, astroFault, none),
            readErrorCase("read error on the instrument catalogue", "teluna.cat", 1, args("out"), 1,
                "Error-Cross: Cannot read teluna.cat: Input/output error\n", none),
        });
}

} // namespace
