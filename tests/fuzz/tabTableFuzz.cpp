// Tab tables: the table text parsed (the first byte sets maxRows, 0 to 7),
// every field read through every typed accessor, a sort and a search over
// its own columns, then the table saved and its heading read back.
#include "TabTable.h"
#include "error.h"
#include "fuzzInput.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

void quiet(const char*) { }

// Visits one row and one column past each edge: a table of 2 rows and 3 columns gives 4 by 5 = 20
// cells, of which only 6 may yield text.
void readEveryField(const TabTable& table)
{
    // The row and column just outside the table are refused, not read.
    for (int row = -1; row <= table.numRows(); ++row) {
        for (int col = -1; col <= table.numCols(); ++col) {
            char* text = nullptr;
            int i = 0;
            double d = 0;
            float f = 0;
            short s = 0;
            char c = 0;
            const bool inside
                = row >= 0 && row < table.numRows() && col >= 0 && col < table.numCols();
            if ((table.get(row, col, text) == 0) != inside)
                std::abort();
            table.get(row, col, i);
            table.get(row, col, d);
            table.get(row, col, f);
            table.get(row, col, s);
            table.get(row, col, c);
            // Column -1 and column numCols can have no name; a cell is read by name only when a
            // name comes back.
            if (const char* name = table.colName(col)) {
                table.get(row, name, d);
                table.colIndex(name);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Library errors go to a handler that drops them, so refused input stays silent instead of
    // filling the log.
    set_error_handler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is shared: bits 0 to 2 give maxRows, and bit 3 picks the sort direction
    // below. For example, 13 gives maxRows 5 and a descending sort.
    const int maxRows = data[0] % 8;
    const std::string text = fuzzText(data + 1, size - 1);

    TabTable table(text.c_str(), maxRows);
    if (table.status() != 0)
        return 0;
    readEveryField(table);

    if (table.numCols() > 0) {
        // The names are copied into strings because sort and search take non-const char pointers;
        // at most the first three columns are used.
        std::vector<std::string> names;
        for (int col = 0; col < table.numCols() && col < 3; ++col)
            names.push_back(table.colName(col));
        std::vector<char*> cols;
        for (std::string& name : names)
            cols.push_back(&name[0]);
        table.sort(static_cast<int>(cols.size()), cols.data(), data[0] & 8 ? -1 : 1);
        readEveryField(table);

        if (table.numRows() > 0) {
            char* low = nullptr;
            char* high = nullptr;
            table.get(0, 0, low);
            table.get(table.numRows() - 1, 0, high);
            // A refused read leaves a pointer null, so the empty string stands in as that bound.
            std::vector<std::string> bounds{low ? low : "", high ? high : ""};
            char* lows[] = {&bounds[0][0]};
            char* highs[] = {&bounds[1][0]};
            std::istringstream rows(text);
            TabTable found;
            // The header is read from a fresh stream, and the search then runs over the rows that
            // follow it in that same stream.
            TabTable::head(rows, found);
            found.search(rows, 1, cols.data(), lows, highs, 0);
            readEveryField(found);
            TabTable::head(rows, found);
            found.findRow(text.c_str(), 0);
        }
    }

    // The saved text must parse back as a heading.
    std::ostringstream saved;
    table.save(saved);
    std::istringstream again(saved.str());
    TabTable heading;
    TabTable::head(again, heading);
    return 0;
}
