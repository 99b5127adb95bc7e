// Position values in the brace groups: "%s%2.2d:%2.2d:%s%.5f " with the
// sign text and the zero text.
#include "braceGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string ra(const WC_HMS& v)
{
    std::string out;
    appendSexagesimal(out, v, kRaPositiveSign);
    return out;
}

std::string dec(const WC_HMS& v)
{
    std::string out;
    appendSexagesimal(out, v, kDecPositiveSign);
    return out;
}

TEST(BraceGroupPosition, SignTextsOfRaAndDec)
{
    EXPECT_EQ(ra({10, 0, 0.0, 10.0}), " 10:00:00.00000 ");
    EXPECT_EQ(dec({5, 4, 3.2, 5.0675555555555557}), "05:04:03.20000 ");
    EXPECT_EQ(dec({20, 30, 0.0, -20.5}), "-20:30:00.00000 ");
    EXPECT_EQ(ra({1, 0, 0.0, -1.0}), "-01:00:00.00000 ");
}

TEST(BraceGroupPosition, ZeroTextIsChosenBeforeRounding)
{
    EXPECT_EQ(ra({10, 0, 9.999996, 10.0027777}), " 10:00:010.00000 ");
    EXPECT_EQ(dec({0, 1, 10.0, 0.0194444}), "00:01:10.00000 ");
    EXPECT_EQ(dec({0, 1, 59.999996, 0.0333333}), "00:01:60.00000 ");
}

TEST(BraceGroupPosition, UnsetValuePrintsZeroParts)
{
    const WC_HMS unset{0, 0, 0.0, HUGE_VAL};
    EXPECT_EQ(ra(unset), " 00:00:00.00000 ");
    EXPECT_EQ(dec(unset), "00:00:00.00000 ");
}

TEST(BraceGroupPosition, WholePartsWiderThanTwoDigits)
{
    EXPECT_EQ(dec({123, 5, 1.5, -123.08375}), "-123:05:01.50000 ");
}

} // namespace
