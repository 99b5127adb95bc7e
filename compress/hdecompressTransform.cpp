// Inverse H-transform and scaling back of the coefficients (integer units
// of the image values).
#include <algorithm>
#include <memory>
#include <new>

#include "hcompress.h"

namespace {

// Coefficients of a decoded stream are arbitrary 32-bit values, so sums run
// in 64 bits; results are stored back modulo 2^32.
inline int32_t store(int64_t v)
{
    return int32_t(v);
}

// Rounding constants of the current level, with bit1 and bit2 at twice and four times bit0. hinv
// moves every field down one bit after each level, and it raises shift from 1 to 2 only for the
// last level.
struct Steps {
    int64_t bit0, bit1, bit2;
    int64_t mask0, mask1, mask2;
    int64_t prnd0, prnd1, prnd2;
    int64_t nrnd0, nrnd1, nrnd2;
    int shift = 1;
};

// Rounds h to the grid of mask: prnd is added when h is non-negative and nrnd when it is negative,
// then the bits below mask are cleared. With mask -4, prnd 2 and nrnd 1: 5 gives 4, -5 gives -4, 6
// gives 8 and -6 gives -8, so halves go away from zero.
inline int64_t round_to(int64_t h, int64_t prnd, int64_t nrnd, int64_t mask)
{
    return (h + (h >= 0 ? prnd : nrnd)) & mask;
}

// The sum of a pair, corrected by the low bit its difference lost.
inline int64_t pair_sum(int64_t h0, int64_t lowbit1)
{
    return h0 >= 0 ? h0 - lowbit1 : h0 + lowbit1;
}

// Undoes one level over the top nxtop by nytop corner of rows of stride ny. Each 2x2 group h0, hx,
// hy, hc becomes four values. An odd last column or row becomes pairs, and an odd corner becomes a
// single value.
void inverse_level(int32_t* a, int nxtop, int nytop, int ny, const Steps& s)
{
    const int oddx = nxtop % 2, oddy = nytop % 2;
    int i = 0;
    for (; i < nxtop - oddx; i += 2) {
        int32_t* row0 = a + size_t(i) * ny;
        int32_t* row1 = row0 + ny;
        int j = 0;
        for (; j < nytop - oddy; j += 2) {
            int64_t h0 = row0[j];
            // The two differences are rounded on the bit1 grid, the cross term hc on the finer
            // bit0 grid.
            int64_t hx = round_to(row1[j], s.prnd1, s.nrnd1, s.mask1);
            int64_t hy = round_to(row0[j + 1], s.prnd1, s.nrnd1, s.mask1);
            int64_t hc = round_to(row1[j + 1], s.prnd0, s.nrnd0, s.mask0);
            // The bit0 bit of hc is moved out of hx and hy toward zero; lowbit1 is then the bit1
            // parity of the three terms.
            int64_t lowbit0 = hc & s.bit0;
            hx = hx >= 0 ? hx - lowbit0 : hx + lowbit0;
            hy = hy >= 0 ? hy - lowbit0 : hy + lowbit0;
            int64_t lowbit1 = (hc ^ hx ^ hy) & s.bit1;
            // h0 takes back the low bits its neighbours lost, and a negative h0 whose hc lacks
            // bit0 takes lowbit1 with the opposite sign.
            if (h0 >= 0 || lowbit0 != 0)
                h0 = h0 + lowbit0 - lowbit1;
            else
                h0 = h0 + lowbit1;
            // The 64-bit shift is arithmetic and rounds toward minus infinity. With h0 8, the
            // other terms 0 and shift 1, all four values become 4.
            row1[j + 1] = store((h0 + hx + hy + hc) >> s.shift);
            row1[j] = store((h0 + hx - hy - hc) >> s.shift);
            row0[j + 1] = store((h0 - hx + hy - hc) >> s.shift);
            row0[j] = store((h0 - hx - hy + hc) >> s.shift);
        }
        // With odd nytop, the last column of this row pair holds only h0 and hx.
        if (oddy) {
            int64_t hx = round_to(row1[j], s.prnd1, s.nrnd1, s.mask1);
            int64_t h0 = pair_sum(row0[j], hx & s.bit1);
            row1[j] = store((h0 + hx) >> s.shift);
            row0[j] = store((h0 - hx) >> s.shift);
        }
    }
    // With odd nxtop, the last row stands alone and is undone as pairs along the row, using hy.
    if (oddx) {
        int32_t* row0 = a + size_t(i) * ny;
        int j = 0;
        for (; j < nytop - oddy; j += 2) {
            int64_t hy = round_to(row0[j + 1], s.prnd1, s.nrnd1, s.mask1);
            int64_t h0 = pair_sum(row0[j], hy & s.bit1);
            row0[j + 1] = store((h0 + hy) >> s.shift);
            row0[j] = store((h0 - hy) >> s.shift);
        }
        if (oddy)
            row0[j] = store(int64_t(row0[j]) >> s.shift);
    }
}

} // namespace

// Inverts the transform of nx rows of ny values in place, top level first, and returns 0 or
// PR_E_MEMORY. A log2n of 0 leaves a unchanged.
int hinv(int32_t* a, int nx, int ny, int smooth, int scale)
{
    const int nmax = std::max(nx, ny);
    const int log2n = hc_log2_ceil(nmax);
    if (log2n == 0)
        return 0;
    // Both unshuffle calls share tmp. It holds the larger of half of nmax, rounded up, and nmax/2
    // times HC_COLUMN_BLOCK.
    const size_t tmp_size = std::max(size_t(nmax + 1) / 2, size_t(nmax / 2) * HC_COLUMN_BLOCK);
    std::unique_ptr<int32_t[]> tmp(new (std::nothrow) int32_t[tmp_size]);
    if (!tmp)
        return PR_E_MEMORY;

    Steps s;
    // The constants start at the top level. With log2n 9, bit0 is 256, mask0 is -256, prnd0 is 128
    // and nrnd0 is 127.
    s.bit0 = int64_t(1) << (log2n - 1);
    s.bit1 = 2 * s.bit0;
    s.bit2 = 4 * s.bit0;
    s.mask0 = -s.bit0;
    s.mask1 = 2 * s.mask0;
    s.mask2 = 4 * s.mask0;
    s.prnd0 = s.bit0 / 2;
    s.prnd1 = s.bit1 / 2;
    s.prnd2 = s.bit2 / 2;
    s.nrnd0 = s.prnd0 - 1;
    s.nrnd1 = s.prnd1 - 1;
    s.nrnd2 = s.prnd2 - 1;
    a[0] = store(round_to(a[0], s.prnd2, s.nrnd2, s.mask2));

    // nxtop doubles at each level, less one when the rest of nx fits in c. For nx 5 and log2n 3,
    // the sizes run 2, 3 and 5.
    int nxtop = 1, nytop = 1;
    int64_t nxf = nx, nyf = ny, c = int64_t(1) << log2n;
    for (int k = log2n - 1; k >= 0; k--) {
        c /= 2;
        nxtop *= 2;
        nytop *= 2;
        if (nxf <= c)
            nxtop--;
        else
            nxf -= c;
        if (nyf <= c)
            nytop--;
        else
            nyf -= c;
        // On the last level, negative values get no rounding offset at bit0 and the sums are
        // divided by 4.
        if (k == 0) {
            s.nrnd0 = 0;
            s.shift = 2;
        }
        // Rows and then columns are unshuffled, and optionally smoothed, before the level is
        // undone.
        for (int i = 0; i < nxtop; i++)
            unshuffle(a + size_t(i) * ny, nytop, 1, tmp.get());
        unshuffle_rows(a, nxtop, nytop, ny, tmp.get());
        if (smooth)
            hsmooth(a, nxtop, nytop, ny, scale);
        inverse_level(a, nxtop, nytop, ny, s);
        s.bit2 = s.bit1;
        s.bit1 = s.bit0;
        s.bit0 = s.bit0 / 2;
        s.mask1 = s.mask0;
        s.mask0 = s.mask0 >> 1;
        s.prnd1 = s.prnd0;
        s.prnd0 = s.prnd0 >> 1;
        s.nrnd1 = s.nrnd0;
        s.nrnd0 = s.prnd0 - 1;
    }
    return 0;
}

// Multiplies every value by scale; a scale below 2 leaves the array as it is.
void undigitize(int32_t* a, int nx, int ny, int scale)
{
    if (scale < 2)
        return;
    const size_t n = size_t(nx) * size_t(ny);
    for (size_t k = 0; k < n; k++)
        a[k] = store(int64_t(a[k]) * scale);
}
