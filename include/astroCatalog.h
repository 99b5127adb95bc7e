/* The catalogue function interface: the whole catalogue library behind
 * opaque handles, with plain C linkage.
 *
 * An AcHandle is an open catalogue (acOpen .. acClose); an AcResult is the
 * result of one search (.. acrDelete). A search that fails hands out no
 * result. Column names from acColName, acColNames and acGetDescription
 * belong to the catalogue and stay valid until acClose; field texts from
 * acrGetString and acrGetNString live until acrDelete. The file named by
 * acGetImage belongs to the catalogue and is removed by its next image
 * request or by acClose.
 *
 * Sky positions are RA and Dec in degrees at equinox J2000; search radii
 * are in the units of the catalogue (arcminutes for local files).
 * maxRows 0 means no limit; filename, when not null, receives the result
 * as a tab table; numFound receives the row count, or -1 when the query
 * itself failed.
 *
 * A null handle is reported as "internal error: bad catalog handle" (or
 * "bad query result handle") with code 22, and the function returns its
 * failure value at once without writing its output arguments: 1 for the
 * int functions (acMore, acNumCols and acColIndex included), null for the
 * pointer functions. Failures are reported once; acGetError and
 * acGetErrorCode give the last one.
 *
 * Not thread safe.
 */
#ifndef QUIRAN_ASTROCATALOG_C_H
#define QUIRAN_ASTROCATALOG_C_H

#include "worldCoords.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void* AcHandle;
typedef void* AcResult;

/* --- Catalogues --- */

/* A long or short catalogue name, or the path of a readable tab table
 * file; null after a report. */
AcHandle acOpen(const char* name);
/* A null handle is ignored. */
void acClose(AcHandle handle);

/* 1 when the last query was cut to its row limit, else 0. */
int acMore(AcHandle handle);
/* -1 when the description cannot be fetched. */
int acNumCols(AcHandle handle);
char* acColName(AcHandle handle, int col);
char** acColNames(AcHandle handle);
/* Letter case ignored, first match; -1 when absent. */
int acColIndex(AcHandle handle, const char* colName);
int acGetDescription(AcHandle handle, int* numCols, char*** colNames);

/* Searches: 0 with *result set, or 1. The column list only fills the
 * "%cols" token of a server's URL; local files return every column. */
int acGetObject(AcHandle handle, const char* id, int numCols, char** colNames, AcResult* result);
int acGetArea(AcHandle handle, int numCols, char** colNames, double ra0, double dec0, double ra1,
    double dec1, double mag0, double mag1, int maxRows, const char* filename, int* numFound,
    AcResult* result);
int acCircularSearch(AcHandle handle, int numCols, char** colNames, double ra, double dec,
    double radius0, double radius1, double mag0, double mag1, int maxRows, const char* filename,
    int* numFound, AcResult* result);
int acSearchClosestStar(AcHandle handle, int numCols, char** colNames, double ra, double dec,
    double mag0, double mag1, AcResult* result);
int acCatalogSearch(AcHandle handle, int numCols, char** colNames, int numSearchCols,
    char** searchCols, char** minValues, char** maxValues, int maxRows, const char* filename,
    int* numFound, AcResult* result);

/* An image of width x height around (ra, dec) from an image server: the
 * name of the file holding it, or null. */
const char* acGetImage(AcHandle handle, double ra, double dec, double width, double height);

/* The last error text and its code (22 for a bad argument or handle, the
 * system's error number after a system failure, else 0). */
const char* acGetError(void);
int acGetErrorCode(void);

/* --- Results --- */

int acrNumRows(AcResult result);
int acrNumCols(AcResult result);
char** acrColNames(AcResult result);
int acrColIndex(AcResult result, const char* colName);

/* Field readers by column number and by column name: 0, or 1 after a
 * report (the value is then left as it was). */
int acrGetString(AcResult result, int row, int col, char** value);
int acrGetInt(AcResult result, int row, int col, int* value);
int acrGetDouble(AcResult result, int row, int col, double* value);
int acrGetFloat(AcResult result, int row, int col, float* value);
int acrGetShort(AcResult result, int row, int col, short* value);
int acrGetChar(AcResult result, int row, int col, char* value);
int acrGetNString(AcResult result, int row, const char* colName, char** value);
int acrGetNInt(AcResult result, int row, const char* colName, int* value);
int acrGetNDouble(AcResult result, int row, const char* colName, double* value);
int acrGetNFloat(AcResult result, int row, const char* colName, float* value);
int acrGetNShort(AcResult result, int row, const char* colName, short* value);
int acrGetNChar(AcResult result, int row, const char* colName, char* value);

/* The row's sky position: 0 with *pos set (unset values for a catalogue
 * with pixel columns only), or 1 with *pos untouched. */
int acrGetWC(AcResult result, int row, WC* pos);

/* A null handle gives the bad-handle report. */
void acrDelete(AcResult result);

#ifdef __cplusplus
}
#endif

#endif
