// The libraries when memory runs out: every allocation of a call fails in
// turn (AllocationFailure.h). Each run either succeeds with the right
// result, or fails the way the library reports failure (its result code and
// message, or std::bad_alloc from the C++ interfaces); nothing crashes, and
// the sanitizer build's leak check at exit shows what a failure path left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "AllocationFailure.h"
#include "ScratchDir.h"
#include "astroCatalog.h"
#include "base64.h"
#include "error.h"
#include "pressApi.h"

namespace {

// Some compressible bytes.
std::string sampleData()
{
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += "row " + std::to_string(i % 97) + "\t" + std::to_string(i * 7 % 13) + "\n";
    return data;
}

// One buffer-to-buffer conversion, as the library gave it: its code, and
// its buffer from malloc (taken with text(), which needs memory itself).
struct Conversion {
    int code = 0;
    bool threw = false; // std::bad_alloc came out of the C interface
    char* out = nullptr;
    int size = 0;

    std::string text()
    {
        std::string copy = out != nullptr ? std::string(out, static_cast<size_t>(size)) : "";
        std::free(out);
        out = nullptr;
        return copy;
    }
};

Conversion convert(bool compress, const std::string& in, const char* type)
{
    Conversion c;
    try {
        c.code = compress
            ? press_m2m(in.data(), static_cast<int>(in.size()), &c.out, &c.size, type)
            : unpress_m2m(in.data(), static_cast<int>(in.size()), &c.out, &c.size, type);
    } catch (const std::bad_alloc&) {
        c.threw = true;
    }
    return c;
}

class CompressSweep : public testing::TestWithParam<const char*> { };

TEST_P(CompressSweep, EachDirectionFailsCleanly)
{
    const char* type = GetParam();
    const std::string data = sampleData();
    Conversion packing = convert(true, data, type);
    ASSERT_EQ(packing.code, 0);
    const std::string packed = packing.text();
    ASSERT_EQ(convert(false, packed, type).text(), data);

    for (bool compress : {true, false}) {
        SCOPED_TRACE(compress ? "compress" : "decompress");
        const std::string& in = compress ? data : packed;
        const std::string& expected = compress ? packed : data;
        Conversion result;
        long total = sweepAllocationFailures(
            [&] {
                pr_msg[0] = '\0';
                result = convert(compress, in, type);
            },
            [&](long n, bool failed) {
                SCOPED_TRACE("allocation " + std::to_string(n));
                EXPECT_FALSE(result.threw);
                std::string out = result.text();
                if (result.code < 0) {
                    EXPECT_TRUE(failed);
                    EXPECT_EQ(result.code, PR_E_MEMORY) << pr_msg;
                    EXPECT_NE(pr_msg[0], '\0');
                } else if (!result.threw) {
                    EXPECT_EQ(out, expected);
                }
            });
        EXPECT_GT(total, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, CompressSweep, testing::Values("UCMP", "GZIP"));

TEST(SupportSweep, Base64GivesTheTextOrNull)
{
    const char* text = "a text to encode, long enough to matter";
    char* encoded = encode_base64(text);
    ASSERT_NE(encoded, nullptr);
    const std::string expected = encoded;
    std::free(encoded);

    char* result = nullptr;
    sweepAllocationFailures([&] { result = encode_base64(text); },
        [&](long, bool failed) {
            if (result == nullptr)
                EXPECT_TRUE(failed);
            else
                EXPECT_EQ(result, expected);
            std::free(result);
        });
    sweepAllocationFailures([&] { result = decode_base64(expected.c_str()); },
        [&](long, bool failed) {
            if (result == nullptr)
                EXPECT_TRUE(failed);
            else
                EXPECT_STREQ(result, text);
            std::free(result);
        });
}

// A local catalogue opened and searched through the function interface.
// Disabled until the catalogue's own failure paths are mended: a failed
// allocation while the configuration tree is read leaks the entries read so
// far (CatalogInfo::load, loadRootConfig, AstroCatalog::open), and one in
// the string stream that collects the rows of a circular search gives fewer
// rows with no report (QueryResult::circularSearch).
TEST(CatalogSweep, DISABLED_LocalCatalogueOpenAndSearch)
{
    ScratchDir dir;
    std::string file = dir.write("stars.tab",
        "stars\nid\tra\tdec\tmag\n--\t--\t---\t---\n1\t10.0\t-20.0\t9\n2\t10.1\t-20.1\t12\n");
    int rows = -1;
    bool threw = false;
    long total = sweepAllocationFailures(
        [&] {
            rows = -1;
            threw = false;
            clear_error();
            try {
                AcHandle h = acOpen(file.c_str());
                if (h == nullptr)
                    return;
                AcResult r = nullptr;
                int found = 0;
                if (acCatalogSearch(
                        h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &found, &r)
                    == 0) {
                    rows = acrNumRows(r);
                    acrDelete(r);
                }
                acClose(h);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            if (rows != 2) {
                EXPECT_TRUE(failed);
                EXPECT_TRUE(threw || acGetError()[0] != '\0');
            }
        });
    EXPECT_GT(total, 0);
}

} // namespace
