// Conversions between directions and unit vectors, and rotation matrices.
#include "cotr.h"

#include <cmath>
#include <cstring>

#include "trigod.h"

// The result has length 1 for any angles; for o = (90, 0) it is (0, 1, 0).
int tr_ou(const double o[2], double u[3])
{
    double cd = cosd(o[1]);
    double sd = sind(o[1]);
    double ca = cosd(o[0]);
    double sa = sind(o[0]);
    u[0] = cd * ca;
    u[1] = cd * sa;
    u[2] = sd;
    return 1;
}

int tr_uo(const double u[3], double o[2])
{
    double x = u[0], y = u[1], z = u[2];
    // Set first so that a pole, which has no longitude, gets 0.
    o[0] = 0.0;
    double r2 = x * x + y * y;
    if (r2 != 0.0) {
        o[1] = atand(z / std::sqrt(r2));
        double lon = atan2d(y, x);
        // A negative longitude is shifted up by 360, so u = (0, -1, 0) gives -90 + 360 = 270.
        o[0] = lon < 0.0 ? lon + 360.0 : lon;
        return 1;
    }
    // With x and y both zero only z gives the direction; the zero vector has none and gets 0.
    if (z == 0.0)
        return 0;
    o[1] = z > 0.0 ? 90.0 : -90.0;
    return 1;
}

int tr_oR(const double o[2], double R[9])
{
    double ca = cosd(o[0]), sa = sind(o[0]);
    double cd = cosd(o[1]), sd = sind(o[1]);
    // The rows are the unit vector, the east direction (-sin a, cos a, 0) and the north one, so
    // for o = (90, 0) R takes (0, 1, 0) to (1, 0, 0).
    R[0] = cd * ca;
    R[1] = cd * sa;
    R[2] = sd;
    R[3] = -sa;
    R[4] = ca;
    R[5] = 0.0;
    R[6] = -sd * ca;
    R[7] = -sd * sa;
    R[8] = cd;
    return 1;
}

int tr_uR(const double u[3], double R[9])
{
    double x = u[0], y = u[1], z = u[2];
    double r = std::sqrt(x * x + y * y);
    R[0] = x;
    R[1] = y;
    R[2] = z;
    R[5] = 0.0;
    R[8] = r;
    // On a pole the longitude is taken as 0, so u = (0, 0, 1) gives rows (0, 0, 1), (0, 1, 0),
    // (-1, 0, 0).
    if (r != 0.0) {
        R[4] = x / r;
        R[3] = -y / r;
    } else {
        R[4] = 1.0;
        R[3] = 0.0;
    }
    R[6] = -z * R[4];
    R[7] = z * R[3];
    return 1;
}

int tr_uu(const double in[3], double out[3], const double R[9])
{
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = R[3 * i] * in[0] + R[3 * i + 1] * in[1] + R[3 * i + 2] * in[2];
    // The product is built in v first, so out may be the same array as in.
    std::memcpy(out, v, sizeof v);
    return 1;
}

int tr_uu1(const double in[3], double out[3], const double R[9])
{
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = R[i] * in[0] + R[3 + i] * in[1] + R[6 + i] * in[2];
    std::memcpy(out, v, sizeof v);
    return 1;
}

int tr_RR(const double A[9], double out[9], const double B[9])
{
    double m[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[3 * i + j] = B[3 * i] * A[j] + B[3 * i + 1] * A[3 + j] + B[3 * i + 2] * A[6 + j];
    // m holds the product until the end, so out may be A or B.
    std::memcpy(out, m, sizeof m);
    return 1;
}

int tr_RR1(const double A[9], double out[9], const double B[9])
{
    double m[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[3 * i + j] = B[i] * A[j] + B[3 + i] * A[3 + j] + B[6 + i] * A[6 + j];
    std::memcpy(out, m, sizeof m);
    return 1;
}

int tr_oo(const double in[2], double out[2], const double R[9])
{
    double u[3];
    tr_ou(in, u);
    tr_uu(u, u, R);
    return tr_uo(u, out);
}

int tr_oo1(const double in[2], double out[2], const double R[9])
{
    double u[3];
    tr_ou(in, u);
    tr_uu1(u, u, R);
    return tr_uo(u, out);
}

int tr_Euler(double a0, double a1, double a2, double R[9])
{
    double c0 = cosd(a0), s0 = sind(a0);
    double c1 = cosd(a1), s1 = sind(a1);
    double c2 = cosd(a2), s2 = sind(a2);
    // With a1 = 0 this is one turn about z by a0 + a2: R[0] = cos(a0 + a2), R[1] = -sin(a0 + a2),
    // R[8] = 1.
    R[0] = c0 * c1 * c2 - s0 * s2;
    R[1] = -c0 * c1 * s2 - s0 * c2;
    R[2] = -s1 * c0;
    R[3] = s0 * c1 * c2 + c0 * s2;
    R[4] = -s0 * c1 * s2 + c0 * c2;
    R[5] = -s1 * s0;
    R[6] = s1 * c2;
    R[7] = -s1 * s2;
    R[8] = c1;
    return 1;
}
