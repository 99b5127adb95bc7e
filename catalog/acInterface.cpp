// The catalogue function interface: catalogue handles.
#include "astroCatalog.h"

#include <memory>
#include <new>

#include "CatalogAccess.h"
#include "error.h"

namespace {

// Every argument the interface rejects is passed to error() with this code, so acGetErrorCode
// returns the same value for each.
const int EINVAL_CODE = 22;

// The cast checks nothing: a non-null handle is taken to be one that acOpen returned and that has
// not been closed.
AstroCatalog* catalogOf(AcHandle handle)
{
    return static_cast<AstroCatalog*>(handle);
}

// 0 for a usable handle, else non-zero (a null handle is reported).
int acCheckHandle(AcHandle handle)
{
    // A null handle is the only case caught here; otherwise the catalogue's own status() is
    // returned, so a catalogue that holds a non-zero status fails every call made through it.
    if (handle == nullptr)
        return error("internal error: ", "bad catalog handle", EINVAL_CODE);
    return catalogOf(handle)->status();
}

// A search needs a place for its result (and its row count).
int checkOutputs(const void* numFound, AcResult* result)
{
    // Both places are checked even where a search has no row count, which is why acGetObject and
    // acSearchClosestStar pass result twice.
    if (numFound == nullptr || result == nullptr)
        return error("internal error: ", "no place for the search result", EINVAL_CODE);
    return 0;
}

// Positions from a C caller are always taken as world coordinates at equinox 2000.
WorldOrImageCoords skyPos(double ra, double dec)
{
    return WorldOrImageCoords(WorldCoords(ra, dec, 2000.0));
}

// Hands the result out on success; it is dropped otherwise.
int handOut(int status, std::unique_ptr<QueryResult>& r, AcResult* result)
{
    // On failure r still owns the result, so it is deleted when runSearch's unique_ptr goes out of
    // scope, and *result is left as the caller had it.
    if (status != 0)
        return 1;
    *result = r.release();
    return 0;
}

// A C caller cannot take an exception: memory that runs out is reported
// and the call fails as any other failure does.
template <typename R, typename Body> R withoutThrowing(R failed, Body body)
{
    // Only std::bad_alloc is caught; its message goes through error() so that acGetError can
    // report it, and the caller receives failed.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        error("could not allocate enough memory");
        return failed;
    }
}

// One search through the interface: the handle and the places for the
// result are checked, the search fills a new result, which is handed out
// on success.
template <typename Search>
int runSearch(AcHandle handle, const void* numFound, AcResult* result, Search search)
{
    // The QueryResult is created inside withoutThrowing and only after the checks, so running out
    // of memory for it is reported instead of thrown.
    return withoutThrowing(1, [&] {
        if (acCheckHandle(handle) != 0 || checkOutputs(numFound, result) != 0)
            return 1;
        std::unique_ptr<QueryResult> r(new QueryResult);
        // Any non-zero value from the search becomes 1 in handOut, whatever the search itself
        // returned.
        return handOut(search(*catalogOf(handle), *r), r, result);
    });
}

} // namespace

extern "C" {

AcHandle acOpen(const char* name)
{
    // A bad_alloc during open gives a null handle, and its message is available from acGetError.
    return withoutThrowing(
        static_cast<AcHandle>(nullptr), [&] { return AstroCatalog::open(name); });
}

void acClose(AcHandle handle)
{
    // Unlike the other calls, close makes no check, so a null handle is not reported; the handle
    // must not be used after this.
    delete catalogOf(handle);
}

int acMore(AcHandle handle)
{
    if (acCheckHandle(handle) != 0)
        return 1;
    return catalogOf(handle)->more();
}

int acNumCols(AcHandle handle)
{
    if (acCheckHandle(handle) != 0)
        return 1;
    return catalogOf(handle)->numCols();
}

char* acColName(AcHandle handle, int col)
{
    if (acCheckHandle(handle) != 0)
        return nullptr;
    // The name is returned as colName gives it and is not copied; const is dropped only to fit the
    // C declaration.
    return const_cast<char*>(catalogOf(handle)->colName(col));
}

char** acColNames(AcHandle handle)
{
    if (acCheckHandle(handle) != 0)
        return nullptr;
    return catalogOf(handle)->colNames();
}

int acColIndex(AcHandle handle, const char* colName)
{
    if (acCheckHandle(handle) != 0)
        return 1;
    return catalogOf(handle)->colIndex(colName);
}

int acGetDescription(AcHandle handle, int* numCols, char*** colNames)
{
    // Both output places are checked before getDescription runs, because it writes through them as
    // references.
    return withoutThrowing(1, [&] {
        if (acCheckHandle(handle) != 0)
            return 1;
        if (numCols == nullptr || colNames == nullptr)
            return error("internal error: ", "no place for the catalog description", EINVAL_CODE);
        return catalogOf(handle)->getDescription(*numCols, *colNames);
    });
}

int acGetObject(AcHandle handle, const char* id, int numCols, char** colNames, AcResult* result)
{
    // result also stands in for the count in the output check, because looking up an object
    // reports no row count.
    return runSearch(handle, result, result,
        [&](AstroCatalog& cat, QueryResult& r) { return cat.getObject(id, numCols, colNames, r); });
}

int acGetArea(AcHandle handle, int numCols, char** colNames, double ra0, double dec0, double ra1,
    double dec1, double mag0, double mag1, int maxRows, const char* filename, int* numFound,
    AcResult* result)
{
    // The two points become the corners of the area, each at equinox 2000; getArea sets *numFound
    // to -1 when a setting is refused.
    return runSearch(handle, numFound, result, [&](AstroCatalog& cat, QueryResult& r) {
        return cat.getArea(numCols, colNames, skyPos(ra0, dec0), skyPos(ra1, dec1), mag0, mag1,
            maxRows, filename, *numFound, r);
    });
}

int acCircularSearch(AcHandle handle, int numCols, char** colNames, double ra, double dec,
    double radius0, double radius1, double mag0, double mag1, int maxRows, const char* filename,
    int* numFound, AcResult* result)
{
    // The radii and magnitude limits are passed on unchanged; the query's setters decide whether
    // they are accepted.
    return runSearch(handle, numFound, result, [&](AstroCatalog& cat, QueryResult& r) {
        return cat.circularSearch(numCols, colNames, skyPos(ra, dec), radius0, radius1, mag0, mag1,
            maxRows, filename, *numFound, r);
    });
}

int acSearchClosestStar(AcHandle handle, int numCols, char** colNames, double ra, double dec,
    double mag0, double mag1, AcResult* result)
{
    return runSearch(handle, result, result, [&](AstroCatalog& cat, QueryResult& r) {
        return cat.searchClosestStar(numCols, colNames, skyPos(ra, dec), mag0, mag1, r);
    });
}

int acCatalogSearch(AcHandle handle, int numCols, char** colNames, int numSearchCols,
    char** searchCols, char** minValues, char** maxValues, int maxRows, const char* filename,
    int* numFound, AcResult* result)
{
    return runSearch(handle, numFound, result, [&](AstroCatalog& cat, QueryResult& r) {
        return cat.CatalogSearch(numCols, colNames, numSearchCols, searchCols, minValues, maxValues,
            maxRows, filename, *numFound, r);
    });
}

const char* acGetImage(AcHandle handle, double ra, double dec, double width, double height)
{
    // The explicit return type lets the null returns and cat->tmpfile() agree as const char*.
    return withoutThrowing(static_cast<const char*>(nullptr), [&]() -> const char* {
        if (acCheckHandle(handle) != 0)
            return nullptr;
        // The only settings made for an image request are a position and a size.
        AstroQuery q;
        q.pos(skyPos(ra, dec));
        // Sent as the caller gave them: the image server judges the size.
        q.dimAsGiven(width, height);
        AstroCatalog* cat = catalogOf(handle);
        if (cat->getImage(q) != 0)
            return nullptr;
        // On success the name from tmpfile() is returned as it is, without copying.
        return cat->tmpfile();
    });
}

const char* acGetError(void)
{
    // This is the message of the most recent error() call, whichever interface call made it.
    return last_error();
}

int acGetErrorCode(void)
{
    return last_error_code();
}

} // extern "C"
