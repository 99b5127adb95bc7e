/* IAU 1976 precession (Lieske et al. 1977) between two epochs in years
 * (2000 is J2000).
 *
 * prej_u and prej_q keep the matrix of the last pair of epochs, so
 * converting many positions between the same epochs builds it once. The
 * cache is process-wide and unguarded.
 *
 * All return 1; prej_q returns 0 only when the direction is lost (see
 * tr_uo). Equal epochs copy the input unchanged.
 */
#ifndef QUIRAN_JPREC_H
#define QUIRAN_JPREC_H

int prej_R(double R[9], double from, double to);
int prej_u(const double in[3], double out[3], double from, double to);
/* Directions in degrees; see cotr.h. */
int prej_q(const double in[2], double out[2], double from, double to);

#endif
