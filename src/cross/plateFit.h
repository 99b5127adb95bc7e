// Plate polynomial fit of a WCSTools world coordinate system.
//
// TelunaFitPlate: sx, sy are matched pixel positions (pixels), gra, gdec
// the sky positions of their partners (degrees); nbin matches; ncoeff plate
// coefficients per axis (3..20, the WCSTools plate model).  Minimises the
// sum of squared sky differences (square arcseconds) by downhill simplex,
// starting from the CD matrix (degrees per pixel), and installs the centroid
// of the final simplex in wcs.  Returns 0.
#ifndef QUIRAN_CROSS_PLATE_FIT_H
#define QUIRAN_CROSS_PLATE_FIT_H

#include <vector>

#include "wcstoolsApi.h"

const int plateMinCoeff = 3;
const int plateMaxCoeff = 20;

int TelunaFitPlate(struct WorldCoor* wcs, const double* sx, const double* sy, const double* gra,
    const double* gdec, int nbin, int ncoeff);

void Telunaplate_amoeba(struct WorldCoor* wcs);

// Figure of merit of a coefficient vector (X coefficients, then Y), square
// arcseconds; 0 when WCSTools refuses the vector.
double Telunaplate_chisqr(double* v);

// Starting point and step of each of the 2 * ncoeff parameters, from the CD
// matrix (CD1_1, CD1_2, CD2_1, CD2_2, degrees per pixel).
void plateStart(
    const double cd[4], int ncoeff, std::vector<double>& start, std::vector<double>& step);

// The starting simplex of 2 * ncoeff + 1 vertices: vertex 0 is the starting
// point, vertex j the starting point with parameter j - 1 moved by its step.
std::vector<std::vector<double>> plateSimplex(const double cd[4], int ncoeff);

// The mean of each of nparams parameters over nvertices vertices.
std::vector<double> simplexCentroid(const double* const* vertices, int nvertices, int nparams);

// Right ascension difference a - b reduced to [-180, 180) degrees.
double raDifference(double a, double b);

#endif
