/* Directions, unit vectors and rotation matrices.
 *
 * Direction o[2]: longitude (right ascension), latitude (declination), in
 * degrees. Unit vector u[3]: (cos d cos a, cos d sin a, sin d).
 * Matrix R[9]: 3 x 3 in row order, element (i, j) at R[3 * i + j].
 *
 * Every function returns 1; tr_uo (and tr_oo, tr_oo1 through it) returns 0
 * for the zero vector, which has no direction. Products may write over one
 * of their inputs.
 */
#ifndef QUIRAN_COTR_H
#define QUIRAN_COTR_H

int tr_ou(const double o[2], double u[3]);
/* Longitude in [0, 360); +-90 latitude with longitude 0 on the poles. */
int tr_uo(const double u[3], double o[2]);

/* The rotation that takes the direction (or unit vector) to the x axis. */
int tr_oR(const double o[2], double R[9]);
int tr_uR(const double u[3], double R[9]);

int tr_uu(const double in[3], double out[3], const double R[9]); /* R in    */
int tr_uu1(const double in[3], double out[3], const double R[9]); /* R^T in  */
int tr_RR(const double A[9], double out[9], const double B[9]); /* B A     */
int tr_RR1(const double A[9], double out[9], const double B[9]); /* B^T A   */

/* Rotate a direction by R (tr_oo) or by its inverse (tr_oo1). */
int tr_oo(const double in[2], double out[2], const double R[9]);
int tr_oo1(const double in[2], double out[2], const double R[9]);

/* Rotation about z by -a0, then about y by a1, then about z by -a2
 * (angles in degrees). */
int tr_Euler(double a0, double a1, double a2, double R[9]);

#endif
