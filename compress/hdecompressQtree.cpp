// Decoding of the quadtree coded bit planes and the sign bits.
#include <algorithm>
#include <cstring>
#include <vector>

#include "hcompress.h"
#include "hdecompressBitReader.h"

namespace {

// A level of 4-bit values, rows by cols in row order.
struct Level {
    int rows = 0, cols = 0;
    std::vector<unsigned char> v;
};

int end_of_input(int32_t r)
{
    if (r == PR_E_EOI)
        pr_format_message(PR_E_EOI);
    return r;
}

// ORs bit `bit` of the level's values into the quadrant, element (2i, 2j)
// from value bit 3 through (2i + 1, 2j + 1) from bit 0.
void insert(const Level& level, int32_t* a, int stride, int nqx, int nqy, int bit)
{
    for (int i = 0; i < level.rows && 2 * i < nqx; i++) {
        int32_t* row0 = a + size_t(2 * i) * stride;
        int32_t* row1 = 2 * i + 1 < nqx ? row0 + stride : nullptr;
        const unsigned char* values = level.v.data() + size_t(i) * level.cols;
        const int cols = std::min(level.cols, (nqy + 1) / 2);
        // Blocks with both columns inside the quadrant; a last odd column
        // and a last odd row are done apart.
        const int whole = row1 ? std::min(nqy / 2, cols) : 0;
        int j = 0;
        // High planes are mostly empty: eight values at a time are skipped
        // when all are 0, and no branch is taken per value.
        for (; j < whole; j += 8) {
            const int end = std::min(j + 8, whole);
            uint64_t any = 0;
            if (end - j == 8)
                memcpy(&any, values + j, 8);
            else
                any = 1;
            if (any == 0)
                continue;
            for (int k = j; k < end; k++) {
                const uint32_t v = values[k];
                const int y = 2 * k;
                row0[y] |= int32_t(((v >> 3) & 1u) << bit);
                row0[y + 1] |= int32_t(((v >> 2) & 1u) << bit);
                row1[y] |= int32_t(((v >> 1) & 1u) << bit);
                row1[y + 1] |= int32_t((v & 1u) << bit);
            }
        }
        j = whole;
        for (; j < cols; j++) {
            const uint32_t v = values[j];
            const int y = 2 * j;
            const bool second = y + 1 < nqy;
            row0[y] |= int32_t(((v >> 3) & 1u) << bit);
            if (second)
                row0[y + 1] |= int32_t(((v >> 2) & 1u) << bit);
            if (row1) {
                row1[y] |= int32_t(((v >> 1) & 1u) << bit);
                if (second)
                    row1[y + 1] |= int32_t((v & 1u) << bit);
            }
        }
    }
}

// Each value of `in` becomes a 2x2 block of 0/1 values of `out`, which is
// rows by cols (elements past it dropped).
void expand(const Level& in, Level& out, int rows, int cols)
{
    out.rows = rows;
    out.cols = cols;
    out.v.assign(size_t(rows) * cols, 0);
    for (int i = 0; i < in.rows && 2 * i < rows; i++) {
        unsigned char* row0 = out.v.data() + size_t(2 * i) * cols;
        unsigned char* row1 = 2 * i + 1 < rows ? row0 + cols : nullptr;
        for (int j = 0; j < in.cols && 2 * j < cols; j++) {
            const unsigned v = in.v[size_t(i) * in.cols + j];
            if (v == 0)
                continue;
            const int y = 2 * j;
            const bool second = y + 1 < cols;
            row0[y] = (v >> 3) & 1;
            if (second)
                row0[y + 1] = (v >> 2) & 1;
            if (row1) {
                row1[y] = (v >> 1) & 1;
                if (second)
                    row1[y + 1] = v & 1;
            }
        }
    }
}

// Mode 15: the top value, then every level down to the first, each set
// element replaced by a code read from its last element to its first.
int read_quadtree(HcBitReader& r, int nqx, int nqy, Level& level, Level& spare)
{
    const int log2n = hc_log2_ceil(std::max(nqx, nqy));
    int32_t v = input_huffman(r);
    if (v < 0)
        return end_of_input(v);
    level.rows = level.cols = 1;
    level.v.assign(1, static_cast<unsigned char>(v));
    int rows = 1, cols = 1, nfx = nqx, nfy = nqy;
    int64_t c = int64_t(1) << log2n;
    for (int k = 1; k < log2n; k++) {
        c /= 2;
        rows *= 2;
        cols *= 2;
        if (nfx <= c)
            rows--;
        else
            nfx -= int(c);
        if (nfy <= c)
            cols--;
        else
            nfy -= int(c);
        expand(level, spare, rows, cols);
        std::swap(level, spare);
        for (size_t e = level.v.size(); e-- > 0;) {
            if (level.v[e] == 1) {
                if ((v = input_huffman(r)) < 0)
                    return end_of_input(v);
                level.v[e] = static_cast<unsigned char>(v);
            }
        }
    }
    return 0;
}

int qtree_decode(HcBitReader& r, int32_t* a, int stride, int nqx, int nqy, int nbitplanes)
{
    Level level, spare;
    for (int bit = nbitplanes - 1; bit >= 0; bit--) {
        int32_t mode = r.get(4);
        if (mode == 0) {
            level.rows = (nqx + 1) / 2;
            level.cols = (nqy + 1) / 2;
            level.v.resize(size_t(level.rows) * level.cols);
            for (unsigned char& v : level.v) {
                int32_t b = r.get(4);
                if (b < 0)
                    return end_of_input(b);
                v = static_cast<unsigned char>(b);
            }
        } else if (mode == 15) {
            int status = read_quadtree(r, nqx, nqy, level, spare);
            if (status < 0)
                return status;
        } else {
            pr_format_message(PR_E_CODE, int(mode));
            return PR_E_CODE;
        }
        insert(level, a, stride, nqx, nqy, bit);
    }
    return 0;
}

} // namespace

int hc_dodecode(char_in in, int32_t* a, int nx, int ny, const unsigned char nbitplanes[3])
{
    const size_t n = size_t(nx) * size_t(ny);
    HcBitReader r(in);
    const int nx2 = (nx + 1) / 2, ny2 = (ny + 1) / 2;
    int status = qtree_decode(r, a, ny, nx2, ny2, nbitplanes[0]);
    if (status == 0)
        status = qtree_decode(r, a + ny2, ny, nx2, ny / 2, nbitplanes[1]);
    if (status == 0)
        status = qtree_decode(r, a + size_t(nx2) * ny, ny, nx / 2, ny2, nbitplanes[1]);
    if (status == 0)
        status = qtree_decode(r, a + size_t(nx2) * ny + ny2, ny, nx / 2, ny / 2, nbitplanes[2]);
    if (status < 0)
        return status;
    if (r.get(4) != 0) {
        pr_format_message(PR_E_BITPLANE);
        return PR_E_BITPLANE;
    }
    r.reset(); // the sign bits start at a byte boundary
    for (size_t k = 0; k < n; k++) {
        if (a[k] == 0)
            continue;
        int32_t b = r.get(1);
        if (b < 0)
            return end_of_input(b);
        if (b)
            a[k] = -a[k];
    }
    return 0;
}
