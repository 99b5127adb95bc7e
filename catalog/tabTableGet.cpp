// TabTable: typed access to one field by row and column number or name.
#include "TabTable.h"

#include <string>

#include "TabTableStore.h"
#include "error.h"
#include "scanNumber.h"

// Builds the report from the row, column, wanted type and the field text as read, and passes on
// error's result as the getter's own return value.
int TabTable::tab_error(int row, int col, const char* expected, const char* found) const
{
    std::string text = "error in tab table input: row " + std::to_string(row) + ", col "
        + std::to_string(col) + ", expected " + expected + ", but found '" + found + "'";
    return error(text.c_str());
}

int TabTable::get(int row, int col, char*& value) const
{
    // A row or column out of range returns 1 before anything is read, leaving value as it was.
    if (checkTableIndex(row, col) != 0)
        return 1;
    // The row number is mapped through storageRow to the stored row it names, so callers number
    // rows as they are now shown.
    value = storedField(storageRow(row), col);
    return 0;
}

int TabTable::get(int row, int col, int& value) const
{
    char* field;
    // Each typed getter goes through the text getter, so range checking and row mapping happen in
    // one place; a failure there returns 1 with value untouched.
    if (get(row, col, field) != 0)
        return 1;
    if (!scanInt(field, value))
        return tab_error(row, col, "int", field);
    return 0;
}

int TabTable::get(int row, int col, double& value) const
{
    char* field;
    if (get(row, col, field) != 0)
        return 1;
    if (!scanDouble(field, value))
        return tab_error(row, col, "double", field);
    return 0;
}

int TabTable::get(int row, int col, float& value) const
{
    char* field;
    if (get(row, col, field) != 0)
        return 1;
    if (!scanFloat(field, value))
        return tab_error(row, col, "float", field);
    return 0;
}

int TabTable::get(int row, int col, short& value) const
{
    char* field;
    int number;
    if (get(row, col, field) != 0)
        return 1;
    // The field is read as an int and then narrowed, so 70000 comes back as 4464.
    if (!scanInt(field, number))
        return tab_error(row, col, "short", field);
    value = static_cast<short>(number); // low 16 bits, no range check
    return 0;
}

int TabTable::get(int row, int col, char& value) const
{
    char* field;
    if (get(row, col, field) != 0)
        return 1;
    // Only the first character is taken: an empty field gives '\0', and longer text is cut without
    // a report.
    value = field[0];
    return 0;
}

namespace {

// get by name: the column looked up as search conditions look it up.
template <typename T>
int getByName(const TabTable& table, int col, int row, const char* colName, T& value)
{
    // inputColIndex gives a negative index for a name it does not know; a null name is reported as
    // empty text.
    if (col < 0)
        return error("invalid result column: ", colName != nullptr ? colName : "");
    // The qualified call takes TabTable's own index getter for the found column, even when table
    // is of a derived class.
    return table.TabTable::get(row, col, value);
}

} // namespace

int TabTable::get(int row, const char* colName, char*& value) const
{
    // The name is resolved with inputColIndex, the lookup that compareRow uses for search
    // conditions, so a name a condition accepts is accepted here.
    return getByName(*this, inputColIndex(colName), row, colName, value);
}

int TabTable::get(int row, const char* colName, int& value) const
{
    return getByName(*this, inputColIndex(colName), row, colName, value);
}

int TabTable::get(int row, const char* colName, double& value) const
{
    return getByName(*this, inputColIndex(colName), row, colName, value);
}

int TabTable::get(int row, const char* colName, float& value) const
{
    return getByName(*this, inputColIndex(colName), row, colName, value);
}

int TabTable::get(int row, const char* colName, short& value) const
{
    return getByName(*this, inputColIndex(colName), row, colName, value);
}

int TabTable::get(int row, const char* colName, char& value) const
{
    return getByName(*this, inputColIndex(colName), row, colName, value);
}
