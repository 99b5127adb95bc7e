// The exact order of written numbers, and the double comparisons it breaks
// ties of.
#include "writtenNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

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
        {"1e+", "1", 0}, // no digits: the exponent is no part of the number
        {"1e-0000000000000000000000000005", "0.00001", 0},
        {longOne.c_str(), longTwo.c_str(), -1},
        {paddedOne.c_str(), "1", 0},
        // Not decimals written out: the doubles stand.
        {"1e1234567890123456789", "2e1234567890123456789", 0},
        {"inf", "1e400", 0},
        {"nan", "7", 0},
        {"0x10", "16.5", 0},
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

} // namespace
