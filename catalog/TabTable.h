/* TabTable: one tab-separated table held in memory.
 *
 * Text format, one line per line feed: any preamble lines, a heading line of
 * column names, a dash line (the first line that begins with '-'), then one
 * row per line up to an optional line beginning with "[EOD]". Names and
 * fields are trimmed of white space; a short row gets empty fields, surplus
 * fields are ignored; a text without heading or dash line is an empty table.
 *
 * The whole text is kept in one buffer and split in place; names and fields
 * point into it. The tables that searches make of some of a table's rows
 * share its buffer. Rows are addressed by their position in the current row
 * order (after sorting). Column names match without regard to letter
 * case, first match. Results are 0 for success and 1 for failure, reported
 * once through error.h.
 *
 * Sorting keeps its state in process-wide statics: one sort at a time.
 */
#ifndef QUIRAN_TABTABLE_H
#define QUIRAN_TABTABLE_H

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

#include "hugeBlock.h"

class TabTable {
public:
    /* Most columns a heading may hold. */
    static const int MAX_COLUMNS = 256;

    explicit TabTable(char sep = '\t');
    explicit TabTable(const char* text, int maxRows = 0, char sep = '\t');
    TabTable(int numCols, char** colNames, const char* text, int maxRows = 0, char sep = '\t');
    virtual ~TabTable();

    TabTable(const TabTable&) = delete;
    TabTable& operator=(const TabTable&) = delete;

    /* Releases everything; the separator and status stay. */
    virtual int clear();

    /* A whole table text. maxRows > 0 keeps only the first maxRows rows.
     * With noCopy the table takes over text, which must come from malloc.
     * A final line without line feed is a row. After a failure (reported)
     * the table is empty. */
    virtual int init(const char* text, int maxRows = 0, int noCopy = 0);

    /* A whole table text, terminated in block, which the table takes over;
     * otherwise as init. */
    int initFromBlock(HugeBlock block, int maxRows = 0);

    /* Rows only, with the given columns (colNames may be this table's own). */
    virtual int init(
        int numCols, char** colNames, const char* text, int maxRows = 0, int noCopy = 0);

    /* Typed field access by visible row and column number or name. Numbers are
     * read from the start of the field as scanf's %d, %lf and %f read them;
     * short keeps the low 16 bits of the int; char is the first byte. On
     * failure value is left as it was. */
    virtual int get(int row, int col, char*& value) const;
    virtual int get(int row, int col, int& value) const;
    virtual int get(int row, int col, double& value) const;
    virtual int get(int row, int col, float& value) const;
    virtual int get(int row, int col, short& value) const;
    virtual int get(int row, int col, char& value) const;
    virtual int get(int row, const char* colName, char*& value) const;
    virtual int get(int row, const char* colName, int& value) const;
    virtual int get(int row, const char* colName, double& value) const;
    virtual int get(int row, const char* colName, float& value) const;
    virtual int get(int row, const char* colName, short& value) const;
    virtual int get(int row, const char* colName, char& value) const;

    /* First column named name (letter case ignored), or -1. */
    virtual int colIndex(const char* name) const;
    /* Null for a column outside the table. */
    virtual const char* colName(int col) const;
    virtual int hasCol(const char* name) const;

    /* 0 when both tables have the same names in the same order, exact case. */
    virtual int compareHeadings(const TabTable& other);
    /* Compares two storage rows over the columns of the running sort; sort
     * orders the rows through it, so an override decides the order. */
    virtual int compareRows(int row1, int row2);

    /* Whole table as tab table text: top, heading, dash line, rows. A
     * table whose text would not read back with the same columns and rows
     * is refused. */
    virtual int save(const char* file);
    virtual int save(std::ostream& os);
    /* Adds the rows to a file with the same heading, before any "[EOD]". */
    virtual int append(const char* file);
    /* Replaces the file's rows whose key (column col, negative: 0) matches a
     * row of this table and adds the others; the previous file is kept under
     * the name with ".BAK" added. */
    virtual int insert(const char* file, int col);
    /* Drops the file's rows whose key matches a row of this table. */
    virtual int remove(const char* file, int col);

    /* Visible row whose column col equals that field of line, or -1. */
    virtual int findRow(const char* line, int col);

    /* Orders the visible rows by the named columns (a name the table lacks
     * means column 0); order < 0 descending. Numbers order by value, then
     * NaN, then texts byte-wise; rows that compare equal keep their order.
     * Only the row order changes. */
    virtual int sort(int numSortCols, char** sortCols, int order);

    /* Searches: this table becomes the rows that satisfy every condition
     * (colNames[i] between minValues[i] and maxValues[i]; a null array or
     * entry leaves that side open), up to maxRows. The stream and table forms
     * use this table's columns; the others set the columns up themselves. */
    virtual int search(std::istream& is, int numConds, char** colNames, char** minValues,
        char** maxValues, int maxRows);
    virtual int search(const TabTable& table, int numConds, char** colNames, char** minValues,
        char** maxValues, int maxRows);
    virtual int search(const TabTable& table, const char* colName, const char* value, int maxRows);
    virtual int search(const TabTable& table, int col, const char* value, int maxRows);
    virtual int search(const char* file, int numConds, char** colNames, char** minValues,
        char** maxValues, int maxRows);
    virtual int search(const char* file, const char* colName, const char* value, int maxRows);
    virtual int search(const char* file, int col, const char* value, int maxRows);

    /* Fields joined by tabs, then a line feed. */
    virtual int printRows(std::ostream& os) const;
    virtual int printRow(std::ostream& os, int row) const;

    virtual int numRows() const { return numRows_; }
    /* Hides the rows from n on when 0 <= n < numRows(); never raises it. */
    virtual void numRows(int n);
    virtual int numCols() const { return numCols_; }
    virtual char** colNames() const;
    /* Result of the constructor's init. */
    virtual int status() const { return status_; }

    /* Reads a heading (up to and including the dash line) into table: its
     * columns and no rows; the stream is left at the first row. */
    static int head(std::istream& is, TabTable& table);
    static int head(const char* file, TabTable& table);

    /* Condition tests: 0 when satisfied, 1 when not. A bound that reads as
     * a number compares numerically with a numeric value; otherwise the
     * texts compare byte-wise. */
    virtual int compareCol(const char* value, const char* minValue, const char* maxValue);
    virtual int compareRow(
        char** fields, int numConds, char** colNames, char** minValues, char** maxValues);
    /* line is split into this table's columns (line itself is not changed). */
    virtual int compareRow(
        const char* line, int numConds, char** colNames, char** minValues, char** maxValues);
    /* Visible row row of another table, names looked up in this one. */
    int compareRow(const TabTable& table, int row, int numConds, char** colNames, char** minValues,
        char** maxValues);

    /* colIndex, for the names of search conditions and get. */
    virtual int inputColIndex(const char* name) const;
    /* 0 for a valid row and column, else 1 after a report. */
    virtual int checkTableIndex(int row, int col) const;
    /* The line(s) written above the heading by save. */
    virtual int printTableTop(std::ostream& os, const char* title = nullptr);

protected:
    virtual int scanTable(int maxRows, char*& rowStart);
    virtual int splitList(char* line, char** fields);
    virtual int tab_error(int row, int col, const char* expected, const char* found) const;
    /* Rows (lines, the last one with or without line feed) up to "[EOD]",
     * at most maxRows when positive; -1 after a report when they do not fit
     * an int. */
    virtual int getNumLines(char* text, int maxRows);
    virtual int fillTable(char* text);
    /* Splits the line from line to end (a terminator or the line feed,
     * which is overwritten) into numCols() trimmed fields, each ended in
     * place; fields missing at the end of the line are empty. */
    void splitFields(char* line, char* end, char** fields) const;

    /* This table, which has its columns already, becomes the given visible
     * rows of source, in that order, up to maxRows when it is positive: as
     * if source printed them (printRow) and the rows were read again (the
     * column-list init). Where that would give back the same fields, they
     * are shared with source instead of copied. 0, or 1 after a report. */
    int takeRows(const TabTable& source, std::vector<int> rows, int maxRows);

    /* Field col of a storage row. */
    char* storedField(size_t storageRow, int col) const;
    /* The storage row of a visible row. */
    size_t storageRow(int row) const
    {
        return index_.empty() ? static_cast<size_t>(row) : static_cast<size_t>(index_[row]);
    }

    class Store;

    int numRows_;
    int numCols_;
    std::vector<char*> colNames_; /* into the text, or into nameBlock_ */
    char** nameBlock_; /* copyArray block of the column-list init */
    /* The text, split in place, and the fields of its rows. */
    std::shared_ptr<Store> store_;
    /* Row of store_ of each storage row, when the table holds some of the
     * store's rows; empty when it holds them all, in order. */
    std::vector<int> storeRows_;
    /* Visible row -> storage row; empty while that is the identity, as it
     * is until a sort. Its room is reserved with the rows, so that a sort
     * can fill it in without memory of its own, and unused room costs
     * nothing until then. */
    std::vector<int> index_;
    int numStored_; /* storage rows */
    char sep_;
    int status_;

    /* The last sort: its columns, order and result (compareRows reads them). */
    static int numSortCols_;
    static char** sortCols_;
    static const int* sortColIndexes_;
    static int sortOrder_;
    static int sortStatus_;

private:
    /* The text an init takes: text itself with noCopy, else a copy; null
     * after a report. */
    char* adoptText(const char* text, int noCopy);
    /* The two init forms once the text (and names) are the table's own. */
    int parseText(char* text, int maxRows);
    /* parseText once the store holds the text. */
    int parseStored(int maxRows);
    int parseRows(int numCols, char** names, char* text, int maxRows);
    /* A new store for text; the text is freed when that fails. */
    void newStore(char* text);
    /* Whether source's rows, printed and read again into this table, give
     * back source's fields. */
    bool readsBackSame(const TabTable& source) const;
    int shareRows(const TabTable& source, std::vector<int>& rows, int maxRows);
    int reparseRows(const TabTable& source, const std::vector<int>& rows, int maxRows);

    /* 0 when the names, and the fields of the rows, written as tab table
     * text read back the same; else 1 after a report. */
    int namesReadBack() const;
    int rowsReadBack() const;

    enum class Update { append, insert, remove };
    int updateByKey(const char* file, int col, Update how);
    int rewriteFile(const char* file, int col, Update how);
    int appendAtEnd(const char* file, bool endLastLine, const char* lineEnd);
};

#endif
