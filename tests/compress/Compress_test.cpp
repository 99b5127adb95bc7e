/*
 * Tests of Compress, which converts data with a chosen compression type in four forms: in place on
 * a named file, from one named file to another, between two open descriptors, and from memory into
 * a buffer it allocates. The third-to-last or second-to-last integer argument selects compressing
 * (1) or decompressing (0), and the file forms take one more flag that chooses reading through a
 * memory map. Each test runs in a fixture that routes error reports into a shared vector, so it
 * can check that exactly one report was made and what it says. The tests also check the bytes left
 * in each file, the scratch directory's entries (no leftover temporaries), the return code, and
 * the texts left in pr_msg and by last_error.
 */
#include "Compress.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "compressTestKit.h"
#include "error.h"
#include "fileReplace.h"
#include "press.h"

namespace {

// Filled by collect during a test and emptied in SetUp, so each test sees only its own reports; a
// test that makes several failing calls clears it again before each one.
std::vector<std::string> reports;
void collect(const char* text)
{
    reports.push_back(text);
}

// Collects the error reports of each test instead of printing them.
class CompressClass : public CompressTest {
protected:
    // The base SetUp runs first, then the old handler is saved so TearDown can put it back, so the
    // handler does not outlive the fixture.
    void SetUp() override
    {
        CompressTest::SetUp();
        reports.clear();
        previous_ = set_error_handler(collect);
    }
    void TearDown() override { set_error_handler(previous_); }

    // A fresh directory for each test; entries() is compared against the expected names to prove
    // that no temporary file was left behind.
    ScratchDir dir;
    Compress c;

private:
    ErrorHandler previous_ = nullptr;
};

// Keeps the permission, setuid, setgid and sticky bits; a path that cannot be stat'ed gives 0, so
// a missing file fails any comparison with a real mode.
mode_t modeOf(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Two types times two map flags make four runs, each starting from fresh text, compressing in
// place to under half the size and then decompressing back to the exact bytes.
TEST_F(CompressClass, InPlaceRoundTripsEveryMethodThroughBothPaths)
{
    std::string data = textData(200000);
    for (Compress::CompressType type : {Compress::COMPRESS_UNIX, Compress::COMPRESS_GZIP}) {
        for (int mmapFlag : {0, 1}) {
            SCOPED_TRACE(std::to_string(type) + " map " + std::to_string(mmapFlag));
            writeText(dir / "f", data);
            ASSERT_EQ(c.compress((dir / "f").c_str(), type, 1, mmapFlag), 0) << last_error();
            std::string packed = readText(dir / "f");
            EXPECT_LT(packed.size(), data.size() / 2);
            ASSERT_EQ(c.compress((dir / "f").c_str(), type, 0, mmapFlag), 0) << last_error();
            // Comparing with == inside EXPECT_TRUE keeps a failure message from printing 200000
            // bytes of data.
            EXPECT_TRUE(readText(dir / "f") == data);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"});
        }
    }
}

// The in-place result replaces the file a name leads to, with its mode:
// through a link the link stays, and a name of 250 characters works.
TEST_F(CompressClass, InPlaceKeepsTheFilesIdentity)
{
    const std::string data = textData(20000);
    const std::string longName(250, 'f');
    struct Case {
        const char* name;
        std::string given, target;
        mode_t mode;
    };
    // In the link case the call is given "link" but the data lives in "f": the check expects the
    // target to be converted with its mode kept, and "link" to still be a symbolic link
    // afterwards.
    const Case cases[] = {
        {"mode 0600", "f", "f", 0600},
        {"mode 0640", "f", "f", 0640},
        {"symbolic link", "link", "f", 0600},
        {"name of 250 characters", longName, longName, 0644},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir folder;
        writeText(folder / k.target, data);
        chmod((folder / k.target).c_str(), k.mode);
        if (k.given != k.target) {
            ASSERT_EQ(symlink(k.target.c_str(), (folder / k.given).c_str()), 0);
        }
        ASSERT_EQ(c.compress((folder / k.given).c_str(), Compress::COMPRESS_GZIP, 1, 0), 0)
            << last_error();
        EXPECT_LT(readText(folder / k.target).size(), data.size() / 2);
        EXPECT_EQ(modeOf(folder / k.target), k.mode);
        struct stat st;
        ASSERT_EQ(lstat((folder / k.given).c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), k.given != k.target);
        // Decompression goes through the memory map, so each case covers both paths.
        ASSERT_EQ(c.compress((folder / k.given).c_str(), Compress::COMPRESS_GZIP, 0, 1), 0)
            << last_error();
        EXPECT_TRUE(readText(folder / k.target) == data);
        // Only the target, plus the link when there is one, may remain.
        EXPECT_EQ(folder.entries().size(), k.given != k.target ? 2u : 1u);
    }
}

// A process ended by a file size limit in the middle of the conversion
// leaves the file as it was and no temporary, whatever its kind.
TEST_F(CompressClass, InPlaceEndedByAFileSizeLimitLeavesNoTemporary)
{
    const std::string data = randomData(200000);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        ScratchDir folder;
        writeText(folder / "f", data);
        // The child runs the conversion under a 50000-byte file size limit; random data barely
        // compresses, so writing the result passes the limit and the default SIGXFSZ action kills
        // the child mid-way.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            useNamedTemporariesForTesting(named);
            const rlimit noCore{0, 0};
            // Core files are turned off so a crashing child does not write one.
            setrlimit(RLIMIT_CORE, &noCore);
            signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{50000, 50000};
            setrlimit(RLIMIT_FSIZE, &limit);
            // Reached only if no signal came; the parent's WIFSIGNALED check then fails.
            _exit(c.compress((folder / "f").c_str(), Compress::COMPRESS_GZIP, 1, 0));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        // The original 200000 bytes must survive and the folder must hold only "f", for both named
        // and unnamed temporaries.
        EXPECT_TRUE(readText(folder / "f") == data);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"f"});
    }
}

TEST_F(CompressClass, FailedInPlaceDecompressionLeavesTheFileAndNoTemporary)
{
    // Valid gzip of text, cut in half below to make a stream that ends in the middle of its data.
    std::string gzip = pressMemory("GZIP", textData(50000)).data;
    ASSERT_GT(gzip.size(), 1000u);
    const struct {
        const char* name;
        Compress::CompressType type;
        std::string content;
        const char* reason;
    } cases[] = {
        {"not compressed", Compress::COMPRESS_UNIX, "plain text, not compressed",
            "(pr-16)  The magic number of the compressed data is wrong."},
        {"gzip cut in its data", Compress::COMPRESS_GZIP, gzip.substr(0, gzip.size() / 2),
            "(pr-7)  Unexpected end of input detected."},
    };
    for (const auto& k : cases) {
        for (int mmapFlag : {0, 1}) {
            SCOPED_TRACE(std::string(k.name) + " map " + std::to_string(mmapFlag));
            reports.clear();
            // pr_msg is emptied so each run starts with no earlier library text.
            msg_clear(pr_msg);
            writeText(dir / "f", k.content);
            EXPECT_EQ(c.compress((dir / "f").c_str(), k.type, 0, mmapFlag), 1);
            EXPECT_TRUE(readText(dir / "f") == k.content);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"});
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], std::string("could not decompress data: ") + k.reason);
            // A failed decompression is expected to leave last_error_code at 0.
            EXPECT_EQ(last_error_code(), 0);
        }
    }
}

TEST_F(CompressClass, NoneChangesNothing)
{
    writeText(dir / "f", "data");
    EXPECT_EQ(c.compress((dir / "f").c_str(), Compress::COMPRESS_NONE, 1, 1), 0);
    EXPECT_EQ(readText(dir / "f"), "data");
    EXPECT_EQ(
        c.compress((dir / "f").c_str(), (dir / "out").c_str(), Compress::COMPRESS_NONE, 1, 0), 0);
    EXPECT_FALSE(fileExists(dir / "out"));

    // The pointer is never dereferenced; it only shows that the memory form with COMPRESS_NONE
    // assigns neither out nor size.
    char* out = reinterpret_cast<char*>(0x1);
    int size = 5;
    EXPECT_EQ(c.compress("abc", 3, out, size, Compress::COMPRESS_NONE, 1), 0);
    EXPECT_EQ(out, reinterpret_cast<char*>(0x1));
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(reports.empty());
}

// With COMPRESS_NONE the descriptor form copies bytes unchanged; with COMPRESS_UNIX the output
// must decode as "UCMP" back to the input.
TEST_F(CompressClass, DescriptorPairCopiesWithNoneAndConvertsOtherwise)
{
    std::string data = textData(50000);
    writeText(dir / "in", data);
    int in = open((dir / "in").c_str(), O_RDONLY);
    int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT, 0600);
    EXPECT_EQ(c.compress(in, out, Compress::COMPRESS_NONE, 1), 0);
    close(in);
    close(out);
    EXPECT_TRUE(readText(dir / "out") == data);

    in = open((dir / "in").c_str(), O_RDONLY);
    out = open((dir / "z").c_str(), O_WRONLY | O_CREAT, 0600);
    EXPECT_EQ(c.compress(in, out, Compress::COMPRESS_UNIX, 1), 0);
    close(in);
    close(out);
    EXPECT_TRUE(unpressMemory("UCMP", readText(dir / "z")).data == data);
}

TEST_F(CompressClass, DescriptorCopyReportsAFailedWrite)
{
    // Every write to /dev/full fails with ENOSPC; the report must name the descriptor number and
    // the system's error text.
    int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    writeText(dir / "in", "data");
    int in = open((dir / "in").c_str(), O_RDONLY);
    EXPECT_EQ(c.compress(in, full, Compress::COMPRESS_NONE, 1), 1);
    close(in);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
        "error writing file: descriptor " + std::to_string(full) + ": No space left on device");
    close(full);
}

// With a missing input the output file is still created, stays empty, and none of its execute bits
// are set.
TEST_F(CompressClass, MissingInputLeavesAnEmptyOutputWithoutTheMap)
{
    std::string missing = dir / "missing";
    EXPECT_EQ(c.compress(missing.c_str(), (dir / "out").c_str(), Compress::COMPRESS_GZIP, 1, 0), 1);
    EXPECT_TRUE(fileExists(dir / "out"));
    EXPECT_EQ(readText(dir / "out"), "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "can't open file: " + missing + ": No such file or directory");
    EXPECT_EQ(modeOf(dir / "out") & 0111, 0u);
}

// "f", the symbolic link and the hard link all reach the same file, so 3 names times 2 directions
// times 2 map flags give 12 refused calls, each returning 1 with one report and no change to the
// data.
TEST_F(CompressClass, OneFileUnderTwoNamesIsRefusedAndLeftAsItWas)
{
    std::string data = textData(400000);
    writeText(dir / "f", data);
    ASSERT_EQ(symlink("f", (dir / "link").c_str()), 0);
    ASSERT_EQ(link((dir / "f").c_str(), (dir / "hard").c_str()), 0);
    const char* const outputs[] = {"f", "link", "hard"};
    for (const char* name : outputs) {
        for (int compressFlag : {1, 0}) {
            for (int mmapFlag : {0, 1}) {
                SCOPED_TRACE(std::string(name) + " compress " + std::to_string(compressFlag)
                    + " map " + std::to_string(mmapFlag));
                reports.clear();
                std::string out = dir / name;
                EXPECT_EQ(c.compress((dir / "f").c_str(), out.c_str(), Compress::COMPRESS_GZIP,
                              compressFlag, mmapFlag),
                    1);
                EXPECT_TRUE(readText(dir / "f") == data);
                ASSERT_EQ(reports.size(), 1u);
                EXPECT_EQ(reports[0], "input and output are the same file: " + out);
            }
        }
    }
    // The three names come back sorted, so the expected list is in byte order.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"f", "hard", "link"}));
}

// The earlier 100000-byte output must be truncated: only the compressed form of "short" may
// remain.
TEST_F(CompressClass, FilePairReplacesAnOlderLongerOutput)
{
    writeText(dir / "in", "short");
    writeText(dir / "out", textData(100000));
    ASSERT_EQ(
        c.compress((dir / "in").c_str(), (dir / "out").c_str(), Compress::COMPRESS_UNIX, 1, 0), 0);
    EXPECT_EQ(unpressMemory("UCMP", readText(dir / "out")).data, "short");
}

TEST_F(CompressClass, UncreatableOutputIsReported)
{
    writeText(dir / "in", "data");
    std::string out = dir / "no/such/out";
    EXPECT_EQ(c.compress((dir / "in").c_str(), out.c_str(), Compress::COMPRESS_UNIX, 1, 0), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "can't create output file: " + out + ": No such file or directory");
}

TEST_F(CompressClass, EmptyFileInPlaceWithGzip)
{
    writeText(dir / "f", "");
    // An empty file compresses in place into a gzip stream that decodes with code 0 to nothing.
    EXPECT_EQ(c.compress((dir / "f").c_str(), Compress::COMPRESS_GZIP, 1, 0), 0);
    std::string packed = readText(dir / "f");
    Converted back = unpressMemory("GZIP", packed);
    EXPECT_EQ(back.code, 0);
    EXPECT_EQ(back.data, "");

    // A file of length 0 cannot be mapped: the call fails, the file stays.
    writeText(dir / "f", "");
    EXPECT_EQ(c.compress((dir / "f").c_str(), Compress::COMPRESS_GZIP, 1, 1), 1);
    EXPECT_EQ(readText(dir / "f"), "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"});
}

TEST_F(CompressClass, FilePairWithTheMapWritesTheWholeResult)
{
    // Random bytes followed by text, round-tripped through two file pairs, both read through the
    // map.
    std::string data = randomData(300000, 4) + textData(300000);
    writeText(dir / "in", data);
    ASSERT_EQ(
        c.compress((dir / "in").c_str(), (dir / "z").c_str(), Compress::COMPRESS_GZIP, 1, 1), 0);
    ASSERT_EQ(
        c.compress((dir / "z").c_str(), (dir / "back").c_str(), Compress::COMPRESS_GZIP, 0, 1), 0);
    EXPECT_TRUE(readText(dir / "back") == data);
}

TEST_F(CompressClass, MemoryFormConvertsAndReportsItsOwnFailure)
{
    std::string data = textData(10000);
    char* out = nullptr;
    int size = 0;
    ASSERT_EQ(c.compress(data.data(), static_cast<int>(data.size()), out, size,
                  Compress::COMPRESS_UNIX, 1),
        0);
    std::string packed(out, static_cast<size_t>(size));
    // The memory form's buffer is released by the caller with free.
    free(out);
    EXPECT_TRUE(unpressMemory("UCMP", packed).data == data);

    // pr_format_message(-17) leaves an unrelated text in the library; the report for the
    // unsupported ULDA type must hold only its own pr-22 text.
    pr_format_message(-17); // a text left by an earlier call
    out = nullptr;
    EXPECT_EQ(c.compress("x", 1, out, size, Compress::COMPRESS_ULDA, 1), 1);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(
        reports[0], "could not compress data: (pr-22)  Compression type 'ULDA' is not supported.");
}

// Texts of earlier failures, even enough to fill pr_msg, are not part of a
// later report, whichever form runs the conversion.
TEST_F(CompressClass, EachReportNamesTheFailureOfItsOwnCall)
{
    // Each of the four forms must fail on the same truncated stream with the same report, and
    // last_error must match it.
    std::string gzip = pressMemory("GZIP", textData(50000)).data;
    std::string cut = gzip.substr(0, gzip.size() / 2);
    const std::string wanted
        = "could not decompress data: (pr-7)  Unexpected end of input detected.";
    writeText(dir / "cut", cut);
    const struct {
        const char* name;
        std::function<int()> run;
    } forms[] = {
        {"memory",
            [&] {
                char* out = nullptr;
                int size = 0;
                return c.compress(cut.data(), static_cast<int>(cut.size()), out, size,
                    Compress::COMPRESS_GZIP, 0);
            }},
        {"descriptors",
            [&] {
                int in = open((dir / "cut").c_str(), O_RDONLY);
                int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                int rc = c.compress(in, out, Compress::COMPRESS_GZIP, 0);
                close(in);
                close(out);
                return rc;
            }},
        {"file pair, streamed",
            [&] {
                return c.compress(
                    (dir / "cut").c_str(), (dir / "out").c_str(), Compress::COMPRESS_GZIP, 0, 0);
            }},
        {"in place, mapped",
            [&] { return c.compress((dir / "cut").c_str(), Compress::COMPRESS_GZIP, 0, 1); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        char* out = nullptr;
        int size = 0;
        // Forty failures through Compress and forty direct unpress_m2m calls fill pr_msg to 2047
        // characters before the form runs, so stale text would show up in the report if the form
        // picked it up.
        for (int k = 0; k < 40; ++k)
            ASSERT_EQ(c.compress("not gzip", 8, out, size, Compress::COMPRESS_GZIP, 0), 1);
        for (int k = 0; k < 40; ++k)
            ASSERT_EQ(unpress_m2m("not gzip", 8, &out, &size, "GZIP"), PR_E_MAGIC);
        ASSERT_EQ(std::string(pr_msg).size(), 2047u) << "callers of the library filled pr_msg";
        reports.clear();
        EXPECT_EQ(form.run(), 1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], wanted);
        EXPECT_STREQ(last_error(), wanted.c_str());

        // The library's own functions go on appending.
        EXPECT_EQ(unpress_m2m("not gzip", 8, &out, &size, "GZIP"), PR_E_MAGIC);
        EXPECT_STREQ(pr_msg,
            "(pr-7)  Unexpected end of input detected.\n"
            "(pr-16)  The magic number of the compressed data is wrong.");
    }
}

TEST_F(CompressClass, SetOptionsStoresHcompressAndGzipValues)
{
    // local_press is global, so it is saved here and restored at the end for later tests.
    PressState saved = local_press;
    EXPECT_EQ(Compress::set_options(Compress::COMPRESS_HCOMP, 7, 1), 0);
    EXPECT_EQ(local_press.scale, 7);
    EXPECT_EQ(local_press.smooth, 1);
    EXPECT_STREQ(local_press.format, "fits");
    EXPECT_EQ(local_press.nx, 0);
    EXPECT_EQ(local_press.ny, 0);
    // For GZIP only scale takes the first value; for UNIX, 99 and 99 leave scale at 4.
    EXPECT_EQ(Compress::set_options(Compress::COMPRESS_GZIP, 4, 9), 0);
    EXPECT_EQ(local_press.scale, 4);
    EXPECT_EQ(Compress::set_options(Compress::COMPRESS_UNIX, 99, 99), 0);
    EXPECT_EQ(local_press.scale, 4);
    local_press = saved;
}

TEST_F(CompressClass, TypeOutsideTheEnumerationIsABadArgument)
{
    char* out = nullptr;
    int size = 0;
    // Nine lies outside the enumeration: the call returns 1, leaves out null and sets
    // last_error_code to 22.
    EXPECT_EQ(c.compress("x", 1, out, size, static_cast<Compress::CompressType>(9), 1), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(last_error_code(), 22);
}

} // namespace
