// Access rights, checked as an unprivileged user since root passes every
// check: files that may not be read or written, and segments of another
// user.
#include "Mem.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "memTestKit.h"
#include "support_test_helpers.h"

using memtest::kScratchMode;
using memtest::writeFile;

namespace {

// What one check made of the area: "ok" or the messages reported.
std::string outcome(const MemRep& rep, const ErrorRecorder&)
{
    std::string got = rep.status() == 0 ? "ok" : "";
    for (const std::string& e : ErrorRecorder::messages())
        got += e;
    return got;
}

struct FileAccessCase {
    const char* name;
    int mode;
    int options;
    const char* message; // the file name follows; none: usable
};

const FileAccessCase kFileAccessCases[] = {
    {"unreadable file", 0000, 0, "file has no read permission: "},
    {"unreadable file asked for writing", 0200, MEM_MAP_WRITE, "file has no read permission: "},
    {"read-only file opened for writing", 0444, MEM_MAP_WRITE,
        "can't mmap read-only file for writing: "},
    {"read-only file, private writable copy", 0444, MEM_MAP_WRITE | MEM_MAP_PRIVATE,
        "can't mmap read-only file for writing: "},
    {"read-only file read", 0444, 0, nullptr},
    {"writable file opened for writing", 0666, MEM_MAP_WRITE, nullptr},
};

TEST(MemAccess, FileRightsAsAnUnprivilegedUser)
{
    ScratchDir dir(kScratchMode);
    for (const FileAccessCase& c : kFileAccessCases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "f.dat";
        writeFile(path, "content");
        ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
        memtest::ChildResult r = memtest::runAsNobody([&] {
            ErrorRecorder errors;
            Mem m(path.c_str(), c.options, 0);
            return outcome(*m.rep(), errors);
        });
        ASSERT_TRUE(r.ran) << "cannot run as nobody";
        EXPECT_EQ(r.text, c.message == nullptr ? "ok" : c.message + path);
        unlink(path.c_str());
    }
}

struct SegmentAccessCase {
    const char* name;
    int mode; // -1: made by the library
    int owner; // attach read-write when set
    const char* message;
};

const SegmentAccessCase kSegmentAccessCases[] = {
    {"our own new segment", -1, 0, "bad shared memory Id specified: Permission denied"},
    {"readable segment attached read-write", 0444, 1,
        "Invalid shared memory id specified: Permission denied"},
    {"readable segment attached read-only", 0444, 0, "ok"},
    {"writable segment attached read-write", 0666, 1, "ok"},
};

TEST(MemAccess, SegmentRightsAsAnUnprivilegedUser)
{
    for (const SegmentAccessCase& c : kSegmentAccessCases) {
        SCOPED_TRACE(c.name);
        if (c.mode < 0 && getuid() != 0)
            continue; // the segment's own user passes
        int id;
        MemRep* made = nullptr;
        if (c.mode < 0) {
            made = new MemRep(4096, 1, 0);
            ASSERT_EQ(made->status(), 0);
            id = made->shmId();
        } else {
            id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | c.mode);
            ASSERT_GE(id, 0);
        }
        // MemRep directly: the child's copy of the registry would find the
        // parent's own area by id.
        memtest::ChildResult r = memtest::runAsNobody([&] {
            ErrorRecorder errors;
            MemRep rep(4096, c.owner, id, 0);
            return outcome(rep, errors);
        });
        if (made != nullptr)
            delete made;
        else
            shmctl(id, IPC_RMID, nullptr);
        ASSERT_TRUE(r.ran) << "cannot run as nobody";
        EXPECT_EQ(r.text, c.message);
    }
}

} // namespace
