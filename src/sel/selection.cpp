/*
 * Bounds are read once per condition, both as a double and as an int. Each row's QRX field and
 * condition fields are then fetched by column name and compared in the first way that all three
 * texts allow.
 */
#include "selection.h"

#include <cstring>

#include "scanNumber.h"
#include "writtenNumber.h"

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

Selection::Bound readBound(const char* text)
{
    Selection::Bound bound{text, false, 0, false, 0};
    bound.isDouble = readsAsDouble(text, bound.real);
    bound.isInt = readsAsInt(text, bound.integer);
    return bound;
}

// True when field lies outside the bounds, in the first of the three
// comparisons that all three texts allow.
bool outsideBounds(const char* field, const Selection::Bound& lower, const Selection::Bound& upper)
{
    double f = 0;
    // The field is read as a number only when both bounds read as numbers; otherwise it falls to
    // the integer test and then to text.
    if (lower.isDouble && upper.isDouble && readsAsDouble(field, f))
        return writtenBelow(f, field, lower.real, lower.text)
            || writtenBelow(upper.real, upper.text, f, field);
    int fi = 0;
    if (lower.isInt && upper.isInt && readsAsInt(field, fi))
        return fi < lower.integer || fi > upper.integer;
    // Take bounds "1" and "5" and field "abc": the field reads neither as a number nor as an int,
    // so strcmp puts "abc" above "5" and the row is dropped.
    return std::strcmp(field, lower.text) < 0 || std::strcmp(field, upper.text) > 0;
}

} // namespace

Selection::Selection(int ncols, char** searchCols, char** minVals, char** maxVals, int qrx)
    : qrx_(qrx)
{
    for (int j = 0; j < ncols; ++j)
        conditions_.push_back({searchCols[j], readBound(minVals[j]), readBound(maxVals[j])});
}

int Selection::test(AcResult result, int i) const
{
    char* field = nullptr;
    // qrx_ only says whether the column exists; the field itself is fetched by name.
    if (qrx_ >= 0) {
        if (acrGetNString(result, i, "QRX", &field) != 0)
            return kUnreadableRow;
        if (std::strcmp(field, "S") != 0)
            return kKeepRow;
    }
    // The first failing condition drops the row, so later columns are never read and cannot report
    // a read failure.
    for (const Condition& c : conditions_) {
        if (acrGetNString(result, i, c.column, &field) != 0)
            return kUnreadableRow;
        if (outsideBounds(field, c.lower, c.upper))
            return kDropRow;
    }
    return kKeepRow;
}

// Reads the bounds anew on every call.
int selection(
    AcResult result, int i, int ncols, char** searchCols, char** minVals, char** maxVals, int qrx)
{
    return Selection(ncols, searchCols, minVals, maxVals, qrx).test(result, i);
}
