// Memory areas on System V shared memory and heap blocks: making and
// attaching segments, moving data between kinds with Mem::shared, removal
// of owned segments with their semaphore, and cleanup.
#include "Mem.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memTestKit.h"
#include "support_test_helpers.h"

using memtest::data;
using memtest::kScratchMode;
using memtest::mappingsOf;
using memtest::segmentLive;
using memtest::segmentMode;
using memtest::writeFile;

namespace {

// A segment made by the test itself, removed at the end of the test.
class TestSegment {
public:
    // IPC_PRIVATE always makes a new segment. When shmget fails, id_ is -1, which each test checks
    // before use.
    TestSegment(size_t size, int mode)
        : id_(shmget(IPC_PRIVATE, size, IPC_CREAT | mode))
    {
    }
    ~TestSegment()
    {
        // No removal is tried for a failed shmget.
        if (id_ >= 0)
            shmctl(id_, IPC_RMID, nullptr);
    }
    int id() const { return id_; }

private:
    int id_;
};

TEST(MemShared, FileDataMovesIntoAPrivateSegmentRemovedOnRelease)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "t.dat";
    writeFile(path, "file bytes");
    int id = -1;
    {
        Mem m(path.c_str(), 0);
        ASSERT_EQ(m.status(), 0);
        // Kept only for comparison: shared(1) replaces the area, so this pointer is not read
        // afterwards.
        const MemRep* fileArea = m.rep();
        ASSERT_EQ(m.shared(1), 0);
        EXPECT_NE(m.rep(), fileArea);
        id = m.rep()->shmId();
        ASSERT_GE(id, 0);
        EXPECT_EQ(data(m), "file bytes");
        // The size is the file's own length, the ten bytes of "file bytes", not a page.
        EXPECT_EQ(m.size(), 10);
        EXPECT_EQ(m.rep()->owner(), 1);
        // Only this process's user may touch it.
        EXPECT_EQ(segmentMode(id), 0600);
        // The file area lost its only handle.
        EXPECT_EQ(mappingsOf(path), 0);
        // The new segment is registered under its id, and it is the only registered area.
        EXPECT_EQ(findMemRep(id), m.rep());
        EXPECT_EQ(MemRep::registered(), 1);

        const MemRep* segmentArea = m.rep();
        EXPECT_EQ(m.shared(1), 0); // already a segment
        EXPECT_EQ(m.rep(), segmentArea);
        EXPECT_TRUE(segmentLive(id));
    }
    struct shmid_ds info;
    // IPC_STAT failing shows that leaving the scope removed the owned segment.
    EXPECT_EQ(shmctl(id, IPC_STAT, &info), -1);
    EXPECT_EQ(MemRep::registered(), 0);
}

TEST(MemShared, SegmentDataMovesBackToTheHeap)
{
    TestSegment seg(64, 0600);
    ASSERT_GE(seg.id(), 0);
    Mem attached(64, seg.id(), 1, 0);
    ASSERT_EQ(attached.status(), 0);
    // Eight bytes include the terminator, so the string read back below stops there.
    std::memcpy(attached.ptr(), "segment", 8);
    ASSERT_EQ(findMemRep(seg.id()), attached.rep());

    // shared(0) copies the data into a heap block and drops the segment area; that area's owner
    // flag removes the segment.
    ASSERT_EQ(attached.shared(0), 0);
    EXPECT_EQ(attached.rep()->shmId(), -1);
    EXPECT_EQ(std::string(static_cast<const char*>(attached.ptr())), "segment");
    EXPECT_EQ(attached.size(), 64);
    EXPECT_EQ(attached.shared(0), 0); // already heap
    EXPECT_EQ(findMemRep(seg.id()), nullptr);
    // Owned: the segment went with the area.
    EXPECT_FALSE(segmentLive(seg.id()));
}

TEST(MemShared, NothingToCopyFromAFailedArea)
{
    ErrorRecorder errors;
    // A missing file leaves the area failed with status 1. shared(1) then refuses with its own
    // report, and the status stays 1.
    Mem m("/no/such/dir/file", 0);
    ASSERT_EQ(m.status(), 1);
    EXPECT_EQ(m.shared(1), 1);
    EXPECT_EQ(m.status(), 1);
    // An empty area copies into an empty one.
    Mem empty;
    EXPECT_EQ(empty.shared(0), 0);
    EXPECT_EQ(empty.shared(1), 0);
    EXPECT_EQ(empty.rep()->shmId(), -1);
    EXPECT_EQ(empty.status(), 0);
    std::vector<std::string> want
        = {"file does not exist: /no/such/dir/file", "can't copy a memory area that has no data"};
    EXPECT_EQ(errors.messages(), want);
}

TEST(MemSegment, NewAreasOfEachKind)
{
    {
        // A second argument of 0 gives a heap block and 1 gives a segment. A heap block is
        // zero-filled, owned and never registered.
        MemRep heap(100, 0, 7);
        EXPECT_EQ(heap.status(), 0);
        EXPECT_EQ(heap.shmId(), -1);
        EXPECT_EQ(heap.owner(), 1);
        EXPECT_EQ(heap.verbose(), 7);
        EXPECT_EQ(std::string(static_cast<char*>(heap.ptr()), 100), std::string(100, '\0'));
        EXPECT_EQ(MemRep::registered(), 0);
    }
    // Zero and negative sizes give no block and no registration, even when a segment is asked for.
    for (int size : {0, -5}) {
        MemRep empty(size, 1, 0);
        EXPECT_EQ(empty.status(), 0);
        EXPECT_EQ(empty.ptr(), nullptr);
        EXPECT_EQ(empty.size(), 0);
        EXPECT_EQ(MemRep::registered(), 0);
    }
    int id;
    {
        MemRep segment(5000, 1, 0);
        ASSERT_EQ(segment.status(), 0);
        id = segment.shmId();
        EXPECT_EQ(segmentMode(id), 0600);
        EXPECT_EQ(segment.size(), 5000);
        EXPECT_EQ(findMemRep(id), &segment);
    }
    // -1 means the segment is gone once its owning area was destroyed.
    EXPECT_EQ(segmentMode(id), -1);
    EXPECT_EQ(findMemRep(-1), nullptr);
}

TEST(MemSegment, AttachSharesByIdAndLeavesAForeignSegment)
{
    TestSegment seg(4096, 0600);
    ASSERT_GE(seg.id(), 0);
    void* p = shmat(seg.id(), nullptr, 0);
    ASSERT_NE(p, reinterpret_cast<void*>(-1));
    // Twelve bytes include the terminator read by EXPECT_STREQ.
    std::memcpy(p, "shared text", 12);
    shmdt(p);
    {
        Mem a(100, seg.id(), 0, 3);
        ASSERT_EQ(a.status(), 0);
        // A second attach by id finds the registered area and shares it. The first attach's size
        // of 100 and owner of 0 stay, so the segment outlives both handles.
        Mem b(4096, seg.id(), 1, 0);
        EXPECT_EQ(b.rep(), a.rep());
        EXPECT_EQ(a.rep()->refcnt(), 2);
        EXPECT_EQ(a.size(), 100); // the size asked for
        EXPECT_EQ(a.rep()->owner(), 0);
        EXPECT_EQ(a.rep()->verbose(), 3);
        EXPECT_STREQ(static_cast<const char*>(b.ptr()), "shared text");
    }
    EXPECT_TRUE(segmentLive(seg.id()));
}

// One failing attach: the size asked for, whether to use an id that names no segment, and the
// single expected report.
struct AttachFailure {
    const char* name;
    int size;
    bool badId;
    const char* message;
};

const AttachFailure kAttachFailures[] = {
    {"unknown id", 100, true, "bad shared memory Id specified: Invalid argument"},
    {"segment too small", 8192, false, "specified shared memory area is too small"},
    {"negative size", -1, false, "specified shared memory area is too small"},
};

TEST(MemSegment, AttachFailuresRemoveNothing)
{
    for (const AttachFailure& c : kAttachFailures) {
        SCOPED_TRACE(c.name);
        TestSegment seg(4096, 0600);
        ASSERT_GE(seg.id(), 0);
        // An id far past the test segment's id is expected to name no segment, so the attach is
        // reported with Invalid argument.
        int id = c.badId ? seg.id() + 1000000 : seg.id();
        ErrorRecorder errors;
        {
            // The last two arguments are a semaphore number and a semaphore id, as the owner test
            // below shows; -1 gives no semaphore.
            Mem m(c.size, id, 1, 0, 0, -1);
            EXPECT_EQ(m.status(), 1);
            EXPECT_EQ(m.ptr(), nullptr);
            EXPECT_EQ(m.rep()->shmId(), -1);
            EXPECT_EQ(MemRep::registered(), 0);
        }
        ASSERT_EQ(errors.messages().size(), 1u);
        EXPECT_EQ(errors.messages()[0], c.message);
        // Owned or not, a segment this process failed to attach stays.
        EXPECT_TRUE(segmentLive(seg.id()));
    }
}

// The owner of a segment resets its semaphore when it lets the segment go.
TEST(MemSegment, OwnerReleaseResetsTheSemaphoreAndRemovesTheSegment)
{
    // Two semaphores set to different values show that release resets only the recorded number, 1,
    // and leaves number 0 at 2.
    int sem = semget(IPC_PRIVATE, 2, IPC_CREAT | 0600);
    ASSERT_GE(sem, 0);
    ASSERT_EQ(semctl(sem, 1, SETVAL, 5), 0);
    ASSERT_EQ(semctl(sem, 0, SETVAL, 2), 0);
    TestSegment seg(4096, 0600);
    {
        Mem m(4096, seg.id(), 1, 0, 1, sem);
        ASSERT_EQ(m.status(), 0);
        EXPECT_EQ(m.rep()->semNum(), 1);
        EXPECT_EQ(m.rep()->semId(), sem);
        // A second handle shares the area and records nothing new.
        Mem again(4096, seg.id(), 1, 0, 0, -1);
        EXPECT_EQ(again.rep()->semNum(), 1);
    }
    EXPECT_EQ(semctl(sem, 1, GETVAL), 0);
    EXPECT_EQ(semctl(sem, 0, GETVAL), 2);
    struct shmid_ds info;
    EXPECT_EQ(shmctl(seg.id(), IPC_STAT, &info), -1);
    semctl(sem, 0, IPC_RMID);
}

TEST(MemSegment, CleanupRemovesOwnedSegmentsOnce)
{
    TestSegment foreign(4096, 0600);
    MemRep* made = new MemRep(256, 1, 0);
    ASSERT_EQ(made->status(), 0);
    int id = made->shmId();
    std::memcpy(made->ptr(), "kept mapped", 12);
    Mem attached(256, foreign.id(), 0, 0);

    // cleanup removes the segment that made owns but leaves it mapped. It clears the owner flag,
    // so the later delete removes nothing again. The foreign attach is not owned and is left
    // alone.
    Mem::cleanup();
    EXPECT_FALSE(segmentLive(id));
    EXPECT_EQ(made->owner(), 0);
    EXPECT_STREQ(static_cast<const char*>(made->ptr()), "kept mapped");
    EXPECT_TRUE(segmentLive(foreign.id()));
    // Both areas stay registered: cleanup removes segments, not areas.
    EXPECT_EQ(MemRep::registered(), 2);
    delete made;
    struct shmid_ds info;
    EXPECT_EQ(shmctl(id, IPC_STAT, &info), -1);
}

} // namespace
