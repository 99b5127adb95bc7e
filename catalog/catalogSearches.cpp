// The five searches of a catalogue, and object names turned into sky
// positions through a name server.
#include <memory>

#include "CatalogAccess.h"
#include "error.h"

namespace {

const int EINVAL_CODE = 22;

} // namespace

// A setter that refuses its value has reported why; the search fails then,
// since running without that setting would be another search.

int AstroCatalog::getObject(const char* id, int numCols, char** colNames, QueryResult& result)
{
    // Every search first checks the entry's service type; on a mismatch the search returns what
    // wrongServType returns.
    if (!isCatalog(entry_))
        return wrongServType(entry_);
    // Without an id the query would be a plain search, and its first row
    // no more the object than any other.
    if (id == nullptr || *id == '\0')
        return error("no object id given", "", EINVAL_CODE);
    AstroQuery q;
    // maxRows(1) is set because only the first matching row is wanted.
    if (q.id(id) != 0 || q.colNames(numCols, colNames, 0) != 0 || q.maxRows(1) != 0)
        return 1;
    // query returns a row count, negative on failure, so a search that finds no rows still returns
    // 0 here.
    return query(q, nullptr, result) < 0 ? 1 : 0;
}

int AstroCatalog::getArea(int numCols, char** colNames, const WorldOrImageCoords& pos1,
    const WorldOrImageCoords& pos2, double mag1, double mag2, int maxRows, const char* filename,
    int& numFound, QueryResult& result)
{
    if (!isCatalog(entry_))
        return wrongServType(entry_);
    AstroQuery q;
    if (q.pos(pos1, pos2) != 0 || q.mag(mag1, mag2) != 0 || q.colNames(numCols, colNames, 0) != 0
        || q.maxRows(maxRows) != 0) {
        // -1 marks a query that was never run, matching the negative value that query itself
        // returns on failure.
        numFound = -1;
        return 1;
    }
    // filename is passed on here, whereas getObject and searchClosestStar pass null.
    numFound = query(q, filename, result);
    return numFound < 0 ? 1 : 0;
}

int AstroCatalog::circularSearch(int numCols, char** colNames, const WorldOrImageCoords& pos,
    double radius1, double radius2, double mag1, double mag2, int maxRows, const char* filename,
    int& numFound, QueryResult& result)
{
    if (!isCatalog(entry_))
        return wrongServType(entry_);
    AstroQuery q;
    // The setters are tried in order and the chain stops at the first one that refuses; later
    // setters are not called then.
    if (q.pos(pos) != 0 || q.radius(radius1, radius2) != 0 || q.mag(mag1, mag2) != 0
        || q.colNames(numCols, colNames, 0) != 0 || q.maxRows(maxRows) != 0) {
        numFound = -1;
        return 1;
    }
    numFound = query(q, filename, result);
    return numFound < 0 ? 1 : 0;
}

int AstroCatalog::searchClosestStar(int numCols, char** colNames, const WorldOrImageCoords& pos,
    double mag1, double mag2, QueryResult& result)
{
    if (!isCatalog(entry_))
        return wrongServType(entry_);
    AstroQuery q;
    if (q.pos(pos) != 0 || q.mag(mag1, mag2) != 0 || q.colNames(numCols, colNames, 0) != 0
        || q.maxRows(1) != 0)
        return 1;
    return query(q, nullptr, result) < 0 ? 1 : 0;
}

int AstroCatalog::CatalogSearch(int numCols, char** colNames, int numSearchCols, char** searchCols,
    char** minValues, char** maxValues, int maxRows, const char* filename, int& numFound,
    QueryResult& result)
{
    if (!isCatalog(entry_))
        return wrongServType(entry_);
    AstroQuery q;
    // No position is set here: rows are chosen only by the numSearchCols ranges given in
    // searchCols, minValues and maxValues.
    if (q.colNames(numCols, colNames, 0) != 0
        || q.condition(numSearchCols, searchCols, minValues, maxValues, 0) != 0
        || q.maxRows(maxRows) != 0) {
        numFound = -1;
        return 1;
    }
    numFound = query(q, filename, result);
    return numFound < 0 ? 1 : 0;
}

int AstroCatalog::nameToWorldCoords(
    const char* objName, WorldOrImageCoords& pos, const char* nameServer, FILE*)
{
    // The name server is opened as a catalogue of its own, and the unique_ptr frees it on every
    // return.
    std::unique_ptr<AstroCatalog> cat(open(nameServer));
    if (!cat)
        return 1;
    QueryResult r;
    double ra = 0.0;
    double dec = 0.0;
    // The object is fetched with no column list, and its position is read from row 0 at the server
    // entry's ra_col and dec_col.
    if (cat->getObject(objName, 0, nullptr, r) != 0 || r.get(0, cat->entry()->ra_col(), ra) != 0
        || r.get(0, cat->entry()->dec_col(), dec) != 0)
        return 1;
    // The equinox is read before cat is released, because the entry belongs to that catalogue.
    double equinox = cat->entry()->equinox();
    cat.reset();
    // pos is written only on success; on failure it keeps the value it had before.
    pos = WorldOrImageCoords(WorldCoords(ra, dec, equinox));
    return 0;
}
