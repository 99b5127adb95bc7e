#include "selection.h"

#include <cstring>

#include "scanNumber.h"

namespace {

// As sscanf's "%lf" and "%d" read them.
bool readsAsDouble(const char* text, double& value)
{
    return scanDouble(text, value);
}

bool readsAsInt(const char* text, int& value)
{
    return scanInt(text, value);
}

// True when field lies outside the bounds, in the first of the three
// comparisons that all three texts allow.
bool outsideBounds(const char* field, const char* lower, const char* upper)
{
    double f = 0, lo = 0, hi = 0;
    if (readsAsDouble(field, f) && readsAsDouble(lower, lo) && readsAsDouble(upper, hi))
        return lo > f || f > hi;
    int fi = 0, loi = 0, hii = 0;
    if (readsAsInt(field, fi) && readsAsInt(lower, loi) && readsAsInt(upper, hii))
        return fi < loi || fi > hii;
    return std::strcmp(field, lower) < 0 || std::strcmp(field, upper) > 0;
}

} // namespace

int selection(
    AcResult result, int i, int ncols, char** searchCols, char** minVals, char** maxVals, int qrx)
{
    char* field = nullptr;
    if (qrx >= 0) {
        if (acrGetNString(result, i, "QRX", &field) != 0)
            return kUnreadableRow;
        if (std::strcmp(field, "S") != 0)
            return kKeepRow;
    }
    for (int j = 0; j < ncols; ++j) {
        if (acrGetNString(result, i, searchCols[j], &field) != 0)
            return kUnreadableRow;
        if (outsideBounds(field, minVals[j], maxVals[j]))
            return kDropRow;
    }
    return kKeepRow;
}
