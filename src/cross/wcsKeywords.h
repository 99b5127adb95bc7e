// The world coordinate keywords of a FITS header, checked before WCSTools
// sees them: it writes some of them into fixed-size text while setting up
// the system, and a value of 1e300 there overruns the stack.
#ifndef QUIRAN_CROSS_WCS_KEYWORDS_H
#define QUIRAN_CROSS_WCS_KEYWORDS_H

#include <string>

// What is wrong with the first keyword of header whose value is not a
// finite number within the magnitude a real image can have (angles and
// scales at most 360 degrees, reference pixels 1e9 pixels, equinoxes 10000
// years, ...); the empty text when every keyword present is usable.
std::string implausibleWcsKeyword(const char* header);

#endif
