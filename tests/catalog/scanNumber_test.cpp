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

// Compares bit patterns rather than values, so 0.0 and -0.0 count as different while any two NaNs
// count as the same; plain == would call 0.0 and -0.0 equal and every NaN unequal to itself.
bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameFloat(float a, float b)
{
    // The NaN test comes first because NaNs with different sign or payload bits would fail the
    // memcmp.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Every output starts at -7 on both sides, so when sscanf assigns nothing the reader under test
// must also leave its output untouched.
void compareWithScanf(const std::string& text)
{
    // The brackets make leading and trailing white space visible in a failure message.
    SCOPED_TRACE("[" + text + "]");
    double d1 = -7, d2 = -7;
    // sscanf returns EOF, not 0, for "" or an all-blank text; comparing with 1 folds both results
    // into false.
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
    // Many of these texts have a start that looks like a number but does not complete one, such as
    // "1e+", "0x." or "infinit". The tests check only that the readers agree with sscanf's outcome
    // on them.
    const char* texts[] = {"", " ", "7", "  -7.5e2x", "+.5", ".", "-", "1e", "1e+", "100ergs", "0x",
        "-0x", "0X g", "0x.", "0x.8", "0x1p3", "0xp3", "00x", "1e-0x", "nan", "-nan(12)", "inf",
        "infinit", "Infinity", "infix", "-INFIN", "infx", "in", "1,5", "\v 5", "4e-320", "1e5000",
        "-1e-5000", "3.4e39", "12abc", "3.7", "2147483647", "2147483648", "-2147483649",
        "99999999999999999999", "-99999999999999999999", "0x10", "+-1", "--1", "1.5.5",
        // Integers beyond 2^53, halfway cases and the ends of 64 bits among them.
        "9007199254740993", "9007199254740995", "-9007199254740993", "5853498713190525697",
        "9223372036854775807", "9223372036854775808", "9223372036854776832", "9223372036854776833",
        "-9223372036854776833", "9999999999999999999", "09999999999999999999",
        "18446744073709551615", "5853498713190525697.", "5853498713190525697.0",
        "5853498713190525697x"};
    for (const char* text : texts)
        compareWithScanf(text);
}

TEST(ScanNumber, RandomTextsOfNumberFragments)
{
    // Whole words and pieces of them ("infi" with "nity", "i", "n", "t") let random joins spell
    // complete or broken infinity and NaN words; "x", "p" and "e" build hex and exponent forms.
    const char* const fragments[] = {"0", "1", "9", "x", "X", ".", "e", "E", "+", "-", "p", "P",
        "inf", "INF", "infinity", "infi", "nity", "nan", "NaN", "(", ")", " ", "\t", "a", "b", "f",
        "g", "y", "i", "n", "t"};
    // A fixed seed makes each run draw the same texts, so a failure can be repeated.
    std::mt19937 rng(20240517);
    std::uniform_int_distribution<int> length(0, 6);
    // The upper bound is the fragment count minus one: 31 fragments give indices 0 to 30.
    std::uniform_int_distribution<int> pick(0, sizeof fragments / sizeof fragments[0] - 1);
    for (int n = 0; n < 30000; ++n) {
        std::string text;
        for (int i = length(rng); i > 0; --i)
            text += fragments[pick(rng)];
        compareWithScanf(text);
        // Stops at the first failing text so that one mismatch does not repeat itself thousands of
        // times in the output.
        if (HasFailure())
            break;
    }
}

// Long digit runs and points test the exact value of the plain reading,
// and where it ends.
TEST(ScanNumber, PlainDecimalsReadAsScanfReadsThem)
{
    std::mt19937 rng(20261215);
    // pick doubles as a chance source: pick == 0 happens 1 time in 10, pick < 3 happens 3 in 10.
    std::uniform_int_distribution<int> length(1, 24), digit(0, 9), pick(0, 9);
    const char* const after[] = {"", ":", " 5", ".", "e", "x", "-", "\t"};
    for (int n = 0; n < 30000; ++n) {
        std::string text = pick(rng) == 0 ? " " : "";
        // A minus comes 10% of the time; a plus comes 10% of the remaining 90%, which is 9%.
        text += pick(rng) == 0 ? "-" : (pick(rng) == 0 ? "+" : "");
        const int digits = length(rng);
        // Position 0 puts the point before the first digit, as in ".5".
        const int point = pick(rng) < 3 ? -1 : std::uniform_int_distribution<int>(0, digits)(rng);
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                text += '.';
            // Forcing zeros 20% of the time gives a '0' chance of 0.2 + 0.8 × 0.1 = 0.28, which
            // makes leading and trailing zero runs common.
            text += static_cast<char>('0' + (pick(rng) < 2 ? 0 : digit(rng)));
        }
        // pick ranges over 0..9, so % 8 maps 8 to 0 and 9 to 1: "" and ":" each come 20% of the
        // time, the others 10% each.
        text += after[pick(rng) % 8];
        SCOPED_TRACE("[" + text + "]");
        compareWithScanf(text);
        double plain = -7, scanned = -7;
        const char* end = nullptr;
        int used = 0;
        // The plain reading may decline a text; only when it accepts one must its value and its
        // end match sscanf's. %n stores the count of characters consumed and does not add to the
        // return value, which stays 1.
        if (scanPlainDecimal(text.c_str(), plain, end)) {
            ASSERT_EQ(std::sscanf(text.c_str(), "%lf%n", &scanned, &used), 1);
            EXPECT_TRUE(sameDouble(plain, scanned));
            // For "12.5:" both readers must stop before the colon, at offset 4.
            EXPECT_EQ(end - text.c_str(), used);
        }
        if (HasFailure())
            break;
    }
}

TEST(ScanNumber, SexagesimalTextsReadAsScanfReadsThem)
{
    // ":" is listed twice so that separators come up more often.
    const char* const fragments[] = {"0", "1", "7", "59", "12.5", "1234567890", ":", ":", " ", "\t",
        "-", "+", ".", "e", "x", "inf", "a"};
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> length(0, 8);
    std::uniform_int_distribution<int> pick(0, sizeof fragments / sizeof fragments[0] - 1);
    for (int n = 0; n < 30000; ++n) {
        std::string text;
        for (int i = length(rng); i > 0; --i)
            text += fragments[pick(rng)];
        SCOPED_TRACE("[" + text + "]");
        double w1 = -7, w2 = -7, s1 = -7, s2 = -7;
        int m1 = -7, m2 = -7;
        // Each "%*[: ]" needs at least one colon or space. "1\t2" therefore stops after the first
        // number with a count of 1, while "1 \t2" gives 2 because %d skips the tab itself. The
        // count must match for every result: 0 to 3 items, or EOF.
        EXPECT_EQ(scanSexagesimal(text.c_str(), w1, m1, s1),
            std::sscanf(text.c_str(), "%lf%*[: ]%d%*[: ]%lf", &w2, &m2, &s2));
        EXPECT_TRUE(sameDouble(w1, w2));
        EXPECT_EQ(m1, m2);
        EXPECT_TRUE(sameDouble(s1, s2));
        if (HasFailure())
            break;
    }
}

// An id or a value is a number only when nothing but white space follows
// it: designations such as 3C 273 begin with one.
TEST(ScanNumber, WholeTextsAreNumbersOnlyWithNothingAfter)
{
    struct Case {
        const char* text;
        bool whole;
        double value;
    };
    // "1e5000" overflows to HUGE_VAL and still counts as whole; the carriage return in "\t7.0\r\n"
    // counts as trailing white space.
    const Case cases[] = {
        {"7", true, 7},
        {" 07 ", true, 7},
        {"\t7.0\r\n", true, 7},
        {"-2.5e1", true, -25},
        {"0x10", true, 16},
        {"1e5000", true, HUGE_VAL},
        {"Infinity", true, HUGE_VAL},
        {"7abc", false, 0},
        {"3C 273", false, 0},
        {"2MASS J0001", false, 0},
        {"7 7", false, 0},
        {"1e", false, 0},
        {"0x", false, 0},
        {"infinit", false, 0},
        {"1,5", false, 0},
        {"", false, 0},
        {" ", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "]");
        double value = -7;
        EXPECT_EQ(scanWholeDouble(c.text, value), c.whole);
        // A refused text must leave the value at -7, even when it starts with a number, as "7abc"
        // does.
        EXPECT_EQ(value, c.whole ? c.value : -7);
    }
    // NaN is checked apart from the table because EXPECT_EQ on NaN always fails.
    double nan = 0;
    EXPECT_TRUE(scanWholeDouble(" nan ", nan));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(ScanNumber, NullReadsNothing)
{
    double d = 1;
    float f = 1;
    int i = 1;
    // A null text makes each reader return false without writing its output, as the checks below
    // show.
    EXPECT_FALSE(scanDouble(nullptr, d));
    EXPECT_FALSE(scanWholeDouble(nullptr, d));
    EXPECT_FALSE(scanFloat(nullptr, f));
    EXPECT_FALSE(scanInt(nullptr, i));
    EXPECT_EQ(d, 1);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(i, 1);
}

} // namespace
