// Reordering of transform coefficients between the interleaved layout of one
// transform level and the layout with the sums of every 2x2 block first.
#include <algorithm>
#include <cstring>

#include "hcompress.h"

void shuffle(int32_t* a, int n, int stride, int32_t* tmp)
{
    for (int i = 1; i < n; i += 2)
        tmp[i / 2] = a[size_t(i) * stride];
    for (int i = 2; i < n; i += 2)
        a[size_t(i / 2) * stride] = a[size_t(i) * stride];
    int half = (n + 1) / 2;
    for (int k = 0; k < n / 2; k++)
        a[size_t(half + k) * stride] = tmp[k];
}

void unshuffle(int32_t* a, int n, int stride, int32_t* tmp)
{
    int half = (n + 1) / 2;
    for (int k = 0; k < n / 2; k++)
        tmp[k] = a[size_t(half + k) * stride];
    // Backwards: element k moves up to 2k, never over one not yet moved.
    for (int k = half - 1; k > 0; k--)
        a[size_t(2 * k) * stride] = a[size_t(k) * stride];
    for (int k = 0; k < n / 2; k++)
        a[size_t(2 * k + 1) * stride] = tmp[k];
}

// Columns are reordered in blocks of whole row pieces, which keeps memory
// access sequential instead of striding down each column alone.
void shuffle_rows(int32_t* a, int nrows, int ncols, int stride, int32_t* tmp)
{
    int half = (nrows + 1) / 2;
    for (int j0 = 0; j0 < ncols; j0 += HC_COLUMN_BLOCK) {
        size_t bytes = sizeof(int32_t) * std::min(HC_COLUMN_BLOCK, ncols - j0);
        int32_t* base = a + j0;
        for (int i = 1; i < nrows; i += 2)
            memcpy(tmp + size_t(i / 2) * HC_COLUMN_BLOCK, base + size_t(i) * stride, bytes);
        for (int i = 2; i < nrows; i += 2)
            memcpy(base + size_t(i / 2) * stride, base + size_t(i) * stride, bytes);
        for (int k = 0; k < nrows / 2; k++)
            memcpy(base + size_t(half + k) * stride, tmp + size_t(k) * HC_COLUMN_BLOCK, bytes);
    }
}

void unshuffle_rows(int32_t* a, int nrows, int ncols, int stride, int32_t* tmp)
{
    int half = (nrows + 1) / 2;
    for (int j0 = 0; j0 < ncols; j0 += HC_COLUMN_BLOCK) {
        size_t bytes = sizeof(int32_t) * std::min(HC_COLUMN_BLOCK, ncols - j0);
        int32_t* base = a + j0;
        for (int k = 0; k < nrows / 2; k++)
            memcpy(tmp + size_t(k) * HC_COLUMN_BLOCK, base + size_t(half + k) * stride, bytes);
        for (int k = half - 1; k > 0; k--)
            memcpy(base + size_t(2 * k) * stride, base + size_t(k) * stride, bytes);
        for (int k = 0; k < nrows / 2; k++)
            memcpy(base + size_t(2 * k + 1) * stride, tmp + size_t(k) * HC_COLUMN_BLOCK, bytes);
    }
}
