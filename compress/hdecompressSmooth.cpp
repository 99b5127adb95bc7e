// Smoothing of the difference coefficients during reconstruction: each is
// moved towards the value that interpolating the neighbouring sums gives,
// by no more than half the scale (the precision the scaling threw away).
#include <algorithm>

#include "hcompress.h"

namespace {

inline int64_t clamp_step(int64_t s, int64_t smax)
{
    return std::min(std::max(s, -smax), smax);
}

// Adjusts the difference d between sums hm, h0, hp one step apart.
inline int32_t smooth_pair(int64_t d, int64_t hm, int64_t h0, int64_t hp, int64_t smax)
{
    // dmax and dmin are nonzero only when both neighbouring slopes share a sign; with hm 0, h0 4
    // and hp 8 they are 16 and 0, so diff is 8 and d is pulled toward 1.
    int64_t dmax = std::max(std::min(hp - h0, h0 - hm), int64_t(0)) * 4;
    int64_t dmin = std::min(std::max(hp - h0, h0 - hm), int64_t(0)) * 4;
    // At a local extremum dmin equals dmax (both 0) and d stays as it is.
    if (dmin < dmax) {
        int64_t diff = std::max(std::min(hp - hm, dmax), dmin);
        // Continuing the example with d = 5 and scale 4, the step (8 - 40) / 8 = -4 is limited to
        // -2, giving 3.
        d += clamp_step((diff - 8 * d) / 8, smax);
    }
    return int32_t(d);
}

} // namespace

void hsmooth(int32_t* a, int nxtop, int nytop, int ny, int scale)
{
    // For scale below 2 nothing changes.
    const int64_t smax = scale >> 1;
    if (smax <= 0)
        return;
    auto at = [a, ny](int i, int j) -> int32_t& { return a[size_t(i) * ny + j]; };

    // Vertical differences sit at odd rows below each sum. The first and last pairs of rows are
    // skipped, because those sums lack a neighbour two rows away on one side.
    for (int i = 2; i < nxtop - 2; i += 2) {
        for (int j = 0; j < nytop; j += 2)
            at(i + 1, j) = smooth_pair(at(i + 1, j), at(i - 2, j), at(i, j), at(i + 2, j), smax);
    }
    for (int i = 0; i < nxtop; i += 2) {
        for (int j = 2; j < nytop - 2; j += 2)
            at(i, j + 1) = smooth_pair(at(i, j + 1), at(i, j - 2), at(i, j), at(i, j + 2), smax);
    }
    // The cross differences use the four diagonal sums together with the already smoothed hx and
    // hy. The bounds are 16 times the slopes, and the target is diff / 64.
    for (int i = 2; i < nxtop - 2; i += 2) {
        for (int j = 2; j < nytop - 2; j += 2) {
            int64_t hmm = at(i - 2, j - 2), hpm = at(i + 2, j - 2);
            int64_t hmp = at(i - 2, j + 2), hpp = at(i + 2, j + 2);
            int64_t h0 = at(i, j);
            int64_t hx2 = 2 * int64_t(at(i + 1, j)), hy2 = 2 * int64_t(at(i, j + 1));
            int64_t m1 = std::min(std::max(hpp - h0, int64_t(0)) - hx2 - hy2,
                std::max(h0 - hpm, int64_t(0)) + hx2 - hy2);
            int64_t m2 = std::min(std::max(h0 - hmp, int64_t(0)) - hx2 + hy2,
                std::max(hmm - h0, int64_t(0)) + hx2 + hy2);
            int64_t dmax = std::min(m1, m2) * 16;
            m1 = std::max(std::min(hpp - h0, int64_t(0)) - hx2 - hy2,
                std::min(h0 - hpm, int64_t(0)) + hx2 - hy2);
            m2 = std::max(std::min(h0 - hmp, int64_t(0)) - hx2 + hy2,
                std::min(hmm - h0, int64_t(0)) + hx2 + hy2);
            int64_t dmin = std::max(m1, m2) * 16;
            if (dmin < dmax) {
                int64_t hc = at(i + 1, j + 1);
                int64_t diff = std::max(std::min(hpp + hmm - hmp - hpm, dmax), dmin);
                at(i + 1, j + 1) = int32_t(hc + clamp_step((diff - 64 * hc) / 64, smax));
            }
        }
    }
}
