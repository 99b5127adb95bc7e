// The search centre of quiran_sel, from the sexagesimal texts of its command
// line. Both conversions work in single precision, as the catalogue search
// has always been given its centre:
//   RA  "h:m:s" (hours)   -> degrees = sign * (m * 0.25 + 15 * h + s / 240)
//   Dec "d:m:s" (degrees) -> degrees = sign * (m / 60 + d + s / 3600)
// The sign is '-' only when the text starts with '-'; the whole hours
// (degrees) lose their fraction and their own sign, the minutes and seconds
// keep theirs. Parts that are absent or do not read count as 0.
#ifndef QUIRAN_SEL_SEARCH_CENTRE_H
#define QUIRAN_SEL_SEARCH_CENTRE_H

// Right ascension text (hours) -> degrees.
float raTextToDegrees(const char* text);
// Declination text (degrees) -> degrees.
float decTextToDegrees(const char* text);

#endif
