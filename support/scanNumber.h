/* Reading one number from the start of a text exactly as sscanf's "%d",
 * "%lf" and "%f" read it (leading white space skipped, anything after the
 * number ignored), at strtod's speed. Each returns true and sets value when
 * a number was read; otherwise value is left as it was. A null text reads
 * nothing. An int beyond the int range keeps the low 32 bits of the value
 * clamped to the long range, as glibc's scanf stores it.
 */
#ifndef QUIRAN_SCANNUMBER_H
#define QUIRAN_SCANNUMBER_H

bool scanInt(const char* text, int& value);
bool scanDouble(const char* text, double& value);
bool scanFloat(const char* text, float& value);

/* scanDouble of a text that is one number and nothing else, white space at
 * its ends aside: "7", " 07 ", "7.0", "1e3" and "nan" are numbers; "7abc",
 * "3C 273", "1e" and "" are not. False, with value left as it was, for any
 * other text. */
bool scanWholeDouble(const char* text, double& value);

/* A plain decimal number at the start of text ("12", " -0.5", "+3."):
 * white space, a sign, digits with at most one point and no exponent, the
 * digits making an integer below 2^53 with at most 22 of them after the
 * point, or an integer of at most 19 significant digits with none after
 * the point. Read as "%lf" reads it, with end set after it. False, with
 * nothing set, for any other text, which "%lf" may read differently or
 * further. */
bool scanPlainDecimal(const char* text, double& value, const char*& end);

/* Hours or degrees, minutes and seconds read as sscanf reads them with
 * "%lf%*[: ]%d%*[: ]%lf" ("12:30:45.5", "-0 30 0", "12:30"): the count of
 * numbers read (-1 for a text of white space only, as sscanf gives), and
 * the parts read are set, the others left as they were. Text must not be
 * null. */
int scanSexagesimal(const char* text, double& whole, int& min, double& sec);

#endif
