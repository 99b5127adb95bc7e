// Sexagesimal values: parsing, parts/value conversion and printing.
#include "HMS.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

#include "scanNumber.h"

namespace {

// Truncation toward zero that stays defined for huge, infinite and NaN
// input (text such as "1e300:0:0" or "nan" reaches here).
int truncToInt(double x)
{
    if (std::isnan(x))
        return 0;
    double t = std::trunc(x);
    if (t >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (t <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(t);
}

std::string formatDouble(const char* fmt, double x)
{
    int n = std::snprintf(nullptr, 0, fmt, x);
    if (n < 0)
        return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), fmt, x);
    text.resize(static_cast<size_t>(n));
    return text;
}

} // namespace

HMS::HMS()
    : hours_(0)
    , min_(0)
    , sec_(0.0)
    , val_(HUGE_VAL)
    , show_sign_(0)
    , sign_('+')
{
}

HMS::HMS(double hours, int min, double sec)
{
    setFromParts(hours, min, sec);
}

HMS::HMS(double val)
{
    setFromValue(val);
}

HMS::HMS(const char* text, int hflag, int* dflag)
    : HMS()
{
    if (text == nullptr) {
        val_ = 0.0;
        return;
    }

    double hours = 0.0, sec = 0.0;
    int min = 0;
    int n = scanSexagesimal(text, hours, min, sec);
    if (n == 2 || n == 3) {
        // "-00:30:00": the minus sits on a zero that compares equal to +0.
        if (hours == 0.0 && std::strchr(text, '-') != nullptr)
            hours = -0.0;
        setFromParts(hours, min, sec);
    } else if (n == 1) {
        // The one number read is the text's leading "%lf".
        double d = hours;
        if (hflag != 0 && std::strchr(text, '.') != nullptr) {
            setFromValue(d / 15.0);
            if (dflag != nullptr)
                *dflag = 1;
        } else {
            setFromValue(d);
        }
    }
    // Otherwise no leading number: the value stays unset.
}

void HMS::setFromParts(double hours, int min, double sec)
{
    double whole = std::trunc(hours);
    double f = (sec / 60.0 + min) / 60.0;
    min_ = min;
    sec_ = sec;
    show_sign_ = 0;
    if (hours < 0.0 || std::signbit(hours)) {
        val_ = whole - f;
        hours_ = truncToInt(-whole);
        sign_ = '-';
    } else {
        val_ = whole + f;
        hours_ = truncToInt(whole);
        sign_ = '+';
    }
}

void HMS::setFromValue(double val)
{
    val_ = val;
    show_sign_ = 0;
    double x = val;
    if (val < 0.0 || std::signbit(val)) {
        sign_ = '-';
        x = -val;
    } else {
        sign_ = '+';
    }
    // The small bias keeps rounding error from turning a whole minute into
    // 59.999... seconds of the minute before.
    x += 1e-10;
    hours_ = truncToInt(x);
    x = (x - std::trunc(x)) * 60.0;
    min_ = truncToInt(x);
    sec_ = (x - std::trunc(x)) * 60.0;
}

namespace {

// The seconds text, at most HMS::kSecondsText characters. Absurd seconds
// (text such as "1:2:1e300") that would not fit in fixed notation are
// written in exponent notation, which always does.
std::string secondsText(double sec, bool twoDecimals)
{
    std::string text = formatDouble(twoDecimals ? "%2.2f" : "%2.3f", sec);
    if (text.size() > HMS::kSecondsText)
        text = formatDouble("%.3e", sec);
    return text;
}

} // namespace

std::string HMS::str() const
{
    std::string secText = secondsText(sec_, show_sign_ != 0);
    // Decided on the rounded text, so 9.9996 s gives "10.000", not "010.000".
    double rounded = std::strtod(secText.c_str(), nullptr);
    if (secText[0] != '-' && rounded < 10.0)
        secText.insert(0, "0");

    char head[32];
    if (show_sign_ || sign_ == '-')
        std::snprintf(head, sizeof head, "%c%02d:%02d:", sign_, hours_, min_);
    else
        std::snprintf(head, sizeof head, "%02d:%02d:", hours_, min_);
    return head + secText;
}

void HMS::print(char* buf) const
{
    std::string text = str();
    std::memcpy(buf, text.c_str(), text.size() + 1);
}

std::ostream& operator<<(std::ostream& os, const HMS& hms)
{
    return os << hms.str();
}

std::istream& operator>>(std::istream& is, HMS& hms)
{
    double hours = 0.0, sec = 0.0;
    int min = 0;
    char sep = 0;
    is >> hours >> sep >> min >> sep >> sec;
    // Parts after a failed extraction are not read and stay 0.
    hms = HMS(hours, min, sec);
    return is;
}
