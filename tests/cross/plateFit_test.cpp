// Starting simplex, right ascension differences and the plate fit on a
// WCSTools system.
#include <gtest/gtest.h>

#include <cmath>

#include "FitsImage.h"
#include "crossFixture.h"
#include "plateFit.h"

namespace {

// plateStart gives 2n values for n coefficients, the X axis first and then Y. Steps are 0.1 for
// coefficients 0 to 2, 0.01 for 3 to 15 and 0 from 16 on, except X coefficient 12, which also
// steps 0.1.
TEST(PlateStart, StartFromTheCdMatrixWithTheStepTable)
{
    const double cd[4] = {-1e-4, 2e-6, 3e-6, 1e-4};
    std::vector<double> start, step;
    plateStart(cd, 20, start, step);
    ASSERT_EQ(start.size(), 40u);
    ASSERT_EQ(step.size(), 40u);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        double x = i <= 2 ? 0.1 : i <= 15 ? 0.01 : 0.0;
        const double y = x;
        // Only the X step of coefficient 12 differs from its Y step.
        if (i == 12)
            x = 0.1;
        EXPECT_EQ(step[i], x);
        EXPECT_EQ(step[20 + i], y);
    }
    // Coefficient 0 starts at zero, coefficients 1 and 2 at the CD row of their axis (CD1_1 and
    // CD1_2 for X, CD2_1 and CD2_2 for Y), and all later ones at zero.
    const std::vector<double> x0(start.begin(), start.begin() + 3);
    const std::vector<double> y0(start.begin() + 20, start.begin() + 23);
    EXPECT_EQ(x0, (std::vector<double>{0.0, -1e-4, 2e-6}));
    EXPECT_EQ(y0, (std::vector<double>{0.0, 3e-6, 1e-4}));
    for (int i = 3; i < 20; ++i) {
        EXPECT_EQ(start[i], 0.0);
        EXPECT_EQ(start[20 + i], 0.0);
    }

    // With six coefficients the same tables are cut to six per axis, so the Y values begin at
    // index 6.
    plateStart(cd, 6, start, step);
    EXPECT_EQ(start, (std::vector<double>{0, -1e-4, 2e-6, 0, 0, 0, 0, 3e-6, 1e-4, 0, 0, 0}));
    EXPECT_EQ(step,
        (std::vector<double>{0.1, 0.1, 0.1, 0.01, 0.01, 0.01, 0.1, 0.1, 0.1, 0.01, 0.01, 0.01}));
}

TEST(PlateStart, EachVertexMovesOneParameterByItsStep)
{
    // six coefficients per axis: 12 parameters, 13 vertices
    const double cd[4] = {-1e-4, 2e-6, 3e-6, 1e-4};
    // Vertex 0 is the start; vertex k adds step k-1 to parameter k-1 only, so v[2] changes
    // parameter 1 and v[12] changes parameter 11.
    const std::vector<std::vector<double>> v = plateSimplex(cd, 6);
    ASSERT_EQ(v.size(), 13u);
    const std::vector<double> start = {0, -1e-4, 2e-6, 0, 0, 0, 0, 3e-6, 1e-4, 0, 0, 0};
    EXPECT_EQ(v[0], start);
    std::vector<double> vertex2 = start;
    vertex2[1] = -1e-4 + 0.1; // X coefficient 1 is CD1_1 + 0.1
    EXPECT_EQ(v[2], vertex2);
    std::vector<double> vertex12 = start;
    vertex12[11] = 0.01; // Y coefficient 5
    EXPECT_EQ(v[12], vertex12);
}

TEST(PlateFit, InstallsTheCentroidOfTheSimplex)
{
    // the best vertex is not the mean
    const double a[] = {0.0, 3.0};
    const double b[] = {1.0, 6.0};
    const double c[] = {5.0, 0.0};
    const double* const vertices[] = {a, b, c};
    // The mean of each coordinate over the three vertices: (0+1+5)/3 = 2 and (3+6+0)/3 = 3.
    EXPECT_EQ(simplexCentroid(vertices, 3, 2), (std::vector<double>{2.0, 3.0}));
}

// Differences are wrapped into [-180, 180): 359.9 - 0.1 = 359.8 becomes -0.2, 180 and -180 both
// give -180, and -170 - 20 = -190 becomes 170.
TEST(PlateFit, RightAscensionDifferenceAcrossZero)
{
    EXPECT_NEAR(raDifference(359.9, 0.1), -0.2, 1e-12);
    EXPECT_NEAR(raDifference(0.1, 359.9), 0.2, 1e-12);
    EXPECT_EQ(raDifference(10.0, 5.0), 5.0);
    EXPECT_EQ(raDifference(180.0, 0.0), -180.0);
    EXPECT_EQ(raDifference(0.0, 180.0), -180.0);
    EXPECT_EQ(raDifference(-170.0, 20.0), 170.0);
}

// One pair at Dec 60: an RA difference of one arcsecond scores 1 square
// arcsecond (it is not scaled by cos Dec), also when the catalogue writes the
// RA a turn away.
TEST(PlateFit, FigureOfMeritInSquareArcseconds)
{
    TempDir dir;
    FitsLayout layout;
    layout.crval1 = 0.01;
    layout.crval2 = 60.0;
    writeFits(dir.path("field.fits"), layout);
    FitsImage image;
    ASSERT_TRUE(image.read(dir.path("field.fits")));
    ASSERT_TRUE(image.setUpWcs(0));

    std::vector<double> sx = {120.0}, sy = {80.0}, ra = {0.0}, dec = {0.0};
    // The catalogue position is the exact sky position of pixel (120, 80) under the layout's TAN
    // system.
    tanSky(layout, sx[0], sy[0], ra[0], dec[0]);
    TelunaFitPlate(image.wcs(), sx.data(), sy.data(), ra.data(), dec.data(), 1, 3);

    // the figure reads the pair through the tables given to the fit
    std::vector<double> v = plateSimplex(image.wcs()->cd, 3)[0];
    Telunaplate_chisqr(v.data());
    double ra0, dec0;
    // The cases are offsets from where pix2wcs puts the pixel, so the unshifted case scores 0.
    pix2wcs(image.wcs(), sx[0], sy[0], &ra0, &dec0);
    const struct {
        double ra;
        double dec;
        double figure;
    } cases[] = {
        {ra0, dec0, 0.0},
        {ra0 - 1.0 / 3600, dec0, 1.0},
        {ra0 + 360.0 - 1.0 / 3600, dec0, 1.0},
        {ra0 - 360.0 + 2.0 / 3600, dec0 - 1.0 / 3600, 5.0},
    };
    // Each case rewrites the catalogue entry in place. A shift of 2 arcseconds in RA and 1 in Dec
    // scores 2^2 + 1^2 = 5, and shifts of a whole turn of 360 degrees change nothing.
    for (const auto& c : cases) {
        ra[0] = c.ra;
        dec[0] = c.dec;
        EXPECT_NEAR(Telunaplate_chisqr(v.data()), c.figure, 1e-4) << c.ra << " " << c.dec;
    }
}

// One fit: the reference point of the TAN system and the number of coefficients per axis passed to
// the fit.
struct FitCase {
    const char* name;
    double crval1;
    double crval2;
    int ncoeff;
};

// Pixel positions spread over a 200x200 image.
const double points[][2] = {{20, 20}, {180, 25}, {100, 100}, {30, 170}, {175, 180}, {60, 120},
    {140, 60}, {95, 15}, {15, 95}, {185, 105}, {110, 190}, {70, 45}, {150, 140}, {45, 75}};

// Fourteen pixels are turned into exact sky positions by tanSky, fitted, and mapped back by
// wcs2pix; each must land within 0.001 pixel of where it started.
TEST(PlateFit, RecoversTheTangentProjection)
{
    const FitCase cases[] = {
        {"field at 10h", 150.0, 2.5, 3},
        // stars on both sides of RA 0h
        {"field across 0h", 0.001, -30.0, 3},
        {"field across 0h, more terms", 359.999, 45.0, 6},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FitsLayout layout;
        layout.crval1 = c.crval1;
        layout.crval2 = c.crval2;
        // a slightly rotated system, so that every CD term matters
        layout.cd[1] = 2e-6;
        layout.cd[2] = 3e-6;
        writeFits(dir.path("field.fits"), layout);
        FitsImage image;
        ASSERT_TRUE(image.read(dir.path("field.fits")));
        ASSERT_TRUE(image.setUpWcs(0));

        std::vector<double> sx, sy, ra, dec;
        for (const auto& p : points) {
            double r, d;
            tanSky(layout, p[0], p[1], r, d);
            sx.push_back(p[0]);
            sy.push_back(p[1]);
            ra.push_back(r);
            dec.push_back(d);
        }
        // The fit must return 0 and leave ncoeff1 at the requested count.
        ASSERT_EQ(TelunaFitPlate(image.wcs(), sx.data(), sy.data(), ra.data(), dec.data(),
                      static_cast<int>(sx.size()), c.ncoeff),
            0);
        EXPECT_EQ(image.wcs()->ncoeff1, c.ncoeff);
        for (std::size_t i = 0; i < sx.size(); ++i) {
            double x, y;
            int off = 0;
            // off is filled by wcs2pix and not checked here.
            wcs2pix(image.wcs(), ra[i], dec[i], &x, &y, &off);
            EXPECT_NEAR(x, sx[i], 1e-3) << i;
            EXPECT_NEAR(y, sy[i], 1e-3) << i;
        }
    }
}

} // namespace
