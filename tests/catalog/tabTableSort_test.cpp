// Sorting the row order by one or more columns.
#include "TabTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tabTableTestKit.h"

namespace {

std::vector<std::string> column(const TabTable& table, int col)
{
    std::vector<std::string> values;
    for (const auto& row : rowsOf(table))
        values.push_back(row[col]);
    return values;
}

std::vector<std::string> sortedBy(
    const char* text, std::initializer_list<const char*> cols, int order, int showCol = 0)
{
    TabTable table(text);
    TextArray names(cols);
    EXPECT_EQ(table.sort(static_cast<int>(cols.size()), names, order), 0);
    return column(table, showCol);
}

using Column = std::vector<std::string>;

TEST(Sort, NumbersByValueNotByText)
{
    const char* text = "id\tdec\n-\na\t-20.49\nb\t-20.5\nc\t3\nd\t10\ne\t-0.5\n";
    EXPECT_EQ(sortedBy(text, {"dec"}, 1), (Column{"b", "a", "e", "c", "d"}));
    EXPECT_EQ(sortedBy(text, {"DEC"}, -1), (Column{"d", "c", "e", "a", "b"}));
}

TEST(Sort, SecondColumnOnlyWhereTheFirstIsEqual)
{
    const char* text = "id\tfield\tdec\n-\n"
                       "1\tB\t-20.49\n"
                       "2\tA\t7\n"
                       "3\tB\t-20.5\n"
                       "4\tA\t-1\n"
                       "5\tB\t-20.50\n";
    EXPECT_EQ(sortedBy(text, {"field", "dec"}, 1), (Column{"4", "2", "3", "5", "1"}));
    EXPECT_EQ(sortedBy(text, {"field", "dec"}, -1), (Column{"1", "3", "5", "2", "4"}));
}

TEST(Sort, DescendingMagnitudes)
{
    EXPECT_EQ(sortedBy("mag\n-\n9.8\n15.2\n", {"mag"}, -1), (Column{"15.2", "9.8"}));
    EXPECT_EQ(sortedBy("mag\n-\n9.8\n15.2\n", {"mag"}, 0), (Column{"9.8", "15.2"}));
}

TEST(Sort, TextsByteWise)
{
    EXPECT_EQ(sortedBy("name\n-\na\nB\nb\nA\n", {"name"}, 1), (Column{"A", "B", "a", "b"}));
}

TEST(Sort, MissingColumnSortsByTheFirst)
{
    EXPECT_EQ(sortedBy("id\tx\n-\n3\ta\n1\tb\n2\tc\n", {"nope"}, 1), (Column{"1", "2", "3"}));
}

TEST(Sort, NumbersThenNaNThenTexts)
{
    const char* text = "v\n-\nb\n10\nnan\n\n-1\na\n2\n-nan\ninf\n";
    EXPECT_EQ(
        sortedBy(text, {"v"}, 1), (Column{"-1", "2", "10", "inf", "nan", "-nan", "", "a", "b"}));
    EXPECT_EQ(
        sortedBy(text, {"v"}, -1), (Column{"b", "a", "", "nan", "-nan", "inf", "10", "2", "-1"}));
}

TEST(Sort, EqualRowsKeepTheirOrder)
{
    const char* text = "id\tk\n-\n1\tx\n2\t5\n3\tx\n4\t5.0\n5\tnan\n6\tx\n7\tNAN\n";
    EXPECT_EQ(sortedBy(text, {"k"}, 1), (Column{"2", "4", "5", "7", "1", "3", "6"}));
    EXPECT_EQ(sortedBy(text, {"k"}, -1), (Column{"1", "3", "6", "5", "7", "2", "4"}));
}

// Whatever order mixed fields come in, the sorted order of the values is the
// same: the comparison is a consistent total order.
TEST(Sort, MixedFieldsSortTheSameFromAnyStartingOrder)
{
    std::vector<std::string> values = {"3", "-20.5", "-20.49", "nan", "abc", "", "07", "7", "1e3",
        "inf", "-inf", "B", "a", "12x", "x1", "0x", "-0", "0", "NaN", " 5", "5 "};
    std::vector<std::string> expected;
    std::mt19937 rng(7);
    for (int round = 0; round < 30; ++round) {
        std::shuffle(values.begin(), values.end(), rng);
        std::string text = "v\n-\n";
        for (const auto& v : values)
            text += v + "\n";
        TabTable table(text.c_str());
        TextArray names{"v"};
        table.sort(1, names, 1);
        std::vector<std::string> got = column(table, 0);
        // Equal numbers may tie in any order: compare by what they read as.
        std::vector<std::string> key;
        for (const auto& v : got) {
            double d;
            key.push_back(std::sscanf(v.c_str(), "%lf", &d) == 1
                    ? (std::isnan(d) ? "NaN" : std::to_string(d + 0.0))
                    : "text:" + v);
        }
        if (expected.empty())
            expected = key;
        EXPECT_EQ(key, expected) << "round " << round;
    }
    EXPECT_EQ(expected.front(), std::to_string(-HUGE_VAL));
    EXPECT_EQ(expected.back(), "text:x1");
}

TEST(Sort, OnlyTheVisibleRowsMove)
{
    TabTable table("id\n-\n5\n4\n3\n2\n1\n");
    table.numRows(3); // 5, 4, 3 visible
    TextArray names{"id"};
    table.sort(1, names, 1);
    EXPECT_EQ(column(table, 0), (Column{"3", "4", "5"}));
    EXPECT_EQ(table.numRows(), 3);
    int value = 0;
    ASSERT_EQ(table.get(0, 0, value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(table.findRow("5", 0), 2);
}

TEST(Sort, CompareRowsUsesTheLastSortColumns)
{
    TabTable table("id\tmag\n-\n1\t12\n2\t9\n3\t12.0\n");
    TextArray names{"mag"};
    table.sort(1, names, 1);
    // Storage rows: 0 (mag 12), 1 (mag 9), 2 (mag 12.0).
    EXPECT_GT(table.compareRows(0, 1), 0);
    EXPECT_LT(table.compareRows(1, 0), 0);
    EXPECT_EQ(table.compareRows(0, 2), 0);
    EXPECT_EQ(table.compareRows(0, 99), 0);
    table.sort(1, names, -1);
    EXPECT_LT(table.compareRows(0, 1), 0);
}

// Orders the rows the other way round from the table's own order, and
// counts the comparisons it was asked for.
class ReversedTable : public TabTable {
public:
    using TabTable::TabTable;
    int compareRows(int row1, int row2) override
    {
        ++calls;
        return -TabTable::compareRows(row1, row2);
    }
    int calls = 0;
};

// Keeps the table's own order.
class PlainDerivedTable : public TabTable {
public:
    using TabTable::TabTable;
};

TEST(Sort, DerivedCompareRowsDecidesTheOrder)
{
    const char* text = "id\tmag\n-\na\t12\nb\t9\nc\t15\nd\tfaint\ne\t9.5\n";
    TextArray names{"mag"};
    ReversedTable reversed(text);
    ASSERT_EQ(reversed.sort(1, names, 1), 0);
    EXPECT_EQ(column(reversed, 0), (Column{"d", "c", "a", "e", "b"}));
    EXPECT_GT(reversed.calls, 0);
    reversed.calls = 0;
    ASSERT_EQ(reversed.sort(1, names, -1), 0);
    EXPECT_EQ(column(reversed, 0), (Column{"b", "e", "a", "c", "d"}));
    EXPECT_GT(reversed.calls, 0);

    PlainDerivedTable plain(text);
    ASSERT_EQ(plain.sort(1, names, 1), 0);
    EXPECT_EQ(column(plain, 0), (Column{"b", "e", "a", "c", "d"}));
}

TEST(Sort, EmptyAndDegenerateTables)
{
    TabTable empty;
    TextArray names{"id"};
    EXPECT_EQ(empty.sort(1, names, 1), 0);
    TabTable one("id\n-\n1\n");
    EXPECT_EQ(one.sort(1, names, 1), 0);
    EXPECT_EQ(one.sort(0, nullptr, 1), 0);
    EXPECT_EQ(one.sort(-3, nullptr, 1), 0);
    EXPECT_EQ(column(one, 0), (Column{"1"}));
}

} // namespace
