// The output file as the programs use it: the file a name points to is the
// one replaced, with its mode and links, and a failed output leaves the
// earlier file and no temporary behind.
#include "OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class OutputFileIdentity : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/outputfile_testXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string at(const std::string& name) const { return dir_ + "/" + name; }

    static void put(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every entry of the folder, sorted.
    std::vector<std::string> entries(const std::string& folder) const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (const dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool write(const std::string& path, const std::string& text)
    {
        OutputFile out;
        if (!out.open(path))
            return false;
        std::fputs(text.c_str(), out.stream());
        return out.commit();
    }

    std::string dir_;
};

TEST_F(OutputFileIdentity, ANewFileAppearsOnlyOnCommitWithTheUsualMode)
{
    const mode_t mask = umask(027);
    OutputFile out;
    ASSERT_TRUE(out.open(at("new.dat")));
    std::fputs("text\n", out.stream());
    EXPECT_EQ(entries(dir_), std::vector<std::string>{}); // nothing named yet
    ASSERT_TRUE(out.commit());
    umask(mask);
    EXPECT_EQ(get(at("new.dat")), "text\n");
    struct stat st;
    ASSERT_EQ(stat(at("new.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"new.dat"});
}

TEST_F(OutputFileIdentity, AReplacedFileKeepsItsMode)
{
    put(at("mask.dat"), "old\n");
    ASSERT_EQ(chmod(at("mask.dat").c_str(), 0604), 0);
    ASSERT_TRUE(write(at("mask.dat"), "new\n"));
    struct stat st;
    ASSERT_EQ(stat(at("mask.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(get(at("mask.dat")), "new\n");
}

// A mask folder linked into a delivery area: the delivered file gets the
// new mask and the link stays a link, through a chain of relative and
// absolute links, also when the target does not exist yet.
TEST_F(OutputFileIdentity, SymbolicLinksAreFollowedToTheirTarget)
{
    ASSERT_EQ(mkdir(at("delivery").c_str(), 0777), 0);
    put(at("delivery/mask.dat"), "old\n");
    ASSERT_EQ(symlink("delivery/mask.dat", at("middle").c_str()), 0);
    ASSERT_EQ(symlink(at("middle").c_str(), at("mask.dat").c_str()), 0);
    ASSERT_TRUE(write(at("mask.dat"), "new\n"));
    struct stat st;
    ASSERT_EQ(lstat(at("mask.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(at("middle").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get(at("delivery/mask.dat")), "new\n");
    EXPECT_EQ(entries(at("delivery")), std::vector<std::string>{"mask.dat"});

    ASSERT_EQ(symlink("delivery/later.dat", at("later.dat").c_str()), 0);
    ASSERT_TRUE(write(at("later.dat"), "first\n"));
    EXPECT_EQ(get(at("delivery/later.dat")), "first\n");
    ASSERT_EQ(lstat(at("later.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(OutputFileIdentity, ALinkLoopIsRefused)
{
    ASSERT_EQ(symlink("b", at("a").c_str()), 0);
    ASSERT_EQ(symlink("a", at("b").c_str()), 0);
    OutputFile out;
    EXPECT_FALSE(out.open(at("a")));
    EXPECT_EQ(errno, ELOOP);
}

// A rename would leave the other names with the old text: the file is
// written over in place, and keeps its inode, mode and every name.
TEST_F(OutputFileIdentity, AHardLinkedFileKeepsItsLinks)
{
    put(at("mask.dat"), "a much longer old text than the new one\n");
    ASSERT_EQ(chmod(at("mask.dat").c_str(), 0600), 0);
    ASSERT_EQ(link(at("mask.dat").c_str(), at("delivered.dat").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(at("mask.dat").c_str(), &before), 0);
    ASSERT_TRUE(write(at("mask.dat"), "new\n"));
    struct stat after;
    ASSERT_EQ(stat(at("mask.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(get(at("delivered.dat")), "new\n");
    EXPECT_EQ(entries(dir_), (std::vector<std::string>{"delivered.dat", "mask.dat"}));
}

// No room for the new text (here a file size limit): the linked file is
// left whole with its old text, not cut short.
TEST_F(OutputFileIdentity, AHardLinkedFileIsLeftWholeWhenTheNewTextCannotBeWritten)
{
    const std::string old = "old text\n";
    put(at("mask.dat"), old);
    ASSERT_EQ(link(at("mask.dat").c_str(), at("delivered.dat").c_str()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{6000, 6000};
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile out;
        if (!out.open(at("mask.dat")))
            _exit(2);
        std::fputs(std::string(5000, 'x').c_str(), out.stream());
        std::fputs(std::string(5000, 'y').c_str(), out.stream());
        _exit(out.commit() ? 0 : (errno == EFBIG ? 1 : 3));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(get(at("delivered.dat")), old);
    EXPECT_EQ(entries(dir_), (std::vector<std::string>{"delivered.dat", "mask.dat"}));
}

} // namespace
