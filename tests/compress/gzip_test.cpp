/*
 * Tests the library's GZIP decoding and encoding against the gzip program and Python's gzip
 * module, and against DEFLATE streams built bit by bit. gzipMember splits gzip's output after its
 * header. BitWriter, literalOnlyBlock, crc32Of and member assemble whole members from raw bits so
 * single rule violations can be tried. Process-level tests fork hosts with different SIGCHLD
 * settings and put fake gzip scripts first on PATH through OwnPath. Shared state runs through
 * pr_msg, which is cleared before each checked message, and through the trickle globals, which
 * must be set before unpress uses trickle and keep.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Compress.h"
#include "ErrorRecorder.h"
#include "HostChild.h"
#include "Mem.h"
#include "compressTestKit.h"
#include "press.h"

namespace {

// Gzip tests start with an empty message buffer through CompressTest's SetUp.
class Gzip : public CompressTest { };

// gzip member header without optional fields, given the flags byte.
std::string header(int flags = 0, int method = 8)
{
    // Ten bytes: the magic 1F 8B, the method, the flags, a zero modification time, a zero
    // extra-flags byte and an OS byte. Method 8 is DEFLATE.
    return bytes({0x1F, 0x8B, method, flags, 0, 0, 0, 0, 0, 3});
}

// gzip's trailer stores the CRC and the size low byte first, so 0x12345678 becomes 78 56 34 12.
std::string littleEndian32(uint32_t v)
{
    return bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
        static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v >> 24)});
}

// A member made by the gzip program, split after its 10-byte header.
struct Member {
    // gzip reading standard input stores no file name, so its header is exactly these ten bytes
    // with no optional fields.
    std::string head;
    std::string body; // DEFLATE data and trailer
};

Member gzipMember(const std::string& data)
{
    // This uses EXPECT_EQ rather than ASSERT_EQ because gtest's ASSERT macros can only return from
    // functions that return void.
    RunResult tool = runTool("gzip", {"-c"}, data);
    EXPECT_EQ(tool.status, 0) << tool.err;
    return {tool.out.substr(0, 10), tool.out.substr(10)};
}

// DEFLATE bits, least significant first; Huffman codes most significant
// bit first as RFC 1951 writes them.
class BitWriter {
public:
    // Writes n bits of value low bit first, as DEFLATE packs header fields and extra bits; put(2,
    // 2) gives bit 0, then bit 1.
    void put(uint32_t value, int n)
    {
        for (int k = 0; k < n; k++)
            bit((value >> k) & 1);
    }
    // Writes n bits high bit first, the order in which Huffman codes are read; code(6, 3) gives 1,
    // 1, 0.
    void code(uint32_t value, int n)
    {
        for (int k = n - 1; k >= 0; k--)
            bit((value >> k) & 1);
    }
    // A partial last byte comes out with its unused high bits zero, which matches the padding a
    // decoder skips.
    std::string bytes() const { return out_ + (used_ ? std::string(1, char(acc_)) : ""); }

private:
    void bit(uint32_t b)
    {
        // Bits fill each byte from its least significant end, and the eighth bit flushes the byte
        // to out_.
        acc_ |= b << used_;
        if (++used_ == 8) {
            out_ += static_cast<char>(acc_);
            acc_ = 0;
            used_ = 0;
        }
    }
    std::string out_;
    // Holds the bits not yet flushed, used_ of them, always fewer than 8 between calls.
    uint32_t acc_ = 0;
    int used_ = 0;
};

// A final dynamic block whose only literal/length codes are 'a' and the
// end code (lengths given), whose distance code has one length `dist`, and
// which codes "aa".
std::string literalOnlyBlock(int lengthA, int lengthEnd, int dist)
{
    BitWriter w;
    w.put(1, 1); // last block
    w.put(2, 2); // dynamic
    w.put(0, 5); // 257 literal/length codes
    w.put(0, 5); // 1 distance code
    w.put(14, 4); // 18 code length codes
    // Code length code: 18 one bit (0), 0 two bits (10), 1 and 2 three bits
    // (110, 111); in the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1.
    const int order_lengths[18] = {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3};
    // Each of the 18 code-length-code lengths takes 3 bits, in the permuted order above. The
    // nonzero entries sit at index 2 (symbol 18), index 3 (symbol 0), index 15 (symbol 2) and
    // index 17 (symbol 1).
    for (int len : order_lengths)
        w.put(static_cast<uint32_t>(len), 3);
    // Only lengths 0, 1 and 2 can be written: 0 as code 10, 1 as 110, and any other value as 111,
    // which stands for length 2.
    auto emitLength = [&w](int len) {
        if (len == 0)
            w.code(2, 2);
        else if (len == 1)
            w.code(6, 3);
        else
            w.code(7, 3);
    };
    // Symbol 18 covers runs of 11 to 138 zeros, with a 7-bit count minus 11; a shorter tail goes
    // out as one zero-length code per symbol. For example, zeros(158) gives a run of 138 (extra
    // 127) and then a run of 20 (extra 9).
    auto zeros = [&w](int n) {
        while (n >= 11) {
            int run = n > 138 ? 138 : n;
            w.code(0, 1);
            w.put(static_cast<uint32_t>(run - 11), 7);
            n -= run;
        }
        while (n-- > 0)
            w.code(2, 2);
    };
    // Symbols 0 to 96 get no code, 97 ('a') gets lengthA, 98 to 255 get none, 256 gets lengthEnd,
    // and the single distance code gets dist. That makes 257 + 1 lengths, as the header declared.
    zeros(97);
    emitLength(lengthA);
    zeros(158);
    emitLength(lengthEnd);
    emitLength(dist);
    // Data: 'a' 'a' end, with canonical codes of the two symbols.
    int codeA = 0;
    // Canonical codes go in symbol order within a length. With equal lengths, 'a' (97) takes code
    // 0 and end (256) takes 1; with lengthA 1 and lengthEnd 2, end takes 10.
    int codeEnd = lengthA == lengthEnd ? 1 : (lengthA < lengthEnd ? 2 : 0);
    w.code(static_cast<uint32_t>(codeA), lengthA);
    w.code(static_cast<uint32_t>(codeA), lengthA);
    w.code(static_cast<uint32_t>(codeEnd), lengthEnd);
    return w.bytes();
}

uint32_t crc32Of(const std::string& data)
{
    // Bitwise CRC-32 with the reflected polynomial gzip uses in its trailer, one byte at a time;
    // empty data gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

std::string member(const std::string& deflate, const std::string& data)
{
    // The CRC and size come from data, so a case's expected output also sets what the decoder
    // checks the trailer against; the size is kept modulo 2^32.
    return header() + deflate + littleEndian32(crc32Of(data))
        + littleEndian32(static_cast<uint32_t>(data.size()));
}

TEST_F(Gzip, OutputEqualsTheGzipProgramReadingAPipe)
{
    REQUIRE_TOOL("gzip");
    // Samples of 2,000,000 bytes span many blocks. Comparing with EXPECT_TRUE keeps a failure from
    // printing whole strings.
    for (const Sample& s : standardSamples(2000000)) {
        SCOPED_TRACE(s.name);
        Converted ours = pressMemory("GZIP", s.data);
        ASSERT_EQ(ours.code, 0) << messages();
        // Piping through cat keeps gzip from seeing a regular file on its standard input, and our
        // output must equal gzip's in that case byte for byte.
        RunResult tool = runTool("sh", {"-c", "cat | gzip -c"}, s.data);
        EXPECT_TRUE(ours.data == tool.out);
        // The real gzip must also read our stream back to the original sample.
        RunResult back = runTool("gzip", {"-dc"}, ours.data);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_TRUE(back.out == s.data);
    }
}

// A gzip stream made by another program: the tool and its arguments.
struct Producer {
    const char* label;
    const char* tool;
    std::vector<std::string> args;
};

// Builds a python3 -c program that compresses standard input at the given compresslevel; level 0
// gives stored blocks.
std::string pythonGzip(const char* level)
{
    return "import gzip,sys; sys.stdout.buffer.write(gzip.compress(sys.stdin.buffer.read(), "
           "compresslevel="
        + std::string(level) + "))";
}

// Six producers: gzip at levels 1, 6 and 9, and Python's gzip module at levels 0, 1 and 9.
const Producer kProducers[] = {
    {"gzip_1", "gzip", {"-1", "-c"}},
    {"gzip_6", "gzip", {"-6", "-c"}},
    {"gzip_9", "gzip", {"-9", "-c"}},
    {"python_stored", "python3", {"-c", pythonGzip("0")}},
    {"python_1", "python3", {"-c", pythonGzip("1")}},
    {"python_9", "python3", {"-c", pythonGzip("9")}},
};

class GzipProducer : public CompressTest, public ::testing::WithParamInterface<Producer> { };

TEST_P(GzipProducer, WeInflateItsOutput)
{
    const Producer& p = GetParam();
    REQUIRE_TOOL(p.tool);
    for (const Sample& s : standardSamples(2000000)) {
        SCOPED_TRACE(s.name);
        RunResult tool = runTool(p.tool, p.args, s.data);
        ASSERT_EQ(tool.status, 0) << tool.err;
        Converted back = unpressMemory("GZIP", tool.out);
        EXPECT_EQ(back.code, 0) << messages();
        EXPECT_TRUE(back.data == s.data);
        // unpress_msize must report the decoded size. It starts at -1 so a value left untouched
        // fails the check.
        int size = -1;
        EXPECT_EQ(
            unpress_msize(tool.out.data(), static_cast<int>(tool.out.size()), &size, "GZIP"), 0);
        EXPECT_EQ(size, static_cast<int>(s.data.size()));
    }
}

// Each case is named by its label, for example Levels/GzipProducer.WeInflateItsOutput/gzip_6.
INSTANTIATE_TEST_SUITE_P(Levels, GzipProducer, ::testing::ValuesIn(kProducers),
    [](const ::testing::TestParamInfo<Producer>& info) { return std::string(info.param.label); });

// Members one after another, and bytes after them that are not a member.
struct Series {
    const char* name;
    std::string members;
    std::string trailing;
};

std::vector<Series> memberSeries()
{
    // gzip's status is not checked here; the test compares each series against what gzip -dc makes
    // of it.
    auto gz = [](const std::string& data) { return runTool("gzip", {"-c"}, data).out; };
    // a is built once and reused in several series; its 30000 text bytes span more than one
    // DEFLATE block.
    const std::string a = gz(textData(30000));
    const std::string b = gz("second\n");
    return {
        {"two members", a + b, ""},
        {"an empty first member", gz("") + b, ""},
        {"members then trailing zeros", a + b, std::string(1000, '\0')},
        {"members then other bytes", a + b, "trailing garbage"},
        // Stored blocks, and members that cross the descriptor reader's blocks.
        {"three large members", gz(randomData(100000, 5)) + a + gz(randomData(70000, 6)), ""},
    };
}

// The file pair and in-place forms of the Compress class, with and without
// the map: each must give `expected` from `stream`.
void expectCompressClassDecodes(const std::string& stream, const std::string& expected)
{
    // One Compress object serves both passes. In each pass the file-pair form runs first, because
    // the in-place form then replaces in.gz with its decoded text; a fresh ScratchDir gives the
    // next pass a new in.gz.
    Compress c;
    for (int mmapFlag : {0, 1}) {
        SCOPED_TRACE(mmapFlag ? "mapped" : "read");
        ScratchDir dir;
        writeText(dir / "in.gz", stream);
        ASSERT_EQ(c.compress((dir / "in.gz").c_str(), (dir / "out").c_str(),
                      Compress::COMPRESS_GZIP, 0, mmapFlag),
            0);
        EXPECT_TRUE(readText(dir / "out") == expected);
        ASSERT_EQ(c.compress((dir / "in.gz").c_str(), Compress::COMPRESS_GZIP, 0, mmapFlag), 0);
        EXPECT_TRUE(readText(dir / "in.gz") == expected);
    }
}

TEST_F(Gzip, EveryMemberIsDecodedAsTheGzipProgramDoes)
{
    REQUIRE_TOOL("gzip");
    // 100 bytes before the stream make the file forms start at an offset, so their end position
    // shows exactly how far they read.
    const std::string before(100, 'p');
    for (const Series& k : memberSeries()) {
        SCOPED_TRACE(k.name);
        const std::string stream = k.members + k.trailing;
        RunResult tool = runTool("gzip", {"-dc"}, stream);
        ASSERT_LE(tool.status, 2) << tool.err; // 2: trailing bytes ignored, with a warning
        const std::string& expected = tool.out;
        // Every series ends with "second\n", so at least seven bytes must come out.
        ASSERT_GT(expected.size(), 6u);

        Converted memory = unpressMemory("GZIP", stream);
        EXPECT_EQ(memory.code, 0) << messages();
        EXPECT_TRUE(memory.data == expected) << memory.data.size() << " " << expected.size();
        int size = -1;
        EXPECT_EQ(unpress_msize(stream.data(), static_cast<int>(stream.size()), &size, "GZIP"), 0);
        EXPECT_EQ(size, static_cast<int>(expected.size()));

        ScratchDir dir;
        writeText(dir / "in", before + stream);
        int in = open((dir / "in").c_str(), O_RDONLY);
        ASSERT_GE(in, 0);
        // The file forms must stop right after the last member and leave any trailing zeros or
        // other bytes unread.
        const off_t afterMembers = static_cast<off_t>(before.size() + k.members.size());
        ASSERT_EQ(lseek(in, static_cast<off_t>(before.size()), SEEK_SET), 100);
        char* buf = nullptr;
        size = 0;
        ASSERT_EQ(unpress_f2m(in, &buf, &size, "GZIP"), 0) << messages();
        EXPECT_TRUE(std::string(buf, static_cast<size_t>(size)) == expected);
        free(buf);
        EXPECT_EQ(lseek(in, 0, SEEK_CUR), afterMembers);
        // Rewinds so unpress_fsize reads the same members from the same start.
        ASSERT_EQ(lseek(in, static_cast<off_t>(before.size()), SEEK_SET), 100);
        size = -1;
        EXPECT_EQ(unpress_fsize(in, &size, "GZIP"), 0);
        EXPECT_EQ(size, static_cast<int>(expected.size()));
        EXPECT_EQ(lseek(in, 0, SEEK_CUR), afterMembers);
        close(in);

        expectCompressClassDecodes(stream, expected);
    }
}

// Every form fails on `stream` with the end of input and keeps nothing: no
// size, no buffer, and in place the file as it was.
void expectEndOfInputInEveryForm(const std::string& stream)
{
    const int length = static_cast<int>(stream.size());
    // Cleared here as well as by the fixture, because the caller may already have run conversions
    // in the same test.
    msg_clear(pr_msg);
    EXPECT_EQ(unpressMemory("GZIP", stream).code, PR_E_EOI);
    EXPECT_EQ(messages(), "(pr-7)  Unexpected end of input detected.");
    // A caller's own reader, asked a byte at a time.
    EXPECT_EQ(unpressSegmented("GZIP", stream, 1).code, PR_E_EOI);
    int size = -1;
    EXPECT_EQ(unpress_msize(stream.data(), length, &size, "GZIP"), PR_E_EOI);
    // When decoding fails, the size stays at -1, the value set before the call.
    EXPECT_EQ(size, -1);

    ScratchDir dir;
    const std::string path = dir.write("cut.gz", stream);
    int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    char* buf = nullptr;
    size = -1;
    EXPECT_EQ(unpress_f2m(in, &buf, &size, "GZIP"), PR_E_EOI);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(size, -1);
    // Each form starts from the file's beginning, because the previous form moved the position.
    ASSERT_EQ(lseek(in, 0, SEEK_SET), 0);
    EXPECT_EQ(unpress_fsize(in, &size, "GZIP"), PR_E_EOI);
    EXPECT_EQ(size, -1);
    ASSERT_EQ(lseek(in, 0, SEEK_SET), 0);
    // out exists only for unpress_f2f, and the directory check below expects it to be listed.
    int out = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    EXPECT_EQ(unpress_f2f(in, out, "GZIP"), PR_E_EOI);
    close(out);
    close(in);

    Compress c;
    for (int mmapFlag : {0, 1}) {
        SCOPED_TRACE(mmapFlag ? "in place, mapped" : "in place, read");
        ErrorRecorder recorder;
        msg_clear(pr_msg);
        // In place, a failure returns 1, leaves the file's bytes as they were and leaves no other
        // file in the directory.
        EXPECT_EQ(c.compress(path.c_str(), Compress::COMPRESS_GZIP, 0, mmapFlag), 1);
        EXPECT_EQ(ErrorRecorder::only(),
            "could not decompress data: (pr-7)  Unexpected end of input detected.");
        EXPECT_TRUE(readText(path) == stream);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"cut.gz", "out"}));
    }
}

// Two members, the second cut short: what gzip calls an unexpected end of
// file, however few of its bytes are left.
TEST_F(Gzip, AMemberCutShortIsTheEndOfInputInEveryForm)
{
    REQUIRE_TOOL("gzip");
    const std::string data = textData(30000) + "end of the first\n";
    Member a = gzipMember(data);
    Member b = gzipMember("second\n");
    const std::string first = a.head + a.body;
    const std::string second = b.head + b.body;
    const struct {
        const char* name;
        size_t kept; // bytes of the second member
    } cuts[] = {{"one byte of its magic", 1}, {"its magic", 2}, {"its header", 10},
        {"half of it", second.size() / 2}, {"all but its last byte", second.size() - 1}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        // Keeping 1, 2 or 10 bytes cuts inside the magic or the header, and half or all but one
        // byte cuts the data or the trailer. gzip exits with status 1 in each case.
        const std::string stream = first + second.substr(0, cut.kept);
        RunResult tool = runTool("gzip", {"-dc"}, stream);
        EXPECT_EQ(tool.status, 1) << tool.err;
        expectEndOfInputInEveryForm(stream);
    }
    // Whole, the same file decodes to both members.
    Converted whole = unpressMemory("GZIP", first + second);
    EXPECT_EQ(whole.code, 0) << messages();
    EXPECT_TRUE(whole.data == data + "second\n");
    expectCompressClassDecodes(first + second, data + "second\n");
}

// A byte that cannot start a member is not a member cut short: it is left
// unread, as trailing zeros are.
TEST_F(Gzip, ALoneByteThatStartsNoMemberEndsTheData)
{
    REQUIRE_TOOL("gzip");
    Member m = gzipMember("only\n");
    // 0x00 is a trailing zero, 0x8B is the second magic byte without the first, and 'x' is
    // neither. None is 0x1F, so none can begin a member.
    for (int lone : {0x00, 0x8B, int('x')}) {
        SCOPED_TRACE(lone);
        const std::string stream = m.head + m.body + bytes({lone});
        Converted memory = unpressMemory("GZIP", stream);
        EXPECT_EQ(memory.code, 0) << messages();
        EXPECT_EQ(memory.data, "only\n");
        // A segment size of 1 gives one byte per read, so the decision rests on that single byte.
        Converted own = unpressSegmented("GZIP", stream, 1);
        EXPECT_EQ(own.code, 0) << messages();
        EXPECT_EQ(own.data, "only\n");
    }
}

TEST_F(Gzip, OptionalHeaderFieldsAreSkipped)
{
    REQUIRE_TOOL("gzip");
    std::string data = textData(5000);
    Member m = gzipMember(data);
    std::string head = m.head;
    // Sets the flags byte, at offset 3, in a copy of gzip's header.
    auto withFlags = [&head](int flags) {
        std::string h = head;
        h[3] = static_cast<char>(flags);
        return h;
    };
    const struct {
        const char* name;
        std::string stream;
    } cases[] = {
        {"plain", head + m.body},
        {"name of 12 characters", withFlags(0x08) + "catalog.fits" + '\0' + m.body},
        {"extra field of 6 bytes", withFlags(0x04) + bytes({6, 0, 1, 2, 3, 4, 5, 6}) + m.body},
        {"comment", withFlags(0x10) + "a comment" + '\0' + m.body},
        {"all three and the text flag",
            withFlags(0x1D) + bytes({2, 0, 9, 9}) + "n" + '\0' + "c" + '\0' + m.body},
    };
    // FEXTRA (0x04) carries a two-byte little-endian length and then that many bytes; FNAME (0x08)
    // and FCOMMENT (0x10) are zero-terminated. 0x1D sets those three flags plus FTEXT (0x01), and
    // the fields follow in the order extra, name, comment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Converted out = unpressMemory("GZIP", c.stream);
        EXPECT_EQ(out.code, 0) << messages();
        EXPECT_TRUE(out.data == data);
    }
}

TEST_F(Gzip, HeaderAndTrailerFailures)
{
    REQUIRE_TOOL("gzip");
    std::string data = textData(3000);
    Member m = gzipMember(data);
    std::string good = m.head + m.body;
    // Copies the good member with the byte at `at` replaced.
    auto patched = [&good](size_t at, int value) {
        std::string s = good;
        s[at] = static_cast<char>(value);
        return s;
    };
    // The last byte is the high byte of the stored size, so flipping its low bit changes the size
    // by 2^24.
    std::string lastByte = patched(good.size() - 1, good.back() ^ 1);
    // Eight bytes from the end is the low byte of the stored CRC.
    std::string crcByte = patched(good.size() - 8, good[good.size() - 8] ^ 0x40);
    const char* const kEnded = "(pr-7)  Unexpected end of input detected.";
    const struct {
        const char* name;
        std::string stream;
        int code;
        const char* text;
    } cases[] = {
        {"wrong magic", patched(1, 0x8C), -16,
            "(pr-16)  The magic number of the compressed data is wrong."},
        {"method 9", patched(2, 9), -18, "(pr-18)  Compression method '9' is not supported."},
        {"header CRC flag", patched(3, 0x02), -22,
            "(pr-22)  Compression type '' is not supported."},
        {"reserved flag", patched(3, 0x20), -22, "(pr-22)  Compression type '' is not supported."},
        {"length changed", lastByte, -21,
            "(pr-21)  The size of the data is not the expected size."},
        {"CRC changed", crcByte, -5, "(pr-5)  The CRC stored in the file does not match the data."},
        {"trailer cut short", good.substr(0, good.size() - 3), -7, kEnded},
        {"data cut short", good.substr(0, good.size() / 2), -7, kEnded},
        {"header cut short", good.substr(0, 6), -7, kEnded},
        {"empty", "", -7, kEnded},
        {"second member cut short", good + good.substr(0, good.size() / 2), -7, kEnded},
        {"second member with a wrong method", good + patched(2, 9), -18,
            "(pr-18)  Compression method '9' is not supported."},
    };
    // The header CRC flag (0x02) and the reserved flag (0x20) are both refused as an unsupported
    // type. A bad second member fails the whole call just as a bad first one does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so messages() holds only that case's text.
        msg_clear(pr_msg);
        EXPECT_EQ(unpressMemory("GZIP", c.stream).code, c.code);
        EXPECT_EQ(messages(), c.text);
    }
}

TEST_F(Gzip, EachCallChecksItsOwnLength)
{
    REQUIRE_TOOL("gzip");
    // A long member is decoded first and a short one in a separate call; the second must come out
    // exactly as "short" and pass its own size check.
    Member a = gzipMember(textData(40000));
    Member b = gzipMember("short");
    EXPECT_EQ(unpressMemory("GZIP", a.head + a.body).code, 0);
    Converted second = unpressMemory("GZIP", b.head + b.body);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.data, "short");
}

TEST_F(Gzip, EmptyDataSet)
{
    REQUIRE_TOOL("gzip");
    // Empty input still gives a full member; it decodes to nothing, and unpress_msize reports 0.
    Member m = gzipMember("");
    std::string stream = m.head + m.body;
    Converted out = unpressMemory("GZIP", stream);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.data, "");
    int size = -1;
    EXPECT_EQ(unpress_msize(stream.data(), static_cast<int>(stream.size()), &size, "GZIP"), 0);
    EXPECT_EQ(size, 0);
}

TEST_F(Gzip, DeflateBlockRules)
{
    // BFINAL 1 and BTYPE 3, a type DEFLATE reserves.
    BitWriter type3;
    type3.put(1, 1);
    type3.put(3, 2);
    // A final stored block: its 3 header bits are padded to a byte, followed by LEN 5 (05 00) and
    // NLEN, its one's complement FA FF. storedBad breaks NLEN.
    BitWriter stored;
    stored.put(1, 1);
    stored.put(0, 2);
    std::string storedBad = stored.bytes() + bytes({5, 0, 0xFA, 0xFE}) + "hello";
    std::string storedGood = stored.bytes() + bytes({5, 0, 0xFA, 0xFF}) + "hello";
    BitWriter tooMany;
    tooMany.put(1, 1);
    tooMany.put(2, 2);
    tooMany.put(30, 5); // 287 literal/length codes
    tooMany.put(0, 5);
    // HCLEN 0 means 4 code-length codes; no code lengths follow in these bytes.
    tooMany.put(0, 4);
    BitWriter tooFar; // fixed block: 'a', then length 3 at distance 2
    tooFar.put(1, 1);
    tooFar.put(1, 2);
    // In the fixed code, literals 0 to 143 are 8 bits starting at 0x30, so 'a' is 0x30 + 97.
    // Length symbol 257 is 0000001, and end (256) is 0000000.
    tooFar.code(0x30 + 'a', 8);
    tooFar.code(1, 7); // length code 257: 3
    tooFar.code(1, 5); // distance code 1: 2
    tooFar.code(0, 7);
    // Distance code 0 is distance 1, so copying 3 bytes from 1 back rereads bytes as they are
    // written, turning 'a' into "aaaa".
    BitWriter near = {}; // same with distance 1: "aaaa"
    near.put(1, 1);
    near.put(1, 2);
    near.code(0x30 + 'a', 8);
    near.code(1, 7);
    near.code(0, 5);
    near.code(0, 7);

    // In the literalOnlyBlock cases, (1,1,0) has no distance codes and (1,1,1) has one one-bit
    // code, and both are accepted. (2,2,0) uses only two of the four 2-bit codes, and (1,1,2) has
    // a single 2-bit distance code, so both are incomplete.
    const struct {
        const char* name;
        std::string deflate;
        std::string data;
        int code;
        const char* text;
    } cases[] = {
        {"block type 3", type3.bytes(), "", -3, "(pr-3)   block type '3'."},
        {"stored lengths disagree", storedBad, "hello", -6,
            "(pr-6)  Data could not be decompressed."},
        {"stored block", storedGood, "hello", 0, ""},
        {"more than 286 literal/length codes", tooMany.bytes(), "", -6,
            "(pr-6)  Data could not be decompressed."},
        {"distance before the first byte", tooFar.bytes(), "a", -6,
            "(pr-6)  Data could not be decompressed."},
        {"overlapping copy", near.bytes(), "aaaa", 0, ""},
        {"no distance codes at all", literalOnlyBlock(1, 1, 0), "aa", 0, ""},
        {"one one-bit distance code", literalOnlyBlock(1, 1, 1), "aa", 0, ""},
        {"incomplete literal/length code", literalOnlyBlock(2, 2, 0), "aa", -14,
            "(pr-14)  Incomplete literal tree."},
        {"incomplete distance code", literalOnlyBlock(1, 1, 2), "aa", -14,
            "(pr-14)  Incomplete literal tree."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        msg_clear(pr_msg);
        // Since member() takes the trailer from data, only the DEFLATE fault can fail a case; the
        // output is compared only when the case should succeed.
        Converted out = unpressMemory("GZIP", member(c.deflate, c.data));
        EXPECT_EQ(out.code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(out.data, c.data);
        }
        EXPECT_EQ(messages(), c.text);
    }
}

TEST_F(Gzip, HostileStreamsNeverCrashTheDecoder)
{
    REQUIRE_TOOL("gzip");
    Member m = gzipMember(textData(100000));
    std::string good = m.head + m.body;
    // The fixed seed makes every run try the same 300 streams.
    std::mt19937 pick(5);
    for (int round = 0; round < 300; round++) {
        std::string bad = good;
        // Every third round is a valid header over 3000 + round random bytes seeded by the round.
        // The other rounds XOR one to five bytes past the header with a nonzero value, so each
        // pick changes its byte.
        if (round % 3 == 0) {
            bad = header() + randomData(3000 + round, static_cast<uint32_t>(round));
        } else {
            for (int k = 0; k < 1 + round % 5; k++)
                bad[10 + pick() % (bad.size() - 10)] ^= static_cast<char>(1 + pick() % 255);
        }
        Converted out = unpressStream("GZIP", bad);
        // Any code except a positive one is accepted; what counts is that the decoder returns.
        EXPECT_LE(out.code, 0);
    }
}

// Host processes that leave no child for the library to collect.
void ignoreChildren()
{
    // Ignoring SIGCHLD makes the system discard exited children, so no exit status of the
    // library's gzip can be collected.
    signal(SIGCHLD, SIG_IGN);
}

void reapAll(int)
{
    // Reaps every finished child, the library's gzip included. errno is saved because the handler
    // can run between a failing call and the check of its errno.
    int saved = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0) { }
    errno = saved;
}

void reapChildren()
{
    // Sets no flags, and the empty mask blocks no extra signals while the handler runs.
    struct sigaction reaper = {};
    reaper.sa_handler = reapAll;
    sigemptyset(&reaper.sa_mask);
    sigaction(SIGCHLD, &reaper, nullptr);
}

// In a process of its own set up by `prepare`, compresses twenty inputs
// into files of dir; the process's status counts the failed calls.
int compressInHostProcess(void (*prepare)(), const ScratchDir& dir, int calls)
{
    // Signal settings change only in the child, so the test process keeps its own.
    pid_t pid = fork();
    if (pid == 0) {
        prepare();
        int failures = 0;
        for (int k = 0; k < calls; k++) {
            // The sizes 20000 + 7919k differ for each call, and the parent rebuilds the same
            // inputs to check each file.
            Converted packed = pressMemory("GZIP", textData(20000 + 7919 * k));
            if (packed.code != 0) {
                fprintf(stderr, "call %d: %d\n%s\n", k, packed.code, pr_msg);
                failures++;
            }
            // Written even on failure, so the parent finds a file for every call.
            writeText(dir / ("out" + std::to_string(k)), packed.data);
        }
        // _exit skips atexit handlers and the stdio flushing inherited from the test process; the
        // status is the number of failed calls, at most calls.
        _exit(failures);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    // Returns -1 when the child did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Gzip, CompressionWorksInProcessesThatCollectTheirOwnChildren)
{
    REQUIRE_TOOL("gzip");
    const int kCalls = 20;
    const struct {
        const char* name;
        void (*prepare)();
    } hosts[] = {{"SIGCHLD ignored", ignoreChildren}, {"SIGCHLD handler reaps", reapChildren}};
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        ScratchDir dir;
        EXPECT_EQ(compressInHostProcess(host.prepare, dir, kCalls), 0);
        for (int k = 0; k < kCalls; k++) {
            // Each file must be a complete stream that the real gzip decodes to its input.
            RunResult back = runTool("gzip", {"-d"}, readText(dir / ("out" + std::to_string(k))));
            EXPECT_EQ(back.status, 0) << k << ": " << back.err;
            EXPECT_TRUE(back.out == textData(20000 + 7919 * k)) << k;
        }
    }
}

TEST_F(Gzip, DecodingFromAFileLeavesItRightAfterTheMember)
{
    REQUIRE_TOOL("gzip");
    // Text gives Huffman blocks; random data stored blocks, read straight
    // into the window across the reader's blocks.
    const Sample members[] = {{"text", textData(3000)}, {"random", randomData(150000, 9)}};
    const std::string before(100, 'p');
    // after begins with 'n', which starts no member, so decoding stops there. The file position
    // must still rest exactly on that byte.
    const std::string after = "next record\n" + randomData(100000, 3);
    for (const Sample& m : members) {
        for (bool toMemory : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (toMemory ? " to memory" : " to a file"));
            Member packed = gzipMember(m.data);
            std::string member = packed.head + packed.body;
            ScratchDir dir;
            writeText(dir / "in", before + member + after);
            int in = open((dir / "in").c_str(), O_RDONLY);
            ASSERT_GE(in, 0);
            ASSERT_EQ(lseek(in, static_cast<off_t>(before.size()), SEEK_SET), 100);
            std::string out;
            if (toMemory) {
                char* buf = nullptr;
                int size = 0;
                ASSERT_EQ(unpress_f2m(in, &buf, &size, "GZIP"), 0) << messages();
                out.assign(buf, static_cast<size_t>(size));
                free(buf);
            } else {
                int fdOut = open((dir / "out").c_str(), O_WRONLY | O_CREAT, 0600);
                ASSERT_EQ(unpress_f2f(in, fdOut, "GZIP"), 0) << messages();
                close(fdOut);
                out = readText(dir / "out");
            }
            EXPECT_TRUE(out == m.data);
            EXPECT_EQ(lseek(in, 0, SEEK_CUR), static_cast<off_t>(before.size() + member.size()));
            // Asking for one byte more than after holds shows that exactly after is left: nothing
            // of it was consumed and nothing follows it.
            std::string rest(after.size() + 1, '\0');
            EXPECT_EQ(read(in, &rest[0], rest.size()), static_cast<ssize_t>(after.size()));
            rest.resize(after.size());
            EXPECT_TRUE(rest == after);
            close(in);
        }
    }
}

// Hands out one byte per call, as a caller's own reader may.
const std::string* trickle_input;
// Index of the next byte of *trickle_input to hand out; it must be reset along with trickle_input
// before each unpress.
size_t trickle_pos;
int32_t trickle(char* buf, int32_t n)
{
    // At the end this returns PR_E_EOI rather than 0; otherwise it returns exactly one byte,
    // whatever n is.
    if (trickle_pos == trickle_input->size())
        return PR_E_EOI;
    if (n > 0)
        buf[0] = (*trickle_input)[trickle_pos++];
    return 1;
}

std::string* trickle_output;
// Output callback: appends every chunk to *trickle_output and reports 0.
int32_t keep(const char* buf, int32_t n)
{
    trickle_output->append(buf, static_cast<size_t>(n));
    return 0;
}

// To tell whether another member follows, the decoder must ask for the
// byte after a member; a caller's own reader is asked for no more.
TEST_F(Gzip, ACallersOwnReaderIsAskedAByteAtATimeAndOneBytePastTheLastMember)
{
    REQUIRE_TOOL("gzip");
    for (const Sample& s : standardSamples(300000)) {
        SCOPED_TRACE(s.name);
        Member m = gzipMember(s.data);
        const std::string member = m.head + m.body;
        // Two copies of the member followed by "after", whose 'a' cannot start a member.
        std::string stream = member + member + "after";
        std::string out;
        trickle_input = &stream;
        trickle_pos = 0;
        trickle_output = &out;
        EXPECT_EQ(unpress(trickle, keep, "GZIP"), 0) << messages();
        EXPECT_TRUE(out == s.data + s.data);
        // Both members plus exactly one byte: the 'a' that shows no third member follows.
        EXPECT_EQ(trickle_pos, 2 * member.size() + 1);
    }
}

// PATH holding only a folder of our own for the duration of a test.
class OwnPath {
public:
    // Replaces PATH so tool lookups find only folder; the destructor restores the saved value when
    // the test's scope ends.
    explicit OwnPath(const std::string& folder)
    {
        const char* old = getenv("PATH");
        saved_ = old ? old : "";
        setenv("PATH", folder.c_str(), 1);
    }
    ~OwnPath() { setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// A shell script named gzip in dir, made executable so a PATH lookup picks it.
void fakeGzip(const ScratchDir& dir, const std::string& body)
{
    writeText(dir / "gzip", "#!/bin/sh\n" + body + "\n");
    chmod((dir / "gzip").c_str(), 0755);
}

TEST_F(Gzip, MissingProgramFailsWithTheSystemText)
{
    // PATH holds only an empty folder, so starting gzip fails, and the message carries the
    // system's text.
    ScratchDir dir;
    OwnPath path(dir.path());
    EXPECT_EQ(pressMemory("GZIP", "data").code, -15);
    EXPECT_EQ(messages(), "(pr+2)  gzip: No such file or directory");
}

TEST_F(Gzip, ProgramEndingWithAFailureStatusFailsTheCall)
{
    ScratchDir dir;
    // The fake reads all its input before exiting with status 3, so only the status can fail the
    // call.
    fakeGzip(dir, "/bin/cat >/dev/null; exit 3");
    OwnPath path(dir.path());
    EXPECT_EQ(pressMemory("GZIP", "data").code, -15);
    EXPECT_EQ(messages(), "(pr-15)  gzip: ended with status 3");
}

// A gzip that writes its whole output and then fails: the call fails
// whether the host leaves SIGCHLD at its default, ignores it or collects
// its children in a handler, since how the child ended is always known.
TEST_F(Gzip, ProgramFailingAfterItsOutputFailsTheCallInEveryHost)
{
    REQUIRE_TOOL("gzip");
    ScratchDir dir;
    // The fake runs the real gzip under a PATH of its own; under the test's PATH it would find
    // itself.
    fakeGzip(dir, "PATH=/usr/bin:/bin gzip -c; exit 3");
    OwnPath path(dir.path());
    const struct {
        const char* name;
        void (*prepare)();
    } hosts[] = {{"SIGCHLD at its default", [] {}}, {"SIGCHLD ignored", ignoreChildren},
        {"SIGCHLD handler reaps", reapChildren}};
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        const std::string report = dir / "report";
        // Each host runs in a forked child so its SIGCHLD setting stays out of the test process.
        // The child reports through a file and always exits 0.
        pid_t pid = fork();
        if (pid == 0) {
            host.prepare();
            Converted packed = pressMemory("GZIP", textData(20000));
            writeText(report, std::to_string(packed.code) + " " + messages());
            _exit(0);
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(readText(report), "-15 (pr-15)  gzip: ended with status 3");
    }
}

// A host whose children the system collects: one of its own that ends
// while gzip runs is not left a zombie, and the output is as ever.
TEST_F(Gzip, AHostsChildEndingWhileTheProgramRunsIsNotLeftAZombie)
{
    REQUIRE_TOOL("gzip");
    const struct {
        const char* name;
        void (*handler)(int);
        int flags;
    } hosts[] = {{"SIGCHLD ignored", SIG_IGN, 0}, {"children not kept", SIG_DFL, SA_NOCLDWAIT}};
    const std::string data = textData(20000);
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        ScratchDir dir;
        // Holds -1 until the call below sets it.
        Converted packed{-1, ""};
        {
            // setting, own and path live only in this block, so all three end before the result is
            // checked and gzip -d runs.
            ChildSignalSetting setting(host.handler, host.flags);
            HostChild own(dir);
            // The fake first runs the host child's end command, so that child ends while the call
            // is waiting on gzip.
            fakeGzip(dir, own.endCommand() + "\nPATH=/usr/bin:/bin exec gzip -c");
            OwnPath path(dir.path());
            packed = pressMemory("GZIP", data);
            EXPECT_TRUE(own.wasKeptWhenItEnded()); // it ended while gzip ran
            EXPECT_FALSE(own.isZombie());
        }
        ASSERT_EQ(packed.code, 0) << messages();
        RunResult back = runTool("gzip", {"-d"}, packed.data);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_TRUE(back.out == data);
    }
}

// The program holds no descriptor of the caller's memory areas: neither of
// a file the caller keeps mapped nor of the input mapped for the call.
TEST_F(Gzip, TheProgramHoldsNoDescriptorOfTheCallersAreas)
{
    REQUIRE_TOOL("gzip");
    ScratchDir bin, data;
    // The fake lists its own descriptors into fds before exec turns the shell into gzip, so the
    // listing is of the process gzip runs in.
    fakeGzip(bin, "/bin/ls -l /proc/$$/fd >" + (bin / "fds") + "\nPATH=/usr/bin:/bin exec gzip -c");
    OwnPath path(bin.path());
    const std::string held = data.write("held.dat", textData(5000));
    const std::string in = data.write("in.dat", textData(20000));
    // area and owned stay alive across both calls, so any descriptor of theirs passed on to gzip
    // would show a path under data.
    Mem area(held.c_str(), 0);
    Mem owned(4096, (data / "owned.dat").c_str(), 1, 0);
    ASSERT_EQ(area.status(), 0);
    ASSERT_EQ(owned.status(), 0);
    Compress c;
    for (int mapped : {0, 1}) {
        SCOPED_TRACE(mapped ? "input mapped" : "input read");
        ASSERT_EQ(
            c.compress(in.c_str(), (data / "out.gz").c_str(), Compress::COMPRESS_GZIP, 1, mapped),
            0)
            << messages();
        const std::string fds = readText(bin / "fds");
        EXPECT_NE(fds.find("pipe:"), std::string::npos) << fds; // the listing is the program's
        // No descriptor may point under data, whether to the held files, to in.dat or to out.gz.
        EXPECT_EQ(fds.find(data.path()), std::string::npos) << fds;
    }
}

TEST_F(Gzip, ProgramThatStopsReadingFailsTheCallWithoutHanging)
{
    ScratchDir dir;
    // The fake exits at once without reading. 2,000,000 bytes cannot all sit in the pipe, so a
    // write must fail rather than block.
    fakeGzip(dir, "exec /bin/true");
    OwnPath path(dir.path());
    EXPECT_EQ(pressMemory("GZIP", randomData(2000000)).code, -15);
    EXPECT_EQ(messages(), "(pr+32)  gzip: Broken pipe");
}

} // namespace
