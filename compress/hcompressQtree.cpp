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

// The 4-bit values of a plane's first level: bits 3..0 from the elements
// (i, j), (i, j + 1), (i + 1, j), (i + 1, j + 1) of each 2x2 block.
void first_level(const int32_t* a, int stride, int nqx, int nqy, int bit, Level& out)
{
    out.rows = (nqx + 1) / 2;
    out.cols = (nqy + 1) / 2;
    out.v.assign(size_t(out.rows) * out.cols, 0);
    for (int i = 0; i < nqx; i++) {
        const int32_t* row = a + size_t(i) * stride;
        unsigned char* dst = out.v.data() + size_t(i / 2) * out.cols;
        const int high = (i % 2 == 0) ? 3 : 1; // bit of the left element
        for (int j = 0; j < nqy; j++) {
            unsigned b = (uint32_t(row[j]) >> bit) & 1u;
            dst[j / 2] |= static_cast<unsigned char>(b << (high - j % 2));
        }
    }
}

// The next level: a bit is set where the value below is not 0.
void reduce(const Level& in, Level& out)
{
    out.rows = (in.rows + 1) / 2;
    out.cols = (in.cols + 1) / 2;
    out.v.assign(size_t(out.rows) * out.cols, 0);
    for (int i = 0; i < in.rows; i++) {
        const unsigned char* src = in.v.data() + size_t(i) * in.cols;
        unsigned char* dst = out.v.data() + size_t(i / 2) * out.cols;
        const int high = (i % 2 == 0) ? 3 : 1;
        for (int j = 0; j < in.cols; j++) {
            if (src[j] != 0)
                dst[j / 2] |= static_cast<unsigned char>(1u << (high - j % 2));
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

    for (int bit = nbitplanes - 1; bit >= 0; bit--) {
        first_level(a, stride, nqx, nqy, bit, levels[0]);
        int64_t bits = code_bits(levels[0]);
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
