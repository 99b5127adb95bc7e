/* HMS: one sexagesimal quantity, a right ascension in hours or an angle in
 * degrees, held both as parts (whole hours or degrees, minutes, seconds) and
 * as one signed decimal value in the same unit.
 *
 * A value of HUGE_VAL means unset: text without a leading number parses to
 * it, and callers test val() against HUGE_VAL.
 *
 * Texts read: "12:30:45.5", "12 30 45.5", "-00:30:00", "187.5".
 * Printed form: "HH:MM:SS.sss", or "+DD:MM:SS.ss" with show_sign set (used
 * for declinations); a leading '-' is always printed.
 */
#ifndef QUIRAN_HMS_H
#define QUIRAN_HMS_H

#include <cstddef>
#include <iosfwd>
#include <string>

class HMS {
public:
    /* Unset (val HUGE_VAL), parts 0. */
    HMS();

    /* From parts; a negative or negative-zero hours makes the value
     * negative. The fraction of hours is dropped. */
    HMS(double hours, int min, double sec);

    /* From a signed decimal value (hours or degrees). */
    explicit HMS(double val);

    /* From text. hflag nonzero: the text is a right ascension, so a lone
     * decimal number with a '.' is degrees and is divided by 15, and *dflag
     * (when not null) is set to 1. A null text gives the value 0. */
    explicit HMS(const char* text, int hflag = 0, int* dflag = nullptr);

    int hours() const { return hours_; }
    int min() const { return min_; }
    double sec() const { return sec_; }
    double val() const { return val_; }
    char sign() const { return sign_; }
    void show_sign(int flag) { show_sign_ = static_cast<short>(flag); }

    /* Longest seconds text; seconds that would print longer in fixed
     * notation print as "%.3e" ("1.000e+300"). */
    static constexpr std::size_t kSecondsText = 11;
    /* Longest printed form: sign, hours, minutes (each an int at most) and
     * the seconds text, terminator included. */
    static constexpr std::size_t kPrintedSize = 1 + 11 + 1 + 11 + 1 + kSecondsText + 1;

    /* The printed form. */
    std::string str() const;

    /* Writes the printed form into buf, which must hold kPrintedSize bytes
     * (str().size() + 1 is enough). */
    void print(char* buf) const;

private:
    void setFromParts(double hours, int min, double sec);
    void setFromValue(double val);

    int hours_;
    int min_;
    double sec_;
    double val_;
    short show_sign_;
    char sign_;
};

std::ostream& operator<<(std::ostream& os, const HMS& hms);

/* Reads a number, a separator character, an integer, a separator and a
 * number ("12:30:45.5", "12 : 30 : 45"); parts not read count as 0. */
std::istream& operator>>(std::istream& is, HMS& hms);

#endif
