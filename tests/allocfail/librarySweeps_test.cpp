// The libraries when memory runs out: every allocation of a call fails in
// turn (AllocationFailure.h). Each run either succeeds with the right
// result, or fails the way the library reports failure (its result code and
// message, or std::bad_alloc from the C++ interfaces, never from the C
// function interface); nothing crashes, and the sanitizer build's leak
// check at exit shows what a failure path left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "AllocationFailure.h"
#include "CatalogInfo.h"
#include "Mem.h"
#include "ScratchDir.h"
#include "astroCatalog.h"
#include "base64.h"
#include "environment.h"
#include "error.h"
#include "hcompressTestKit.h"
#include "hugeBlock.h"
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

// A method of the compression interface and what its sweep converts.
struct Method {
    const char* type;
    std::string (*input)(); // packed, or for a method that only unpacks, unpacked
    bool packs;
    void (*options)(); // or null
};

// Test names and traces show the method's name.
void PrintTo(const Method& m, std::ostream* os)
{
    *os << m.type;
}

std::string hcompressImage()
{
    return fitsFile(smoothImage(32, 32, 7, 20));
}

void losslessFits()
{
    setHcmp("fits", 0);
}

// One low-dispersion spectrum of three bands with one epsilon run: the
// descriptive record (host byte order), the flux bytes, the epsilon.
std::string uldaSpectrum()
{
    std::string rec(189, '\x5a');
    auto put = [&rec](size_t at, auto value) { std::memcpy(&rec[at], &value, sizeof value); };
    put(4, 1150.0);
    put(12, 1.5);
    put(20, 0.25);
    put(28, 10.0);
    put(36, 1234.5);
    put(44, int32_t(123456));
    put(48, int32_t(-54321));
    put(52, int32_t(3));
    put(56, int32_t(1));
    for (size_t at : {60, 141, 158, 168, 174, 178})
        rec[at] = '\0'; // empty texts
    return rec + "\xf0\xf1\xf2\xf3\xf4\xf5" + "\x1d";
}

// The conversions a sweep runs: input, expected output, direction.
struct Direction {
    bool compress;
    std::string in;
    std::string expected;
};

class CompressSweep : public testing::TestWithParam<Method> { };

TEST_P(CompressSweep, EachDirectionFailsCleanly)
{
    const Method& m = GetParam();
    if (m.options != nullptr)
        m.options();
    const std::string data = m.input();
    std::vector<Direction> directions;
    if (m.packs) {
        Conversion packing = convert(true, data, m.type);
        ASSERT_EQ(packing.code, 0) << pr_msg;
        const std::string packed = packing.text();
        ASSERT_EQ(convert(false, packed, m.type).text(), data);
        directions = {{true, data, packed}, {false, packed, data}};
    } else {
        Conversion unpacking = convert(false, data, m.type);
        ASSERT_EQ(unpacking.code, 0) << pr_msg;
        directions = {{false, data, unpacking.text()}};
    }

    for (const Direction& d : directions) {
        SCOPED_TRACE(d.compress ? "compress" : "decompress");
        Conversion result;
        long total = sweepAllocationFailures(
            [&] {
                pr_msg[0] = '\0';
                result = convert(d.compress, d.in, m.type);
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
                    EXPECT_EQ(out, d.expected);
                }
            });
        EXPECT_GT(total, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, CompressSweep,
    testing::Values(Method{"UCMP", sampleData, true, nullptr},
        Method{"GZIP", sampleData, true, nullptr},
        Method{"HCMP", hcompressImage, true, losslessFits},
        Method{"ULDA", uldaSpectrum, false, nullptr}),
    [](const testing::TestParamInfo<Method>& info) { return std::string(info.param.type); });

// The file form: descriptor to descriptor (hcompress, which allocates its
// image), the output file truncated and the input read from its start in
// each run.
TEST(CompressSweep, FileToFileFailsCleanly)
{
    ScratchDir dir;
    losslessFits();
    const std::string image = hcompressImage();
    Conversion packing = convert(true, image, "HCMP");
    ASSERT_EQ(packing.code, 0) << pr_msg;
    const std::string packed = packing.text();
    std::string inPath = dir.write("in.fits", image);
    std::string outPath = dir / "out.hcmp";
    int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(outPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    int code = 0;
    long total = sweepAllocationFailures(
        [&] {
            pr_msg[0] = '\0';
            lseek(in, 0, SEEK_SET);
            lseek(out, 0, SEEK_SET);
            code = ftruncate(out, 0) == 0 ? press_f2f(in, out, "HCMP") : 1;
        },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            if (code < 0) {
                EXPECT_TRUE(failed);
                EXPECT_EQ(code, PR_E_MEMORY) << pr_msg;
                EXPECT_NE(pr_msg[0], '\0');
                return;
            }
            ASSERT_EQ(code, 0);
            std::ifstream written(outPath, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(written)), {});
            EXPECT_TRUE(bytes == packed) << bytes.size() << " bytes written";
        });
    EXPECT_GT(total, 0);
    close(in);
    close(out);
}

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

// A block under a huge page is a heap allocation, refused as any other;
// from a huge page on it is mapped.
TEST(SupportSweep, HugeBlockUnderAHugePageIsFromTheHeap)
{
    const size_t hugePage = size_t(2) << 20;
    for (size_t size : {size_t(0), size_t(100), hugePage - 1}) {
        AllocationFailure failure(1);
        EXPECT_THROW(HugeBlock{size}, std::bad_alloc) << size;
        EXPECT_TRUE(failure.fired());
    }
    AllocationFailure failure(1, true);
    const HugeBlock mapped(hugePage);
    EXPECT_FALSE(failure.fired());
    EXPECT_EQ(mapped.data()[hugePage - 1], 0);
}

// A whole file mapped read-only, and a new heap area: each gives its data
// or a failed area with its report; nothing stays registered or allocated
// after the handle.
TEST(MemSweep, MappedFileAndHeapArea)
{
    ScratchDir dir;
    const std::string data = sampleData();
    std::string path = dir.write("area", data);
    int mapped = -1, heap = -1;
    bool same = false; // the mapped bytes are the file's
    bool threw = false;
    long total = sweepAllocationFailures(
        [&] {
            clear_error();
            mapped = heap = -1;
            same = false;
            threw = false;
            try {
                Mem m(path.c_str(), 0);
                mapped = m.status();
                if (mapped != 0)
                    return;
                same = static_cast<size_t>(m.size()) == data.size()
                    && std::memcmp(m.ptr(), data.data(), data.size()) == 0;
                std::unique_ptr<MemRep> block(new MemRep(4096, 0, 0));
                heap = block->status();
                if (heap == 0)
                    std::memset(block->ptr(), 'x', 4096);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            EXPECT_EQ(findMemRep(path.c_str()), nullptr); // released with the handle
            if (mapped == 0) {
                EXPECT_TRUE(same);
            }
            if (!threw && mapped == 0 && heap == 0)
                return;
            EXPECT_TRUE(failed);
            if (!threw) {
                EXPECT_NE(last_error()[0], '\0');
            }
        });
    EXPECT_GT(total, 0);
}

// A new owned file made and mapped read-write: on failure the file is not
// left behind; on success it goes with the handle.
TEST(MemSweep, NewOwnedFile)
{
    ScratchDir dir;
    std::string path = dir / "made";
    int status = -1;
    bool threw = false;
    long total = sweepAllocationFailures(
        [&] {
            clear_error();
            status = -1;
            threw = false;
            try {
                Mem m(4096, path.c_str(), 1, 0);
                status = m.status();
                if (status == 0)
                    std::memset(m.ptr(), 'x', 4096);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            EXPECT_NE(access(path.c_str(), F_OK), 0) << "left behind";
            EXPECT_EQ(findMemRep(path.c_str()), nullptr);
            if (!threw && status == 0)
                return;
            EXPECT_TRUE(failed);
            if (!threw) {
                EXPECT_NE(last_error()[0], '\0');
            }
        });
    EXPECT_GT(total, 0);
}

// What one open-and-search through the function interface gave.
struct CatalogRun {
    bool opened = false;
    int status = -1; // the search's result
    int rows = -1;
    bool threw = false; // std::bad_alloc came out of the C interface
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
    std::vector<std::string> reports;
    long total = sweepAllocationFailures([&] { run = openAndSearch(file); },
        [&](long n, bool failed) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            // A C caller cannot take an exception.
            EXPECT_FALSE(run.threw);
            if (run.opened && run.status == 0) {
                EXPECT_EQ(run.rows, 2);
            } else {
                EXPECT_TRUE(failed);
                EXPECT_NE(acGetError()[0], '\0');
                reports.push_back(acGetError());
            }
            ASSERT_EQ(CatalogInfo::load(), 0);
        });
    EXPECT_GT(total, 0);
    EXPECT_EQ(openAndSearch(file).rows, 2);
    // The text of a small file comes from the heap, so the sweep reaches it.
    const std::string noText = "can't allocate 66 bytes for " + file;
    EXPECT_NE(std::find(reports.begin(), reports.end(), noText), reports.end());
}

} // namespace
