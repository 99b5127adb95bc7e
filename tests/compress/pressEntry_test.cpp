/*
 * Exercises the press entry points that convert between memory and file descriptors, along with
 * their size queries and failure reports. Some tests set the shared local_press writer fields
 * directly, namely out_buf, out_size, out_len and out_step. Afterwards they reset those fields so
 * that later tests never see a freed buffer. Failures are checked three ways: the returned code,
 * what the caller's variables still hold, and the text gathered in pr_msg as read through
 * messages().
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "compressTestKit.h"
#include "fdIo.h"
#include "press.h"

namespace {

// Adds nothing to CompressTest; setup and helpers come from there.
class PressEntry : public CompressTest { };

// Capacities of the output buffer after each write of `pieces`.
std::vector<int32_t> growth(int32_t hint, const std::vector<int32_t>& pieces)
{
    // Starts a writer whose capacity and growth step both equal hint, with nothing written. The
    // expectations require growth by one step when that is enough and to the exact length
    // otherwise: hint 1024 with a single 5000-byte piece gives 5000, not 5120.
    local_press.out_buf = static_cast<char*>(malloc(static_cast<size_t>(hint)));
    local_press.out_size = hint;
    local_press.out_len = 0;
    local_press.out_step = hint;
    std::vector<int32_t> sizes;
    for (int32_t n : pieces) {
        std::string piece(static_cast<size_t>(n), 'p');
        EXPECT_EQ(press_buffer_out(piece.data(), n), 0);
        sizes.push_back(local_press.out_size);
    }
    // Both calls in the test pass pieces that add up to 5000 bytes, so this length check holds for
    // each.
    EXPECT_EQ(local_press.out_len, 5000);
    free(local_press.out_buf);
    // Nulls the global after freeing it so the shared state never points at released memory.
    local_press.out_buf = nullptr;
    return sizes;
}

TEST_F(PressEntry, MemoryOutputGrowsByWholeSteps)
{
    EXPECT_EQ(growth(1024, {1000, 1000, 1000, 1000, 1000}),
        (std::vector<int32_t>{1024, 2048, 3072, 4096, 5120}));
    EXPECT_EQ(growth(1024, {5000}), (std::vector<int32_t>{5000}));
}

// One row of the table: compress or decompress with NONE, the hint given, the input length, and
// the out_size expected at the end.
struct CapacityCase {
    const char* name;
    bool compress;
    int hint;
    size_t input;
    int32_t capacity; // after NONE copied the input in pieces of 4096
};

// Traced for compressing 5000 bytes with hint 0: the start is raised to 1024, the first 4096-byte
// piece needs more than one step so it grows to 4096, and the remaining 904 fit after one step,
// giving 5120. Decompression instead starts at the input length, 5000, unless the hint is larger.
const CapacityCase kCapacityCases[] = {
    {"hint 0 is raised to 1024", true, 0, 0, 1024},
    {"negative hint", true, -5, 10, 1024},
    {"hint kept", true, 3000, 10, 3000},
    {"compression does not raise to the input size", true, 0, 5000, 5120},
    {"decompression raises to the input size", false, 0, 5000, 5000},
    {"decompression keeps a larger hint", false, 8000, 5000, 8000},
};

TEST_F(PressEntry, BufferFormsStartFromTheHint)
{
    for (const CapacityCase& c : kCapacityCases) {
        SCOPED_TRACE(c.name);
        std::string input = textData(c.input);
        Converted out = c.compress ? pressMemory("NONE", input, c.hint)
                                   : unpressMemory("NONE", input, c.hint);
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(out.data, input);
        // out_size is read after the call returns, so the conversion must leave its final writer
        // state in local_press.
        EXPECT_EQ(local_press.out_size, c.capacity);
    }
}

TEST_F(PressEntry, FailureLeavesTheCallersBufferAndSizeAlone)
{
    // A sentinel that is only compared, never dereferenced, so any write through out shows as a
    // changed value.
    char* out = reinterpret_cast<char*>(0x1);
    int size = 77;
    std::string bad = "not compressed";
    // -16 is the wrong-magic-number code, since this text is not a UCMP stream.
    EXPECT_EQ(unpress_m2m(bad.data(), static_cast<int>(bad.size()), &out, &size, "UCMP"), -16);
    EXPECT_EQ(out, reinterpret_cast<char*>(0x1));
    EXPECT_EQ(size, 77);
}

TEST_F(PressEntry, DescriptorFormsReadFromThePositionAndWriteAtTheOutput)
{
    ScratchDir dir;
    std::string data = textData(100000);
    writeText(dir / "in", "skip" + data);
    int in = open((dir / "in").c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    // Skips the four-byte prefix, so press_f2f must begin at the descriptor's current position,
    // not at offset 0.
    ASSERT_EQ(lseek(in, 4, SEEK_SET), 4);
    int out = open((dir / "z").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Finding these four bytes intact ahead of the stream shows the output is written at its
    // current offset and not truncated.
    ASSERT_EQ(write(out, "head", 4), 4);
    EXPECT_EQ(press_f2f(in, out, "UCMP"), 0);
    close(in);
    close(out);
    std::string z = readText(dir / "z");
    ASSERT_EQ(z.substr(0, 4), "head");
    z = z.substr(4);
    EXPECT_EQ(z, pressMemory("UCMP", data).data);

    // Rewrites the file with the bare stream so the following reads start at the stream itself.
    writeText(dir / "z", z);
    in = open((dir / "z").c_str(), O_RDONLY);
    char* back = nullptr;
    int size = 0;
    EXPECT_EQ(unpress_f2m(in, &back, &size, "UCMP"), 0);
    close(in);
    EXPECT_EQ(std::string(back, static_cast<size_t>(size)), data);
    // The buffer unpress_f2m hands back belongs to the caller.
    free(back);

    out = open((dir / "plain").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(unpress_m2f(z.data(), static_cast<int>(z.size()), out, "UCMP"), 0);
    close(out);
    EXPECT_EQ(readText(dir / "plain"), data);
}

// Writes data into fd in small pieces with pauses, then closes it.
void trickle(int fd, std::string data)
{
    // Takes data by value so the thread owns its copy. Sends five bytes per write so the reader
    // sees many short reads, pauses every hundredth write (each 500 bytes), and stops early on a
    // short or failed write.
    for (size_t at = 0; at < data.size(); at += 5) {
        size_t n = std::min<size_t>(5, data.size() - at);
        if (write(fd, data.data() + at, n) != static_cast<ssize_t>(n))
            break;
        if (at % 500 == 0)
            usleep(200);
    }
    // Closing is what gives the reader its end of input.
    close(fd);
}

TEST_F(PressEntry, SocketsDeliveringInSmallPiecesReadLikeFiles)
{
    std::string data = textData(20000);
    std::string z = pressMemory("UCMP", data).data;
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    std::thread sender(trickle, ends[1], z);
    char* out = nullptr;
    int size = 0;
    // Runs while the sender is still writing, so the decoder must keep reading after short reads
    // instead of taking them as the end.
    int code = unpress_f2m(ends[0], &out, &size, "UCMP");
    sender.join();
    close(ends[0]);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(std::string(out, static_cast<size_t>(size)), data);
    free(out);
}

TEST_F(PressEntry, FailedWriteIsReportedWithTheSystemText)
{
    // Every write to /dev/full fails with ENOSPC, giving a write failure without filling a real
    // disk.
    int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    std::string data = textData(10000);
    // NONE keeps compression out of the way, so the -15 comes from the failed write itself.
    EXPECT_EQ(press_m2f(data.data(), static_cast<int>(data.size()), full, "NONE"), -15);
    close(full);
    // The number after pr+ is the errno value, followed by the caller's label and the system's
    // text.
    EXPECT_EQ(messages(), "(pr+28)  output file: No space left on device");
}

TEST_F(PressEntry, ReadErrorIsAFailureNotTheEndOfInput)
{
    ScratchDir dir;
    // A directory opens for reading but read on it fails with EISDIR, which must be reported
    // rather than taken as empty input.
    int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    int out = open("/dev/null", O_WRONLY);
    EXPECT_EQ(press_f2f(folder, out, "UCMP"), -15);
    EXPECT_EQ(messages(), "(pr+21)  input file: Is a directory");
    // Empties the buffer so the NONE call starts without the first report.
    msg_clear(pr_msg);
    EXPECT_EQ(press_f2f(folder, out, "NONE"), -15);
    close(folder);
    close(out);
}

// The size is what decoding yields, so it fails as decoding fails; the
// trailer's length field alone is not trusted.
TEST_F(PressEntry, GzipSizeIsWhatDecodingYields)
{
    REQUIRE_TOOL("gzip");
    std::string data = textData(70000);
    std::string z = pressMemory("GZIP", data).data;
    int size = -1;
    EXPECT_EQ(unpress_msize(z.data(), static_cast<int>(z.size()), &size, "GZIP"), 0);
    EXPECT_EQ(size, 70000);

    // A pipe needs no seeking.
    int ends[2];
    // A pipe cannot be rewound, so the size can only come from reading the stream forward once.
    ASSERT_EQ(pipe(ends), 0);
    // Writing from a second thread keeps the test from blocking if the stream is larger than the
    // pipe's buffer.
    std::thread sender([&] {
        writeAll(ends[1], z.data(), z.size());
        close(ends[1]);
    });
    size = -1;
    EXPECT_EQ(unpress_fsize(ends[0], &size, "GZIP"), 0) << messages();
    sender.join();
    close(ends[0]);
    EXPECT_EQ(size, 70000);

    // The first row ends in four bytes shaped like a gzip trailer's length field with no gzip
    // header before them, so it fails on the magic number. The second holds only the start of a
    // gzip header and fails as truncated input.
    const struct {
        const char* name;
        std::string data;
        int code;
        const char* text;
    } failures[] = {
        {"a length field after other bytes", "anything at all" + bytes({0x10, 0x27, 0x00, 0x00}),
            -16, "(pr-16)  The magic number of the compressed data is wrong."},
        {"three bytes", bytes({0x1F, 0x8B, 0x08}), -7, "(pr-7)  Unexpected end of input detected."},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        msg_clear(pr_msg);
        // A value neither failure may overwrite.
        size = 5;
        EXPECT_EQ(
            unpress_msize(f.data.data(), static_cast<int>(f.data.size()), &size, "GZIP"), f.code);
        EXPECT_EQ(size, 5);
        EXPECT_EQ(messages(), f.text);
    }
}

// A length is returned in an int: a larger one is no allocation failure
// but a failure that names it.
TEST_F(PressEntry, ASizeBeyondTheIntRangeFailsAndNamesIt)
{
    REQUIRE_TOOL("gzip");
    // 32 members of 64 MiB of zeros decode to 2^31 bytes, one more than an
    // int holds.
    const Converted member = pressMemory("GZIP", std::string(size_t(64) << 20, '\0'));
    ASSERT_EQ(member.code, 0);
    std::string stream;
    // Repeating one compressed member keeps the input small; concatenated gzip members decode as
    // one stream.
    for (int k = 0; k < 32; k++)
        stream += member.data;
    int size = -1;
    // PR_E_IO is returned, size keeps its -1, and the message gives EOVERFLOW with the exact
    // decoded count.
    EXPECT_EQ(
        unpress_msize(stream.data(), static_cast<int>(stream.size()), &size, "GZIP"), PR_E_IO);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(messages(),
        std::string("(pr+") + std::to_string(EOVERFLOW)
            + ")  decoded size of 2147483648 bytes: " + strerror(EOVERFLOW));
}

// The memory writer cannot hold more than an int counts.
TEST_F(PressEntry, MemoryOutputBeyondTheIntRangeFailsAndNamesTheBound)
{
    PressState& s = local_press;
    // Only 16 bytes are held, and with out_size equal to out_len any write needs to grow. The
    // bound must therefore be checked before any growth or copy touches held.
    char* held = static_cast<char*>(malloc(16));
    s.out_buf = held;
    s.out_size = INT32_MAX - 4;
    s.out_len = INT32_MAX - 4;
    s.out_step = 1024;
    // INT32_MAX - 4 plus 10 bytes passes INT32_MAX, so the write is refused and the pointer and
    // length stay as they were.
    EXPECT_EQ(press_buffer_out("0123456789", 10), PR_E_IO);
    EXPECT_EQ(s.out_buf, held);
    EXPECT_EQ(s.out_len, INT32_MAX - 4);
    EXPECT_EQ(messages(),
        std::string("(pr+") + std::to_string(EOVERFLOW)
            + ")  output of more than 2147483647 bytes: " + strerror(EOVERFLOW));
    free(held);
    s.out_buf = nullptr;
    s.out_size = 0;
    s.out_len = 0;
}

TEST_F(PressEntry, OtherSizesDecompressTheData)
{
    std::string data = textData(70000);
    std::string z = pressMemory("UCMP", data).data;
    int size = 0;
    // Both UCMP size queries decode the stream, from memory and from a file, and report the
    // original 70000 bytes.
    EXPECT_EQ(unpress_msize(z.data(), static_cast<int>(z.size()), &size, "UCMP"), 0);
    EXPECT_EQ(size, 70000);

    ScratchDir dir;
    writeText(dir / "z", z);
    int fd = open((dir / "z").c_str(), O_RDONLY);
    size = 0;
    EXPECT_EQ(unpress_fsize(fd, &size, "UCMP"), 0);
    close(fd);
    EXPECT_EQ(size, 70000);

    // Plain text fails the magic-number check with -16, and size keeps the 70000 from the previous
    // call.
    EXPECT_EQ(unpress_msize(data.data(), 100, &size, "UCMP"), -16);
    EXPECT_EQ(size, 70000);
}

} // namespace
