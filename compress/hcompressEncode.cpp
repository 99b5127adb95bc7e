// Hcompress stream writer: header integers, plane counts, the quadtree coded
// planes of the four quadrants and the sign bits.
#include <cstring>
#include <vector>

#include "hcompress.h"
#include "hcompressBitWriter.h"
#include "hcompressQtree.h"

namespace {

// Number of bits of v: the bit planes needed to hold it.
int bit_length(uint32_t v)
{
    int n = 0;
    while (v != 0) {
        n++;
        v >>= 1;
    }
    return n;
}

// Replaces negative coefficients by their magnitude and packs one sign bit
// per non-zero coefficient, first bit highest, 1 for negative. Noise makes
// the signs random, so no branch depends on them.
std::vector<unsigned char> take_signs(int32_t* a, size_t n)
{
    std::vector<unsigned char> signs(n / 8 + 1);
    size_t nbytes = 0;
    uint32_t byte = 0;
    int nbits = 0;
    for (size_t k = 0; k < n; k++) {
        const int32_t v = a[k];
        const uint32_t negative = v < 0;
        const int counted = v != 0;
        a[k] = negative ? int32_t(0u - uint32_t(v)) : v;
        byte = (byte << counted) | negative;
        nbits += counted;
        if (nbits == 8) {
            signs[nbytes++] = static_cast<unsigned char>(byte);
            byte = 0;
            nbits = 0;
        }
    }
    if (nbits > 0)
        signs[nbytes++] = static_cast<unsigned char>(byte << (8 - nbits));
    signs.resize(nbytes);
    return signs;
}

} // namespace

int hc_encode(char_out out, int32_t* a, int nx, int ny, int scale)
{
    int32_t r = out(reinterpret_cast<const char*>(code_magic), 2);
    const int32_t header[4] = {nx, ny, scale, a[0]};
    for (int k = 0; r >= 0 && k < 4; k++)
        r = write_int(out, &header[k]);
    if (r < 0)
        return r;
    a[0] = 0;

    const size_t n = size_t(nx) * size_t(ny);
    std::vector<unsigned char> signs = take_signs(a, n);

    const int nx2 = (nx + 1) / 2, ny2 = (ny + 1) / 2;
    uint32_t vmax[3] = {0, 0, 0};
    for (int i = 0; i < nx; i++) {
        const int32_t* row = a + size_t(i) * ny;
        for (int j = 0; j < ny; j++) {
            int quadrant = (i >= nx2) + (j >= ny2);
            if (uint32_t(row[j]) > vmax[quadrant])
                vmax[quadrant] = uint32_t(row[j]);
        }
    }
    unsigned char nbitplanes[3];
    for (int q = 0; q < 3; q++)
        nbitplanes[q] = static_cast<unsigned char>(bit_length(vmax[q]));
    r = out(reinterpret_cast<const char*>(nbitplanes), 3);
    if (r < 0)
        return r;

    HcBitWriter w(out);
    qtree_encode(w, a, ny, nx2, ny2, nbitplanes[0]);
    qtree_encode(w, a + ny2, ny, nx2, ny / 2, nbitplanes[1]);
    qtree_encode(w, a + size_t(nx2) * ny, ny, nx / 2, ny2, nbitplanes[1]);
    qtree_encode(w, a + size_t(nx2) * ny + ny2, ny, nx / 2, ny / 2, nbitplanes[2]);
    w.put(4, 0);
    w.done();
    const int64_t plane_bits = w.bit_count();
    w.put_bytes(signs.data(), signs.size());
    r = w.flush();
    if (r < 0)
        return r;

    if (local_press.verbose) {
        double bits = double(plane_bits) + 8.0 * double(signs.size()) + 168.0;
        double pixels = double(nx) * double(ny);
        pr_format_message(PR_I_RATE, bits / pixels, 16.0 * pixels / bits);
    }
    return 0;
}
