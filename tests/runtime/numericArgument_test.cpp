/*
 * Checks the three ways numericArgument.h reads a number from text, and how NumericArguments turns
 * program arguments into values or into a single ProgramFailure. decimalNumber gets texts that
 * stop early, spell words or hexadecimal, or overflow. readFiniteNumber runs on each text under
 * each NumberText reading. NumericArguments is built over a fake argv, and its failures are caught
 * as "<status> <text>" strings.
 */
#include "numericArgument.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(DecimalNumber, ReadsTheLeadingDecimalNumber)
{
    struct Case {
        const char* text;
        double value;
    };
    // Words, hexadecimal and a bare sign or dot give 0. An exponent with no digits is dropped, so
    // "1e+" gives 1. Overflow gives HUGE_VAL rather than a refusal.
    const Case cases[] = {
        {"12.5", 12.5},
        {"abc", 0},
        {"3xyz", 3},
        {"  -2.5e1z", -25},
        {"1e", 1},
        {"1e+", 1},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},
        {"-", 0},
        {"", 0},
        {"+7", 7},
        {"1.5E+2", 150},
        {"0x10", 0},
        {"inf", 0},
        {"nan", 0},
        {"1e400", HUGE_VAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decimalNumber(c.text), c.value) << '"' << c.text << '"';
}

// What each reading makes of one text: a value, or a refusal (no finite
// number).
struct ReadingCase {
    const char* text;
    NumberText how;
    bool finite;
    double value; // when finite
};

// Under integer, a leading space or a second sign is refused. Reading stops at the first
// non-digit, so "1e999" and "1.5" both give 1. Out-of-range text is held at INT_MAX or INT_MIN.
// Under standard, "1e39" is finite as a double.
const ReadingCase kReadings[] = {
    // standard: what strtod reads
    {"2.5", NumberText::standard, true, 2.5},
    {"0x10", NumberText::standard, true, 16},
    {" 3abc", NumberText::standard, true, 3},
    {"abc", NumberText::standard, true, 0},
    {"", NumberText::standard, true, 0},
    {"inf", NumberText::standard, false, 0},
    {"-Infinity", NumberText::standard, false, 0},
    {"nan", NumberText::standard, false, 0},
    {"1e999", NumberText::standard, false, 0},
    {"1e39", NumberText::standard, true, 1e39},
    // decimal: words and hexadecimal read as 0, only overflow is refused
    {"2.5", NumberText::decimal, true, 2.5},
    {"0x10", NumberText::decimal, true, 0},
    {"inf", NumberText::decimal, true, 0},
    {"nan", NumberText::decimal, true, 0},
    {"1e999", NumberText::decimal, false, 0},
    {"-1e400", NumberText::decimal, false, 0},
    // integer: a digit first (after a sign), then what strtol reads
    {"2", NumberText::integer, true, 2},
    {"2abc", NumberText::integer, true, 2},
    {"1e999", NumberText::integer, true, 1},
    {"1.5", NumberText::integer, true, 1},
    {"+4", NumberText::integer, true, 4},
    {"-3", NumberText::integer, true, -3},
    {"0", NumberText::integer, true, 0},
    {"99999999999", NumberText::integer, true, INT_MAX},
    {"-99999999999", NumberText::integer, true, INT_MIN},
    {"x", NumberText::integer, false, 0},
    {"nan", NumberText::integer, false, 0},
    {"inf", NumberText::integer, false, 0},
    {"", NumberText::integer, false, 0},
    {"-", NumberText::integer, false, 0},
    {"+-2", NumberText::integer, false, 0},
    {" 2", NumberText::integer, false, 0},
    {".5", NumberText::integer, false, 0},
};

TEST(ReadFiniteNumber, EachReadingOfEachText)
{
    for (const ReadingCase& c : kReadings) {
        // A refused text must leave value as it was, so -42 is expected back whenever finite is
        // false.
        double value = -42;
        EXPECT_EQ(readFiniteNumber(c.text, c.how, value), c.finite)
            << '"' << c.text << "\" as " << static_cast<int>(c.how);
        EXPECT_EQ(value, c.finite ? c.value : -42)
            << '"' << c.text << "\" as " << static_cast<int>(c.how);
    }
}

// The arguments of a program: argv[0] is its name.
struct Argv {
    // texts_ takes the strings before any pointer is taken and is never resized afterwards, so
    // each pointer into it stays valid. The trailing null ends the list as in a real argv.
    explicit Argv(std::vector<std::string> texts)
        : texts_(std::move(texts))
    {
        for (std::string& t : texts_)
            pointers_.push_back(&t[0]);
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// Index 0 is empty because argv[0] is the program name, not a numbered argument.
const char* const kNames[] = {"", "slit width", "number of masks"};

// "<status> <text>" of the failure that call raises, or "accepted".
template <typename Call> std::string outcome(Call call)
{
    try {
        call();
    } catch (const ProgramFailure& f) {
        return std::to_string(f.status()) + " " + f.what();
    }
    return "accepted";
}

TEST(NumericArguments, GiveTheValueOrTheOneRefusal)
{
    Argv argv({"program", "1e39", "2.9"});
    // 254 and "ERROR " return as the failure's status and message prefix, as the expected texts
    // below show.
    const NumericArguments logged{argv.get(), kNames, NumberText::standard, 254, "ERROR "};
    EXPECT_EQ(logged.finite(1), 1e39);
    EXPECT_EQ(logged.truncated(2), 2);
    // 1e39 is a finite double but lies beyond the float range, so finiteFloat refuses what finite
    // accepted.
    EXPECT_EQ(outcome([&] { logged.finiteFloat(1); }),
        "254 ERROR PAR 1 (slit width) is not a finite number: 1e39");

    Argv nan({"program", "2", "nan"});
    const NumericArguments plain{nan.get(), kNames, NumberText::standard, 1, ""};
    EXPECT_EQ(plain.finiteFloat(1), 2.0f);
    EXPECT_EQ(outcome([&] { plain.truncated(2); }),
        "1 PAR 2 (number of masks) is not a finite number: nan");
    // finite and finiteFloat refuse a NaN argument with the same status and text.
    EXPECT_EQ(outcome([&] { plain.finite(2); }), outcome([&] { plain.finiteFloat(2); }));
}

TEST(NumericArguments, TruncateTowardZeroWithinTheIntRange)
{
    Argv argv({"program", "-2.9", "1e300"});
    const NumericArguments numbers{argv.get(), kNames, NumberText::decimal, 1, ""};
    EXPECT_EQ(numbers.truncated(1), -2);
    // 1e300 is held at INT_MAX instead of overflowing the int.
    EXPECT_EQ(numbers.truncated(2), INT_MAX);
}

} // namespace
