// TabTable: ordering the visible rows by sort columns.
//
// Field order: numbers by value, then NaN, then texts byte-wise. It is a
// total order on fields, so every comparison sort gives a well-defined
// result. Each field is read once per sort, not once per comparison.
#include "TabTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scanNumber.h"

int TabTable::numSortCols_ = 0;
char** TabTable::sortCols_ = nullptr;
const int* TabTable::sortColIndexes_ = nullptr;
int TabTable::sortOrder_ = 1;
int TabTable::sortStatus_ = 0;

namespace {

enum class Kind { number, notANumber, text };

struct SortKey {
    Kind kind;
    double number;
    const char* text;
};

SortKey makeKey(const char* text)
{
    double value;
    if (!scanDouble(text, value))
        return {Kind::text, 0.0, text};
    if (std::isnan(value))
        return {Kind::notANumber, 0.0, text};
    return {Kind::number, value, text};
}

int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == Kind::number)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == Kind::notANumber)
        return 0;
    int c = std::strcmp(a.text, b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The column indexes of the last sort; compareRows reads them afterwards too.
std::vector<int>& lastSortColumns()
{
    static std::vector<int> columns;
    return columns;
}

int compareValues(const char* a, const char* b)
{
    return compareKeys(makeKey(a), makeKey(b));
}

} // namespace

int TabTable::compareRows(int row1, int row2)
{
    int storageRows = static_cast<int>(index_.size());
    if (sortColIndexes_ == nullptr || numCols_ == 0 || row1 < 0 || row2 < 0 || row1 >= storageRows
        || row2 >= storageRows)
        return 0;
    for (int k = 0; k < numSortCols_; ++k) {
        size_t col = static_cast<size_t>(sortColIndexes_[k]);
        if (col >= static_cast<size_t>(numCols_))
            continue; // a column of another table's sort
        int c = compareValues(table_[row1 * static_cast<size_t>(numCols_) + col],
            table_[row2 * static_cast<size_t>(numCols_) + col]);
        if (c != 0)
            return c * sortOrder_;
    }
    return 0;
}

int TabTable::sort(int numSortCols, char** sortCols, int order)
{
    numSortCols_ = std::max(numSortCols, 0);
    sortCols_ = sortCols;
    sortOrder_ = order < 0 ? -1 : 1;
    sortStatus_ = 0;

    std::vector<int>& cols = lastSortColumns();
    cols.assign(static_cast<size_t>(numSortCols_), 0);
    for (int k = 0; k < numSortCols_; ++k) {
        int col = colIndex(sortCols != nullptr ? sortCols[k] : nullptr);
        cols[k] = col < 0 ? 0 : col;
    }
    sortColIndexes_ = cols.data();

    size_t numKeys = cols.size();
    if (numRows_ > 1 && numCols_ > 0 && numKeys > 0) {
        // keys[k * numKeys + j]: sort column j of visible row k.
        std::vector<SortKey> keys(static_cast<size_t>(numRows_) * numKeys);
        for (int k = 0; k < numRows_; ++k) {
            size_t first = static_cast<size_t>(index_[k]) * numCols_;
            for (size_t j = 0; j < numKeys; ++j)
                keys[k * numKeys + j] = makeKey(table_[first + cols[j]]);
        }
        std::vector<int> order(static_cast<size_t>(numRows_));
        for (int k = 0; k < numRows_; ++k)
            order[k] = k;
        int direction = sortOrder_;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t j = 0; j < numKeys; ++j) {
                int c = compareKeys(keys[a * numKeys + j], keys[b * numKeys + j]);
                if (c != 0)
                    return c * direction < 0;
            }
            return false;
        });
        std::vector<int> sorted(order.size());
        for (size_t k = 0; k < order.size(); ++k)
            sorted[k] = index_[order[k]];
        std::copy(sorted.begin(), sorted.end(), index_.begin());
    }
    return sortStatus_;
}
