/*
 * Checks the HMS sexagesimal type through each way in the tests use (text with an hours flag, a
 * double, hours/minutes/seconds parts, stream extraction) and each way out (str(), print() into a
 * caller's buffer, and stream insertion). Each table pairs an input with the value, parts and
 * printed forms expected; HUGE_VAL stands for an unset value. As the paired columns show,
 * show_sign(1) prints an explicit sign and two decimals of seconds instead of three. Absurd inputs
 * must still give a defined value and a printed form that fits HMS::kPrintedSize.
 */
#include "HMS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TextCase {
    const char* text;
    int hflag;
    double val; // HUGE_VAL: unset
    int dflag; // value of the flag after parsing, starting from -1
    const char* plain; // printed form, show_sign 0 (null: not checked)
    const char* signed_; // printed form, show_sign 1
};

// With hflag 1, a plain decimal number counts as degrees: "187.5" gives 187.5 / 15 = 12.5 hours
// and sets dflag to 1, and "10.5" gives 0.7. "187" without a point stays 187 hours with dflag
// untouched, and "12h30m" stops reading at the letter, giving 12.
const TextCase kTextCases[] = {
    {"12:30:45.5", 0, 12.0 + 30.0 / 60 + 45.5 / 3600, -1, "12:30:45.500", "+12:30:45.50"},
    {"12:30:45.5", 1, 12.0 + 30.0 / 60 + 45.5 / 3600, -1, "12:30:45.500", nullptr},
    {"12 30", 0, 12.5, -1, "12:30:00.000", nullptr},
    {"12 30 15", 0, 12.0 + 30.0 / 60 + 15.0 / 3600, -1, "12:30:15.000", nullptr},
    {"-12:30:00", 0, -12.5, -1, "-12:30:00.000", "-12:30:00.00"},
    {"-00:30:00", 0, -0.5, -1, "-00:30:00.000", "-00:30:00.00"},
    {"00:30:00", 0, 0.5, -1, "00:30:00.000", "+00:30:00.00"},
    {"187.5", 1, 12.5, 1, "12:30:00.000", nullptr},
    {"187", 1, 187.0, -1, nullptr, nullptr},
    {"10.5", 0, 10.5, -1, "10:30:00.000", nullptr},
    {"10.5", 1, 0.7, 1, nullptr, nullptr},
    {"12h30m", 0, 12.0, -1, "12:00:00.000", nullptr},
    {"", 0, HUGE_VAL, -1, nullptr, nullptr},
    {"abc", 0, HUGE_VAL, -1, nullptr, nullptr},
    {"abc", 1, HUGE_VAL, -1, nullptr, nullptr},
    {"  5:04:03.2", 0, 5.0 + 4.0 / 60 + 3.2 / 3600, -1, "05:04:03.200", "+05:04:03.20"},
};

TEST(HMSText, ParsesAndPrints)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string(c.text) + " hflag " + std::to_string(c.hflag));
        // Starts at -1 so that a constructor which leaves the flag alone can be told from one that
        // sets it.
        int dflag = -1;
        HMS h(c.text, c.hflag, &dflag);
        // Unset values are compared exactly, because EXPECT_NEAR against an infinity fails (inf -
        // inf is NaN).
        if (c.val == HUGE_VAL)
            EXPECT_EQ(h.val(), HUGE_VAL);
        else
            EXPECT_NEAR(h.val(), c.val, 1e-12);
        EXPECT_EQ(dflag, c.dflag);
        if (c.plain != nullptr) {
            EXPECT_EQ(h.str(), c.plain);
        }
        if (c.signed_ != nullptr) {
            // The signed form is checked after the plain one, on the same object, so both describe
            // one parsed value.
            h.show_sign(1);
            EXPECT_EQ(h.str(), c.signed_);
        }
    }
}

TEST(HMSText, PartsOfASexagesimalText)
{
    // The parts are magnitudes; the minus sign is kept only in sign().
    HMS h("-12:30:45.5");
    EXPECT_EQ(h.hours(), 12);
    EXPECT_EQ(h.min(), 30);
    EXPECT_EQ(h.sec(), 45.5);
    EXPECT_EQ(h.sign(), '-');
}

TEST(HMSText, NullTextIsZeroNotUnset)
{
    // A null text gives 0, whereas an empty text (see the table) leaves the value unset.
    HMS h(nullptr, 1);
    EXPECT_EQ(h.val(), 0.0);
}

TEST(HMSText, AbsurdValuesStayDefined)
{
    // Each would overflow a fixed seconds text or an int conversion.
    HMS hours("1e300:0:0");
    // The hours pass through unchanged even though they could not be held in an int.
    EXPECT_EQ(hours.val(), 1e300);
    HMS notANumber("nan");
    EXPECT_TRUE(std::isnan(notANumber.val()));
    HMS infinite(-HUGE_VAL);
    EXPECT_EQ(infinite.sign(), '-');
}

// Seconds too long for the 11 characters of the seconds text switch to
// exponent notation; the whole printed form then fits kPrintedSize, which
// the sanitizers check on a buffer of exactly that size.
struct AbsurdSeconds {
    const char* text;
    int showSign;
    const char* printed;
};

// The fixed seconds text is at most 11 characters: "9999999.999" fits, while 10000000 would need
// "10000000.000" (12) and switches to exponent form. With a sign shown there are two decimals, so
// "99999999.99" fits and 1e8 does not. In the last row the hours field is printed clamped to the
// int maximum.
const AbsurdSeconds kAbsurdSeconds[] = {
    {"1:2:1e300", 0, "01:02:1.000e+300"},
    {"-1:2:1e300", 1, "-01:02:1.000e+300"},
    {"1:2:-1e300", 0, "01:02:-1.000e+300"},
    {"1:2:9999999.999", 0, "01:02:9999999.999"}, // 11 characters: still fixed
    {"1:2:10000000", 0, "01:02:1.000e+07"},
    {"1:2:-999999.999", 0, "01:02:-999999.999"},
    {"1:2:-1000000", 0, "01:02:-1.000e+06"},
    {"1:2:99999999.99", 1, "+01:02:99999999.99"},
    {"1:2:1e8", 1, "+01:02:1.000e+08"},
    {"1e300:-2147483648:-1e300", 1, "+2147483647:-2147483648:-1.000e+300"},
};

TEST(HMSPrint, AbsurdSecondsAreBounded)
{
    for (const AbsurdSeconds& c : kAbsurdSeconds) {
        SCOPED_TRACE(c.text);
        HMS h(c.text);
        h.show_sign(c.showSign);
        EXPECT_EQ(h.str(), c.printed);
        std::vector<char> buf(HMS::kPrintedSize);
        h.print(buf.data());
        EXPECT_STREQ(buf.data(), c.printed);
    }
}

TEST(HMSValue, SignAndParts)
{
    HMS half(0.5);
    EXPECT_EQ(half.val(), 0.5);
    EXPECT_EQ(half.hours(), 0);
    EXPECT_EQ(half.min(), 30);
    // The conversion leaves a residue of about 3.6e-7 s in the seconds, which the three-decimal
    // rounding of str() hides.
    EXPECT_NEAR(half.sec(), 3.6e-7, 1e-9);
    EXPECT_EQ(half.str(), "00:30:00.000");

    // Negative zero keeps its minus sign, while positive zero gives '+'.
    HMS negZero(-0.0);
    EXPECT_EQ(negZero.sign(), '-');
    EXPECT_EQ(negZero.hours(), 0);
    EXPECT_EQ(negZero.min(), 0);
    EXPECT_NEAR(negZero.sec(), 3.6e-7, 1e-9);
    EXPECT_EQ(HMS(0.0).sign(), '+');

    // 0.0675 h is 4.05 min, so 4 minutes and 0.05 * 60 = 3 seconds.
    HMS dec(-5.0675);
    EXPECT_EQ(dec.sign(), '-');
    EXPECT_EQ(dec.hours(), 5);
    EXPECT_EQ(dec.min(), 4);
    EXPECT_NEAR(dec.sec(), 3.0, 1e-6);
    dec.show_sign(1);
    EXPECT_EQ(dec.str(), "-05:04:03.00");
}

TEST(HMSValue, DefaultIsUnset)
{
    HMS h;
    EXPECT_EQ(h.val(), HUGE_VAL);
    EXPECT_EQ(h.hours(), 0);
    EXPECT_EQ(h.min(), 0);
    EXPECT_EQ(h.sec(), 0.0);
}

struct PartsCase {
    double hours;
    int min;
    double sec;
    int hoursField;
    char sign;
    double val;
};

// The sign comes from the hours argument, including -0.0. The value is then hours magnitude plus
// minutes and seconds, negated: -3.9, 0, 36 gives -(3 + 36/3600) = -3.01.
const PartsCase kPartsCases[] = {
    {-12, 30, 0, 12, '-', -12.5},
    {12, 30, 0, 12, '+', 12.5},
    {12.5, 30, 0, 12, '+', 12.5}, // the fraction of hours is dropped
    {-0.0, 30, 0, 0, '-', -0.5},
    {0.0, 30, 0, 0, '+', 0.5},
    {-3.9, 0, 36, 3, '-', -3.01},
};

TEST(HMSParts, SignAndValue)
{
    for (const PartsCase& c : kPartsCases) {
        SCOPED_TRACE(c.hours);
        HMS h(c.hours, c.min, c.sec);
        EXPECT_EQ(h.hours(), c.hoursField);
        EXPECT_EQ(h.sign(), c.sign);
        EXPECT_NEAR(h.val(), c.val, 1e-12);
        // signbit also catches the -0.0 hours case, where only the sign bit carries the minus.
        EXPECT_EQ(std::signbit(h.val()), c.sign == '-');
    }
}

struct PrintCase {
    double sec;
    int showSign;
    const char* text;
};

// Rounding to three decimals happens before padding: 9.9996 becomes "10.000" with no leading zero,
// and 59.9996 becomes "60.000" without a carry into the minutes.
const PrintCase kPrintCases[] = {
    {5.0, 0, "01:02:05.000"},
    {9.9994, 0, "01:02:09.999"},
    {9.9996, 0, "01:02:10.000"}, // the leading 0 is decided on the rounded text
    {59.9996, 0, "01:02:60.000"}, // not carried into the minutes
    {9.99, 1, "+01:02:09.99"},
    {9.996, 1, "+01:02:10.00"},
    {0.0, 1, "+01:02:00.00"},
    {45.25, 0, "01:02:45.250"},
};

TEST(HMSPrint, SecondsText)
{
    for (const PrintCase& c : kPrintCases) {
        SCOPED_TRACE(c.text);
        HMS h(1, 2, c.sec);
        h.show_sign(c.showSign);
        EXPECT_EQ(h.str(), c.text);
        char buf[32];
        h.print(buf);
        EXPECT_STREQ(buf, c.text);
        std::ostringstream os;
        os << h;
        EXPECT_EQ(os.str(), c.text);
    }
}

struct StreamCase {
    const char* text;
    double val;
};

// Blanks around the colons are accepted, and a lone number is read as whole hours.
const StreamCase kStreamCases[] = {
    {"12:30:45.5", 12.0 + 30.0 / 60 + 45.5 / 3600},
    {"12 : 30 : 45", 12.0 + 30.0 / 60 + 45.0 / 3600}, {"  -00:30:00", -0.5},
    {"7", 7.0}, // parts not read count as 0
};

TEST(HMSStream, ReadsPartsLikeTheTextConstructor)
{
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.text);
        std::istringstream is(c.text);
        HMS h;
        is >> h;
        EXPECT_NEAR(h.val(), c.val, 1e-12);
        EXPECT_EQ(std::signbit(h.val()), c.val < 0);
    }
    std::istringstream is("12:30:45.5");
    HMS streamed;
    is >> streamed;
    // Stream extraction must give exactly the text constructor's value, not only one within a
    // tolerance.
    EXPECT_EQ(streamed.val(), HMS("12:30:45.5").val());
}

} // namespace
