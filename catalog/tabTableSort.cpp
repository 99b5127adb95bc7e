// TabTable: ordering the visible rows by sort columns.
//
// Field order: numbers by value (as written where their doubles are equal),
// then NaN, then texts byte-wise. It is a total order on fields, so every
// comparison sort gives a well-defined result. Each field is read once per
// sort (its key), not once per comparison. The sort compares rows through
// compareRows, so that a derived class can order them its own way; for the
// classes whose compareRows is the table's own it compares the keys without
// a call per comparison.
#include "TabTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <type_traits>
#include <typeinfo>

#include "QueryResult.h"
#include "TabTableStore.h"
#include "scanNumber.h"
#include "writtenNumber.h"

int TabTable::numSortCols_ = 0;
char** TabTable::sortCols_ = nullptr;
const int* TabTable::sortColIndexes_ = nullptr;
int TabTable::sortOrder_ = 1;
int TabTable::sortStatus_ = 0;

namespace {

enum class Kind : unsigned char { number, notANumber, text };

// 24 bytes, as many as a double and a text take, so that a sort of short
// numbers reads no more memory for the numbers that need more. What every
// comparison reads comes first.
struct SortKey {
    double number;
    Kind kind;
    // Equal doubles of two such numbers need not be looked at again.
    bool heldByDouble;
    // The number written is held whole, in place of its text.
    bool exact;
    signed char sign; // where exact: of its ExactNumber
    int32_t exponent; // where exact: of its ExactNumber
    union {
        const char* text; // unless exact
        uint64_t digits; // where exact: of its ExactNumber
    };
};
static_assert(sizeof(SortKey) <= 24, "keep the keys small");

ExactNumber exactOf(const SortKey& key)
{
    return {key.digits, key.exponent, key.sign};
}

// Reads text once; a number that its double does not hold and that has few
// enough digits is held whole.
SortKey makeKey(const char* text)
{
    SortKey key;
    key.number = 0.0;
    key.text = text;
    key.exponent = 0;
    key.sign = 0;
    key.kind = Kind::number;
    key.heldByDouble = false;
    key.exact = false;
    const char* end;
    // Plain decimals lie well within the normal range, and a short one has
    // few digits: the common fields need no second reading.
    if (scanPlainDecimal(text, key.number, end)) {
        if (end - text <= kDigitsHeldByDouble) {
            key.heldByDouble = true;
            return key;
        }
    } else if (!scanDouble(text, key.number)) {
        key.kind = Kind::text;
        return key;
    } else if (std::isnan(key.number)) {
        key.kind = Kind::notANumber;
        return key;
    }
    ExactNumber exact;
    if (readExactNumber(text, exact)) {
        key.heldByDouble = doubleHoldsExact(exact);
        if (!key.heldByDouble) {
            key.exact = true;
            key.digits = exact.digits;
            key.exponent = exact.exponent;
            key.sign = static_cast<signed char>(exact.sign);
        }
    }
    return key;
}

// The text of a number's key, to be read again: its own, or where the key
// holds the number in place of it, the number written out in buffer.
const char* textOf(const SortKey& key, char (&buffer)[kExactTextSize])
{
    if (!key.exact)
        return key.text;
    writeExactNumber(exactOf(key), buffer);
    return buffer;
}

// Numbers of one double that are not both held whole: forms not written out
// in few enough digits, or a number its double holds against one it does
// not. Rare, so kept out of the comparison that every sort step makes.
__attribute__((noinline)) int compareReadAgain(const SortKey& a, const SortKey& b)
{
    char bufferA[kExactTextSize], bufferB[kExactTextSize];
    return compareSameDouble(a.number, textOf(a, bufferA), textOf(b, bufferB));
}

int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == Kind::number) {
        if (a.number < b.number)
            return -1;
        if (a.number > b.number)
            return 1;
        if (a.heldByDouble && b.heldByDouble)
            return 0;
        if (a.exact && b.exact)
            return compareExactNumbers(exactOf(a), exactOf(b));
        return compareReadAgain(a, b);
    }
    if (a.kind == Kind::notANumber)
        return 0;
    int c = std::strcmp(a.text, b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareValues(const char* a, const char* b)
{
    return compareKeys(makeKey(a), makeKey(b));
}

// The column indexes of the last sort; compareRows reads them afterwards too.
int lastSortColumns[TabTable::MAX_COLUMNS];

// The keys of the running sort: keys[s * numKeys + k] is sort column k of
// storage row s of table. Absent outside a sort, and when memory for them
// was short (the fields are then read at each comparison).
struct RunningKeys {
    const TabTable* table = nullptr;
    const SortKey* keys = nullptr;
    size_t numKeys = 0;
    size_t numStorageRows = 0;
};
RunningKeys running;

// Sets the running keys for the lifetime of one sort.
class KeysForSort {
public:
    // fieldOf(s, col): field col of storage row s.
    template <typename FieldOf>
    KeysForSort(const TabTable& table, FieldOf fieldOf, const std::vector<int>& index, int numRows,
        int numKeys)
    {
        size_t storageRows = index.size();
        size_t count = storageRows * static_cast<size_t>(numKeys);
        keys_.reset(new (std::nothrow) SortKey[count]);
        if (keys_ == nullptr)
            return;
        for (int r = 0; r < numRows; ++r) {
            size_t s = static_cast<size_t>(index[r]);
            for (int k = 0; k < numKeys; ++k)
                keys_[s * numKeys + k] = makeKey(fieldOf(s, lastSortColumns[k]));
        }
        running = {&table, keys_.get(), static_cast<size_t>(numKeys), storageRows};
    }
    ~KeysForSort() { running = RunningKeys(); }
    bool ready() const { return keys_ != nullptr; }
    KeysForSort(const KeysForSort&) = delete;
    KeysForSort& operator=(const KeysForSort&) = delete;

private:
    std::unique_ptr<SortKey[]> keys_;
};

// The table's compareRows is what orders the rows of table: it is one of
// the classes of this library that keep it.
bool ordersByOwnCompareRows(const TabTable& table)
{
    static_assert(
        std::is_same<decltype(&QueryResult::compareRows), decltype(&TabTable::compareRows)>::value,
        "QueryResult orders its rows itself: take it out of ordersByOwnCompareRows");
    const std::type_info& type = typeid(table);
    return type == typeid(TabTable) || type == typeid(QueryResult);
}

// What compareRows does with the running keys, in one call for the sort.
void sortByKeys(int* first, int* last, int direction)
{
    const SortKey* keys = running.keys;
    size_t numKeys = running.numKeys;
    std::stable_sort(first, last, [keys, numKeys, direction](int a, int b) {
        const SortKey* ka = &keys[static_cast<size_t>(a) * numKeys];
        const SortKey* kb = &keys[static_cast<size_t>(b) * numKeys];
        for (size_t k = 0; k < numKeys; ++k) {
            int c = compareKeys(ka[k], kb[k]);
            if (c != 0)
                return c * direction < 0;
        }
        return false;
    });
}

} // namespace

int TabTable::compareRows(int row1, int row2)
{
    int storageRows = numStored_;
    if (sortColIndexes_ == nullptr || numCols_ == 0 || row1 < 0 || row2 < 0 || row1 >= storageRows
        || row2 >= storageRows)
        return 0;
    if (running.table == this) {
        const SortKey* a = &running.keys[static_cast<size_t>(row1) * running.numKeys];
        const SortKey* b = &running.keys[static_cast<size_t>(row2) * running.numKeys];
        for (size_t k = 0; k < running.numKeys; ++k) {
            int c = compareKeys(a[k], b[k]);
            if (c != 0)
                return c * sortOrder_;
        }
        return 0;
    }
    for (int k = 0; k < numSortCols_; ++k) {
        size_t col = static_cast<size_t>(sortColIndexes_[k]);
        if (col >= static_cast<size_t>(numCols_))
            continue; // a column of another table's sort
        int c = compareValues(storedField(static_cast<size_t>(row1), static_cast<int>(col)),
            storedField(static_cast<size_t>(row2), static_cast<int>(col)));
        if (c != 0)
            return c * sortOrder_;
    }
    return 0;
}

int TabTable::sort(int numSortCols, char** sortCols, int order)
{
    // Beyond the most columns a table has, further sort columns would only
    // repeat one.
    numSortCols_ = std::min(std::max(numSortCols, 0), static_cast<int>(MAX_COLUMNS));
    sortCols_ = sortCols;
    sortOrder_ = order < 0 ? -1 : 1;
    sortStatus_ = 0;
    for (int k = 0; k < numSortCols_; ++k) {
        int col = colIndex(sortCols != nullptr ? sortCols[k] : nullptr);
        lastSortColumns[k] = col < 0 ? 0 : col;
    }
    sortColIndexes_ = lastSortColumns;

    if (numRows_ > 1 && numCols_ > 0 && numSortCols_ > 0) {
        if (index_.empty()) {
            // Within the room reserved with the rows: no allocation.
            index_.resize(static_cast<size_t>(numStored_));
            std::iota(index_.begin(), index_.end(), 0);
        }
        KeysForSort keys(
            *this, [this](size_t s, int col) { return storedField(s, col); }, index_, numRows_,
            numSortCols_);
        if (keys.ready() && ordersByOwnCompareRows(*this)) {
            sortByKeys(index_.data(), index_.data() + numRows_, sortOrder_);
        } else {
            // Stable, and it needs no memory: it sorts in place when it gets none.
            std::stable_sort(index_.begin(), index_.begin() + numRows_,
                [this](int a, int b) { return compareRows(a, b) < 0; });
        }
    }
    return sortStatus_;
}
