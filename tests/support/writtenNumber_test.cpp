// The exact order of written numbers, and the double comparisons it breaks
// ties of.
#include "writtenNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "scanNumber.h"

namespace {

struct OrderCase {
    const char* a;
    const char* b;
    int order;
};

TEST(WrittenNumbers, OrderOfTheNumbersWritten)
{
    const std::string manyZeros(100000, '0');
    const std::string longOne = "1" + manyZeros + "1";
    const std::string longTwo = "1" + manyZeros + "2";
    const std::string paddedOne = manyZeros + "1." + manyZeros;
    const OrderCase cases[] = {
        {"5853498713190525697", "5853498713190525696", 1},
        {"5853498713190525696", "5853498713190525697", -1},
        {"5853498713190526000", "5853498713190525697", 1},
        {"5853498713190525697", "5853498713190525697", 0},
        {"05853498713190525696", "5853498713190525696", 0},
        {"5853498713190525697", "5.853498713190525697e18", 0},
        {"5853498713190525697", "58534987131905256970e-1", 0},
        {"5853498713190525697.0001", "5853498713190525697", 1},
        {"7", "07", 0},
        {"7", "7.0", 0},
        {"7", "7.", 0},
        {"7", "0.7e1", 0},
        {"7", "+7", 0},
        {" 7 ", "7", 0},
        {"7", "70", -1},
        {"70", "7e1", 0},
        {".5", "0.50", 0},
        {"0.05", "5e-2", 0},
        {"0.05", "0.5", -1},
        {"-0", "0", 0},
        {"-0.0", "+0e5", 0},
        {"-1e-400", "0", -1},
        {"1e-400", "0", 1},
        {"1e-400", "2e-400", -1},
        {"1e400", "2e400", -1},
        {"-1e400", "-2e400", 1},
        {"-5853498713190525697", "-5853498713190525696", -1},
        {"-3", "2", -1},
        // An x after digits other than a leading 0 only ends the number.
        {"5853498713190525697x", "5853498713190525697", 0},
        {"5853498713190525697x", "5853498713190525696", 1},
        {"5853498713190525697X1", "5853498713190525697", 0},
        {"7x", "7", 0},
        {"00x10", "0", 0},
        {"0.0x5", "0", 0},
        {"1e+", "1", 0}, // no digits: the exponent is no part of the number
        {"1e-0000000000000000000000000005", "0.00001", 0},
        {longOne.c_str(), longTwo.c_str(), -1},
        {paddedOne.c_str(), "1", 0},
        // Not decimals written out: the doubles stand.
        {"1e1234567890123456789", "2e1234567890123456789", 0},
        {"inf", "1e400", 0},
        {"nan", "7", 0},
        {"0x10", "16.5", 0},
        {" -0X10", "-16.5", 0},
        {"abc", "7", 0},
        {nullptr, "7", 0},
        {"7", nullptr, 0},
    };
    for (const OrderCase& c : cases) {
        const std::string a = c.a != nullptr ? std::string(c.a).substr(0, 40) : "null";
        const std::string b = c.b != nullptr ? std::string(c.b).substr(0, 40) : "null";
        SCOPED_TRACE(a + " against " + b);
        EXPECT_EQ(compareWrittenNumbers(c.a, c.b), c.order);
        EXPECT_EQ(compareWrittenNumbers(c.b, c.a), -c.order);
    }
}

// Only equal doubles are looked at again: whatever the texts, doubles that
// differ keep their order.
TEST(WrittenNumbers, DoublesThatDifferKeepTheirAnswer)
{
    EXPECT_TRUE(writtenBelow(1.0, "9", 2.0, "1"));
    EXPECT_FALSE(writtenBelow(2.0, "1", 1.0, "9"));
    EXPECT_FALSE(writtenEqual(1.0, "7", 2.0, "7"));
    EXPECT_TRUE(writtenBelow(5.0, "5", 5.0, "5.0000000000000000000001"));
    EXPECT_TRUE(writtenEqual(7.0, "07", 7.0, "7.0"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(writtenEqual(nan, "nan", nan, "nan"));
    EXPECT_FALSE(writtenBelow(nan, "nan", 1.0, "1"));
}

// Where two texts read as one double, the forms not read digit by digit
// stand for that double, or for an infinity beyond every written number.
TEST(WrittenNumbers, TextsOfOneDouble)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::ldexp(1.0, -1074);
    const std::string tinyExact
        = "4.94065645841246544176568792868221372365059802614324764425585682500675"
          "507270208751865299836361635992379796564695445717730926656710355939796"
          "398774796010781878126300713190311404527845817167848982103688718636056"
          "998730723050006387409153564984387312473397273169615140031715385398074"
          "126238565591171026658556686768187039560310624931945271591492455329305"
          "456544401127480129709999541931989409080416563324524757147869014726780"
          "159355238611550134803526493472019379026810710749170333222684475333572"
          "083243193609238289345836806010601150616980975307834227731832924790498"
          "252473077637592724787465608477820373446969953364701797267771758512566"
          "055119913150489110145103786273816725095583738973359899366480994116420"
          "5702637090279242767544565229087538682506419718265533447265625e-324";
    const char* const dblMaxExact
        = "1797693134862315708145274237317043567980705675258449965989174768031"
          "5726078002853876058955863276687817154045895351438246423432132688946"
          "4182768467546703537516986049910576551282076245490090389328944075868"
          "5084551339423045832369032229481658085593321233482747978262041447231"
          "68738177180919299881250404026184124858368";
    const double largestSubnormal = std::ldexp(1.0, -1022) - tiny;
    struct SameDoubleCase {
        double d;
        const char* a;
        const char* b;
        int order;
    };
    const SameDoubleCase cases[] = {
        {inf, "1e400", "inf", -1},
        {inf, "inf", "2e400", 1},
        {inf, "1e400", "2e400", -1},
        {inf, "inf", "1e1234567890123456789", 0},
        {-inf, "-inf", "-1e400", -1},
        {-inf, "-1e400", "-2e400", 1},
        {16.0, "0x10", "16", 0},
        {16.0, "0x10", "16.0000000000000000001", -1},
        {16.0, "0x1p4", "15.9999999999999999999", 1},
        {0.0, "0x0", "-0", 0},
        {0.0, "-0x0", "1e-400", -1},
        {0.0, "1e-1234567890123456789", "-1e-400", 1},
        {0.0, "1e-1234567890123456789", "0", 0},
        {tiny, "0x1p-1074", tinyExact.c_str(), 0},
        {tiny, "0x1p-1074", "4.9406564584124654e-324", 1},
        {tiny, "0x1p-1074", "4.9406564584124655e-324", -1},
        {0.1, "0x1.999999999999ap-4", "0.1", 1},
        {0.1, "0x1.999999999999ap-4", "0.1000000000000000055511151231257827021181583404541015625",
            0},
        {-0.1, "-0x1.999999999999ap-4", "-0.1", -1},
        {std::numeric_limits<double>::max(), "0x1.fffffffffffffp1023", dblMaxExact, 0},
        {std::numeric_limits<double>::max(), "0x1.fffffffffffffp1023", "1.797693134862315708e308",
            1},
        {std::numeric_limits<double>::max(), "0x1.fffffffffffffp1023", "1.797693134862315709e308",
            -1},
        {largestSubnormal, "0x0.fffffffffffffp-1022", "2.2250738585072008e-308", 1},
        {largestSubnormal, "0x0.fffffffffffffp-1022", "2.2250738585072009e-308", -1},
        {std::nan(""), "nan", "7", 0},
    };
    for (const SameDoubleCase& c : cases) {
        SCOPED_TRACE(std::string(c.a).substr(0, 40) + " against " + std::string(c.b).substr(0, 40));
        EXPECT_EQ(compareSameDouble(c.d, c.a, c.b), c.order);
        EXPECT_EQ(compareSameDouble(c.d, c.b, c.a), -c.order);
    }
}

// A hexadecimal text stands for its double exactly: equal to the double's
// full decimal expansion (as the C library prints it), whatever its range.
TEST(WrittenNumbers, HexadecimalTextIsItsDoubleExactly)
{
    std::mt19937_64 rng(5);
    std::vector<double> values = {0.0, -0.0, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
        std::ldexp(1.0, -1022) - std::numeric_limits<double>::denorm_min(), 1.0, 0.1, -2.5e-300};
    while (values.size() < 3000) {
        const uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            values.push_back(d);
    }
    for (double d : values) {
        char hex[64];
        std::snprintf(hex, sizeof hex, "%a", d);
        std::vector<char> exact(1100);
        std::snprintf(exact.data(), exact.size(), "%.800e", d);
        SCOPED_TRACE(hex);
        EXPECT_EQ(compareSameDouble(d, hex, exact.data()), 0);
        // One unit in the last of 800 digits tells them apart.
        std::string above(exact.data());
        above.insert(above.find('e'), "1");
        EXPECT_EQ(compareSameDouble(d, hex, above.c_str()), std::signbit(d) ? 1 : -1);
    }
}

// The texts a number reader may meet, the awkward ones above all: awkward
// forms that read as one double, ids that round together, and forms next
// to them.
const char* const kAwkwardNumbers[] = {"1e400", "inf", "2e400", "INFINITY", "-1e400", "-inf",
    "-2e400", "1e1234567890123456789", "2e1234567890123456789", "-1e1234567890123456789",
    "1e-1234567890123456789", "-1e-1234567890123456789", "1e-400", "-1e-400", "0", "-0", "0x0",
    "-0x0", "0x10", "16", "16.000000000000000000001", "15.99999999999999999999", "0x1p4", "1",
    "0x1.00000000000001p0", "1.00000000000000001", "0.99999999999999999", "0x1p-1074",
    "4.9406564584124654e-324", "2.4703282292062328e-324", "1.7976931348623157e308",
    "1.7976931348623159e308", "0x1.fffffffffffffp1023", "0xffffffffffffffffffffp0",
    "1208925819614629174706175", "5853498713190525697", "5853498713190525697x",
    "5853498713190525696", "5853498713190526000", "5853498713190525695", "5.853498713190525695e18",
    "05853498713190525698", "-5853498713190525697", "-5853498713190525696", "7", "07", "7.0", "7x"};

// writtenBelow is a strict weak order over all of them: no text below
// itself, never both ways, and both being below and being tied carry over.
TEST(WrittenNumbers, BelowIsAStrictWeakOrder)
{
    struct Read {
        double value;
        const char* text;
    };
    std::vector<Read> numbers;
    for (const char* text : kAwkwardNumbers) {
        double value;
        ASSERT_TRUE(scanDouble(text, value)) << text;
        numbers.push_back({value, text});
    }
    auto below = [](const Read& x, const Read& y) {
        return writtenBelow(x.value, x.text, y.value, y.text);
    };
    auto tied = [&](const Read& x, const Read& y) { return !below(x, y) && !below(y, x); };
    for (const Read& a : numbers) {
        EXPECT_FALSE(below(a, a)) << a.text;
        for (const Read& b : numbers) {
            EXPECT_FALSE(below(a, b) && below(b, a)) << a.text << " " << b.text;
            EXPECT_EQ(writtenEqual(a.value, a.text, b.value, b.text), tied(a, b))
                << a.text << " " << b.text;
            for (const Read& c : numbers) {
                if (below(a, b) && below(b, c)) {
                    EXPECT_TRUE(below(a, c)) << a.text << " < " << b.text << " < " << c.text;
                }
                if (tied(a, b) && tied(b, c)) {
                    EXPECT_TRUE(tied(a, c)) << a.text << " = " << b.text << " = " << c.text;
                }
            }
        }
    }
}

// Numbers read whole compare as their texts do, the awkward ones and those at
// the ends of what can be held included; the others are not read whole. Each
// written out reads as itself.
TEST(WrittenNumbers, ExactNumbersOrderAsTheirTexts)
{
    std::vector<std::string> texts(std::begin(kAwkwardNumbers), std::end(kAwkwardNumbers));
    const char* const ends[]
        = {"1e2147483646", "2e2147483646", "0.1e-2147483648", "0.2e-2147483648", "-0.1e-2147483648",
            "0e99999999999", "9999999999999999999", "10000000000000000000", "1.000000000000000001",
            "1.000000000000000002", "1.0000000000000000000000", "-9.999999999999999999",
            "000123.4500e-3", "0.12345", "1234567890123456780000e-3"};
    texts.insert(texts.end(), std::begin(ends), std::end(ends));
    for (const std::string& a : texts) {
        ExactNumber x;
        if (!readExactNumber(a.c_str(), x))
            continue;
        char written[kExactTextSize];
        writeExactNumber(x, written);
        EXPECT_EQ(compareWrittenNumbers(written, a.c_str()), 0) << a << " " << written;
        for (const std::string& b : texts) {
            ExactNumber y;
            if (readExactNumber(b.c_str(), y)) {
                EXPECT_EQ(compareExactNumbers(x, y), compareWrittenNumbers(a.c_str(), b.c_str()))
                    << a << " " << b;
            }
        }
    }
    ExactNumber n;
    const char* const notRead[] = {"12345678901234567891", "1.0000000000000000001",
        "-100000000000000000010e-50", "1e2147483647", "0.01e-2147483648", "1e1234567890123456789",
        "inf", "nan", "0x10", "abc", ""};
    for (const char* text : notRead)
        EXPECT_FALSE(readExactNumber(text, n)) << text;
    EXPECT_FALSE(readExactNumber(nullptr, n));
    for (const char* text : {"1234567890123456789", "1.0000000000000000000000", "0e99999999999",
             "0.1e-2147483648", "1e2147483646"})
        EXPECT_TRUE(readExactNumber(text, n)) << text;
}

// A number near 0.58534987...e19 (or near another power of ten): a run of
// digits cut anywhere, its last digit changed at times, then written with
// zeros, a point, a sign and an exponent in any of their forms. Pairs of them
// often share most of their digits.
std::string nearbyNumber(std::mt19937& rng)
{
    const std::string run = "58534987131905256971234";
    auto pick = [&rng](size_t n) { return static_cast<int>(rng() % n); };
    std::string digits = run.substr(0, 1 + pick(run.size()));
    if (pick(3) == 0)
        digits.back() = static_cast<char>('0' + pick(10));
    if (pick(4) == 0)
        digits += std::string(1 + pick(3), '0');
    const long long scales[] = {19, 19, 19, 0, -7, 2147483647, -2147483647};
    const int before = pick(digits.size() + 1);
    const long long exponent = scales[pick(7)] - before;
    std::string text = pick(8) == 0 ? "-" : (pick(8) == 0 ? "+" : "");
    text += std::string(pick(4) == 0 ? 1 + pick(2) : 0, '0') + digits.substr(0, before);
    if (before < static_cast<int>(digits.size()) || pick(4) == 0)
        text += "." + digits.substr(before);
    if (exponent != 0 || pick(2) == 0)
        text += (pick(2) == 0 ? "e" : "E") + std::to_string(exponent);
    return text;
}

// Over generated texts that mostly differ in late digits, the numbers read
// whole order as the texts read digit by digit.
TEST(WrittenNumbers, ExactNumbersOrderAsGeneratedTexts)
{
    std::mt19937 rng(61);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i)
        texts.push_back(nearbyNumber(rng));
    long compared = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string& a = texts[rng() % texts.size()];
        const std::string& b = texts[rng() % texts.size()];
        ExactNumber x, y;
        if (!readExactNumber(a.c_str(), x) || !readExactNumber(b.c_str(), y))
            continue;
        ++compared;
        ASSERT_EQ(compareExactNumbers(x, y), compareWrittenNumbers(a.c_str(), b.c_str()))
            << a << " " << b;
    }
    // Most are short enough to be read whole.
    EXPECT_GT(compared, 80000);
}

TEST(WrittenNumbers, DoubleHoldsTheShortDecimalsOfItsRange)
{
    const char* const held[] = {"0", "-0.000", "7", "0.1", "12.345", "123456789012345",
        "1.23456789012345e298", "-9.99e-300", "0.000000000000000000001", "100000000000000000000"};
    const char* const notHeld[] = {"1234567890123456", "0.1000000000000001", "1e400", "1e-400",
        "1e-310", "0x10", "inf", "nan", "abc", "", "5853498713190525697"};
    for (const char* text : held)
        EXPECT_TRUE(doubleHoldsWritten(text)) << text;
    for (const char* text : notHeld)
        EXPECT_FALSE(doubleHoldsWritten(text)) << text;
    EXPECT_FALSE(doubleHoldsWritten(nullptr));
}

} // namespace
