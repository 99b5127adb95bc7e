// What an owned area removes: only the file it made, found by the full path
// and identity it had when made, and only from the process that made it.
#include "Mem.h"

#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "memTestKit.h"

using memtest::data;
using memtest::fileExists;
using memtest::kScratchMode;
using memtest::readFile;
using memtest::segmentLive;
using memtest::writeFile;

namespace {

// The test's working folder while alive; the old one is back afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
        : saved_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(saved_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path saved_;
};

// How an area lets its file go.
enum Removal { kRelease, kCleanup };

const Removal kRemovals[] = {kRelease, kCleanup};

// Drops the handle, after Mem::cleanup when asked; releasing after cleanup
// must remove nothing more.
void letGo(std::unique_ptr<Mem>& area, Removal how)
{
    if (how == kCleanup)
        Mem::cleanup();
    area.reset();
}

bool isLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What has the area's name when it lets the file go.
enum NameNow { kOwnFile, kOtherFile, kLinkToOwnFile };

struct NameCase {
    const char* name;
    NameNow now;
};

const NameCase kNameCases[] = {
    {"its own file", kOwnFile},
    {"another file made under the name", kOtherFile},
    {"a link to its own file", kLinkToOwnFile},
};

TEST(MemOwnedFile, RemovedOnlyWhileTheNameLeadsToIt)
{
    for (Removal how : kRemovals) {
        for (const NameCase& c : kNameCases) {
            SCOPED_TRACE(std::string(c.name) + (how == kCleanup ? ", cleanup" : ", release"));
            ScratchDir dir(kScratchMode);
            std::string path = dir / "scratch";
            std::string aside = dir / "aside";
            auto area = std::make_unique<Mem>(4096, path.c_str(), 1, 0);
            ASSERT_EQ(area->status(), 0);
            std::memcpy(area->ptr(), "area", 4);
            if (c.now != kOwnFile) {
                ASSERT_EQ(rename(path.c_str(), aside.c_str()), 0);
            }
            if (c.now == kOtherFile)
                writeFile(path, "someone else's");
            if (c.now == kLinkToOwnFile) {
                ASSERT_EQ(symlink(aside.c_str(), path.c_str()), 0);
            }

            letGo(area, how);
            switch (c.now) {
            case kOwnFile:
                EXPECT_FALSE(fileExists(path));
                break;
            case kOtherFile:
                EXPECT_EQ(readFile(path), "someone else's");
                break;
            case kLinkToOwnFile:
                EXPECT_TRUE(isLink(path));
                EXPECT_EQ(readFile(aside).substr(0, 4), "area");
                break;
            }
        }
    }
}

// A relative name stands for the folder the area was made in.
TEST(MemOwnedFile, ChangeOfFolderRemovesTheAreasOwnFile)
{
    for (Removal how : kRemovals) {
        SCOPED_TRACE(how == kCleanup ? "cleanup" : "release");
        ScratchDir dir(kScratchMode);
        std::string a = dir / "a";
        std::string b = dir / "b";
        ASSERT_EQ(mkdir(a.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(b.c_str(), 0755), 0);
        std::unique_ptr<Mem> area;
        {
            WorkingFolder inA(a);
            area = std::make_unique<Mem>(4096, "scratch", 1, 0);
            ASSERT_EQ(area->status(), 0);
        }
        ASSERT_TRUE(fileExists(a + "/scratch"));
        {
            WorkingFolder inB(b);
            writeFile("scratch", "someone else's");
            letGo(area, how);
        }
        EXPECT_FALSE(fileExists(a + "/scratch"));
        EXPECT_EQ(readFile(b + "/scratch"), "someone else's");
    }
}

// Names are compared as given, so a second spelling makes a second area,
// which replaces the file under the name: that file is the second area's.
TEST(MemOwnedFile, AnotherSpellingKeepsTheOtherAreasFile)
{
    ScratchDir dir(kScratchMode);
    std::string path = dir / "sp";
    std::string spelled = dir.path() + "/./sp";
    auto first = std::make_unique<Mem>(4096, path.c_str(), 1, 0);
    auto second = std::make_unique<Mem>(4096, spelled.c_str(), 1, 0);
    ASSERT_EQ(first->status(), 0);
    ASSERT_EQ(second->status(), 0);
    ASSERT_NE(first->rep(), second->rep());
    std::memcpy(second->ptr(), "second", 6);

    first.reset();
    EXPECT_EQ(readFile(path).substr(0, 6), "second");
    EXPECT_EQ(data(*second).substr(0, 6), "second");
    EXPECT_EQ(MemRep::registered(), 1);
    second.reset();
    EXPECT_FALSE(fileExists(path));
}

// How a forked child lets its copies go.
enum ChildEnd { kChildReleases, kChildCleansUp, kChildSignalHandler };

const ChildEnd kChildEnds[] = {kChildReleases, kChildCleansUp, kChildSignalHandler};

const char* endName(ChildEnd end)
{
    switch (end) {
    case kChildReleases:
        return "child releases its handles";
    case kChildCleansUp:
        return "child calls Mem::cleanup";
    case kChildSignalHandler:
        return "child calls Mem_cleanup";
    }
    return "";
}

// The owned areas of a parent: a file it created, a segment it made, and a
// segment it attached as owner with a semaphore to reset.
struct ParentAreas {
    std::unique_ptr<Mem> file;
    std::unique_ptr<Mem> made;
    std::unique_ptr<Mem> attached;

    void release()
    {
        file.reset();
        made.reset();
        attached.reset();
    }
};

TEST(MemOwner, ForkedChildLeavesTheParentsFileAndSegments)
{
    for (ChildEnd end : kChildEnds) {
        SCOPED_TRACE(endName(end));
        ScratchDir dir(kScratchMode);
        std::string path = dir / "parent";
        std::string childPath = dir / "child";
        int sem = semget(IPC_PRIVATE, 1, IPC_CREAT | 0600);
        ASSERT_GE(sem, 0);
        ASSERT_EQ(semctl(sem, 0, SETVAL, 5), 0);
        int attachedId = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        ASSERT_GE(attachedId, 0);

        ParentAreas areas;
        areas.file = std::make_unique<Mem>(4096, path.c_str(), 1, 0);
        ASSERT_EQ(areas.file->status(), 0);
        std::memcpy(areas.file->ptr(), "parent", 6);
        areas.made = std::make_unique<Mem>();
        *areas.made = *areas.file;
        ASSERT_EQ(areas.made->shared(1), 0);
        int madeId = areas.made->rep()->shmId();
        ASSERT_GE(madeId, 0);
        areas.attached = std::make_unique<Mem>(4096, attachedId, 1, 0, 0, sem);
        ASSERT_EQ(areas.attached->status(), 0);

        if (end == kChildSignalHandler) {
            EXPECT_EXIT(Mem_cleanup(15), ::testing::ExitedWithCode(0), "");
        } else {
            // The child's own owned areas are still its to remove.
            memtest::ChildResult r = memtest::runInForkedChild([&] {
                if (end == kChildReleases)
                    areas.release();
                else
                    Mem::cleanup();
                {
                    Mem own(4096, childPath.c_str(), 1, 0);
                }
                return std::string(fileExists(childPath) ? "own file left" : "own file removed");
            });
            EXPECT_TRUE(r.ran);
            EXPECT_EQ(r.text, "own file removed");
        }

        EXPECT_EQ(readFile(path).substr(0, 6), "parent");
        EXPECT_EQ(data(*areas.file).substr(0, 6), "parent");
        EXPECT_TRUE(segmentLive(madeId));
        EXPECT_TRUE(segmentLive(attachedId));
        EXPECT_EQ(semctl(sem, 0, GETVAL), 5);
        EXPECT_EQ(areas.file->rep()->owner(), 1);

        // The parent still removes them.
        areas.release();
        EXPECT_FALSE(fileExists(path));
        EXPECT_FALSE(segmentLive(madeId));
        EXPECT_FALSE(segmentLive(attachedId));
        EXPECT_EQ(semctl(sem, 0, GETVAL), 0);
        semctl(sem, 0, IPC_RMID);
    }
}

} // namespace
