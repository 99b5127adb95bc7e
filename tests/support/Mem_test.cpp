// Memory areas on mapped files: sharing by name, handle copies, the
// failures with their messages, the file form that creates its file, the
// registry limit, unmapping and mapping again, and cleanup.
#include "Mem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Mem_Map.h"
#include "memTestKit.h"
#include "support_test_helpers.h"

using memtest::data;
using memtest::fileExists;
using memtest::fileSize;
using memtest::kScratchMode;
using memtest::mappingsOf;
using memtest::readFile;
using memtest::writeFile;

namespace {

// Opening the same path twice is expected to give one shared MemRep. The second constructor finds
// the first area in the registry and raises its refcnt to 2 instead of mapping the file again, so
// mappingsOf counts one mapping. When b leaves its scope the count drops back to 1 and the mapping
// stays. Only when a goes are the mapping and the registry entry removed. With owner() at 0 the
// file outlives its last handle.
TEST(MemFile, TwoHandlesOnOneFileShareOneMapping)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "t.dat";
    writeFile(path, "0123456789");
    {
        Mem a(path.c_str(), 0);
        ASSERT_EQ(a.status(), 0);
        {
            Mem b(path.c_str(), 0);
            EXPECT_EQ(b.rep(), a.rep());
            EXPECT_EQ(a.rep()->refcnt(), 2);
            EXPECT_EQ(b.ptr(), a.ptr());
            EXPECT_EQ(mappingsOf(path), 1);
            EXPECT_EQ(MemRep::registered(), 1);
        }
        EXPECT_EQ(a.rep()->refcnt(), 1);
        EXPECT_EQ(mappingsOf(path), 1);
        EXPECT_EQ(data(a), "0123456789");
        EXPECT_EQ(a.size(), 10);
        EXPECT_EQ(a.length(), 10);
        EXPECT_EQ(a.offset(), 0);
        EXPECT_EQ(a.rep()->owner(), 0);
        EXPECT_STREQ(a.rep()->filename(), path.c_str());
    }
    EXPECT_EQ(mappingsOf(path), 0);
    EXPECT_EQ(MemRep::registered(), 0);
    EXPECT_TRUE(fileExists(path)); // not owned
}

// Another spelling of the same path is another area.
TEST(MemFile, NamesAreComparedAsGiven)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "t.dat";
    // "/./" names the same file, but the registry compares the strings as given, so this spelling
    // gets a second MemRep and a second registry entry.
    std::string other = dir.path() + "/./t.dat";
    writeFile(path, "x");
    Mem a(path.c_str(), 0);
    Mem b(other.c_str(), 0);
    EXPECT_NE(a.rep(), b.rep());
    EXPECT_EQ(MemRep::registered(), 2);
}

TEST(MemHandle, CopiesShareTheAreaAndReleaseItOnce)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "c.dat";
    std::string otherPath = dir / "o.dat";
    writeFile(path, "area one");
    writeFile(otherPath, "area two");

    // a is held in a unique_ptr so that reset() can destroy it partway through the test. This
    // shows that copies keep the area alive after the handle they were copied from is gone.
    auto a = std::make_unique<Mem>(path.c_str(), 0);
    const MemRep* one = a->rep();
    Mem copied(*a);
    EXPECT_EQ(copied.rep(), one);
    EXPECT_EQ(one->refcnt(), 2);

    Mem assigned(otherPath.c_str(), 0);
    // assigned held the only reference to o.dat, so giving it up is expected to unmap that file
    // and drop it from the registry. findMemRep then finds nothing under that name.
    assigned = *a; // the other area loses its only handle
    EXPECT_EQ(assigned.rep(), one);
    EXPECT_EQ(one->refcnt(), 3);
    EXPECT_EQ(mappingsOf(otherPath), 0);
    EXPECT_EQ(findMemRep(otherPath.c_str()), nullptr);

    const Mem& self = assigned;
    // The count is expected to stay at 3: assigning a handle to itself neither adds a reference
    // nor releases one.
    assigned = self; // changes nothing
    EXPECT_EQ(one->refcnt(), 3);

    // The count runs like this: a, copied and assigned make 3, and the three vector elements make
    // 6. Clearing the vector removes 3 and resetting a removes 1, which leaves 2 (copied and
    // assigned) with the file still mapped.
    std::vector<Mem> many(3, copied);
    EXPECT_EQ(one->refcnt(), 6);
    many.clear();
    a.reset();
    EXPECT_EQ(one->refcnt(), 2);
    EXPECT_EQ(data(copied), "area one");
    EXPECT_EQ(mappingsOf(path), 1);
}

// A default-constructed handle has no area. It reports status 0, a null pointer and zero sizes,
// and it adds nothing to the registry.
TEST(MemHandle, EmptyHandle)
{
    Mem m;
    EXPECT_EQ(m.status(), 0);
    EXPECT_EQ(m.ptr(), nullptr);
    EXPECT_EQ(m.size(), 0);
    EXPECT_EQ(m.length(), 0);
    EXPECT_EQ(MemRep::registered(), 0);
}

// Setup says how the path is prepared before the failing constructor runs. kMissing leaves the
// path absent, and kNoName passes a null name instead of a path.
enum Setup { kMissing, kEmpty, kDirectory, kFifo, kNoName };

struct FileFailure {
    const char* name;
    Setup setup;
    const char* message; // the file name follows
    const char* reason; // after ": "
};

// The expected message is the prefix here, then the path (except for kNoName), then ": " and the
// reason when one is set. No case here sets a reason.
const FileFailure kFileFailures[] = {
    {"missing file", kMissing, "file does not exist: ", nullptr},
    {"empty file", kEmpty, "can't map zero length file: ", nullptr},
    {"directory", kDirectory, "not a regular file: ", nullptr},
    // Refused without waiting for a writer.
    {"FIFO", kFifo, "not a regular file: ", nullptr},
    {"no name", kNoName, "no file name specified for mmap", nullptr},
};

TEST(MemFile, FailuresAreReportedOnEveryAttempt)
{
    ScratchDir dir(kScratchMode);
    for (const FileFailure& c : kFileFailures) {
        SCOPED_TRACE(c.name);
        // The name comes from the enum value, so kDirectory (2) gives "f2". Each case then has its
        // own name inside the one scratch directory.
        std::string path = dir / (std::string("f") + std::to_string(c.setup));
        if (c.setup == kEmpty)
            writeFile(path, "");
        if (c.setup == kDirectory)
            mkdir(path.c_str(), 0755);
        if (c.setup == kFifo) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        // A null name reaches the constructor only for kNoName, and its message has no path
        // appended.
        const char* name = c.setup == kNoName ? nullptr : path.c_str();
        std::string want = c.message;
        if (c.setup != kNoName)
            want += path;
        if (c.reason != nullptr)
            want += std::string(": ") + c.reason;

        // A failed area is not registered, so the second attempt tries again.
        for (int attempt = 0; attempt < 2; attempt++) {
            // The recorder is made anew on each attempt. This lets the one-message check show that
            // the second attempt reports the failure again instead of staying silent.
            ErrorRecorder errors;
            Mem m(name, 0);
            EXPECT_EQ(m.status(), 1);
            EXPECT_EQ(m.ptr(), nullptr);
            EXPECT_EQ(m.size(), 0);
            // The registry is still empty after each failure, which is why the second attempt
            // opens the file afresh instead of finding a dead area.
            EXPECT_EQ(MemRep::registered(), 0);
            ASSERT_EQ(errors.messages().size(), 1u);
            EXPECT_EQ(errors.messages()[0], want);
        }
        if (c.setup == kEmpty) {
            // The failed map is expected to leave the empty file at length 0 rather than grow it.
            EXPECT_EQ(fileSize(path), 0);
        }
    }
}

// Files of 2 GiB or more would get a wrong 32-bit size.
TEST(MemFile, FilesOf2GiBOrMoreAreRefused)
{
    ScratchDir dir(kScratchMode);
    std::string big = dir / "big";
    // 1L << 31 is 2147483648 bytes, exactly 2 GiB, and this size must be refused before any
    // mapping is made. INT_MAX, one byte less, is the largest size that still maps and reports its
    // full size.
    memtest::makeSparseFile(big, 1L << 31);
    {
        ErrorRecorder errors;
        Mem m(big.c_str(), 0);
        EXPECT_EQ(m.status(), 1);
        EXPECT_EQ(m.ptr(), nullptr);
        EXPECT_EQ(m.size(), 0);
        ASSERT_EQ(errors.messages().size(), 1u);
        EXPECT_EQ(errors.messages()[0], "file too large to map (2 GiB or more): " + big);
        EXPECT_EQ(mappingsOf(big), 0);
    }
    std::string largest = dir / "largest";
    memtest::makeSparseFile(largest, INT_MAX);
    Mem m(largest.c_str(), 0);
    EXPECT_EQ(m.status(), 0);
    EXPECT_EQ(m.size(), INT_MAX);
}

// Each case pairs an options word with whether bytes written through the mapping should be found
// in the file after the handle is gone.
struct OptionCase {
    int options;
    bool writeReachesFile;
};

TEST(MemFile, OptionsChooseWritingAndSharing)
{
    ScratchDir dir(kScratchMode);
    // The test expects MEM_MAP_WRITE alone to carry writes to the file. With MEM_MAP_PRIVATE
    // added, the writes stay in this process and the file still reads "before".
    const OptionCase cases[] = {{MEM_MAP_WRITE, true}, {MEM_MAP_WRITE | MEM_MAP_PRIVATE, false}};
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.options);
        // Both cases use the same path. writeFile resets its content each time, and the inner
        // scope releases the handle, so the second case maps the file anew instead of finding the
        // first area.
        std::string path = dir / "opt.dat";
        writeFile(path, "before");
        {
            Mem m(path.c_str(), c.options, 0);
            ASSERT_EQ(m.status(), 0);
            EXPECT_EQ(m.rep()->options(), c.options);
            std::memcpy(m.ptr(), "AFTER!", 6);
            EXPECT_EQ(data(m), "AFTER!");
        }
        // The file is read only after the handle is released, so a write seen here went through to
        // the file.
        EXPECT_EQ(readFile(path), c.writeReachesFile ? "AFTER!" : "before");
    }
    // Read-only options map without write permission on the mapping.
    std::string path = dir / "ro.dat";
    writeFile(path, "text");
    // The cast gives both list elements the type int, so the braced list deduces as one
    // initializer_list<int>.
    for (int options : {0, static_cast<int>(MEM_MAP_PRIVATE)}) {
        Mem m(path.c_str(), options, 0);
        EXPECT_EQ(m.status(), 0);
        EXPECT_EQ(m.rep()->options(), options);
        EXPECT_EQ(data(m), "text");
    }
}

// A file found in the registry is shared as it is, whatever the options
// of the second constructor ask.
TEST(MemFile, FoundAreaIsUsedAsItIs)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "t.dat";
    writeFile(path, "abc");
    Mem ro(path.c_str(), 0);
    // The second constructor asks for writing, but the name is already registered, so it gets the
    // read-only area opened first, with options still 0. The options passed do not change an area
    // that is found.
    Mem rw(path.c_str(), MEM_MAP_WRITE, 0);
    EXPECT_EQ(rw.rep(), ro.rep());
    EXPECT_EQ(rw.rep()->options(), 0);
}

TEST(MemCreate, ReplacesTheFileAndRemovesItWithTheLastOwnedHandle)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "scratch";
    writeFile(path, "old content that is longer than nothing");
    {
        // With the third argument 1 the handle owns the file. The old content is replaced by 4096
        // zero bytes, writes go straight to the file, a plain lookup by name shares the area, and
        // the file is removed when the last handle goes.
        Mem m(4096, path.c_str(), 1, 0);
        ASSERT_EQ(m.status(), 0);
        EXPECT_EQ(m.size(), 4096);
        EXPECT_EQ(data(m), std::string(4096, '\0'));
        std::memcpy(m.ptr(), "new", 3);
        EXPECT_EQ(fileSize(path), 4096);
        // The expected string is given an explicit length of 4, so it keeps the NUL that follows
        // "new".
        EXPECT_EQ(readFile(path).substr(0, 4), std::string("new\0", 4));
        Mem again(path.c_str(), 0);
        EXPECT_EQ(again.rep(), m.rep());
    }
    EXPECT_FALSE(fileExists(path));

    // Not owned: the file stays.
    {
        // With the third argument 0 the created file is not owned, so it stays at its 100 bytes
        // after release.
        Mem m(100, path.c_str(), 0, 0);
        ASSERT_EQ(m.status(), 0);
    }
    EXPECT_EQ(fileSize(path), 100);
}

// The old name is removed, then the file made anew: a link planted under
// the name is removed, never followed.
TEST(MemCreate, LinkUnderTheNameIsNotFollowed)
{
    ScratchDir dir(kScratchMode);
    std::string victim = dir / "victim";
    std::string path = dir / "scratch";
    writeFile(victim, "precious");
    // A symlink to victim is planted under the name the create form is about to use.
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    {
        Mem m(4096, path.c_str(), 1, 0);
        ASSERT_EQ(m.status(), 0);
        std::memset(m.ptr(), 'x', 4096);
    }
    // victim still reads "precious". So the create form removed the link and made a new file
    // rather than writing through the link, and that owned file was removed on release.
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_FALSE(fileExists(path));

    // Made directly with exclusive creation, a link in the way fails.
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    ErrorRecorder errors;
    {
        // Opening with O_CREAT | O_EXCL fails on any existing name, a symlink included, so open
        // reports "File exists" and the area's status is 1.
        MemRep rep(path.c_str(), O_RDWR | O_CREAT | O_EXCL, PROT_READ | PROT_WRITE, MAP_SHARED,
            4096, 1, 0);
        EXPECT_EQ(rep.status(), 1);
    }
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "open failed for: " + path + ": File exists");
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_TRUE(fileExists(path)); // a failed area removes nothing
}

TEST(MemCreate, MappedNameIsSharedWithAWarningAndKept)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "scratch";
    // Creating a name that is already mapped hands back the first area as it is. It keeps its 4096
    // bytes instead of the 8192 asked for, gives status 0 with one warning, and keeps the bytes
    // written through first.
    Mem first(4096, path.c_str(), 1, 0);
    ASSERT_EQ(first.status(), 0);
    std::memcpy(first.ptr(), "keep", 4);

    ErrorRecorder errors;
    Mem second(8192, path.c_str(), 1, 0);
    EXPECT_EQ(second.rep(), first.rep());
    EXPECT_EQ(second.size(), 4096);
    EXPECT_EQ(second.status(), 0);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(
        errors.messages()[0], "warning: file " + path + " already exists and is already mmapped!");
    EXPECT_EQ(readFile(path).substr(0, 4), "keep");
}

// A file this area made and could not map is not left behind.
TEST(MemCreate, FailedCreationLeavesNoFile)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "zero";
    ErrorRecorder errors;
    {
        // A zero-length create fails with the zero-length message, and the file that this attempt
        // made is removed.
        Mem m(0, path.c_str(), 0, 0);
        EXPECT_EQ(m.status(), 1);
    }
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], "can't map zero length file: " + path);
    EXPECT_FALSE(fileExists(path));

    std::string small = dir / "small";
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    std::string full = small + "/scratch";
    // The lambda runs in a child with a small tmpfs mounted on small, where a 1 << 20 byte file is
    // expected not to fit. The child joins its status, its messages and whether the file was left
    // with "|", and hands that back as one string.
    memtest::ChildResult r = memtest::runOnSmallTmpfs(small, 64, [&] {
        ErrorRecorder inChild;
        Mem m(1 << 20, full.c_str(), 1, 0);
        std::string got = std::to_string(m.status()) + "|";
        for (const std::string& e : inChild.messages())
            got += e + "|";
        return got + (fileExists(full) ? "file left" : "no file");
    });
    // If the child could not get its private mount, the test is skipped rather than failed.
    if (!r.ran)
        GTEST_SKIP() << "no private mount namespace with a small tmpfs here";
    EXPECT_EQ(r.text, "1|DISK FULL: can't create mmap file: " + full + "|no file");
}

TEST(MemRegistry, HoldsAtMost255AreasAndMakesRoomOnRelease)
{
    ScratchDir dir(kScratchMode);
    std::vector<std::unique_ptr<Mem>> areas;
    // The loop fills the registry with MEM_MAX_AREAS distinct files, and the test expects that to
    // be 255.
    for (int i = 0; i < MEM_MAX_AREAS; i++) {
        std::string path = dir / ("a" + std::to_string(i));
        writeFile(path, std::to_string(i));
        areas.push_back(std::make_unique<Mem>(path.c_str(), 0));
        ASSERT_EQ(areas.back()->status(), 0) << i;
    }
    EXPECT_EQ(MemRep::registered(), 255);

    std::string extra = dir / "extra";
    writeFile(extra, "one too many");
    std::string created = dir / "created";
    writeFile(created, "kept while the registry is full");
    // A System V segment made here lets the attach form be tried while the registry is full. It is
    // removed with IPC_RMID at the end of the test.
    int segment = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    ASSERT_GE(segment, 0);
    {
        ErrorRecorder errors;
        Mem file(extra.c_str(), 0);
        // All four ways of making a new area are expected to fail with the same message while the
        // registry is full: file lookup, new segment, attaching a segment, and file creation.
        MemRep newSegment(4096, 1, 0);
        Mem attached(4096, segment, 0, 0);
        Mem create(4096, created.c_str(), 1, 0);
        EXPECT_EQ(file.status(), 1);
        EXPECT_EQ(newSegment.status(), 1);
        EXPECT_EQ(attached.status(), 1);
        EXPECT_EQ(create.status(), 1);
        EXPECT_EQ(
            errors.messages(), std::vector<std::string>(4, "too many shared memory segments"));
    }
    // The registry is checked before the old file is removed.
    EXPECT_EQ(readFile(created), "kept while the registry is full");
    EXPECT_EQ(MemRep::registered(), 255);
    // A name already registered is still shared.
    Mem again((dir / "a7").c_str(), 0);
    EXPECT_EQ(again.rep(), areas[7]->rep());

    // Releasing one makes room; the others keep their order and are found.
    areas[100].reset();
    EXPECT_EQ(MemRep::registered(), 254);
    Mem file(extra.c_str(), 0);
    EXPECT_EQ(file.status(), 0);
    for (int i : {0, 99, 101, 254}) {
        std::string path = dir / ("a" + std::to_string(i));
        EXPECT_EQ(findMemRep(path.c_str()), areas[static_cast<size_t>(i)]->rep());
    }
    areas.clear();
    // Clearing the vector leaves 2 entries: extra, still held by file, and a7, still held by
    // again.
    EXPECT_EQ(MemRep::registered(), 2); // extra, and a7 held by again
    shmctl(segment, IPC_RMID, nullptr);
}

TEST(MemRemap, UnmappedAreaIsMappedAgainOnTheNextLookup)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "u.dat";
    writeFile(path, "mapped");
    Mem m(path.c_str(), MEM_MAP_WRITE, 0);
    // findMemRep returns the registered area itself, so unmap() can be called on the area that m
    // uses.
    MemRep* rep = findMemRep(path.c_str());
    ASSERT_EQ(rep, m.rep());
    EXPECT_EQ(rep->refcnt(), 1);

    // With a single handle, unmap() drops the mapping but keeps the registry entry, and m's
    // pointer becomes null.
    rep->unmap();
    EXPECT_EQ(m.ptr(), nullptr);
    EXPECT_EQ(mappingsOf(path), 0);
    EXPECT_EQ(MemRep::registered(), 1);

    writeFile(path, "longer now");
    // The lookup maps the file again at its new length, and m sees the new bytes through the same
    // rep. The area is now read-only because the new constructor asked for options 0.
    Mem again(path.c_str(), 0);
    EXPECT_EQ(again.rep(), rep);
    EXPECT_EQ(data(m), "longer now");
    EXPECT_EQ(rep->options(), 0); // read-only now
    EXPECT_EQ(mappingsOf(path), 1);

    // Held by two handles: unmapping does nothing.
    rep->unmap();
    EXPECT_NE(m.ptr(), nullptr);
}

TEST(MemRemap, FailuresAreReported)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "gone.dat";
    writeFile(path, "here");
    Mem m(path.c_str(), 0);
    MemRep* rep = findMemRep(path.c_str());
    // The area is unmapped and its file unlinked, so the next lookup has to map again and cannot.
    rep->unmap();
    unlink(path.c_str());
    {
        ErrorRecorder errors;
        // Mapping again reports the open failure and then the mmap failure. The lookup returns
        // null, and m stays unmapped.
        EXPECT_EQ(findMemRep(path.c_str()), nullptr);
        std::vector<std::string> want = {"open failed for: " + path + ": No such file or directory",
            "mmap failed for file: " + path + ": No such file or directory"};
        EXPECT_EQ(errors.messages(), want);
        EXPECT_EQ(m.ptr(), nullptr);
    }
    {
        ErrorRecorder errors;
        // remap on an area made from a size alone returns 1 and reports that the memory is not
        // mapped.
        MemRep heap(64, 0, 0);
        EXPECT_EQ(heap.remap(0, -1), 1);
        EXPECT_EQ(errors.messages(), std::vector<std::string>(1, "can't remap memory, not mapped"));
    }
}

TEST(MemCleanup, RemovesOwnedFilesOnceAndKeepsTheAreasUsable)
{
    ScratchDir dir(kScratchMode);
    std::string owned = dir / "owned";
    std::string notOwned = dir / "notowned";
    writeFile(notOwned, "stays");
    {
        Mem o(4096, owned.c_str(), 1, 0);
        Mem n(notOwned.c_str(), 0);
        ASSERT_EQ(o.status(), 0);
        std::memcpy(o.ptr(), "still here", 10);

        // cleanup() removes owned files at once and clears their owner, so a later release will
        // not try to remove them again. The areas stay registered and readable.
        Mem::cleanup();
        EXPECT_FALSE(fileExists(owned));
        EXPECT_EQ(readFile(notOwned), "stays");
        EXPECT_EQ(o.rep()->owner(), 0);
        EXPECT_EQ(MemRep::registered(), 2);
        EXPECT_EQ(data(o).substr(0, 10), "still here");

        // A new file under the old name is not the area's to remove.
        writeFile(owned, "newcomer");
    }
    EXPECT_EQ(readFile(owned), "newcomer");
    EXPECT_EQ(readFile(notOwned), "stays");
}

TEST(MemCleanup, SignalHandlerFormCleansUpAndExits)
{
    ScratchDir dir(kScratchMode);
    std::string owned = dir / "owned";
    // EXPECT_EXIT runs the block in a child. Mem_cleanup is expected to remove the owned file and
    // exit with code 0; exiting with 3 means Mem_cleanup returned or the area was never made. The
    // parent then finds the file gone.
    EXPECT_EXIT(
        {
            Mem o(4096, owned.c_str(), 1, 0);
            if (o.status() == 0)
                Mem_cleanup(15);
            _exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fileExists(owned));
}

} // namespace
