/*
 * Checks two rules for turning a double into an int by truncation toward zero, and saturatedInt
 * for a long, at each edge of the int range.
 */
#include "truncation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

struct TruncationCase {
    const char* name;
    double value;
    int saturatingNanZero;
    int symmetricNanMax;
};

// The rules differ only at the bottom and at NaN. -2147483648.0 gives INT_MIN under the saturating
// rule but -INT_MAX under the symmetric one, and NaN gives 0 or INT_MAX.
const TruncationCase kCases[] = {
    {"negative fraction", -7.5, -7, -7},
    {"positive fraction", 7.99, 7, 7},
    {"just below the top", 2147483646.9, 2147483646, 2147483646},
    {"the top", 2147483647.0, INT_MAX, INT_MAX},
    {"far above", 1e300, INT_MAX, INT_MAX},
    {"infinity", HUGE_VAL, INT_MAX, INT_MAX},
    {"-INT_MAX", -2147483647.0, -INT_MAX, -INT_MAX},
    {"INT_MIN", -2147483648.0, INT_MIN, -INT_MAX},
    {"far below", -1e300, INT_MIN, -INT_MAX},
    {"minus infinity", -HUGE_VAL, INT_MIN, -INT_MAX},
    {"not a number", std::nan(""), 0, INT_MAX},
};

TEST(Truncation, EachRuleOverTheWholeRange)
{
    for (const TruncationCase& c : kCases) {
        EXPECT_EQ(truncSaturatingNanZero(c.value), c.saturatingNanZero) << c.name;
        EXPECT_EQ(truncSymmetricNanMax(c.value), c.symmetricNanMax) << c.name;
    }
}

TEST(Truncation, LongHeldWithinTheIntRange)
{
    EXPECT_EQ(saturatedInt(-7L), -7);
    EXPECT_EQ(saturatedInt(2147483647L), INT_MAX);
    // One past INT_MAX is held at INT_MAX rather than wrapping.
    EXPECT_EQ(saturatedInt(2147483648L), INT_MAX);
    EXPECT_EQ(saturatedInt(-2147483648L), INT_MIN);
    EXPECT_EQ(saturatedInt(-2147483649L), INT_MIN);
}

} // namespace
