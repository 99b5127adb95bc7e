// Pieces of the hcompress coder checked on values worked out by hand: the
// transform and its inverse, the quadtree coder's two forms, shuffles.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "hcompress.h"
#include "hcompressBitWriter.h"
#include "hcompressQtree.h"
#include "hcompressTestKit.h"

namespace {

std::string* sink;
int32_t collect(const char* buf, int32_t n)
{
    sink->append(buf, size_t(n));
    return 0;
}

// The quadtree coder's bits for one quadrant, padded to a byte.
std::string encodeQuadrant(std::vector<int32_t> a, int nqx, int nqy, int planes)
{
    std::string out;
    sink = &out;
    HcBitWriter w(collect);
    qtree_encode(w, a.data(), nqy, nqx, nqy, planes);
    w.done();
    w.flush();
    return out;
}

struct TransformCase {
    const char* name;
    int nx, ny;
    std::vector<int32_t> image, coefficients;
};

TEST(HcompressParts, TransformOfSmallImages)
{
    const TransformCase cases[] = {
        // sum 10 -> (10 + 2) & -4; hx 4 -> (4 + 1) & -2; hy 2; hc 0
        {"2x2", 2, 2, {1, 2, 3, 4}, {12, 2, 4, 0}},
        {"2x2 falling", 2, 2, {4, 3, 2, 1}, {12, -2, -4, 0}},
        // one row: h0 = (5 + 9) * 2 = 28, hy = (9 - 5) * 2 = 8
        {"1x2", 1, 2, {5, 9}, {28, 8}},
        // one column: the same with hx
        {"2x1", 2, 1, {5, 9}, {28, 8}},
        // a single value is left as it is
        {"1x1", 1, 1, {-7}, {-7}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> a = c.image;
        ASSERT_EQ(htrans(a.data(), c.nx, c.ny), 0);
        EXPECT_EQ(a, c.coefficients);
        ASSERT_EQ(hinv(a.data(), c.nx, c.ny, 0, 0), 0);
        EXPECT_EQ(a, c.image);
    }
}

TEST(HcompressParts, DigitizeRoundsHalfAwayFromZeroAndUndigitizeScalesBack)
{
    // scale 10: d = 4, so 5 -> 0.9 -> 0, 6 -> 1, -6 -> -1, -5 -> 0
    std::vector<int32_t> a = {5, 6, -5, -6, 0, 14, 15, -15};
    digitize(a.data(), 1, 8, 10);
    EXPECT_EQ(a, (std::vector<int32_t>{0, 1, 0, -1, 0, 1, 1, -1}));
    undigitize(a.data(), 1, 8, 10);
    EXPECT_EQ(a, (std::vector<int32_t>{0, 10, 0, -10, 0, 10, 10, -10}));
    std::vector<int32_t> b = {5, -5};
    digitize(b.data(), 1, 2, 1);
    undigitize(b.data(), 1, 2, 1);
    EXPECT_EQ(b, (std::vector<int32_t>{5, -5}));
}

struct QuadrantCase {
    const char* name;
    int nqx, nqy, planes;
    std::vector<int32_t> a;
    std::string bits;
};

TEST(HcompressParts, QuadrantCodes)
{
    const QuadrantCase cases[] = {
        // first level 14 14 14 14: 24 bits of codes reach the 2-byte limit
        {"direct form", 4, 4, 1, {1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0},
            "0000 1110 1110 1110 1110"},
        // one block of 14 below a top value of 8: 9 bits stay under the limit
        {"quadtree", 4, 4, 1, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1111 011 111111"},
        // first level 8 1 0 0, top 12: top first, then the last value first
        {"quadtree order", 4, 4, 1, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
            "1111 1011 000 011"},
        // the planes from the highest: 2 = 10 in a 1x1 quadrant
        {"two planes", 1, 1, 2, {2}, "1111 011 1111 111110"},
        // a quadrant without rows still codes an empty plane
        {"no rows", 0, 5, 1, {}, "1111 111110"},
    };
    for (const QuadrantCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(encodeQuadrant(c.a, c.nqx, c.nqy, c.planes)), hex(packBits(c.bits)));
    }
}

TEST(HcompressParts, ShufflesAreInverse)
{
    for (int n : {1, 2, 5, 8, 131}) {
        SCOPED_TRACE(n);
        std::vector<int32_t> a(size_t(n) * 3), tmp(size_t(n) * HC_COLUMN_BLOCK);
        std::iota(a.begin(), a.end(), 0);
        const std::vector<int32_t> original = a;
        shuffle(a.data(), n, 3, tmp.data());
        if (n >= 5) {
            EXPECT_EQ(a[3], 6); // element 2 moved to position 1
            EXPECT_EQ(a[size_t((n + 1) / 2) * 3], 3); // element 1 follows the evens
        }
        unshuffle(a.data(), n, 3, tmp.data());
        EXPECT_EQ(a, original);

        // Whole rows at once move like every column alone.
        std::vector<int32_t> rows(size_t(n) * 70), columns;
        std::iota(rows.begin(), rows.end(), 0);
        columns = rows;
        shuffle_rows(rows.data(), n, 67, 70, tmp.data());
        for (int j = 0; j < 67; j++)
            shuffle(columns.data() + j, n, 70, tmp.data());
        EXPECT_EQ(rows, columns);
        unshuffle_rows(rows.data(), n, 67, 70, tmp.data());
        std::vector<int32_t> start(size_t(n) * 70);
        std::iota(start.begin(), start.end(), 0);
        EXPECT_EQ(rows, start);
    }
}

TEST(HcompressParts, SizeLimits)
{
    EXPECT_EQ(hc_log2_ceil(1), 0);
    EXPECT_EQ(hc_log2_ceil(2), 1);
    EXPECT_EQ(hc_log2_ceil(3), 2);
    EXPECT_EQ(hc_log2_ceil(32768), 15);
    EXPECT_EQ(hc_log2_ceil(32769), 16);
    EXPECT_EQ(hc_image_count(0, 5), 0u);
    EXPECT_EQ(hc_image_count(5, -1), 0u);
    EXPECT_EQ(hc_image_count(3, 5), 15u);
    // 4 bytes per value must stay below 2^32 bytes.
    EXPECT_EQ(hc_image_count(32768, 32767), size_t(32768) * 32767);
    EXPECT_EQ(hc_image_count(32768, 32768), 0u);
}

} // namespace
