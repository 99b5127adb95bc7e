// Decoding from a file descriptor leaves it right after the stream, so a
// record that follows is read next, whatever the method.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "compressTestKit.h"
#include "hcompressTestKit.h"
#include "press.h"

namespace {

// Adds nothing to CompressTest.
class StreamPosition : public CompressTest { };

// A spectrum of three bands and one epsilon run (host byte order).
std::string uldaStream()
{
    // A 189-byte record that is zero apart from a band count of 3 at offset 52 and an epsilon
    // count of 1 at offset 56. It is followed by two flux bytes per band and the single epsilon
    // byte.
    std::string record(189, '\0');
    const int32_t nbands = 3, neps = 1;
    memcpy(&record[52], &nbands, sizeof nbands);
    memcpy(&record[56], &neps, sizeof neps);
    return record + bytes({1, 2, 3, 4, 5, 6}) + bytes({0x1D});
}

std::string hcompressStream(const Image& image)
{
    // Sets the HCMP options for a raw image of this size before its bytes are pressed.
    setHcmp("raw", 0, 0, image.nx, image.ny);
    Converted out = pressMemory("HCMP", rawBytes(image));
    EXPECT_EQ(out.code, 0) << messages();
    return out.data;
}

std::string decodeFrom(int fd, const char* type, bool toMemory, const ScratchDir& dir, int& code)
{
    if (toMemory) {
        char* buf = nullptr;
        int size = 0;
        code = unpress_f2m(fd, &buf, &size, type);
        // On failure the buffer's contents are ignored and an empty string is returned.
        std::string out = code == 0 ? std::string(buf, static_cast<size_t>(size)) : "";
        free(buf);
        return out;
    }
    // The file form decodes into dir/out, which is then read back whole.
    int fdOut = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    code = unpress_f2f(fd, fdOut, type);
    close(fdOut);
    return readText(dir / "out");
}

std::string readRest(int fd)
{
    std::string rest;
    char buf[4096];
    ssize_t got;
    // Stops at end of file or at a read error.
    while ((got = read(fd, buf, sizeof buf)) > 0)
        rest.append(buf, static_cast<size_t>(got));
    return rest;
}

TEST_F(StreamPosition, EveryMethodLeavesTheFileRightAfterItsStream)
{
    REQUIRE_TOOL("gzip");
    struct Case {
        const char* name;
        const char* type;
        std::string stream;
        // A .Z stream has no end of its own: its codes run to the end of the
        // input, and a record can only follow once it is decoded.
        bool runsToTheEnd;
    };
    const Case cases[] = {
        {"UCMP", "UCMP", pressMemory("UCMP", textData(100000)).data, true},
        {"GZIP", "GZIP", pressMemory("GZIP", textData(100000)).data, false},
        {"HCMP small", "HCMP", hcompressStream(randomImage(24, 20, 3, -300, 300)), false},
        {"HCMP beyond the reader's blocks", "HCMP", hcompressStream(randomImage(300, 280, 5)),
            false},
        {"ULDA", "ULDA", uldaStream(), false},
    };
    // Each stream starts at offset 100 of its file, after these filler bytes.
    const std::string before(100, 'p');
    const std::string record = "next record\n" + randomData(5000, 4);
    for (const Case& c : cases) {
        ASSERT_GT(c.stream.size(), 100u) << c.name;
        setHcmp("raw", 0);
        // Decoding from memory gives the reference that each descriptor decode must match.
        const Converted expected = unpressMemory(c.type, c.stream);
        ASSERT_EQ(expected.code, 0) << c.name << messages();
        for (bool toMemory : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (toMemory ? " to memory" : " to a file"));
            ScratchDir dir;
            const std::string path = dir / "in";
            // For UCMP the trailing record is left out here and appended only after decoding.
            writeText(path, before + c.stream + (c.runsToTheEnd ? "" : record));
            int in = open(path.c_str(), O_RDONLY);
            ASSERT_GE(in, 0);
            ASSERT_EQ(lseek(in, static_cast<off_t>(before.size()), SEEK_SET), 100);
            int code = 0;
            const std::string out = decodeFrom(in, c.type, toMemory, dir, code);
            EXPECT_EQ(code, 0) << messages();
            EXPECT_TRUE(out == expected.data) << out.size() << " " << expected.data.size();
            // The descriptor must sit exactly at the stream's end, neither short of it nor past
            // any read-ahead into the record.
            EXPECT_EQ(lseek(in, 0, SEEK_CUR), static_cast<off_t>(before.size() + c.stream.size()));
            if (c.runsToTheEnd) {
                // Appending through a second descriptor leaves the first one's offset where the
                // decoder left it.
                int append = open(path.c_str(), O_WRONLY | O_APPEND);
                ASSERT_GE(append, 0);
                ASSERT_EQ(write(append, record.data(), record.size()),
                    static_cast<ssize_t>(record.size()));
                close(append);
            }
            // Reading on from that offset must yield the record and nothing else.
            EXPECT_TRUE(readRest(in) == record);
            close(in);
        }
    }
}

} // namespace
