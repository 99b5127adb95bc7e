/* Trigonometry in degrees.
 *
 * cosd, sind, tand: argument in degrees. cosd and sind are exact at every
 * multiple of 90 degrees (0, +-1); tand gives +-1.7e38 at odd multiples of 90.
 * atand, atan2d, acosd, asind: results in degrees (atan2d in -180..180).
 */
#ifndef QUIRAN_TRIGOD_H
#define QUIRAN_TRIGOD_H

double cosd(double x);
double sind(double x);
double tand(double x);
double atand(double y);
double atan2d(double y, double x);
double acosd(double x);
double asind(double x);

#endif
