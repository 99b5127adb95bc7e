// Quadtree coding of the bit planes of one quadrant of the coefficients.
#include <algorithm>
#include <vector>

#include "hcompressQtree.h"

namespace {

// One level of 4-bit values: rows by cols in row order.
struct Level {
    int rows = 0, cols = 0;
    std::vector<unsigned char> v;
};

// Bit `bit` of element (i, j) of the quadrant, 0 outside it.
inline unsigned plane_bit(const int32_t* a, int stride, int nqx, int nqy, int i, int j, int bit)
{
    return (i < nqx && j < nqy) ? (uint32_t(a[size_t(i) * stride + j]) >> bit) & 1u : 0u;
}

// The OR of the four elements of every 2x2 block, and of every row of
// blocks. Most planes are nearly empty: a plane reads the elements of a
// block only when the block has a bit at or above it.
struct BlockBits {
    std::vector<uint32_t> block, row;

    BlockBits(const int32_t* a, int stride, int nqx, int nqy)
        : block(size_t((nqx + 1) / 2) * size_t((nqy + 1) / 2), 0)
        , row(size_t((nqx + 1) / 2), 0)
    {
        const size_t cols = size_t((nqy + 1) / 2);
        for (int i = 0; i < nqx; i++) {
            const int32_t* src = a + size_t(i) * stride;
            uint32_t* dst = block.data() + size_t(i / 2) * cols;
            for (int j = 0; j < nqy; j++)
                dst[j / 2] |= uint32_t(src[j]);
        }
        for (size_t bi = 0; bi < row.size(); bi++) {
            for (size_t bj = 0; bj < cols; bj++)
                row[bi] |= block[bi * cols + bj];
        }
    }
};

// The 4-bit values of a plane's first level: bits 3..0 from the elements
// (i, j), (i, j + 1), (i + 1, j), (i + 1, j + 1) of each 2x2 block. Gives
// the length of their codes in bits.
int64_t first_level(
    const int32_t* a, int stride, int nqx, int nqy, int bit, const BlockBits& bits, Level& out)
{
    out.rows = (nqx + 1) / 2;
    out.cols = (nqy + 1) / 2;
    out.v.assign(size_t(out.rows) * out.cols, 0);
    int64_t code_length = 0;
    for (int bi = 0; bi < out.rows; bi++) {
        if ((bits.row[bi] >> bit) == 0)
            continue;
        const uint32_t* block = bits.block.data() + size_t(bi) * out.cols;
        unsigned char* dst = out.v.data() + size_t(bi) * out.cols;
        const int i = 2 * bi;
        const uint32_t* row0 = reinterpret_cast<const uint32_t*>(a + size_t(i) * stride);
        const uint32_t* row1 = i + 1 < nqx ? row0 + stride : row0;
        // Blocks wholly inside the quadrant need no edge tests.
        const int whole = i + 1 < nqx ? nqy / 2 : 0;
        for (int bj = 0; bj < out.cols; bj++) {
            if ((block[bj] >> bit) == 0)
                continue;
            const int j = 2 * bj;
            unsigned v;
            if (bj < whole) {
                v = ((row0[j] >> bit) & 1u) << 3 | ((row0[j + 1] >> bit) & 1u) << 2
                    | ((row1[j] >> bit) & 1u) << 1 | ((row1[j + 1] >> bit) & 1u);
            } else {
                v = plane_bit(a, stride, nqx, nqy, i, j, bit) << 3
                    | plane_bit(a, stride, nqx, nqy, i, j + 1, bit) << 2
                    | plane_bit(a, stride, nqx, nqy, i + 1, j, bit) << 1
                    | plane_bit(a, stride, nqx, nqy, i + 1, j + 1, bit);
            }
            dst[bj] = static_cast<unsigned char>(v);
            code_length += v != 0 ? ncode[v] : 0;
        }
    }
    return code_length;
}

// 1 where the value of (i, j) in the level is not 0, 0 outside it.
inline unsigned set_at(const Level& in, int i, int j)
{
    return (i < in.rows && j < in.cols && in.v[size_t(i) * in.cols + j] != 0) ? 1u : 0u;
}

// The next level: a bit is set where the value below is not 0.
void reduce(const Level& in, Level& out)
{
    out.rows = (in.rows + 1) / 2;
    out.cols = (in.cols + 1) / 2;
    out.v.resize(size_t(out.rows) * out.cols);
    unsigned char* dst = out.v.data();
    for (int i = 0; i < in.rows; i += 2) {
        for (int j = 0; j < in.cols; j += 2) {
            *dst++ = static_cast<unsigned char>(set_at(in, i, j) << 3 | set_at(in, i, j + 1) << 2
                | set_at(in, i + 1, j) << 1 | set_at(in, i + 1, j + 1));
        }
    }
}

int64_t code_bits(const Level& level)
{
    int64_t bits = 0;
    for (unsigned char v : level.v) {
        if (v != 0)
            bits += ncode[v];
    }
    return bits;
}

} // namespace

void qtree_encode(HcBitWriter& w, const int32_t* a, int stride, int nqx, int nqy, int nbitplanes)
{
    const int log2n = hc_log2_ceil(std::max(nqx, nqy));
    const int64_t nqx2 = (nqx + 1) / 2, nqy2 = (nqy + 1) / 2;
    // Past this many bytes of codes the plane is cheaper written directly.
    const int64_t bmax = (nqx2 * nqy2 + 1) / 2;
    std::vector<Level> levels(std::max(log2n, 1));
    const BlockBits block_bits(a, stride, nqx, nqy);

    for (int bit = nbitplanes - 1; bit >= 0; bit--) {
        int64_t bits = first_level(a, stride, nqx, nqy, bit, block_bits, levels[0]);
        bool direct = bits / 8 > 0 && bits / 8 >= bmax;
        int nlevels = 1;
        for (; !direct && nlevels < log2n; nlevels++) {
            reduce(levels[nlevels - 1], levels[nlevels]);
            bits += code_bits(levels[nlevels]);
            direct = bits / 8 > 0 && bits / 8 >= bmax;
        }
        if (direct) {
            w.put(4, 0);
            for (unsigned char v : levels[0].v)
                w.put(4, v);
            continue;
        }
        w.put(4, 0xf);
        if (bits == 0) {
            w.put(ncode[0], code[0]);
            continue;
        }
        // Top level first, each level from its last value to its first.
        for (int l = nlevels - 1; l >= 0; l--) {
            const std::vector<unsigned char>& v = levels[l].v;
            for (size_t k = v.size(); k-- > 0;) {
                if (v[k] != 0)
                    w.put(ncode[v[k]], code[v[k]]);
            }
        }
    }
}
