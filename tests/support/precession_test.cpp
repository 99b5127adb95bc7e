// Degree trigonometry, rotations and precession.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <wcs.h>

#include "cotr.h"
#include "jprec.h"
#include "trigod.h"

namespace {

const double kRadPerDeg = M_PI / 180.0;

struct ExactCase {
    double (*fn)(double);
    const char* name;
    double x;
    double value;
};

// Exact at multiples of 90; WCSTools must not supply these functions.
const ExactCase kExactCases[] = {
    {cosd, "cosd", 0, 1},
    {cosd, "cosd", 90, 0},
    {cosd, "cosd", 270, 0},
    {cosd, "cosd", -90, 0},
    {cosd, "cosd", 180, -1},
    {cosd, "cosd", 360, 1},
    {cosd, "cosd", 450, 0},
    {cosd, "cosd", -180, -1},
    {cosd, "cosd", 720, 1},
    {sind, "sind", 0, 0},
    {sind, "sind", 90, 1},
    {sind, "sind", 180, 0},
    {sind, "sind", 360, 0},
    {sind, "sind", -90, -1},
    {sind, "sind", 270, -1},
    {sind, "sind", 450, 1},
    {sind, "sind", -270, 1},
    {tand, "tand", 90, 1.7e38},
    {tand, "tand", -90, -1.7e38},
    {tand, "tand", 270, 1.7e38},
    {tand, "tand", 180, -0.0},
};

TEST(DegreeTrig, ExactAtMultiplesOf90)
{
    for (const ExactCase& c : kExactCases) {
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
        EXPECT_EQ(c.fn(c.x), c.value);
    }
    EXPECT_TRUE(std::signbit(tand(0.0))); // negated unless x > 0
}

TEST(DegreeTrig, AgreesWithRadianFunctionsElsewhere)
{
    for (double x = -725.0; x <= 725.0; x += 0.37) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(cosd(x), std::cos(x * kRadPerDeg), 1e-14);
        EXPECT_NEAR(sind(x), std::sin(x * kRadPerDeg), 1e-14);
        if (std::fabs(std::cos(x * kRadPerDeg)) > 1e-3) {
            EXPECT_NEAR(tand(x), std::tan(x * kRadPerDeg), 1e-12 * (1 + std::fabs(tand(x))));
        }
    }
    EXPECT_NEAR(sind(200), -sind(20), 1e-15);
    EXPECT_NEAR(cosd(200), -cosd(20), 1e-15);
    EXPECT_NEAR(tand(-135), 1.0, 1e-15);
    EXPECT_NEAR(tand(45), 1.0, 1e-15);
    EXPECT_TRUE(std::isnan(sind(NAN)));
}

TEST(DegreeTrig, InverseFunctionsGiveDegrees)
{
    EXPECT_NEAR(atand(1.0), 45.0, 1e-13);
    EXPECT_NEAR(atan2d(1.0, -1.0), 135.0, 1e-13);
    EXPECT_NEAR(atan2d(-1.0, -1.0), -135.0, 1e-13);
    EXPECT_NEAR(atan2d(0.0, -1.0), 180.0, 1e-13);
    EXPECT_NEAR(acosd(-1.0), 180.0, 1e-13);
    EXPECT_NEAR(acosd(0.5), 60.0, 1e-12);
    EXPECT_NEAR(asind(-1.0), -90.0, 1e-13);
    EXPECT_NEAR(asind(0.5), 30.0, 1e-12);
}

struct VectorCase {
    double u[3];
    int status;
    double lon;
    double lat; // NAN: not set
};

const VectorCase kVectorCases[] = {
    {{0, 0, 0}, 0, 0, NAN},
    {{0, 0, -1}, 1, 0, -90},
    {{0, 0, 2}, 1, 0, 90},
    {{0, -1, 0}, 1, 270, 0},
    {{1, 0, 0}, 1, 0, 0},
    {{-1, 0, 0}, 1, 180, 0},
    {{1, 1, std::sqrt(2.0)}, 1, 45, 45},
};

TEST(Rotations, DirectionOfAVector)
{
    for (const VectorCase& c : kVectorCases) {
        SCOPED_TRACE(
            std::to_string(c.u[0]) + "," + std::to_string(c.u[1]) + "," + std::to_string(c.u[2]));
        double o[2] = {-999, -999};
        EXPECT_EQ(tr_uo(c.u, o), c.status);
        EXPECT_NEAR(o[0], c.lon, 1e-12);
        if (std::isnan(c.lat))
            EXPECT_EQ(o[1], -999);
        else
            EXPECT_NEAR(o[1], c.lat, 1e-12);
    }
}

TEST(Rotations, DirectionVectorRoundTrip)
{
    for (double lon = 0; lon < 360; lon += 17.5) {
        for (double lat = -87.5; lat <= 87.5; lat += 12.5) {
            double o[2] = {lon, lat}, u[3], back[2];
            ASSERT_EQ(tr_ou(o, u), 1);
            EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0, 1e-15);
            ASSERT_EQ(tr_uo(u, back), 1);
            EXPECT_NEAR(back[0], lon, 1e-11);
            EXPECT_NEAR(back[1], lat, 1e-11);
        }
    }
}

TEST(Rotations, MatrixOfADirectionTakesItToTheXAxis)
{
    double o[2] = {123.4, -56.7}, u[3], R[9], Ru[9], x[3];
    tr_ou(o, u);
    tr_oR(o, R);
    tr_uR(u, Ru);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(R[i], Ru[i], 1e-15) << i;
    tr_uu(u, x, R);
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_NEAR(x[1], 0.0, 1e-15);
    EXPECT_NEAR(x[2], 0.0, 1e-15);

    // The pole: no longitude to follow.
    double pole[3] = {0, 0, 1}, P[9];
    tr_uR(pole, P);
    const double expected[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(P[i], expected[i]) << i;
}

TEST(Rotations, ProductsMayOverwriteTheirInput)
{
    double A[9], B[9];
    tr_Euler(10, 20, 30, A);
    tr_Euler(-40, 50, 60, B);

    double BA[9];
    tr_RR(A, BA, B);
    double inPlace[9];
    std::memcpy(inPlace, A, sizeof A);
    tr_RR(inPlace, inPlace, B);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(inPlace[i], BA[i]) << i;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(BA[3 * i + j],
                B[3 * i] * A[j] + B[3 * i + 1] * A[3 + j] + B[3 * i + 2] * A[6 + j], 1e-15);

    double I[9];
    tr_RR1(B, I, B); // B^T B
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(I[i], i % 4 == 0 ? 1.0 : 0.0, 1e-15) << i;

    double v[3] = {0.6, 0.0, 0.8}, w[3];
    tr_uu(v, w, A);
    tr_uu(v, v, A);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v[i], w[i]);
    tr_uu1(v, v, A);
    EXPECT_NEAR(v[0], 0.6, 1e-15);
    EXPECT_NEAR(v[1], 0.0, 1e-15);
    EXPECT_NEAR(v[2], 0.8, 1e-15);
}

TEST(Rotations, EulerMatrixOfAQuarterTurnIsExact)
{
    double R[9];
    tr_Euler(90, 0, 0, R);
    const double expected[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(R[i], expected[i]) << i;

    double in[2] = {30, 40}, out[2], back[2];
    tr_Euler(15, 25, 35, R);
    ASSERT_EQ(tr_oo(in, out, R), 1);
    ASSERT_EQ(tr_oo1(out, back, R), 1);
    EXPECT_NEAR(back[0], 30, 1e-12);
    EXPECT_NEAR(back[1], 40, 1e-12);
}

// Angle between two directions in degrees, accurate for tiny angles.
double separation(const double a[2], const double b[2])
{
    double u[3], v[3];
    tr_ou(a, u);
    tr_ou(b, v);
    double cx = u[1] * v[2] - u[2] * v[1];
    double cy = u[2] * v[0] - u[0] * v[2];
    double cz = u[0] * v[1] - u[1] * v[0];
    double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) / kRadPerDeg;
}

TEST(Precession, AgreesWithWcsconFrom1950To2000)
{
    for (double ra = 0; ra < 360; ra += 15) {
        for (double dec = -89; dec <= 89; dec += 8) {
            double in[2] = {ra, dec}, ours[2];
            ASSERT_EQ(prej_q(in, ours, 1950.0, 2000.0), 1);
            double theirs[2] = {ra, dec};
            wcscon(WCS_J2000, WCS_J2000, 1950.0, 2000.0, &theirs[0], &theirs[1], 0.0);
            EXPECT_LT(separation(ours, theirs), 1e-9) << ra << " " << dec;
            EXPECT_NEAR(ours[1], theirs[1], 1e-9) << ra << " " << dec;
        }
    }
}

TEST(Precession, RoundTripRestoresTheDirection)
{
    for (double ra = 0; ra < 360; ra += 22.5) {
        for (double dec = -88; dec <= 88; dec += 11) {
            double in[2] = {ra, dec}, there[2], back[2];
            prej_q(in, there, 1950.0, 2000.0);
            prej_q(there, back, 2000.0, 1950.0);
            EXPECT_LT(separation(in, back), 1e-9) << ra << " " << dec;
            EXPECT_NEAR(back[1], dec, 1e-9);
        }
    }
}

TEST(Precession, FirstOrderMotionOfTheOrigin)
{
    // At (0, 0) the motion is m = zeta + z in RA and n = theta in Dec:
    // over 2000..2050, m = 2306.572" = 0.640714 deg, n = 1002.044" = 0.278345 deg.
    double in[2] = {0, 0}, out[2];
    prej_q(in, out, 2000.0, 2050.0);
    EXPECT_NEAR(out[0], 0.640714, 1e-4);
    EXPECT_NEAR(out[1], 0.278345, 1e-4);
}

TEST(Precession, EqualEpochsCopyTheInputBitForBit)
{
    double in[2] = {400.125, -95.5}, out[2]; // not normalised by a conversion
    EXPECT_EQ(prej_q(in, out, 1975.0, 1975.0), 1);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
    double u[3] = {0.1, 0.2, 0.3}, w[3];
    EXPECT_EQ(prej_u(u, w, 2000.0, 2000.0), 1);
    EXPECT_EQ(std::memcmp(u, w, sizeof u), 0);
}

TEST(Precession, CacheFollowsBothEpochs)
{
    double o[2] = {50, 20}, u[3];
    tr_ou(o, u);
    const double pairs[][2] = {{1950, 2000}, {1950, 1975}, {1975, 1975}, {1950, 1975}, {2000, 1950},
        {1900, 1950}, {1950, 2000}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::to_string(p[0]) + " -> " + std::to_string(p[1]));
        double cached[3], R[9], direct[3];
        prej_u(u, cached, p[0], p[1]);
        prej_R(R, p[0], p[1]);
        tr_uu(u, direct, R);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cached[i], direct[i]);
    }
}

TEST(Precession, MatricesOfOppositeIntervalsAreInverse)
{
    double P[9], Q[9], I[9];
    prej_R(P, 1950, 2000);
    prej_R(Q, 2000, 1950);
    tr_RR(P, I, Q);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(I[i], i % 4 == 0 ? 1.0 : 0.0, 1e-14) << i;
}

} // namespace
