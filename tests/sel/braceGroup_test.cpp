// Position values in the brace groups: "%s%2.2d:%2.2d:%s%.5f " with the
// sign text and the zero text.
#include "braceGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Writes v with kRaPositiveSign as the text for a value that is not negative; the tests expect
// that text to be a space, as in " 10:00:00.00000 ".
std::string ra(const WC_HMS& v)
{
    std::string out;
    appendSexagesimal(out, v, kRaPositiveSign);
    return out;
}

// Same as ra() but with kDecPositiveSign, which the tests show adds nothing before a positive
// value: "05:04:03.20000 ".
std::string dec(const WC_HMS& v)
{
    std::string out;
    appendSexagesimal(out, v, kDecPositiveSign);
    return out;
}

// The sign follows the val field alone, not hours: {1, 0, 0.0, -1.0} writes "-01:00:00.00000 "
// although hours is 1.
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

// HUGE_VAL is not below zero, so the positive sign text is used and the zero hours and minutes
// print as "00".
TEST(BraceGroupPosition, UnsetValuePrintsZeroParts)
{
    const WC_HMS unset{0, 0, 0.0, HUGE_VAL};
    EXPECT_EQ(ra(unset), " 00:00:00.00000 ");
    EXPECT_EQ(dec(unset), "00:00:00.00000 ");
}

// %2.2d sets a minimum of two digits, not a maximum, so 123 degrees is written whole.
TEST(BraceGroupPosition, WholePartsWiderThanTwoDigits)
{
    EXPECT_EQ(dec({123, 5, 1.5, -123.08375}), "-123:05:01.50000 ");
}

// What the format itself writes, to hold the written text against.
std::string byFormat(const WC_HMS& v, const char* positiveSign)
{
    // 512 bytes leave ample room for the widest text the cases below produce, such as two INT_MAX
    // parts or seconds of 5e15.
    char text[512];
    // The same two choices as in the tests above: the sign from val < 0 and the zero text from sec
    // < 10, both taken before any rounding.
    std::snprintf(text, sizeof text, "%s%2.2d:%2.2d:%s%.5f ", v.val < 0 ? "-" : positiveSign,
        v.hours, v.min, v.sec < 10 ? "0" : "", v.sec);
    return text;
}

// 0.015625 is 1/64, exact in binary and halfway between 0.01562 and 0.01563, so it rounds to the
// even 2. One step above it with nextafter, it rounds up to 0.01563.
TEST(BraceGroupPosition, SecondsRoundAsTheFormatRoundsThem)
{
    // Halfway cases of the binary value go to the even last digit; values
    // just beside them go their own way; carries reach the whole seconds.
    const struct {
        double sec;
        const char* text;
    } cases[] = {
        {0.015625, "00:00:00.01562 "},
        {0.046875, "00:00:00.04688 "},
        {12.015625, "00:00:12.01562 "},
        {59.984375, "00:00:59.98438 "},
        {std::nextafter(0.015625, 1.0), "00:00:00.01563 "},
        {std::nextafter(0.046875, 0.0), "00:00:00.04687 "},
        {9.999995, "00:00:010.00000 "},
        {9.999994999, "00:00:09.99999 "},
        {59.999999, "00:00:60.00000 "},
        {0.000004999, "00:00:00.00000 "},
        {5e-300, "00:00:00.00000 "},
        {1e9 + 0.123456, "00:00:1000000000.12346 "},
    };
    for (const auto& c : cases) {
        // Only sec changes; val 1.0 keeps the sign text empty, so each expected text starts at the
        // hours.
        const WC_HMS v{0, 0, c.sec, 1.0};
        EXPECT_EQ(dec(v), c.text) << c.sec;
        // Each case is also held against byFormat, so a wrong expected text and a wrong writer
        // cannot hide each other.
        EXPECT_EQ(dec(v), byFormat(v, kDecPositiveSign)) << c.sec;
    }
}

TEST(BraceGroupPosition, ValuesOutsideTheUsualRangeAreWrittenAsTheFormatWritesThem)
{
    // -0.0 is below 10 and gets the "0" before "-0.00000". NaN and HUGE_VAL fail sec < 10 and get
    // no zero text. Negative hours or minutes print their own "-" through %2.2d.
    const WC_HMS cases[] = {
        {0, 0, -0.0, 1.0},
        {0, 0, -1.5, -1.0},
        {0, 0, NAN, 1.0},
        {0, 0, HUGE_VAL, 1.0},
        {0, 0, 5e15, 1.0},
        {-3, 7, 1.0, -3.1},
        {4, -7, 1.0, 4.1},
        {2147483647, 2147483647, 1.0, 1.0},
    };
    for (const auto& v : cases) {
        EXPECT_EQ(ra(v), byFormat(v, kRaPositiveSign)) << v.sec;
        EXPECT_EQ(dec(v), byFormat(v, kDecPositiveSign)) << v.sec;
    }
}

TEST(BraceGroupPosition, RandomPositionsMatchTheFormat)
{
    // A fixed seed makes every run draw the same 200000 positions.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> seconds(0.0, 60.0);
    for (int i = 0; i < 200000; ++i) {
        const double sec
            = i % 2 == 0 ? seconds(rng) : std::ldexp(static_cast<double>(rng() % 3840), -6);
        const WC_HMS v{static_cast<int>(rng() % 360), static_cast<int>(rng() % 60), sec,
            rng() % 2 == 0 ? 1.0 : -1.0};
        // ASSERT stops at the first mismatch rather than reporting thousands of them.
        ASSERT_EQ(ra(v), byFormat(v, kRaPositiveSign)) << sec;
    }
}

} // namespace
