// TabTable: construction, parsing of the table text, column lookup and row
// output.
#include "TabTable.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>

#include "TabTableStore.h"
#include "error.h"
#include "inputFile.h"
#include "util.h"

namespace {

// The owned text comes from malloc, so it is released with free, not delete.
struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

// The text a table is to own: with noCopy the caller's own (from malloc),
// else a heap copy (null copies as empty); null after a report when memory
// is out.
OwnedText takeText(const char* text, int noCopy)
{
    // A null pointer is never adopted; it is copied as an empty text.
    if (noCopy && text != nullptr)
        return OwnedText(const_cast<char*>(text));
    if (text == nullptr)
        text = "";
    // The size counts the terminator, so the copy is a complete C string.
    size_t size = std::strlen(text) + 1;
    OwnedText copy(static_cast<char*>(std::malloc(size)));
    if (copy == nullptr) {
        error("could not allocate enough memory for TabTable");
        return nullptr;
    }
    std::memcpy(copy.get(), text, size);
    return copy;
}

} // namespace

TabTable::TabTable(char sep)
    : numRows_(0)
    , numCols_(0)
    , nameBlock_(nullptr)
    , numStored_(0)
    , sep_(sep)
    , status_(0)
{
}

TabTable::TabTable(const char* text, int maxRows, char sep)
    : TabTable(sep)
{
    // status_ keeps init's result; after a failure the table is empty.
    status_ = TabTable::init(text, maxRows, 0);
}

TabTable::TabTable(int numCols, char** colNames, const char* text, int maxRows, char sep)
    : TabTable(sep)
{
    status_ = TabTable::init(numCols, colNames, text, maxRows, 0);
}

TabTable::~TabTable()
{
    TabTable::clear();
}

// The separator and status_ are kept, so a table can be cleared and filled again with the same
// separator.
int TabTable::clear()
{
    // Swapped with empty vectors: releases without allocating.
    std::vector<int>().swap(storeRows_);
    std::vector<int>().swap(index_);
    std::vector<char*>().swap(colNames_);
    // The names of the column-list init live in this block; colNames_ pointed into it and was
    // emptied just before.
    delete[] nameBlock_;
    nameBlock_ = nullptr;
    numCols_ = 0;
    numRows_ = 0;
    numStored_ = 0;
    // Dropping the pointer frees the text only when no table made by a search still shares the
    // store.
    store_.reset();
    return 0;
}

char* TabTable::adoptText(const char* text, int noCopy)
{
    // This table's own text handed back: taken out of the store, unless
    // another table shares it.
    if (noCopy && text != nullptr && store_ != nullptr && text == store_->text()) {
        // A text in a block stays there: a copy is taken instead.
        char* own = store_.use_count() == 1 ? store_->release() : nullptr;
        if (own != nullptr)
            return own;
        noCopy = 0;
    }
    return takeText(text, noCopy).release();
}

void TabTable::newStore(char* text)
{
    // own frees the text if make_shared throws, and is released once the store holds the text.
    OwnedText own(text);
    store_ = std::make_shared<Store>(text, std::strlen(text));
    own.release();
}

int TabTable::init(const char* text, int maxRows, int noCopy)
{
    // Taken before clearing: text may lie in this table's own buffer.
    OwnedText own(adoptText(text, noCopy));
    int result = 1;
    if (own != nullptr) {
        try {
            // Ownership passes to parseText, which hands the text to newStore at once.
            result = parseText(own.release(), maxRows);
        } catch (const std::bad_alloc&) {
            result = error("could not allocate enough memory for TabTable");
        }
    }
    // A failed table is empty, never half filled.
    if (result != 0)
        clear();
    return result;
}

int TabTable::initFromBlock(HugeBlock block, int maxRows)
{
    if (block.size() == 0)
        return init("", maxRows, 0);
    // length is the position of the first NUL; when it equals the block size, the block holds no
    // terminator.
    const size_t length = strnlen(block.data(), block.size());
    if (length == block.size()) {
        clear();
        return error("TabTable text not terminated");
    }
    int result = 1;
    try {
        clear();
        // The store takes over the block, but only the text up to the first NUL is parsed.
        store_ = std::make_shared<Store>(std::move(block), length);
        result = parseStored(maxRows);
    } catch (const std::bad_alloc&) {
        result = error("could not allocate enough memory for TabTable");
    }
    if (result != 0)
        clear();
    return result;
}

int TabTable::parseText(char* text, int maxRows)
{
    clear();
    newStore(text);
    return parseStored(maxRows);
}

int TabTable::parseStored(int maxRows)
{
    char* rowStart = nullptr;
    if (scanTable(maxRows, rowStart) != 0)
        return 1;
    // A null rowStart means no heading or no dash line was found: an empty table, which still
    // counts as success.
    return rowStart != nullptr ? fillTable(rowStart) : 0;
}

int TabTable::init(int numCols, char** colNames, const char* text, int maxRows, int noCopy)
{
    // Names and text are taken before clearing: they may be this table's own.
    OwnedText own(adoptText(text, noCopy));
    int result = 1;
    // The arguments are checked before the names are copied, so a bad call allocates nothing.
    if (numCols < 0 || numCols > MAX_COLUMNS) {
        fmt_error("invalid number of columns for TabTable: %d (0 to %d)", numCols, MAX_COLUMNS);
    } else if (numCols > 0 && colNames == nullptr) {
        error("no column names given for TabTable");
    } else if (own != nullptr) {
        try {
            std::unique_ptr<char*[]> names(copyArray(numCols, colNames));
            result = parseRows(numCols, names.release(), own.release(), maxRows);
        } catch (const std::bad_alloc&) {
            result = error("could not allocate enough memory for TabTable");
        }
    }
    if (result != 0)
        clear();
    return result;
}

int TabTable::parseRows(int numCols, char** names, char* text, int maxRows)
{
    clear();
    // Setting nameBlock_ first lets clear free the names if newStore throws.
    nameBlock_ = names;
    newStore(text);
    colNames_.assign(names, names + numCols);
    numCols_ = numCols;
    // In this form the whole text is rows, and no heading or dash line is sought.
    int rows = getNumLines(store_->text(), maxRows);
    if (rows < 0)
        return 1;
    numRows_ = rows;
    return fillTable(store_->text());
}

int TabTable::scanTable(int maxRows, char*& rowStart)
{
    rowStart = nullptr;
    char* heading = nullptr;
    char* line = store_->text();
    for (;;) {
        // Each line before the dash line is cut at its line feed, and the last one cut becomes the
        // heading; for example, in "t\nra\tdec\n---\n1\t2\n" the heading is "ra\tdec" and the rows
        // begin at "1\t2".
        char* end = std::strchr(line, '\n');
        if (end == nullptr)
            return 0; // no dash line: an empty table
        if (*line == '-') {
            rowStart = end + 1;
            break;
        }
        *end = '\0';
        heading = line;
        line = end + 1;
    }
    // A dash line on the first line gives a table without columns or rows.
    if (heading == nullptr) {
        rowStart = nullptr; // the dash line has no heading above it
        return 0;
    }

    std::vector<char*> names;
    char* name = heading;
    for (;;) {
        // The check comes before each push, so at most MAX_COLUMNS names are kept; a 257th name is
        // an error.
        if (names.size() == static_cast<size_t>(MAX_COLUMNS)) {
            rowStart = nullptr;
            return fmt_error("too many columns in tab table heading (max %d)", MAX_COLUMNS);
        }
        // With a NUL separator, the whole heading is one column.
        char* sep = sep_ != '\0' ? std::strchr(name, sep_) : nullptr;
        if (sep != nullptr)
            *sep = '\0';
        names.push_back(stripWhiteSpace(name));
        if (sep == nullptr)
            break;
        name = sep + 1;
    }
    // The names point into the heading, inside the store's text.
    colNames_ = names;
    numCols_ = static_cast<int>(names.size());

    int rows = getNumLines(rowStart, maxRows);
    if (rows < 0) {
        rowStart = nullptr;
        return 1;
    }
    numRows_ = rows;
    return 0;
}

int TabTable::getNumLines(char* text, int maxRows)
{
    int count = 0;
    // A final line without line feed is a row like the others.
    for (char* line = text; *line != '\0';) {
        // With maxRows > 0, counting stops there; later lines stay in the text but are never
        // split.
        if (maxRows > 0 && count == maxRows)
            return maxRows;
        // Cutting the text at the end-of-data mark keeps fillTable from reading past it.
        if (isEndOfData(line)) {
            *line = '\0';
            return count;
        }
        // This keeps the count from overflowing an int.
        if (count == INT_MAX) {
            error("too many rows for TabTable");
            return -1;
        }
        ++count;
        char* end = std::strchr(line, '\n');
        if (end == nullptr)
            break;
        line = end + 1;
    }
    return count;
}

int TabTable::fillTable(char* text)
{
    // With no rows or no columns, nothing is stored, but the row count is kept.
    if (numRows_ == 0 || numCols_ == 0) {
        numStored_ = numRows_; // rows without fields
        return 0;
    }
    size_t rows = static_cast<size_t>(numRows_);
    size_t cols = static_cast<size_t>(numCols_);
    std::vector<char*> fields;
    try {
        // A product rows * cols that would overflow size_t is treated as running out of memory and
        // reported the same way.
        if (rows > SIZE_MAX / cols)
            throw std::bad_alloc();
        // Room is reserved before any line is touched; index_ gets room for a later sort, and
        // fields holds one pointer per column, reused for each row.
        store_->reserve(rows * cols);
        index_.reserve(rows);
        fields.resize(cols);
    } catch (const std::bad_alloc&) {
        return error("could not allocate enough memory for TabTable");
    }

    char* line = text;
    for (int i = 0; i < numRows_; ++i) {
        char* end = std::strchr(line, '\n');
        // The text ended before the counted number of rows.
        if (end == nullptr && *line == '\0')
            return fmt_error("expected %d rows, but found %d", numRows_, i);
        // A last line without a line feed ends at its terminator, and that terminator serves as
        // the line's end.
        char* next = end != nullptr ? end + 1 : line + std::strlen(line);
        if (end == nullptr)
            end = next;
        *end = '\0';
        // Each row adds numCols_ fields to the store, in column order.
        splitFields(line, end, fields.data());
        for (char* field : fields)
            store_->add(field);
        line = next;
    }
    numStored_ = numRows_;
    return 0;
}

int TabTable::splitList(char* line, char** fields)
{
    splitFields(line, line + std::strlen(line), fields);
    return 0;
}

namespace {

// The field from begin to end without the white space around it, ended by
// a terminator written at its new end.
char* trimmedField(char* begin, char* end)
{
    // Writing the terminator at the trimmed end overwrites trailing blanks, the separator or the
    // line feed; for example, "  a \t" gives "a".
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    *end = '\0';
    return begin;
}

} // namespace

void TabTable::splitFields(char* line, char* end, char** fields) const
{
    char* rest = line;
    for (int i = 0; i < numCols_; ++i) {
        // memchr is bounded by end, so a separator on a later line is never taken for this one.
        char* sep = sep_ != '\0'
            ? static_cast<char*>(std::memchr(rest, sep_, static_cast<size_t>(end - rest)))
            : nullptr;
        if (sep != nullptr) {
            fields[i] = trimmedField(rest, sep);
            rest = sep + 1;
        } else {
            fields[i] = trimmedField(rest, end);
            // trimmedField(end, end) then returns an empty string for each remaining column.
            rest = end; // every later field is empty
        }
    }
}

void TabTable::numRows(int n)
{
    // The count can only go down; storage rows stay, so the hidden rows remain in the store.
    if (n >= 0 && n < numRows_)
        numRows_ = n;
}

char** TabTable::colNames() const
{
    return numCols_ > 0 ? const_cast<char**>(colNames_.data()) : nullptr;
}

int TabTable::colIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < numCols_; ++i) {
        // Names compare without letter case, and the first match wins.
        if (strcasecmp(colNames_[i], name) == 0)
            return i;
    }
    return -1;
}

int TabTable::inputColIndex(const char* name) const
{
    return colIndex(name);
}

int TabTable::hasCol(const char* name) const
{
    return colIndex(name) >= 0 ? 1 : 0;
}

const char* TabTable::colName(int col) const
{
    return col >= 0 && col < numCols_ ? colNames_[col] : nullptr;
}

int TabTable::checkTableIndex(int row, int col) const
{
    if (row < 0 || row >= numRows_)
        return fmt_error("row index %d out of range (max %d)", row, numRows_ - 1);
    if (col < 0 || col >= numCols_)
        return fmt_error("column index %d out of range (max %d)", col, numCols_ - 1);
    return 0;
}

int TabTable::printRow(std::ostream& os, int row) const
{
    if (row < 0 || row >= numRows_)
        return fmt_error("row index %d out of range (max %d)", row, numRows_ - 1);
    if (numCols_ == 0) {
        os.put('\n'); // rows without columns have no fields to index
        return 0;
    }
    // The visible row is mapped to its storage row through index_ once a sort has filled it.
    const size_t stored = storageRow(row);
    // A row that begins with the end-of-data mark would end the rows when
    // read back; the blank before it is trimmed off the field.
    if (isEndOfData(storedField(stored, 0)))
        os.put(' ');
    for (int col = 0; col < numCols_; ++col) {
        if (col > 0)
            os.put('\t');
        os << storedField(stored, col);
    }
    os.put('\n');
    return 0;
}

int TabTable::printRows(std::ostream& os) const
{
    for (int row = 0; row < numRows_; ++row) {
        if (printRow(os, row) != 0)
            return 1;
    }
    return 0;
}

int TabTable::head(std::istream& is, TabTable& table)
{
    std::string text;
    std::string line;
    // Reading stops after the dash line, so the stream is left at the first row; without a dash
    // line all input is read and the table comes out empty.
    while (readTableLine(is, line)) {
        text += line;
        text += '\n';
        if (!line.empty() && line[0] == '-')
            break;
    }
    // Only a read error fails here; reaching end of input is normal.
    if (is.bad())
        return error("error reading tab table heading");
    // The text is copied (noCopy 0) because the string is local to this call.
    return table.init(text.c_str(), 0, 0);
}

int TabTable::head(const char* file, TabTable& table)
{
    InputFile in;
    if (openInputFile(file, in) != 0)
        return 1;
    return head(in, table);
}
