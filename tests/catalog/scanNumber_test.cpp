// Numbers read from field texts must match what sscanf's "%d", "%lf" and
// "%f" read: the same texts accepted, the same values.
#include "scanNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void compareWithScanf(const std::string& text)
{
    SCOPED_TRACE("[" + text + "]");
    double d1 = -7, d2 = -7;
    EXPECT_EQ(scanDouble(text.c_str(), d1), std::sscanf(text.c_str(), "%lf", &d2) == 1);
    EXPECT_TRUE(sameDouble(d1, d2));
    float f1 = -7, f2 = -7;
    EXPECT_EQ(scanFloat(text.c_str(), f1), std::sscanf(text.c_str(), "%f", &f2) == 1);
    EXPECT_TRUE(sameFloat(f1, f2));
    int i1 = -7, i2 = -7;
    EXPECT_EQ(scanInt(text.c_str(), i1), std::sscanf(text.c_str(), "%d", &i2) == 1);
    EXPECT_EQ(i1, i2);
}

TEST(ScanNumber, HandPickedTexts)
{
    const char* texts[] = {"", " ", "7", "  -7.5e2x", "+.5", ".", "-", "1e", "1e+", "100ergs", "0x",
        "-0x", "0X g", "0x.", "0x.8", "0x1p3", "0xp3", "00x", "1e-0x", "nan", "-nan(12)", "inf",
        "infinit", "Infinity", "infix", "-INFIN", "infx", "in", "1,5", "\v 5", "4e-320", "1e5000",
        "-1e-5000", "3.4e39", "12abc", "3.7", "2147483647", "2147483648", "-2147483649",
        "99999999999999999999", "-99999999999999999999", "0x10", "+-1", "--1", "1.5.5"};
    for (const char* text : texts)
        compareWithScanf(text);
}

TEST(ScanNumber, RandomTextsOfNumberFragments)
{
    const char* const fragments[] = {"0", "1", "9", "x", "X", ".", "e", "E", "+", "-", "p", "P",
        "inf", "INF", "infinity", "infi", "nity", "nan", "NaN", "(", ")", " ", "\t", "a", "b", "f",
        "g", "y", "i", "n", "t"};
    std::mt19937 rng(20240517);
    std::uniform_int_distribution<int> length(0, 6);
    std::uniform_int_distribution<int> pick(0, sizeof fragments / sizeof fragments[0] - 1);
    for (int n = 0; n < 30000; ++n) {
        std::string text;
        for (int i = length(rng); i > 0; --i)
            text += fragments[pick(rng)];
        compareWithScanf(text);
        if (HasFailure())
            break;
    }
}

TEST(ScanNumber, NullReadsNothing)
{
    double d = 1;
    float f = 1;
    int i = 1;
    EXPECT_FALSE(scanDouble(nullptr, d));
    EXPECT_FALSE(scanFloat(nullptr, f));
    EXPECT_FALSE(scanInt(nullptr, i));
    EXPECT_EQ(d, 1);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(i, 1);
}

} // namespace
