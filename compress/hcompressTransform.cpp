// Forward H-transform and scaling of the coefficients (integer units of the
// image values; the transform leaves every coefficient a multiple of the
// rounding step of its level).
#include <algorithm>
#include <memory>
#include <new>

#include "hcompress.h"

namespace {

// Sums of four values need up to 34 bits on a 32768-wide image, so the
// arithmetic runs in 64 bits; every stored result fits 32 bits again.
inline int32_t store(int64_t v)
{
    return int32_t(v);
}

// Non-negative h gets prnd added before the mask clears its low bits, and negative h is only
// masked; on the first level (mask -2, prnd 1) 3 becomes 4 and -3 becomes -4.
inline int64_t round_diff(int64_t h, int64_t prnd, int64_t mask)
{
    return (h >= 0 ? h + prnd : h) & mask;
}

// On the first level (mask2 -4, prnd2 2, nrnd2 1) 5 becomes 7 & -4 = 4 and -5 becomes -4 & -4 =
// -4.
inline int64_t round_sum(int64_t h, int64_t prnd2, int64_t nrnd2, int64_t mask2)
{
    return (h >= 0 ? h + prnd2 : h + nrnd2) & mask2;
}

// These are the first level's settings; htrans moves each later level one bit up, so level two has
// shift 1, mask -4, prnd 2, mask2 -8, prnd2 4 and nrnd2 3.
struct Rounding {
    int shift = 0;
    int64_t mask = -2, mask2 = -4, prnd = 1, prnd2 = 2, nrnd2 = 1;
};

// One level of the transform over the nxtop by nytop corner.
void transform_level(int32_t* a, int nxtop, int nytop, int ny, const Rounding& r)
{
    const int oddx = nxtop % 2, oddy = nytop % 2;
    // widen is 2 on the first level (shift 0) and 1 afterwards, so a two-term sum lands on the
    // same scale as a four-term sum shifted right by r.shift.
    const int64_t widen = int64_t(1) << (1 - r.shift); // edge pairs carry half the terms
    int i = 0;
    for (; i < nxtop - oddx; i += 2) {
        int32_t* row0 = a + size_t(i) * ny;
        int32_t* row1 = row0 + ny;
        int j = 0;
        for (; j < nytop - oddy; j += 2) {
            // All four inputs are read before any is overwritten, because the results go back into
            // the same 2x2 block: pa top left, pd bottom right.
            int64_t pa = row0[j], pb = row0[j + 1], pc = row1[j], pd = row1[j + 1];
            int64_t h0 = (pd + pc + pb + pa) >> r.shift;
            int64_t hx = (pd + pc - pb - pa) >> r.shift;
            int64_t hy = (pd - pc + pb - pa) >> r.shift;
            int64_t hc = (pd - pc - pb + pa) >> r.shift;
            // The cross difference is stored without rounding.
            row1[j + 1] = store(hc);
            row1[j] = store(round_diff(hx, r.prnd, r.mask));
            row0[j + 1] = store(round_diff(hy, r.prnd, r.mask));
            row0[j] = store(round_sum(h0, r.prnd2, r.nrnd2, r.mask2));
        }
        if (oddy) {
            int64_t pa = row0[j], pc = row1[j];
            int64_t h0 = (pc + pa) * widen;
            int64_t hx = (pc - pa) * widen;
            row1[j] = store(round_diff(hx, r.prnd, r.mask));
            row0[j] = store(round_sum(h0, r.prnd2, r.nrnd2, r.mask2));
        }
    }
    if (oddx) {
        int32_t* row0 = a + size_t(i) * ny;
        int j = 0;
        for (; j < nytop - oddy; j += 2) {
            int64_t pa = row0[j], pb = row0[j + 1];
            int64_t h0 = (pb + pa) * widen;
            int64_t hy = (pb - pa) * widen;
            row0[j + 1] = store(round_diff(hy, r.prnd, r.mask));
            row0[j] = store(round_sum(h0, r.prnd2, r.nrnd2, r.mask2));
        }
        if (oddy) {
            // A lone corner value is scaled by widen * 2 (4 on the first level, 2 later) to match
            // a four-term sum.
            int64_t h0 = int64_t(row0[j]) * widen * 2;
            row0[j] = store(round_sum(h0, r.prnd2, r.nrnd2, r.mask2));
        }
    }
}

} // namespace

int htrans(int32_t* a, int nx, int ny)
{
    const int nmax = std::max(nx, ny);
    const int log2n = hc_log2_ceil(nmax);
    // shuffle needs at most (nmax + 1) / 2 values, and shuffle_rows needs nmax / 2 rows of
    // HC_COLUMN_BLOCK values.
    const size_t tmp_size = std::max(size_t(nmax + 1) / 2, size_t(nmax / 2) * HC_COLUMN_BLOCK);
    // With nothrow, a failed allocation is returned as PR_E_MEMORY and does not throw.
    std::unique_ptr<int32_t[]> tmp(new (std::nothrow) int32_t[tmp_size]);
    if (!tmp)
        return PR_E_MEMORY;

    Rounding r;
    int nxtop = nx, nytop = ny;
    // Each level halves the corner, rounding up; nx = 5 goes 5, 3, 2, 1 in hc_log2_ceil(5) = 3
    // levels.
    for (int k = 0; k < log2n; k++) {
        transform_level(a, nxtop, nytop, ny, r);
        // Each row of the corner is reordered first, then the columns are reordered with
        // shuffle_rows, so the sums of the level gather at the top left.
        for (int i = 0; i < nxtop; i++)
            shuffle(a + size_t(i) * ny, nytop, 1, tmp.get());
        shuffle_rows(a, nxtop, nytop, ny, tmp.get());
        nxtop = (nxtop + 1) / 2;
        nytop = (nytop + 1) / 2;
        r.shift = 1;
        r.mask = r.mask2;
        r.prnd = r.prnd2;
        r.mask2 = r.mask2 * 2;
        r.prnd2 = r.prnd2 * 2;
        r.nrnd2 = r.prnd2 - 1;
    }
    return 0;
}

// Rounds each coefficient to the nearest multiple of scale, with ties going toward zero: with
// scale 4, d is 1, 6 becomes 7 / 4 = 1, 3 becomes 1, and 2 becomes 0.
void digitize(int32_t* a, int nx, int ny, int scale)
{
    if (scale < 2)
        return;
    const int64_t d = (int64_t(scale) + 1) / 2 - 1;
    const size_t n = size_t(nx) * size_t(ny);
    for (size_t k = 0; k < n; k++) {
        int64_t v = a[k];
        a[k] = store(v > 0 ? (v + d) / scale : (v - d) / scale);
    }
}
