// Typed field access: conversions, their failures and the index checks.
#include "TabTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tabTableTestKit.h"

namespace {

// Four rows, four columns.
const char* const kTable = "id\tflux\tname\tn\n"
                           "--\t----\t----\t-\n"
                           "3.7\t12abc\t\t70000\n"
                           "abc\t-1e3\tx\t-70000\n"
                           "0x\t1.5e3x\tnan\t3000000000\n"
                           " 42\tinf\t-\t32767\n";

// One case for check: the cell to read, the expected return (0 on success, 1 on failure), and
// either the converted value or the one error message expected.
template <typename T> struct Expect {
    int row;
    int col;
    int result;
    T value; // when result is 0
    std::string message; // when result is 1
};

// Every case reads from a fresh parse of kTable with its own ErrorRecorder, so messages cannot
// leak from one case into the next. The output starts at sentinel so a failure can be shown to
// leave it untouched.
template <typename T> void check(const std::vector<Expect<T>>& cases, T sentinel)
{
    TabTable table(kTable);
    ASSERT_EQ(table.status(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " col " + std::to_string(c.col));
        ErrorRecorder errors;
        T value = sentinel;
        EXPECT_EQ(table.get(c.row, c.col, value), c.result);
        if (c.result == 0) {
            EXPECT_EQ(value, c.value);
            EXPECT_TRUE(errors.messages().empty());
        } else {
            EXPECT_EQ(value, sentinel) << "output written on failure";
            EXPECT_EQ(errors.only(), c.message);
            // A failed get reports only through the recorded message; the test expects
            // last_error_code() to stay 0.
            EXPECT_EQ(last_error_code(), 0);
        }
    }
}

TEST(Get, Int)
{
    // Conversion takes the leading number of a field: "3.7" gives 3, "12abc" gives 12, and " 42"
    // is trimmed to 42. For 3000000000 the stored value is 3000000000 - 4294967296 = -1294967296.
    // A bad row is reported before a bad column, as the 9, 9 case shows.
    check<int>(
        {{0, 0, 0, 3, ""}, {0, 1, 0, 12, ""}, {3, 0, 0, 42, ""},
            {2, 3, 0, -1294967296, ""}, // low 32 bits, as scanf stores it
            {0, 2, 1, 0, "error in tab table input: row 0, col 2, expected int, but found ''"},
            {1, 0, 1, 0, "error in tab table input: row 1, col 0, expected int, but found 'abc'"},
            {4, 0, 1, 0, "row index 4 out of range (max 3)"},
            {-1, 0, 1, 0, "row index -1 out of range (max 3)"},
            {0, 9, 1, 0, "column index 9 out of range (max 3)"},
            {9, 9, 1, 0, "row index 9 out of range (max 3)"}},
        -777);
}

TEST(Get, Double)
{
    // "1.5e3x" reads as 1500 with its tail ignored and "inf" reads as HUGE_VAL, yet "0x" and a
    // lone "-" are refused.
    check<double>(
        {{0, 0, 0, 3.7, ""}, {1, 1, 0, -1000.0, ""}, {2, 1, 0, 1500.0, ""}, {3, 1, 0, HUGE_VAL, ""},
            {1, 0, 1, 0,
                "error in tab table input: row 1, col 0, expected double, but found 'abc'"},
            {2, 0, 1, 0, "error in tab table input: row 2, col 0, expected double, but found '0x'"},
            {3, 2, 1, 0, "error in tab table input: row 3, col 2, expected double, but found '-'"}},
        -777.0);
}

TEST(Get, FloatIsReadInSinglePrecision)
{
    check<float>(
        {{0, 0, 0, 3.7f, ""}, {1, 1, 0, -1000.0f, ""},
            {1, 2, 1, 0, "error in tab table input: row 1, col 2, expected float, but found 'x'"}},
        -777.0f);
}

TEST(Get, ShortKeepsTheLow16Bits)
{
    // 70000 - 65536 = 4464 and -70000 + 65536 = -4464, while 32767 fits and is kept as it is; the
    // empty name field is refused.
    check<short>(
        {{0, 3, 0, 4464, ""}, {1, 3, 0, -4464, ""}, {3, 3, 0, 32767, ""}, {0, 0, 0, 3, ""},
            {0, 2, 1, 0, "error in tab table input: row 0, col 2, expected short, but found ''"}},
        -777);
}

TEST(Get, CharIsTheFirstByte)
{
    // None of these cases fails: "abc" gives 'a', the empty field gives its terminating '\0', and
    // the trimmed "42" gives '4'.
    check<char>({{1, 0, 0, 'a', ""}, {0, 2, 0, '\0', ""}, {3, 0, 0, '4', ""}}, '?');
}

TEST(Get, NaNFieldReadsAsNaN)
{
    TabTable table(kTable);
    double value = 0;
    ASSERT_EQ(table.get(2, 2, value), 0);
    // NaN compares unequal to itself, so check's EXPECT_EQ could not test this field; isnan can.
    EXPECT_TRUE(std::isnan(value));
}

TEST(Get, TextPointsIntoTheTable)
{
    TabTable table(kTable);
    char* a = nullptr;
    char* b = nullptr;
    ASSERT_EQ(table.get(1, 2, a), 0);
    // Lookup by name ignores case, so "NAME" finds column 1, and both calls hand back the same
    // pointer into the table's storage.
    ASSERT_EQ(table.get(1, "NAME", b), 0);
    EXPECT_STREQ(a, "x");
    EXPECT_EQ(a, b);
}

TEST(Get, ByName)
{
    TabTable table(kTable);
    ErrorRecorder errors;
    int n = -1;
    EXPECT_EQ(table.get(0, "N", n), 0);
    EXPECT_EQ(n, 70000);
    double flux = -1;
    EXPECT_EQ(table.get(0, "mag", flux), 1);
    EXPECT_EQ(flux, -1);
    EXPECT_EQ(table.get(7, "flux", flux), 1);
    // A null name fails like an unknown one, and its message ends with an empty name.
    EXPECT_EQ(table.get(0, static_cast<const char*>(nullptr), flux), 1);
    EXPECT_EQ(errors.messages(),
        (std::vector<std::string>{"invalid result column: mag", "row index 7 out of range (max 3)",
            "invalid result column: "}));

    TabTable noFlux("id\tra\n-\n1\t2\n");
    // Cleared so that only() sees nothing but the message of the next call.
    errors.messages().clear();
    EXPECT_EQ(noFlux.get(0, "flux", flux), 1);
    EXPECT_EQ(errors.only(), "invalid result column: flux");
}

TEST(Get, EmptyTableRefusesEveryIndex)
{
    ErrorRecorder errors;
    TabTable table;
    char* field = nullptr;
    EXPECT_EQ(table.get(0, 0, field), 1);
    // A default-constructed table has no rows, so the largest valid row index is reported as -1.
    EXPECT_EQ(errors.only(), "row index 0 out of range (max -1)");
}

} // namespace
