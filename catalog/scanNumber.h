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

#endif
