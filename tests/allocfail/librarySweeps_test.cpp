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
#include "CatalogInfo.h"
#include "ScratchDir.h"
#include "astroCatalog.h"
#include "base64.h"
#include "environment.h"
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

// What one open-and-search through the function interface gave.
struct CatalogRun {
    bool opened = false;
    int status = -1; // the search's result
    int rows = -1;
    bool threw = false; // std::bad_alloc came out of the C++ library
};

// Closes the catalogue also when the search throws.
struct OpenCatalog {
    AcHandle handle;
    explicit OpenCatalog(const char* name)
        : handle(acOpen(name))
    {
    }
    ~OpenCatalog()
    {
        if (handle != nullptr)
            acClose(handle);
    }
    OpenCatalog(const OpenCatalog&) = delete;
    OpenCatalog& operator=(const OpenCatalog&) = delete;
};

CatalogRun openAndSearch(const std::string& file)
{
    CatalogRun run;
    clear_error();
    try {
        OpenCatalog cat(file.c_str());
        run.opened = cat.handle != nullptr;
        if (!run.opened)
            return run;
        AcResult r = nullptr;
        int found = 0;
        run.status = acCatalogSearch(
            cat.handle, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &found, &r);
        if (run.status == 0) {
            run.rows = acrNumRows(r);
            acrDelete(r);
        }
    } catch (const std::bad_alloc&) {
        run.threw = true;
    }
    return run;
}

// The process-wide catalogue directory, read anew in each run: from the
// built-in text, and from a configuration file (through the HTTP client's
// file reading). A run gives the whole directory, or a failure that says so
// (for the file, its report and the built-in directory in its place).
TEST(CatalogSweep, DirectoryRead)
{
    ScratchDir dir;
    std::string config = dir.write("catalogs.cfg",
        "serv_type: local\nlong_name: Local stars\nshort_name: stars\nurl: /nowhere.tab\n\n"
        "serv_type: catalog\nlong_name: Far stars\nshort_name: far\nurl: file:/nowhere\n");
    struct Source {
        const char* config; // CATLIB_CONFIG, or null for the built-in text
        const char* listed; // the long name of an entry it gives
    };
    const std::string fileUrl = "file:" + config;
    const Source sources[] = {{nullptr, "SIMBAD Names"}, {fileUrl.c_str(), "Far stars"}};
    for (const Source& source : sources) {
        SCOPED_TRACE(source.config != nullptr ? source.config : "built-in");
        EnvSetting catlib("CATLIB_CONFIG", source.config);
        EnvSetting lumexa("LUMEXA_CONFIG", nullptr);
        int status = -1;
        bool threw = false;
        long total = sweepAllocationFailures(
            [&] {
                clear_error();
                threw = false;
                try {
                    status = CatalogInfo::load();
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            },
            [&](long n, bool failed) {
                SCOPED_TRACE("allocation " + std::to_string(n));
                CatalogInfoEntry* root = threw || status != 0 ? nullptr : CatalogInfo::root();
                if (CatalogInfo::lookup(root, source.listed) != nullptr)
                    return;
                EXPECT_TRUE(failed);
                // A source that fails is reported and the next one read.
                if (root != nullptr) {
                    EXPECT_NE(CatalogInfo::lookup(root, "SIMBAD Names"), nullptr);
                }
                if (!threw) {
                    EXPECT_NE(acGetError()[0], '\0');
                }
            });
        EXPECT_GT(total, 0);
    }
}

// A local catalogue opened and searched through the function interface,
// the directory read again between runs so that each run makes the file's
// entry anew. A search that succeeds has every row; one that fails says so.
TEST(CatalogSweep, LocalCatalogueOpenAndSearch)
{
    ScratchDir dir;
    std::string file = dir.write("stars.tab",
        "stars\nid\tra\tdec\tmag\n--\t--\t---\t---\n1\t10.0\t-20.0\t9\n2\t10.1\t-20.1\t12\n");
    EnvSetting catlib("CATLIB_CONFIG", nullptr);
    EnvSetting lumexa("LUMEXA_CONFIG", nullptr);
    ASSERT_EQ(CatalogInfo::load(), 0);
    CatalogRun run;
    long total = sweepAllocationFailures([&] { run = openAndSearch(file); },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            if (run.opened && run.status == 0 && !run.threw) {
                EXPECT_EQ(run.rows, 2);
            } else {
                EXPECT_TRUE(failed);
                if (!run.threw) {
                    EXPECT_NE(acGetError()[0], '\0');
                }
            }
            ASSERT_EQ(CatalogInfo::load(), 0);
        });
    EXPECT_GT(total, 0);
    EXPECT_EQ(openAndSearch(file).rows, 2);
}

} // namespace
