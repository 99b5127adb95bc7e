/*
 * Checks the UCMP method, the .Z format of the compress program, through the library's memory,
 * stream and segmented calls and, where that program is installed, against it in both directions.
 * Hand-built streams after kHeader pin the decoder's rules for magic, width, block mode and cut
 * input. Larger samples cover width changes, dictionary clears, every cut of a file and input read
 * in pieces. The last test loads local_press with a buffer before calling press and unpress with
 * its own reader and writer callbacks.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compressTestKit.h"
#include "press.h"

namespace {

class UnixCompress : public CompressTest { };

// Packs codes of `width` bits, least significant bit first.
std::string packCodes(const std::vector<int>& codes, int width)
{
    // Codes enter acc above the pending bits and whole bytes leave from the bottom. For 'a', 'b'
    // at width 9: 0x61 gives byte 0x61 and leaves 1 bit, then 0x62 << 1 gives 0xC4 and leaves 2
    // bits, and the final flush adds 0x00.
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (int code : codes) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += width;
        while (bits >= 8) {
            out += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        out += static_cast<char>(acc & 0xFF);
    return out;
}

// Magic 1F 9D, then the flags byte: 0x80 is block mode and the low bits give 16 as the largest
// code width, as the 0x10 and 0x91 cases below rely on.
const std::string kHeader = bytes({0x1F, 0x9D, 0x90});

TEST_F(UnixCompress, EmptyInputFailsAfterTheHeader)
{
    Converted c = pressStream("UCMP", "");
    // The header is written before the coder finds there is no input, so it stays in the output
    // though the call fails with -7.
    EXPECT_EQ(c.code, -7);
    EXPECT_EQ(c.data, kHeader);
}

TEST_F(UnixCompress, OneByteIsANineBitCodeInTwoBytes)
{
    Converted c = pressMemory("UCMP", "A");
    EXPECT_EQ(c.code, 0);
    // The 9-bit code 0x41 fills the first byte and one zero bit of the second; a stream shorter
    // than one code group is not padded to the group.
    EXPECT_EQ(c.data, kHeader + bytes({0x41, 0x00}));
}

TEST_F(UnixCompress, ShortInputsMatchTheCompressProgramByteForByte)
{
    REQUIRE_TOOL("compress");
    for (const char* input : {"A", "foo", "abababababababab", "to be or not to be"}) {
        SCOPED_TRACE(input);
        RunResult tool = runTool("compress", {"-c"}, input);
        ASSERT_LE(tool.status, 2) << tool.err; // 2: output not smaller
        EXPECT_EQ(pressMemory("UCMP", input).data, tool.out);
    }
}

struct DecodeCase {
    const char* name;
    std::string stream;
    int code;
    std::string output;
    const char* text;
};

TEST_F(UnixCompress, DecoderHeaderAndCodeRules)
{
    // Three 9-bit codes take 27 bits, so 3 bytes hold two whole codes and 6 bits of the third. A
    // group is eight 9-bit codes in 9 bytes, so 10 bytes leave one byte of the second group, too
    // few for a code. In block mode the first new entry is 257, which 'a', 257 uses before it is
    // defined.
    const DecodeCase cases[] = {
        {"header alone", kHeader, 0, "", ""},
        {"magic alone", bytes({0x1F, 0x9D}), -7, "", ""},
        {"empty", "", -16, "", "(pr-16)  The magic number of the compressed data is wrong."},
        {"one byte", bytes({0x1F}), -16, "",
            "(pr-16)  The magic number of the compressed data is wrong."},
        {"wrong magic", bytes({0x1F, 0x9E, 0x90}), -16, "",
            "(pr-16)  The magic number of the compressed data is wrong."},
        {"17 bits", bytes({0x1F, 0x9D, 0x91}), -2, "",
            "(pr-2)  Only codes up to '16' bits are supported."},
        {"code 256 is a dictionary code without block mode",
            bytes({0x1F, 0x9D, 0x10}) + packCodes({'a', 'b', 256}, 9), 0, "abab", ""},
        {"code 257 repeats the last string in block mode (KwKwK)",
            kHeader + packCodes({'a', 257}, 9), 0, "aaa", ""},
        {"code above the next free entry", kHeader + packCodes({'a', 'b', 300}, 9), -6, "ab",
            "(pr-6)  Data could not be decompressed."},
        {"first code not a byte", kHeader + packCodes({257}, 9), -6, "",
            "(pr-6)  Data could not be decompressed."},
        {"cut inside a code keeps the whole codes",
            kHeader + packCodes({'x', 'y', 'z'}, 9).substr(0, 3), 0, "xy", ""},
        {"cut leaving one byte of a group ends at the group before",
            kHeader + packCodes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}, 9).substr(0, 10), 0,
            "abcdefgh", ""},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what earlier cases logged, so messages() holds only this case's text.
        msg_clear(pr_msg);
        Converted out = unpressStream("UCMP", c.stream);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.data, c.output);
        EXPECT_EQ(messages(), c.text);
    }
}

TEST_F(UnixCompress, RoundTripsAcrossWidthChangesAndClears)
{
    for (const Sample& s : standardSamples(1500000)) {
        // Empty input fails with -7, as the first test shows, so it has no round trip.
        if (s.data.empty())
            continue;
        SCOPED_TRACE(s.name);
        Converted z = pressMemory("UCMP", s.data);
        ASSERT_EQ(z.code, 0);
        Converted back = unpressMemory("UCMP", z.data);
        ASSERT_EQ(back.code, 0);
        EXPECT_TRUE(back.data == s.data);
    }
}

TEST_F(UnixCompress, CompressProgramDecodesOurOutput)
{
    REQUIRE_TOOL("compress");
    for (const Sample& s : standardSamples(3000000)) {
        if (s.data.empty())
            continue;
        SCOPED_TRACE(s.name);
        RunResult tool = runTool("compress", {"-dc"}, pressMemory("UCMP", s.data).data);
        EXPECT_EQ(tool.status, 0) << tool.err;
        EXPECT_TRUE(tool.out == s.data);
    }
}

TEST_F(UnixCompress, WeDecodeTheCompressProgram)
{
    REQUIRE_TOOL("compress");
    // With -b 12 the program's header names 12 as the largest width, so the decoder must stop
    // growing codes there rather than at 16.
    for (const char* bits : {"16", "12"}) {
        for (const Sample& s : standardSamples(3000000)) {
            if (s.data.empty())
                continue;
            SCOPED_TRACE(std::string(s.name) + " -b " + bits);
            RunResult tool = runTool("compress", {"-c", "-b", bits}, s.data);
            ASSERT_LE(tool.status, 2) << tool.err; // 2: output not smaller
            Converted back = unpressMemory("UCMP", tool.out);
            EXPECT_EQ(back.code, 0);
            EXPECT_TRUE(back.data == s.data);
        }
    }
}

TEST_F(UnixCompress, EveryCutOfACompressFileDecodesToAPrefix)
{
    REQUIRE_TOOL("compress");
    REQUIRE_TOOL("sh");
    // Long enough for codes of 9, 10 and 11 bits.
    const std::string text = textData(4500);
    RunResult whole = runTool("compress", {"-c"}, text);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GT(whole.out.size(), 1000u);
    // One shell decodes every cut with the program: a run per cut from this
    // process would take minutes.
    ScratchDir dir;
    for (size_t cut = 3; cut <= whole.out.size(); cut++)
        dir.write("cut" + std::to_string(cut), whole.out.substr(0, cut));
    // A cut gets its .ok marker only when the program exits 0 on it.
    RunResult tool = runProgram(toolPath("sh"),
        {"-c", "for f in cut*; do compress -dc < $f > $f.out 2>/dev/null && : > $f.ok; done"},
        nullptr, dir.path());
    ASSERT_EQ(tool.status, 0) << tool.err;
    size_t compared = 0;
    for (size_t cut = 3; cut <= whole.out.size(); cut++) {
        SCOPED_TRACE(cut);
        const std::string name = dir / ("cut" + std::to_string(cut));
        Converted ours = unpressMemory("UCMP", readText(name));
        ASSERT_EQ(ours.code, 0) << messages();
        ASSERT_TRUE(text.compare(0, ours.data.size(), ours.data) == 0);
        if (fileExists(name + ".ok")) {
            compared++;
            ASSERT_TRUE(ours.data == readText(name + ".out")) << ours.data.size();
        }
    }
    // Cuts run from 3 to the file size, size - 2 of them, so the program must accept every cut,
    // the header alone included.
    EXPECT_EQ(compared, whole.out.size() - 2);
}

// "1\n2\n...count\n", as the seq program prints it.
std::string numberedLines(int count)
{
    std::string text;
    for (int k = 1; k <= count; k++)
        text += std::to_string(k) + "\n";
    return text;
}

// A caller's reader may give fewer bytes than asked while input remains, as
// a socket does: code groups must be gathered whole whatever its counts.
TEST_F(UnixCompress, AReaderThatSplitsItsInputGivesTheWholeOutput)
{
    struct Case {
        const char* name;
        std::string stream;
        std::string expected;
    };
    const std::string lines = numberedLines(20000);
    // Digits plus line feed: 9×2 + 90×3 + 900×4 + 9000×5 + 10001×6 = 108894 bytes.
    ASSERT_EQ(lines.size(), 108894u);
    std::vector<Case> cases;
    // Every width from 9 to 16 bits, and clears of the dictionary.
    for (const Sample& s : {Sample{"numbered lines", lines},
             Sample{"random", randomData(400000, 4)}, Sample{"text", textData(1500000)}}) {
        Converted z = pressMemory("UCMP", s.data);
        ASSERT_EQ(z.code, 0);
        cases.push_back({s.name, z.data, s.data});
    }
    if (!toolPath("compress").empty()) {
        RunResult tool = runTool("compress", {"-c", "-b", "12"}, lines);
        ASSERT_EQ(tool.status, 0) << tool.err;
        cases.push_back({"12-bit codes of the compress program", tool.out, lines});
    }
    // A stream cut inside a group still ends at its last whole code.
    const std::string cut = cases[0].stream.substr(0, 5003);
    const Converted prefix = unpressMemory("UCMP", cut);
    ASSERT_EQ(prefix.code, 0);
    ASSERT_GT(prefix.data.size(), 10000u);
    cases.push_back({"cut inside a group", cut, prefix.data});

    for (const Case& c : cases) {
        // A group of n-bit codes is eight codes in n bytes, 9 to 16 bytes, so pieces of 1 and 2
        // bytes split every group and the larger sizes split groups at shifting offsets.
        for (size_t segment : {1, 2, 512, 1000, 1460, 4096}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(segment));
            Converted out = unpressSegmented("UCMP", c.stream, segment);
            EXPECT_EQ(out.code, 0) << messages();
            EXPECT_EQ(out.data.size(), c.expected.size());
            EXPECT_TRUE(out.data == c.expected);
        }
    }
}

TEST_F(UnixCompress, EqualInputsGiveEqualBytesWhateverCameBefore)
{
    // Group padding must not carry bytes over from an earlier call.
    std::string small = textData(40000);
    std::string first = pressMemory("UCMP", small).data;
    // The output is discarded: this call only runs the coder over unrelated data between the two
    // codings of small.
    pressMemory("UCMP", randomData(300000, 9));
    EXPECT_TRUE(pressMemory("UCMP", small).data == first);
}

TEST_F(UnixCompress, HostileStreamsNeverCrashTheDecoder)
{
    std::string good = pressMemory("UCMP", textData(200000)).data;
    std::mt19937 pick(3);
    for (int round = 0; round < 300; round++) {
        std::string bad = good;
        if (round % 3 == 0) {
            // Every third round is a valid header over random bytes; the others change one to
            // seven bytes past the header and drop up to 99 bytes from the end.
            bad = kHeader + randomData(2000 + round, static_cast<uint32_t>(round));
        } else {
            for (int k = 0; k < 1 + round % 7; k++)
                bad[3 + pick() % (bad.size() - 3)] ^= static_cast<char>(1 + pick() % 255);
            bad.resize(bad.size() - pick() % 100);
        }
        Converted out = unpressStream("UCMP", bad);
        // With the header intact, only a whole decode or the data error -6 is accepted.
        EXPECT_TRUE(out.code == 0 || out.code == -6) << out.code;
    }
}

// A writer that fails on its third call.
int calls = 0;
int32_t failThird(const char*, int32_t)
{
    // Ignores the data; the third call returns -17, the others 0.
    return ++calls == 3 ? -17 : 0;
}
int32_t fromString(char* buf, int32_t n)
{
    return press_buffer_in(buf, n);
}

TEST_F(UnixCompress, WriterFailureIsReturnedAtOnce)
{
    std::string data = textData(300000);
    local_press.in_buf = data.data();
    local_press.in_size = static_cast<int32_t>(data.size());
    local_press.in_pos = 0;
    // Reset so the failure falls on the third write of this run.
    calls = 0;
    EXPECT_EQ(press(fromString, failThird, "UCMP"), -17);
    std::string z = pressMemory("UCMP", data).data;
    local_press.in_buf = z.data();
    local_press.in_size = static_cast<int32_t>(z.size());
    local_press.in_pos = 0;
    calls = 0;
    EXPECT_EQ(unpress(fromString, failThird, "UCMP"), -17);
}

} // namespace
