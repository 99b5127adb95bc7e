// Mapped files: lengths, extension of short files, offsets, failures with
// their messages, and release of the mapping and descriptor exactly once.
#include "Mem_Map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memTestKit.h"
#include "support_test_helpers.h"

using memtest::fileExists;
using memtest::fileSize;
using memtest::kScratchMode;
using memtest::mappingsOf;
using memtest::readFile;
using memtest::writeFile;

namespace {

// A file of n bytes whose byte i is 'a' + i % 23, so that any shift shows.
std::string pattern(long n)
{
    // Byte i is 'a' + i % 23. Because 23 does not divide 4096, page starts differ: byte 0 is 'a'
    // and byte 4096 (4096 % 23 = 2) is 'c'.
    std::string s(static_cast<size_t>(n), '\0');
    for (long i = 0; i < n; i++)
        s[static_cast<size_t>(i)] = static_cast<char>('a' + i % 23);
    return s;
}

std::string mapped(const Mem_Map& m)
{
    // Copies length() bytes from addr(), so it is only meaningful while the map is live.
    return std::string(static_cast<const char*>(m.addr()), static_cast<size_t>(m.length()));
}

TEST(RoundToPagesize, RoundsUpToWholePages)
{
    // Pairs of input and expected result, assuming 4096-byte pages: 4097 rounds up to 8192 and 0
    // stays 0. The 1L << 31 cases check results beyond the int range.
    const long cases[][2] = {{0, 0}, {1, 4096}, {4095, 4096}, {4096, 4096}, {4097, 8192},
        {8192, 8192}, {1L << 31, 1L << 31}, {(1L << 31) + 1, (1L << 31) + 4096}};
    for (const auto& c : cases)
        EXPECT_EQ(round_to_pagesize(c[0]), c[1]) << c[0];
}

// nbytes is the length asked for, length is the length mapped, and fileAfter is the file size once
// the map is gone.
struct LengthCase {
    const char* name;
    long fileBytes;
    int nbytes;
    long length; // mapped
    long fileAfter;
};

// A count of zero or less maps the file's own length. A longer file is mapped whole (8192 when
// 4096 is asked). A shorter file is extended to exactly the count, not to a page (5000 grows to
// 9000).
const LengthCase kLengthCases[] = {
    {"own length", 10, -1, 10, 10},
    {"new empty file extended", 0, 4096, 4096, 4096},
    {"longer file mapped whole", 8192, 4096, 8192, 8192},
    {"short file extended", 10, 4096, 4096, 4096},
    {"exact length", 4096, 4096, 4096, 4096},
    {"nbytes 0 is own length", 10, 0, 10, 10},
    {"other negative counts are own length", 10, -7, 10, 10},
    {"extension past a page", 5000, 9000, 9000, 9000},
};

TEST(MemMapLength, MapsAtLeastTheAskedLengthAndKeepsTheFileBytes)
{
    ScratchDir dir(kScratchMode);
    for (const LengthCase& c : kLengthCases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "t.dat";
        std::string before = pattern(c.fileBytes);
        writeFile(path, before);
        {
            // The arguments are the name, count, open flags, creation mode, protection, map flags,
            // address hint and offset.
            Mem_Map m(path.c_str(), c.nbytes, O_RDWR, 0666, PROT_READ, MAP_SHARED, nullptr, 0);
            ASSERT_EQ(m.status(), 0);
            EXPECT_EQ(m.length(), c.length);
            EXPECT_STREQ(m.filename(), path.c_str());
            // The old bytes, then zeros up to the new end.
            std::string want
                = before + std::string(static_cast<size_t>(c.length - c.fileBytes), '\0');
            EXPECT_EQ(mapped(m), want);
        }
        // An extended file keeps its new length after the mapping ends.
        EXPECT_EQ(fileSize(path), c.fileAfter);
        // No mapping of the file remains after the destructor runs.
        EXPECT_EQ(mappingsOf(path), 0);
    }
}

TEST(MemMapLength, SharedWritesReachTheFile)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "w.dat";
    writeFile(path, "");
    {
        // The empty file is extended to 16 bytes. MAP_SHARED with write protection makes the seven
        // written bytes land in the file, followed by nine zeros.
        Mem_Map m(path.c_str(), 16, O_RDWR, 0666, PROT_READ | PROT_WRITE, MAP_SHARED, nullptr, 0);
        ASSERT_EQ(m.status(), 0);
        std::memcpy(m.addr(), "written", 7);
    }
    EXPECT_EQ(readFile(path), std::string("written") + std::string(9, '\0'));
}

TEST(MemMapOffset, PageAlignedOffsetMapsTheRestOfTheFile)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "o.dat";
    std::string bytes = pattern(3 * 4096 + 100);
    writeFile(path, bytes);
    // Only page-multiple offsets are used. The last one leaves the final 100 bytes, and 4096 maps
    // 12388 − 4096 = 8292 bytes.
    const long offsets[] = {0, 4096, 3 * 4096};
    for (long offset : offsets) {
        SCOPED_TRACE(offset);
        Mem_Map m(path.c_str(), -1, O_RDONLY, 0, PROT_READ, MAP_SHARED, nullptr, offset);
        ASSERT_EQ(m.status(), 0);
        EXPECT_EQ(m.length(), static_cast<long>(bytes.size()) - offset);
        EXPECT_EQ(mapped(m), bytes.substr(static_cast<size_t>(offset)));
    }
}

// One failing call: the file size beforehand (-1 for no file), open flags, count, protection,
// offset, and the expected report in two parts.
struct FailureCase {
    const char* name;
    long fileBytes; // -1: no file
    int openFlags;
    int nbytes;
    int prot;
    long offset;
    const char* message; // the file name follows
    const char* reason; // after ": ", none for messages without a reason
};

// An offset equal to the file size counts as past the end. An extension through a read-only
// descriptor fails at write/seek with Bad file descriptor.
const FailureCase kFailureCases[] = {
    {"empty file, own length", 0, O_RDONLY, -1, PROT_READ, 0,
        "can't map zero length file: ", nullptr},
    {"empty file, nbytes 0", 0, O_RDONLY, 0, PROT_READ, 0, "can't map zero length file: ", nullptr},
    {"missing file", -1, O_RDONLY, -1, PROT_READ, 0,
        "open failed for: ", "No such file or directory"},
    {"extension through a read-only descriptor", 10, O_RDONLY, 4096, PROT_READ, 0,
        "write/seek failed for: ", "Bad file descriptor"},
    {"writable shared map of a read-only descriptor", 10, O_RDONLY, -1, PROT_READ | PROT_WRITE, 0,
        "mmap failed for: ", "Permission denied"},
    {"offset inside a page", 8192, O_RDONLY, -1, PROT_READ, 100,
        "mmap offset is not a multiple of the page size for: ", nullptr},
    {"negative offset", 8192, O_RDONLY, -1, PROT_READ, -4096,
        "mmap offset is not a multiple of the page size for: ", nullptr},
    {"offset at the end", 8192, O_RDONLY, -1, PROT_READ, 8192,
        "mmap offset is past the end of file: ", nullptr},
    {"offset past the end", 100, O_RDONLY, -1, PROT_READ, 4096,
        "mmap offset is past the end of file: ", nullptr},
};

TEST(MemMapFailure, ReportsOnceAndLeavesTheFileAsItWas)
{
    ScratchDir dir(kScratchMode);
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "f.dat";
        // Removes the previous case's file, so each case starts from its own file or from none.
        unlink(path.c_str());
        if (c.fileBytes >= 0)
            writeFile(path, pattern(c.fileBytes));
        std::string want = std::string(c.message) + path;
        if (c.reason != nullptr)
            want += std::string(": ") + c.reason;

        ErrorRecorder errors;
        {
            Mem_Map m(
                path.c_str(), c.nbytes, c.openFlags, 0666, c.prot, MAP_SHARED, nullptr, c.offset);
            EXPECT_EQ(m.status(), 1);
            EXPECT_FALSE(m.mapped());
        }
        ASSERT_EQ(errors.messages().size(), 1u);
        EXPECT_EQ(errors.messages()[0], want);
        // The failed call leaves the size as it was: -1 means there is still no file, and no
        // extension happens even when one was asked for.
        EXPECT_EQ(fileSize(path), c.fileBytes);
    }
}

TEST(MemMapFailure, DirectCallsReturnMinusOneWithoutStatus)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "empty";
    writeFile(path, "");
    ErrorRecorder errors;
    Mem_Map m;
    // Calling map directly reports and returns -1 but leaves status at 0, whereas the failing
    // constructor sets status to 1.
    EXPECT_EQ(m.map(path.c_str(), -1, O_RDONLY, 0, PROT_READ, MAP_SHARED, nullptr, 0), -1);
    EXPECT_EQ(m.status(), 0);
    EXPECT_EQ(errors.messages().size(), 1u);
    // A failed open returns -1 and keeps fd at -1.
    EXPECT_EQ(m.open((path + ".none").c_str(), O_RDONLY, 0), -1);
    EXPECT_EQ(m.fd(), -1);
}

TEST(MemMapFailure, DiskFullLeavesTheFileItsLength)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "small/f.dat";
    ASSERT_EQ(mkdir((dir / "small").c_str(), 0755), 0);
    // In the child, mapping the 10-byte file with 1 << 20 bytes on a small tmpfs fails with a DISK
    // FULL report. Status, reports and sizes are joined with '|' so one comparison covers them
    // all.
    memtest::ChildResult r = memtest::runOnSmallTmpfs(dir / "small", 64, [&] {
        writeFile(path, "0123456789");
        ErrorRecorder errors;
        std::string got;
        {
            Mem_Map m(path.c_str(), 1 << 20, O_RDWR, 0666, PROT_READ, MAP_SHARED, nullptr, 0);
            got = std::to_string(m.status()) + "|";
        }
        for (const std::string& e : errors.messages())
            got += e + "|";
        got += std::to_string(fileSize(path));
        // Within the room left, the same file grows.
        Mem_Map fits(path.c_str(), 8192, O_RDWR, 0666, PROT_READ, MAP_SHARED, nullptr, 0);
        got += "|" + std::to_string(fits.length());
        return got;
    });
    // Without a private mount namespace the child cannot run, so the test is skipped instead of
    // failed.
    if (!r.ran)
        GTEST_SKIP() << "no private mount namespace with a small tmpfs here";
    EXPECT_EQ(r.text, "1|DISK FULL: can't create mmap file: " + path + "|10|8192");
}

TEST(MemMapDescriptor, CallersDescriptorStaysOpen)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "d.dat";
    writeFile(path, "abcdef");
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        // Mapping from a caller's descriptor gives no name and own_fd 0, and close unmaps without
        // closing the descriptor.
        Mem_Map m(fd, -1, PROT_READ, MAP_SHARED, nullptr, 0);
        ASSERT_EQ(m.status(), 0);
        EXPECT_STREQ(m.filename(), "");
        EXPECT_EQ(m.own_fd(), 0);
        EXPECT_EQ(mapped(m), "abcdef");
        EXPECT_EQ(m.close(), 0);
        EXPECT_EQ(mappingsOf(path), 0);
        EXPECT_NE(fcntl(fd, F_GETFD), -1);
    }
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    close(fd);
}

TEST(MemMapDescriptor, BadDescriptorIsReportedWithAnEmptyName)
{
    ErrorRecorder errors;
    Mem_Map m(-1, -1, PROT_READ, MAP_SHARED, nullptr, 0);
    EXPECT_EQ(m.status(), 1);
    ASSERT_EQ(errors.messages().size(), 1u);
    // fstat fails on -1, and the empty name leaves "for: " directly before the reason's ": ".
    EXPECT_EQ(errors.messages()[0], "fstat failed for: : Bad file descriptor");
}

// After close the descriptor number may be given to another file; a second
// close, a remove or the destructor must leave that file alone.
TEST(MemMapRelease, SecondCloseTouchesNothing)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "c.dat";
    std::string other = dir / "other.dat";
    writeFile(path, "mapped bytes");
    writeFile(other, "other file");
    {
        Mem_Map m(path.c_str(), -1, O_RDONLY, 0, PROT_READ, MAP_SHARED, nullptr, 0);
        ASSERT_EQ(m.status(), 0);
        // close keeps fd and length as they were, so a second close must not act on the stored
        // number.
        int oldFd = m.fd();
        EXPECT_EQ(m.close(), 0);
        EXPECT_EQ(mappingsOf(path), 0);
        EXPECT_EQ(m.fd(), oldFd); // the values are kept
        EXPECT_EQ(m.length(), 12);

        // open takes the lowest free number, which is the one close just freed, so the stale fd
        // now names other.dat.
        int reused = open(other.c_str(), O_RDWR);
        ASSERT_EQ(reused, oldFd);
        EXPECT_EQ(m.close(), 0);
        EXPECT_NE(fcntl(reused, F_GETFD), -1);
        EXPECT_EQ(m.remove(), 0); // removes c.dat by name only
        EXPECT_NE(fcntl(reused, F_GETFD), -1);
        close(reused);
    }
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(readFile(other), "other file");
}

TEST(MemMapRelease, RemoveTruncatesClosesAndUnlinks)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "r.dat";
    writeFile(path, pattern(5000));
    Mem_Map m(path.c_str(), -1, O_RDWR, 0, PROT_READ, MAP_SHARED, nullptr, 0);
    ASSERT_EQ(m.status(), 0);
    int fd = m.fd();
    // Opened before remove. An end offset of 0 afterwards shows that remove truncated the file and
    // did not only unlink it.
    int linkFd = open(path.c_str(), O_RDONLY); // sees the truncation
    EXPECT_EQ(m.remove(), 0);
    EXPECT_FALSE(fileExists(path));
    // Linux lists a still-mapped unlinked file with " (deleted)" after its name, so zero here
    // shows that remove also unmapped it.
    EXPECT_EQ(mappingsOf(path + " (deleted)"), 0);
    // remove also closes the map's own descriptor.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(lseek(linkFd, 0, SEEK_END), 0);
    close(linkFd);
    // Without a name there is nothing to remove.
    Mem_Map empty;
    EXPECT_EQ(empty.remove(), 0);
}

TEST(MemMapRelease, MappingAgainReplacesTheOldMapping)
{
    ScratchDir dir(kScratchMode);
    std::string a = dir / "a.dat";
    std::string b = dir / "b.dat";
    writeFile(a, "first");
    writeFile(b, "second");
    Mem_Map m(a.c_str(), -1, O_RDONLY, 0, PROT_READ, MAP_SHARED, nullptr, 0);
    ASSERT_EQ(m.status(), 0);
    // Mapping again on the same object unmaps the first file before mapping the second.
    ASSERT_EQ(m.map(b.c_str(), -1, O_RDONLY, 0, PROT_READ, MAP_SHARED, nullptr, 0), 0);
    EXPECT_EQ(mappingsOf(a), 0);
    EXPECT_EQ(mappingsOf(b), 1);
    EXPECT_EQ(mapped(m), "second");
}

} // namespace
