// Numeric command-line arguments. Each program reads the text of its numbers
// in its own way (NumberText); every program refuses one that gives no
// finite number with the same message:
//   "PAR <n> (<name>) is not a finite number: <text>"
#ifndef QUIRAN_NUMERIC_ARGUMENT_H
#define QUIRAN_NUMERIC_ARGUMENT_H

#include "ProgramFailure.h"

// How the text of a numeric argument reads. Text behind the number is
// ignored in each.
enum class NumberText {
    // As strtod reads it: decimal or hexadecimal, "inf" and "nan" included;
    // text that is no number reads as 0.
    standard,
    // Decimal only (decimalNumber): "inf", "nan" or "0x10" read as 0.
    decimal,
    // A decimal integer as strtol reads it, held within the int range; text
    // that does not begin with a digit (after an optional sign) gives none.
    integer,
};

// The leading decimal real number of text (blanks, sign, digits, fraction,
// exponent); 0 when text does not begin with one. Only the exponent can make
// it infinite.
double decimalNumber(const char* text);

// The value of text read as how says; false when that gives no finite
// number (value is then left as it was).
bool readFiniteNumber(const char* text, NumberText how, double& value);

// The numeric arguments of one program and how a refused one ends its run.
struct NumericArguments {
    char** argv;
    const char* const* names; // names[n]: what argument n holds
    NumberText how;
    int failureStatus; // exit status of a refused argument
    const char* failurePrefix; // written before the message ("" for none)

    // Argument n; throws ProgramFailure when it gives no finite number.
    double finite(int n) const;
    // The same, also refused when single precision cannot hold it.
    float finiteFloat(int n) const;
    // finite(n) truncated toward zero, held within the int range.
    int truncated(int n) const;

private:
    ProgramFailure refused(int n) const;
};

#endif
