// IAU 1976 precession matrix and precession of vectors and directions.
#include "jprec.h"

#include <cstring>

#include "cotr.h"

namespace {

// Last pair of epochs and its matrix; identity for (2000, 2000) at start.
double cacheFrom_ = 2000.0;
double cacheTo_ = 2000.0;
double cacheMatrix_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

int prej_R(double R[9], double from, double to)
{
    // T: from-epoch in Julian centuries since J2000; t: interval in centuries.
    double T = (from - 2000.0) / 100.0;
    double t = (to - from) / 100.0;

    // Lieske et al. (1977), arcseconds.
    double w = 2306.2181 + (1.39656 - 0.000139 * T) * T;
    double zeta = (w + ((0.30188 - 0.000344 * T) + 0.017998 * t) * t) * t;
    double z = (w + ((1.09468 + 0.000066 * T) + 0.018203 * t) * t) * t;
    double theta = ((2004.3109 + (-0.85330 - 0.000217 * T) * T)
                       + ((-0.42665 - 0.000217 * T) - 0.041833 * t) * t)
        * t;

    return tr_Euler(z / 3600.0, theta / 3600.0, zeta / 3600.0, R);
}

int prej_u(const double in[3], double out[3], double from, double to)
{
    if (from == to) {
        std::memmove(out, in, 3 * sizeof(double));
        return 1;
    }
    if (from != cacheFrom_ || to != cacheTo_) {
        cacheFrom_ = from;
        cacheTo_ = to;
        prej_R(cacheMatrix_, from, to);
    }
    return tr_uu(in, out, cacheMatrix_);
}

int prej_q(const double in[2], double out[2], double from, double to)
{
    if (from == to) {
        std::memmove(out, in, 2 * sizeof(double));
        return 1;
    }
    double u[3];
    tr_ou(in, u);
    prej_u(u, u, from, to);
    return tr_uo(u, out);
}
