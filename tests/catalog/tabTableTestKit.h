// What the tab table tests share: a recorder of reported errors, the content
// of a table as plain strings, and text arrays in the char** form the table
// operations take.
#ifndef QUIRAN_TESTS_TABTABLE_TEST_KIT_H
#define QUIRAN_TESTS_TABTABLE_TEST_KIT_H

#include <string>
#include <vector>

#include "ErrorRecorder.h"
#include "TabTable.h"

using Rows = std::vector<std::vector<std::string>>;
using Names = std::vector<std::string>;

inline Names namesOf(const TabTable& table)
{
    Names names;
    for (int col = 0; col < table.numCols(); ++col)
        names.push_back(table.colName(col));
    return names;
}

// Visible rows in row order, read with get.
inline Rows rowsOf(const TabTable& table)
{
    Rows rows;
    for (int row = 0; row < table.numRows(); ++row) {
        std::vector<std::string> fields;
        for (int col = 0; col < table.numCols(); ++col) {
            char* field = nullptr;
            table.get(row, col, field);
            fields.push_back(field != nullptr ? field : "<null>");
        }
        rows.push_back(fields);
    }
    return rows;
}

// The first field of every visible row.
inline std::vector<std::string> firstColumn(const TabTable& table)
{
    std::vector<std::string> column;
    for (const auto& row : rowsOf(table))
        column.push_back(row.empty() ? "" : row[0]);
    return column;
}

// Texts held as std::string, handed out as the char** the table takes; an
// entry written as "<null>" becomes a null pointer.
class TextArray {
public:
    TextArray(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
            texts_.push_back(text != nullptr ? text : "<null>");
        for (auto& text : texts_)
            pointers_.push_back(text == "<null>" ? nullptr : &text[0]);
    }
    char** get() { return pointers_.empty() ? nullptr : pointers_.data(); }
    operator char**() { return get(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

#endif
