/*
 * Fits the plate coefficients of a WCSTools world coordinate system to matched pairs by downhill
 * simplex. TelunaFitPlate stores the pairs and the WCS in file-level pointers, because the figure
 * of merit given to amoeba receives only the parameter vector. Each evaluation installs its trial
 * vector in that WCS through SetPlate and sums the squared sky differences. These pointers must be
 * set before Telunaplate_chisqr runs, and the fit leaves the WCS holding the simplex centroid.
 */
#include "plateFit.h"

#include <cmath>
#include <cstdio>

namespace {

const double amoebaTolerance = 1.0e-7;
const int amoebaMaxEvaluations = 60000;

// State read by the figure of merit, which the minimiser calls with the
// parameter vector alone.
const double* sx_p = nullptr;
const double* sy_p = nullptr;
const double* gx_p = nullptr;
const double* gy_p = nullptr;
int nbin_p = 0;
int ncoeff = 0;
struct WorldCoor* wcsp = nullptr;

// i is a coefficient index within one axis. Indices 0 to 2 step 0.1; index 12 steps 0.1 on X and
// 0.01 on Y; the others up to 15 step 0.01; from 16 on the step is 0.
double startStep(int i, bool xAxis)
{
    if (i <= 2)
        return 0.1;
    if (i == 12)
        return xAxis ? 0.1 : 0.01;
    if (i <= 15)
        return 0.01;
    return 0.0;
}

} // namespace

// X coefficients fill the first n entries and Y the next n. Only coefficients 1 and 2 of each axis
// start from CD, the rest from 0; for n = 3, start is 0, CD1_1, CD1_2, 0, CD2_1, CD2_2.
void plateStart(const double cd[4], int n, std::vector<double>& start, std::vector<double>& step)
{
    start.assign(static_cast<std::size_t>(2 * n), 0.0);
    step.assign(static_cast<std::size_t>(2 * n), 0.0);
    for (int i = 0; i < n; ++i) {
        step[i] = startStep(i, true);
        step[n + i] = startStep(i, false);
    }
    if (n > 1) {
        start[1] = cd[0];
        start[n + 1] = cd[2];
    }
    if (n > 2) {
        start[2] = cd[1];
        start[n + 2] = cd[3];
    }
}

std::vector<std::vector<double>> plateSimplex(const double cd[4], int n)
{
    std::vector<double> start;
    std::vector<double> step;
    plateStart(cd, n, start, step);
    // Each vertex starts as a copy of the starting point, and vertex j then moves parameter j - 1
    // by its step.
    std::vector<std::vector<double>> vertices(start.size() + 1, start);
    for (std::size_t j = 1; j < vertices.size(); ++j)
        vertices[j][j - 1] += step[j - 1];
    return vertices;
}

std::vector<double> simplexCentroid(const double* const* vertices, int nvertices, int nparams)
{
    std::vector<double> centroid(static_cast<std::size_t>(nparams), 0.0);
    for (int i = 0; i < nparams; ++i) {
        for (int j = 0; j < nvertices; ++j)
            centroid[i] += vertices[j][i];
        centroid[i] /= nvertices;
    }
    return centroid;
}

double raDifference(double a, double b)
{
    // fmod keeps the sign of a - b, so d lies strictly between -360 and 360 before folding; a =
    // 359 and b = 1 give 358, folded to -2.
    double d = std::fmod(a - b, 360.0);
    if (d < -180.0)
        d += 360.0;
    else if (d >= 180.0)
        d -= 360.0;
    return d;
}

double Telunaplate_chisqr(double* v)
{
    if (SetPlate(wcsp, ncoeff, ncoeff, v) != 0) {
        std::fprintf(stderr, "CHISQR: Cannot reset WCS!\n");
        return 0.0;
    }
    double sum = 0.0;
    for (int i = 0; i < nbin_p; ++i) {
        double ra = 0.0;
        double dec = 0.0;
        pix2wcs(wcsp, sx_p[i], sy_p[i], &ra, &dec);
        // Degrees times 3600 gives arcseconds. The RA difference is not scaled by the cosine of
        // Dec.
        const double dra = raDifference(ra, gx_p[i]) * 3600.0;
        const double ddec = (dec - gy_p[i]) * 3600.0;
        sum += dra * dra + ddec * ddec;
    }
    return sum;
}

void Telunaplate_amoeba(struct WorldCoor* wcs)
{
    const int nfit = 2 * ncoeff;
    const int nfit1 = nfit + 1;

    std::vector<std::vector<double>> vertices = plateSimplex(wcs->cd, ncoeff);
    std::vector<double*> p(static_cast<std::size_t>(nfit1));
    std::vector<double> y(static_cast<std::size_t>(nfit1));
    for (int j = 0; j < nfit1; ++j) {
        p[j] = vertices[j].data();
        // The starting figures must be computed before amoeba runs; each call also leaves that
        // vertex installed in wcsp.
        y[j] = Telunaplate_chisqr(p[j]);
    }

    int iter = 0;
    amoeba(
        p.data(), y.data(), nfit, amoebaTolerance, amoebaMaxEvaluations, Telunaplate_chisqr, &iter);

    // The centroid of the final simplex, not its best vertex.
    std::vector<double> vp = simplexCentroid(p.data(), nfit1, nfit);
    SetPlate(wcs, ncoeff, ncoeff, vp.data());
}

int TelunaFitPlate(struct WorldCoor* wcs, const double* sx, const double* sy, const double* gra,
    const double* gdec, int nbin, int n)
{
    sx_p = sx;
    sy_p = sy;
    gx_p = gra;
    gy_p = gdec;
    nbin_p = nbin;
    ncoeff = n;
    wcsp = wcs;
    Telunaplate_amoeba(wcs);
    return 0;
}
