// TabTable: row conditions, searches of streams, tables and files, row
// lookup by key and heading comparison.
#include "TabTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TabTableStore.h"
#include "error.h"
#include "inputFile.h"
#include "scanNumber.h"
#include "util.h"
#include "writtenNumber.h"

// Returns 0 when value lies within the bounds and 1 otherwise; a null bound sets no limit on its
// side.
int TabTable::compareCol(const char* value, const char* minValue, const char* maxValue)
{
    if (value == nullptr)
        value = "";
    double lo = -HUGE_VAL;
    double hi = HUGE_VAL;
    bool loIsNumber = scanDouble(minValue, lo);
    bool hiIsNumber = scanDouble(maxValue, hi);
    double v;
    // Numbers are compared by value only when the field and at least one bound read as numbers:
    // for value "12" with bounds "5" and "20" the row passes, though byte-wise "12" sorts before
    // "5".
    if ((loIsNumber || hiIsNumber) && scanDouble(value, v)) {
        // A NaN value passes; a bound that is no number writes none, so its
        // infinity stands.
        bool outside = writtenBelow(v, value, lo, minValue) || writtenBelow(hi, maxValue, v, value);
        return outside ? 1 : 0;
    }
    // Byte-wise: with bounds "b" and "d", "c" passes and "e" fails, because strcmp("d", "e") is
    // below zero.
    if (minValue != nullptr && std::strcmp(minValue, value) > 0)
        return 1;
    if (maxValue != nullptr && std::strcmp(maxValue, value) < 0)
        return 1;
    return 0;
}

int TabTable::compareRow(
    char** fields, int numConds, char** colNames, char** minValues, char** maxValues)
{
    // Every condition must hold; the first one that fails rejects the row, and with no conditions
    // every row passes.
    for (int i = 0; i < numConds; ++i) {
        int col = inputColIndex(colNames != nullptr ? colNames[i] : nullptr);
        // A condition naming an unknown column rejects the row rather than reporting an error.
        if (col < 0)
            return 1;
        const char* lo = minValues != nullptr ? minValues[i] : nullptr;
        const char* hi = maxValues != nullptr ? maxValues[i] : nullptr;
        if (compareCol(fields[col], lo, hi) != 0)
            return 1;
    }
    return 0;
}

int TabTable::compareRow(
    const char* line, int numConds, char** colNames, char** minValues, char** maxValues)
{
    // splitList writes into its buffer, so it gets a copy; a null line is split as empty text.
    std::string copy(line != nullptr ? line : "");
    std::vector<char*> fields(static_cast<size_t>(numCols_) + 1);
    // A line that does not split is treated as not matching.
    if (splitList(&copy[0], fields.data()) != 0)
        return 1;
    return compareRow(fields.data(), numConds, colNames, minValues, maxValues);
}

int TabTable::compareRow(const TabTable& table, int row, int numConds, char** colNames,
    char** minValues, char** maxValues)
{
    for (int i = 0; i < numConds; ++i) {
        // Column numbers come from this table's names but index table's fields, so both tables
        // must share their column order.
        int col = inputColIndex(colNames != nullptr ? colNames[i] : nullptr);
        if (col < 0)
            return 1;
        char* value;
        if (table.get(row, col, value) != 0)
            return 1;
        const char* lo = minValues != nullptr ? minValues[i] : nullptr;
        const char* hi = maxValues != nullptr ? maxValues[i] : nullptr;
        if (compareCol(value, lo, hi) != 0)
            return 1;
    }
    return 0;
}

int TabTable::search(std::istream& is, int numConds, char** colNames, char** minValues,
    char** maxValues, int maxRows)
{
    // Matching lines are collected as text and parsed once by init at the end.
    std::string collected;
    std::string line;
    int count = 0;
    while (readTableLine(is, line)) {
        if (compareRow(line.c_str(), numConds, colNames, minValues, maxValues) != 0)
            continue;
        collected += line;
        collected += '\n';
        // Since count is at least 1 after the first match, a maxRows of zero or less stops the
        // loop there.
        if (++count >= maxRows)
            break;
    }
    // Only bad() counts as failure; reaching the end of input is the normal way out of the loop.
    if (is.bad())
        return error("error reading tab table rows");
    // this-> is needed because the colNames parameter hides the member function; the table is
    // rebuilt with its current headings.
    return init(numCols_, this->colNames(), collected.c_str(), maxRows, 0);
}

int TabTable::search(const TabTable& table, int numConds, char** colNames, char** minValues,
    char** maxValues, int maxRows)
{
    std::vector<int> rows;
    for (int row = 0; row < table.numRows(); ++row) {
        if (compareRow(table, row, numConds, colNames, minValues, maxValues) != 0)
            continue;
        rows.push_back(row);
        if (static_cast<int>(rows.size()) >= maxRows)
            break;
    }
    // takeRows either shares table's store or prints the rows and parses them again.
    return takeRows(table, std::move(rows), maxRows);
}

int TabTable::takeRows(const TabTable& source, std::vector<int> rows, int maxRows)
{
    // Sharing needs tab-separated fields on both sides and equal column counts; anything else is
    // printed and parsed again.
    if (!readsBackSame(source))
        return reparseRows(source, rows, maxRows);
    try {
        return shareRows(source, rows, maxRows);
    } catch (const std::bad_alloc&) {
        // An allocation failure while sharing leaves this table cleared, not half-built.
        clear();
        return error("could not allocate enough memory for TabTable");
    }
}

bool TabTable::readsBackSame(const TabTable& source) const
{
    // Tab-separated fields hold no tab, and are trimmed already.
    return numCols_ > 0 && numCols_ == source.numCols_ && sep_ == '\t' && source.sep_ == '\t';
}

// rows become the rows of the store, in place.
int TabTable::shareRows(const TabTable& source, std::vector<int>& rows, int maxRows)
{
    // The rows that reading back would take: up to maxRows (a first field
    // that begins with the end-of-data mark is printed so that it reads
    // back as a field).
    size_t count = rows.size();
    // A maxRows of zero or less keeps every matched row.
    if (maxRows > 0)
        count = std::min(count, static_cast<size_t>(maxRows));
    for (size_t k = 0; k < count; ++k) {
        const size_t s = source.storageRow(rows[k]);
        // Shown row becomes storage row, then store row when source itself refers to rows of a
        // shared store: with storeRows_ {7, 3}, storage row 1 becomes store row 3.
        rows[k] = source.storeRows_.empty() ? static_cast<int>(s) : source.storeRows_[s];
    }
    rows.resize(count);
    // Everything is made before this table lets go of what it has: source
    // may be this table itself.
    const int numCols = numCols_;
    std::vector<int> order;
    order.reserve(rows.size());
    std::unique_ptr<char*[]> names(copyArray(numCols, this->colNames()));
    std::vector<char*> nameList(names.get(), names.get() + numCols);
    // Holding its own reference keeps the store alive through clear() below when source is this
    // table.
    std::shared_ptr<Store> store = source.store_;

    clear();
    numCols_ = numCols;
    nameBlock_ = names.release();
    colNames_.swap(nameList);
    store_.swap(store);
    storeRows_.swap(rows);
    // order is empty, so the new table has no sort index and its rows stand in match order.
    index_.swap(order);
    numRows_ = static_cast<int>(storeRows_.size());
    // The stored rows are exactly the entries of storeRows_, so stored and shown counts are equal.
    numStored_ = numRows_;
    return 0;
}

int TabTable::reparseRows(const TabTable& source, const std::vector<int>& rows, int maxRows)
{
    std::ostringstream collected;
    for (int row : rows)
        source.printRow(collected, row);
    // A string stream that cannot grow drops the rest silently.
    if (!collected)
        return error("could not allocate enough memory for TabTable");
    // init parses the printed rows under this table's column count and headings.
    return init(numCols_, this->colNames(), collected.str().c_str(), maxRows, 0);
}

int TabTable::search(const TabTable& table, const char* colName, const char* value, int maxRows)
{
    char* names[] = {const_cast<char*>(colName)};
    char* values[] = {const_cast<char*>(value)};
    // The value is both the lower and the upper bound, so only fields equal to it pass.
    return search(table, 1, names, values, values, maxRows);
}

int TabTable::search(const TabTable& table, int col, const char* value, int maxRows)
{
    int n = table.numCols();
    if (n < 1)
        return error("table contains no columns");
    // The empty table with table's headings is set up first, so a maxRows of zero or less still
    // leaves a valid empty result, and colName(col) is looked up among those headings.
    if (init(n, table.colNames(), "", 0, 0) != 0)
        return 1;
    if (maxRows <= 0)
        return 0;
    const char* name = colName(col);
    if (name == nullptr)
        return fmt_error("column index %d out of range (max %d)", col, numCols_ - 1);
    char* names[] = {const_cast<char*>(name)};
    char* values[] = {const_cast<char*>(value)};
    return search(table, 1, names, values, values, maxRows);
}

int TabTable::search(const char* file, int numConds, char** colNames, char** minValues,
    char** maxValues, int maxRows)
{
    InputFile in;
    if (openInputFile(file, in) != 0)
        return 1;
    // head reads the heading into this table; the stream then holds only data lines for the
    // search.
    if (head(in, *this) != 0)
        return 1;
    // A file without columns gives an empty result here, whereas the search by column number
    // reports it as an error.
    if (maxRows <= 0 || numCols_ == 0)
        return 0;
    return search(in, numConds, colNames, minValues, maxValues, maxRows);
}

int TabTable::search(const char* file, const char* colName, const char* value, int maxRows)
{
    char* names[] = {const_cast<char*>(colName)};
    char* values[] = {const_cast<char*>(value)};
    return search(file, 1, names, values, values, maxRows);
}

int TabTable::search(const char* file, int col, const char* value, int maxRows)
{
    InputFile in;
    if (openInputFile(file, in) != 0)
        return 1;
    if (head(in, *this) != 0)
        return 1;
    if (maxRows <= 0)
        return 0;
    if (numCols_ == 0)
        return error("no id column");
    const char* name = colName(col);
    if (name == nullptr)
        return fmt_error("column index %d out of range (max %d)", col, numCols_ - 1);
    char* names[] = {const_cast<char*>(name)};
    char* values[] = {const_cast<char*>(value)};
    return search(in, 1, names, values, values, maxRows);
}

int TabTable::findRow(const char* line, int col)
{
    // Returns -1 for a null line, a column out of range, a line that does not split, or no match.
    if (line == nullptr || col < 0 || col >= numCols_)
        return -1;
    std::string copy(line);
    std::vector<char*> fields(static_cast<size_t>(numCols_));
    if (splitList(&copy[0], fields.data()) != 0)
        return -1;
    const char* key = fields[col];
    for (int row = 0; row < numRows_; ++row) {
        // The first shown row whose field matches the key byte for byte wins; the row number
        // returned is in shown order.
        if (std::strcmp(storedField(storageRow(row), col), key) == 0)
            return row;
    }
    return -1;
}

int TabTable::compareHeadings(const TabTable& other)
{
    // Returns 0 only when both tables have the same names in the same order, and 1 otherwise.
    if (numCols_ != other.numCols())
        return 1;
    for (int col = 0; col < numCols_; ++col) {
        if (std::strcmp(colName(col), other.colName(col)) != 0)
            return 1;
    }
    return 0;
}
