// Sexagesimal position tokens ("hh:mm:ss.s", "[-]dd:mm:ss.s") to degrees.
#ifndef QUIRAN_SEXAGESIMAL_H
#define QUIRAN_SEXAGESIMAL_H

#include <string>

// Right ascension token, hours:minutes:seconds of time; result in degrees.
// The fraction of the hours part is dropped; a leading '-' makes the whole
// value negative. Missing parts count as 0.
double raTokenToDegrees(const std::string& token);

// Declination token, degrees:arcminutes:arcseconds; result in degrees.
// The fraction of the degrees part is dropped; a leading '-' makes the whole
// value negative, also when the degrees part is zero. Missing parts count as 0.
double decTokenToDegrees(const std::string& token);

// Whether a token names a real position: every part a finite number,
// minutes and seconds below 60, and hours below 24 (right ascension) or a
// value within 90 degrees of the equator (declination).
bool raTokenInRange(const std::string& token);
bool decTokenInRange(const std::string& token);

#endif
