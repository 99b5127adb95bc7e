// The output file as the programs use it: a stream whose text appears only
// on commit, through links and with the file's mode. The replacement policy
// itself is tested with the file replacement (tests/support).
#include "OutputFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "programRun.h"

namespace {

bool writeOutput(const std::string& path, const std::string& text)
{
    OutputFile out;
    if (!out.open(path))
        return false;
    std::fputs(text.c_str(), out.stream());
    return out.commit();
}

TEST(OutputFile, AppearsOnlyWhenCommitted)
{
    ScratchDir dir;
    {
        OutputFile out;
        ASSERT_TRUE(out.open(dir / "new.dat"));
        std::fputs("text\n", out.stream());
        EXPECT_EQ(dir.entries(), std::vector<std::string>{});
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(readText(dir / "new.dat"), "text\n");

    {
        OutputFile out;
        ASSERT_TRUE(out.open(dir / "new.dat"));
        std::fputs("half", out.stream());
    }
    EXPECT_EQ(readText(dir / "new.dat"), "text\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"new.dat"});
}

TEST(OutputFile, FollowsALinkAndKeepsTheMode)
{
    ScratchDir dir;
    dir.write("mask.dat", "old\n");
    ASSERT_EQ(chmod((dir / "mask.dat").c_str(), 0600), 0);
    ASSERT_EQ(symlink("mask.dat", (dir / "delivered").c_str()), 0);
    ASSERT_TRUE(writeOutput(dir / "delivered", "new\n"));
    struct stat st;
    ASSERT_EQ(lstat((dir / "delivered").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((dir / "mask.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readText(dir / "mask.dat"), "new\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"delivered", "mask.dat"}));
}

// A failed write (here a file size limit) fails the commit with its reason
// and leaves the earlier file.
TEST(OutputFile, AFailedWriteFailsTheCommit)
{
    ScratchDir dir;
    const std::string path = dir.write("mask.dat", "old\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{6000, 6000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool done = writeOutput(path, std::string(10000, 'x'));
        _exit(done ? 0 : (errno == EFBIG ? 1 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readText(path), "old\n");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"mask.dat"});
}

// A pipe or device named as the output is written through, never replaced
// by a renamed file (as root, that would replace /dev/null itself).
TEST(OutputFile, WritesThroughAPipe)
{
    ScratchDir dir;
    const std::string path = dir / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(writeOutput(path, "through\n"));
    char got[32] = {};
    const ssize_t n = ::read(reader, got, sizeof got - 1);
    ::close(reader);
    EXPECT_EQ(std::string(got, n > 0 ? n : 0), "through\n");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, LeavesALinkToADeviceInPlace)
{
    ScratchDir dir;
    const std::string path = dir / "null";
    ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
    ASSERT_TRUE(writeOutput(path, "discarded\n"));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"null"});
}

TEST(OutputFile, FailsInAMissingFolder)
{
    ScratchDir dir;
    OutputFile out;
    EXPECT_FALSE(out.open(dir / "no/such/list.dat"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(out.stream(), nullptr);
    EXPECT_FALSE(out.commit());
}

} // namespace
