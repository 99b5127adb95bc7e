// The catalogue function interface: query result handles.
#include "astroCatalog.h"

#include "QueryResult.h"
#include "error.h"

namespace {

// Every argument the result interface rejects is passed to error() with this code.
const int EINVAL_CODE = 22;

// Results are only read through this pointer; acrDelete is the only place that casts to the
// non-const type, in order to free one.
const QueryResult* resultOf(AcResult result)
{
    return static_cast<const QueryResult*>(result);
}

// 0 for a usable handle, else non-zero (a null handle is reported).
int acCheckResult(AcResult result)
{
    if (result == nullptr)
        return error("internal error: ", "bad query result handle", EINVAL_CODE);
    return resultOf(result)->status();
}

// One typed field reader, by column number or name.
template <class Col, class T> int getField(AcResult result, int row, Col col, T* value)
{
    // The result is checked before the output place, so a bad handle is reported even when value
    // is null as well.
    if (acCheckResult(result) != 0)
        return 1;
    if (value == nullptr)
        return error("internal error: ", "no place for the field value", EINVAL_CODE);
    // Col is either int or const char* and T is the output type, so overloading picks the get that
    // reads by column number or by name and converts the field to T.
    return resultOf(result)->get(row, col, *value);
}

} // namespace

extern "C" {

int acrNumRows(AcResult result)
{
    return acCheckResult(result) != 0 ? 1 : resultOf(result)->numRows();
}

int acrNumCols(AcResult result)
{
    return acCheckResult(result) != 0 ? 1 : resultOf(result)->numCols();
}

char** acrColNames(AcResult result)
{
    // The names are returned as colNames gives them, without copying.
    return acCheckResult(result) != 0 ? nullptr : resultOf(result)->colNames();
}

int acrColIndex(AcResult result, const char* colName)
{
    return acCheckResult(result) != 0 ? 1 : resultOf(result)->colIndex(colName);
}

int acrGetString(AcResult result, int row, int col, char** value)
{
    return getField(result, row, col, value);
}

int acrGetInt(AcResult result, int row, int col, int* value)
{
    return getField(result, row, col, value);
}

int acrGetDouble(AcResult result, int row, int col, double* value)
{
    return getField(result, row, col, value);
}

int acrGetFloat(AcResult result, int row, int col, float* value)
{
    return getField(result, row, col, value);
}

int acrGetShort(AcResult result, int row, int col, short* value)
{
    return getField(result, row, col, value);
}

int acrGetChar(AcResult result, int row, int col, char* value)
{
    return getField(result, row, col, value);
}

int acrGetNString(AcResult result, int row, const char* colName, char** value)
{
    return getField(result, row, colName, value);
}

int acrGetNInt(AcResult result, int row, const char* colName, int* value)
{
    return getField(result, row, colName, value);
}

int acrGetNDouble(AcResult result, int row, const char* colName, double* value)
{
    return getField(result, row, colName, value);
}

int acrGetNFloat(AcResult result, int row, const char* colName, float* value)
{
    return getField(result, row, colName, value);
}

int acrGetNShort(AcResult result, int row, const char* colName, short* value)
{
    return getField(result, row, colName, value);
}

int acrGetNChar(AcResult result, int row, const char* colName, char* value)
{
    return getField(result, row, colName, value);
}

int acrGetWC(AcResult result, int row, WC* pos)
{
    if (acCheckResult(result) != 0)
        return 1;
    if (pos == nullptr)
        return error("internal error: ", "no place for the position", EINVAL_CODE);
    // Only the world half of p is read afterwards; neither its image half nor isWcs() is
    // consulted.
    WorldOrImageCoords p;
    if (resultOf(result)->getPos(row, p) != 0)
        return 1;
    // ra and dec each fill a WC part with their hours, min, sec and val, in that order.
    const HMS& ra = p.wc().ra();
    const HMS& dec = p.wc().dec();
    *pos = WC{
        {ra.hours(), ra.min(), ra.sec(), ra.val()}, {dec.hours(), dec.min(), dec.sec(), dec.val()}};
    return 0;
}

void acrDelete(AcResult result)
{
    // A null result is not deleted, but it still goes through acCheckResult so that it is reported
    // through error() like in every other call.
    if (result == nullptr) {
        acCheckResult(result);
        return;
    }
    // Results come from runSearch as new QueryResult, so this delete matches that allocation.
    delete static_cast<QueryResult*>(result);
}

} // extern "C"
