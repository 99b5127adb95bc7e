/* Sky positions as the catalogue function interface (astroCatalog.h) hands
 * them out: plain C records, usable from C and C++.
 *
 * WC_HMS holds one sexagesimal value: whole hours (RA) or degrees (Dec),
 * whole minutes, seconds, and the value as one decimal number that carries
 * the sign. An unset value holds 0, 0, 0 and positive infinity.
 * WC holds RA in hours and Dec in degrees, equinox J2000.
 */
#ifndef QUIRAN_SKYPOSITIONRECORDS_H
#define QUIRAN_SKYPOSITIONRECORDS_H

typedef struct {
    int hours;
    int min;
    double sec;
    double val;
} WC_HMS;

typedef struct {
    WC_HMS ra;
    WC_HMS dec;
} WC;

#endif
