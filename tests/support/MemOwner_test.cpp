// What an owned area removes: only the file it made, found by the full path
// and identity it had when made, and only from the process that made it.
#include "Mem.h"

#include <fcntl.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    // The folder held by a descriptor, whose path may be past the limit.
    explicit WorkingFolder(int folder)
        : saved_(std::filesystem::current_path())
    {
        if (fchdir(folder) != 0)
            throw std::filesystem::filesystem_error(
                "fchdir", std::error_code(errno, std::generic_category()));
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

// A folder renamed after the area was made still holds the area's file;
// a new folder under the old name is another's.
TEST(MemOwnedFile, RenamedFolderStillHoldsTheAreasFile)
{
    for (Removal how : kRemovals) {
        SCOPED_TRACE(how == kCleanup ? "cleanup" : "release");
        ScratchDir dir(kScratchMode);
        std::string a = dir / "a";
        std::string moved = dir / "moved";
        ASSERT_EQ(mkdir(a.c_str(), 0755), 0);
        auto area = std::make_unique<Mem>(4096, (a + "/scratch").c_str(), 1, 0);
        ASSERT_EQ(area->status(), 0);
        ASSERT_EQ(rename(a.c_str(), moved.c_str()), 0);
        ASSERT_EQ(mkdir(a.c_str(), 0755), 0);
        writeFile(a + "/scratch", "someone else's");

        letGo(area, how);
        EXPECT_FALSE(fileExists(moved + "/scratch"));
        EXPECT_EQ(readFile(a + "/scratch"), "someone else's");
    }
}

// The descriptors of this process open on path.
std::vector<int> descriptorsOn(const std::string& path)
{
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored) == path)
            found.push_back(std::stoi(entry.path().filename().string()));
    }
    return found;
}

// The folder an owned area holds is closed on exec and with the area; an
// area that owns nothing holds none.
TEST(MemOwnedFile, HoldsItsFolderCloseOnExecUntilReleased)
{
    ScratchDir dir(kScratchMode);
    std::string folder = std::filesystem::canonical(dir.path()).string();
    std::string path = dir / "scratch";
    {
        Mem notOwned(4096, path.c_str(), 0, 0);
        ASSERT_EQ(notOwned.status(), 0);
        EXPECT_TRUE(descriptorsOn(folder).empty());
    }
    auto area = std::make_unique<Mem>(4096, path.c_str(), 1, 0);
    ASSERT_EQ(area->status(), 0);
    std::vector<int> held = descriptorsOn(folder);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_NE(fcntl(held[0], F_GETFD) & FD_CLOEXEC, 0);
    area.reset();
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(descriptorsOn(folder).empty());
}

// A long folder name part; NAME_MAX allows it.
const std::string kLongPart(200, 'd');

// A chain of folders kLongPart/kLongPart/... below a folder, made and
// removed through descriptors, as their paths pass the system's limit.
class FolderChain {
public:
    FolderChain(const std::string& top, int depth)
    {
        int at = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        levels_.push_back(at);
        for (int i = 0; i < depth && at >= 0; i++) {
            at = mkdirat(at, kLongPart.c_str(), 0755) == 0
                ? openat(at, kLongPart.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                : -1;
            levels_.push_back(at);
        }
    }
    ~FolderChain()
    {
        for (size_t i = levels_.size() - 1; i > 0; i--) {
            close(levels_[i]);
            unlinkat(levels_[i - 1], kLongPart.c_str(), AT_REMOVEDIR);
        }
        close(levels_[0]);
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    bool made() const { return levels_.back() >= 0; }
    // The folder depth levels below the top (0: the top).
    int level(int depth) const { return levels_[static_cast<size_t>(depth)]; }
    int deepest() const { return levels_.back(); }

private:
    std::vector<int> levels_;
};

// Made from a working folder deep enough that the folder's path and the
// area's relative name together pass the system's path limit.
TEST(MemOwnedFile, DeepAreaIsRemoved)
{
    const int depth = 20;
    const int workingLevel = 10;
    std::string relative;
    for (int i = workingLevel; i < depth; i++)
        relative += kLongPart + "/";
    const std::string fileName(200, 'f');
    relative += fileName;
    ASSERT_LT(relative.size(), static_cast<size_t>(PATH_MAX));

    for (Removal how : kRemovals) {
        SCOPED_TRACE(how == kCleanup ? "cleanup" : "release");
        ScratchDir dir(kScratchMode);
        FolderChain chain(dir.path(), depth);
        ASSERT_TRUE(chain.made());
        ASSERT_GT(dir.path().size() + (kLongPart.size() + 1) * depth + fileName.size(),
            static_cast<size_t>(PATH_MAX));
        std::unique_ptr<Mem> area;
        {
            WorkingFolder deep(chain.level(workingLevel));
            area = std::make_unique<Mem>(4096, relative.c_str(), 1, 0);
            ASSERT_EQ(area->status(), 0);
        }
        struct stat st;
        ASSERT_EQ(fstatat(chain.deepest(), fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);

        letGo(area, how);
        errno = 0;
        EXPECT_NE(fstatat(chain.deepest(), fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_EQ(errno, ENOENT);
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
