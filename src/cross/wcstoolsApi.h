// The parts of WCSTools this program calls.  Some of them are exported by
// libwcstools but declared in none of its installed headers, so they are
// declared here with the library's C linkage.
#ifndef QUIRAN_CROSS_WCSTOOLS_API_H
#define QUIRAN_CROSS_WCSTOOLS_API_H

#include <cstdio> // fitsfile.h needs FILE

#include <wcstools/fitsfile.h>
#include <wcstools/wcs.h>

extern "C" {

// World coordinate system of a FITS header; angles in degrees, scale in
// arcseconds per pixel, image size in pixels.  Null when none can be set up.
struct WorldCoor* GetFITSWCS(char* filename, char* header, int verbose, double* cra, double* cdec,
    double* dra, double* ddec, double* secpix, int* wp, int* hp, int* sysout, double* eqout);

// Lists the world coordinate keywords of a header on standard error.
int PrintWCS(char* header, int verbose);

// Writes the world coordinate system into the header text.
void SetFITSWCS(char* header, struct WorldCoor* wcs);

// Downhill-simplex minimiser: p holds ndim + 1 vertices of ndim parameters
// and y their figures (all 0-based); both are updated in place.
void amoeba(
    double** p, double* y, int ndim, double ftol, int itmax, double (*funk)(double*), int* nfunk);
}

#endif
