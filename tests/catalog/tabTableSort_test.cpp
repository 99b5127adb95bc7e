// Sorting the row order by one or more columns.
#include "TabTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "scanNumber.h"
#include "tabTableTestKit.h"
#include "writtenNumber.h"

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

// Magnitudes, many of them equal, sort as their doubles do, equal ones
// keeping their order.
TEST(Sort, MagnitudesAsTheirDoubles)
{
    std::mt19937 rng(11);
    std::string text = "id\tmag\n-\n";
    std::vector<std::pair<double, std::string>> expected;
    char mag[32];
    for (int i = 0; i < 3000; ++i) {
        std::snprintf(mag, sizeof mag, i % 3 == 0 ? "%.3f" : "%.1f", 5 + rng() % 2000 / 100.0);
        text += std::to_string(i) + "\t" + mag + "\n";
        expected.emplace_back(std::strtod(mag, nullptr), std::to_string(i));
    }
    std::stable_sort(expected.begin(), expected.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    Column ids;
    for (const auto& e : expected)
        ids.push_back(e.second);
    EXPECT_EQ(sortedBy(text.c_str(), {"mag"}, 1, 0), ids);
}

// compareRows is a total order over fields of every kind, the awkward
// numbers above all: forms that read as one double (1e400, inf, 2e400),
// hexadecimal numbers, numbers beyond a double's range, ids that round
// together, NaN and texts.
TEST(Sort, RowOrderIsTotalOverAwkwardFields)
{
    const char* const fields[] = {"1e400", "inf", "2e400", "INFINITY", "-1e400", "-inf", "-2e400",
        "1e1234567890123456789", "2e1234567890123456789", "-1e1234567890123456789",
        "1e-1234567890123456789", "1e-400", "-1e-400", "0", "-0", "0x0", "-0x0", "0x10", "16",
        "16.000000000000000000001", "15.99999999999999999999", "0x1p4", "1", "0x1.00000000000001p0",
        "1.00000000000000001", "0x1p-1074", "4.9406564584124654e-324", "1.7976931348623159e308",
        "0xffffffffffffffffffffp0", "1208925819614629174706175", "5853498713190525697",
        "5853498713190525697x", "5853498713190525696", "5853498713190526000",
        "5.853498713190525695e18", "05853498713190525698", "7", "07", "7.0", "7x", "12.345",
        "12.3450", "nan", "-nan", "0x", "abc", "", "M31"};
    std::string text = "v\n-\n";
    for (const char* field : fields)
        text += std::string(field) + "\n";
    TabTable table(text.c_str());
    const int n = table.numRows();
    ASSERT_EQ(n, static_cast<int>(sizeof fields / sizeof fields[0]));
    TextArray names{"v"};
    table.sort(1, names, 1);
    auto sign = [&](int a, int b) {
        int c = table.compareRows(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    for (int a = 0; a < n; ++a) {
        EXPECT_EQ(sign(a, a), 0) << fields[a];
        for (int b = 0; b < n; ++b) {
            EXPECT_EQ(sign(a, b), -sign(b, a)) << fields[a] << " " << fields[b];
            for (int c = 0; c < n; ++c) {
                if (sign(a, b) <= 0 && sign(b, c) <= 0) {
                    EXPECT_EQ(sign(a, c), std::min(sign(a, b), sign(b, c)))
                        << fields[a] << " " << fields[b] << " " << fields[c];
                }
            }
        }
    }
    // The sorted order agrees with compareRows.
    for (int r = 1; r < n; ++r) {
        char* before = nullptr;
        char* after = nullptr;
        table.get(r - 1, 0, before);
        table.get(r, 0, after);
        EXPECT_LE(sign(std::find(fields, fields + n, std::string(before)) - fields,
                      std::find(fields, fields + n, std::string(after)) - fields),
            0)
            << before << " " << after;
    }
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

// Ids that read as one double, among short numbers and texts: in the order
// written, both ways, whether the table compares keys or rows.
TEST(Sort, LongIdsInTheOrderWritten)
{
    const char* text = "id\tname\n-\n"
                       "5853498713190525697\ta\n"
                       "M31\tb\n"
                       "5853498713190525696\tc\n"
                       "7\td\n"
                       "5853498713190526000\te\n"
                       "-3\tf\n"
                       "5853498713190525695\tg\n"
                       "12.5\th\n"
                       "5853498713190525698\ti\n"
                       "abc\tj\n";
    const Column ascending = {"-3", "7", "12.5", "5853498713190525695", "5853498713190525696",
        "5853498713190525697", "5853498713190525698", "5853498713190526000", "M31", "abc"};
    const Column descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(sortedBy(text, {"id"}, 1), ascending);
    EXPECT_EQ(sortedBy(text, {"id"}, -1), descending);

    for (int order : {1, -1}) {
        PlainDerivedTable table(text);
        TextArray names{"id"};
        ASSERT_EQ(table.sort(1, names, order), 0);
        EXPECT_EQ(column(table, 0), order > 0 ? ascending : descending);
    }
}

// A field of a column of 19-digit ids, most of which read as a few doubles:
// the ids, other forms of them (zeros, a point, an exponent, a trailing x,
// more digits, the hexadecimal form of their double), shorter numbers of the
// same doubles, awkward forms and texts.
std::string idField(std::mt19937& rng)
{
    auto pick = [&rng](size_t n) { return static_cast<int>(rng() % n); };
    char id[32];
    std::snprintf(id, sizeof id, "5853498713190000%03d", pick(1000));
    const std::string digits = id;
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", std::strtod(id, nullptr));
    const std::string forms[] = {digits, digits, digits, digits, "-" + digits, "0" + digits,
        digits + ".0", digits + "x", digits.substr(0, 1) + "." + digits.substr(1) + "e18",
        digits.substr(0, 10) + "." + digits.substr(10) + "E9",
        digits + "." + std::to_string(rng()) + std::to_string(rng()), digits + "000e-3", hex,
        "5.85349871319e18", "5853498713190000000", "5853498713190001e3", "-5.85349871319e18", "7",
        "07", "7.0", "inf", "1e400", "-1e400", "1e2147483646", "2e2147483646", "1e3000000000",
        "1e-400", "-0", "0", "nan", "NaN", "", "abc", "M31"};
    return forms[pick(sizeof forms / sizeof forms[0])];
}

// The order of two fields read digit by digit at each comparison: numbers
// by value as written, then NaN, then texts byte-wise.
int slowOrder(const std::string& a, const std::string& b)
{
    auto kind = [](const std::string& text, double& value) {
        if (!scanDouble(text.c_str(), value))
            return 2;
        return std::isnan(value) ? 1 : 0;
    };
    double x = 0, y = 0;
    const int ka = kind(a, x), kb = kind(b, y);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    if (ka == 0) {
        return writtenBelow(x, a.c_str(), y, b.c_str())
            ? -1
            : (writtenBelow(y, b.c_str(), x, a.c_str()) ? 1 : 0);
    }
    const int c = ka == 1 ? 0 : std::strcmp(a.c_str(), b.c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The fields of each sort are read once; the order is that of reading them
// at each comparison, ties keeping their order, whichever way the table
// compares its rows.
TEST(Sort, GeneratedIdsInTheOrderOfReadingThemEachTime)
{
    std::mt19937 rng(61);
    std::vector<std::string> fields;
    std::string text = "row\tid\n-\n";
    for (int i = 0; i < 4000; ++i) {
        fields.push_back(idField(rng));
        text += std::to_string(i) + "\t" + fields.back() + "\n";
    }
    for (int order : {1, -1}) {
        std::vector<int> rows(fields.size());
        std::iota(rows.begin(), rows.end(), 0);
        std::stable_sort(rows.begin(), rows.end(),
            [&](int a, int b) { return slowOrder(fields[a], fields[b]) * order < 0; });
        Column expected;
        for (int r : rows)
            expected.push_back(std::to_string(r));
        EXPECT_EQ(sortedBy(text.c_str(), {"id"}, order), expected) << "order " << order;

        PlainDerivedTable table(text.c_str());
        TextArray names{"id"};
        ASSERT_EQ(table.sort(1, names, order), 0);
        EXPECT_EQ(column(table, 0), expected) << "order " << order;
        // compareRows after the sort reads the fields again.
        for (int i = 0; i < 20000; ++i) {
            const int a = static_cast<int>(rng() % fields.size());
            const int b = static_cast<int>(rng() % fields.size());
            const int c = table.compareRows(a, b);
            ASSERT_EQ(c < 0 ? -1 : (c > 0 ? 1 : 0), slowOrder(fields[a], fields[b]) * order)
                << fields[a] << " " << fields[b];
        }
    }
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
