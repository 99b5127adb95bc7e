// Registered temporary names go when a signal ends the run, which then ends
// as that signal would have ended it.
#include "temporaryNames.h"

#include <gtest/gtest.h>

#include "ScratchDir.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// In a child: creates two files, registers the first (and forgets nothing),
// then sends itself signal. Returns the child's wait status.
int endWith(int signal, const std::string& kept, const std::string& registered, bool ignore)
{
    const pid_t child = fork();
    if (child == 0) {
        if (ignore)
            std::signal(signal, SIG_IGN);
        std::fclose(std::fopen(kept.c_str(), "w"));
        std::fclose(std::fopen(registered.c_str(), "w"));
        registerTemporary(registered);
        raise(signal);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(TemporaryNames, GoWithTheSignalThatEndsTheRun)
{
    ScratchDir scratch;
    const std::string& dir = scratch.path();
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        const std::string kept = dir + "/kept", temporary = dir + "/out.tmpABCDEF";
        const int status = endWith(signal, kept, temporary, false);
        ASSERT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(exists(kept)) << signal;
        EXPECT_FALSE(exists(temporary)) << signal;
        std::remove(kept.c_str());
    }
    // An ignored signal stays ignored: the run goes on and the name stays
    // until the run itself drops it.
    const std::string kept = dir + "/kept", temporary = dir + "/out.tmpGHIJKL";
    const int status = endWith(SIGTERM, kept, temporary, true);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(exists(temporary));
}

TEST(TemporaryNames, AnUnregisteredNameIsLeftAlone)
{
    ScratchDir scratch;
    const std::string& dir = scratch.path();
    const std::string name = dir + "/renamed.tmp1";
    const pid_t child = fork();
    if (child == 0) {
        std::fclose(std::fopen(name.c_str(), "w"));
        registerTemporary(name);
        unregisterTemporary(name);
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(exists(name));
}

// A child forked without exec (as the gzip coder's) shares the handlers:
// its ending leaves the parent's names alone.
TEST(TemporaryNames, AForkedChildsSignalLeavesTheParentsNames)
{
    ScratchDir scratch;
    const std::string name = scratch / "out.tmp2";
    const pid_t parent = fork();
    if (parent == 0) {
        std::fclose(std::fopen(name.c_str(), "w"));
        registerTemporary(name);
        const pid_t child = fork();
        if (child == 0) {
            raise(SIGTERM);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        _exit(WIFSIGNALED(status) && exists(name) ? 0 : 1);
    }
    int status = 0;
    waitpid(parent, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A name registered in a folder's descriptor is removed from that folder
// after it was renamed, through a descriptor of its own: the caller's may
// be closed. One forgotten stays.
TEST(TemporaryNames, NamesInAFolderGoFromItWhereverItMoved)
{
    for (bool forgotten : {false, true}) {
        SCOPED_TRACE(forgotten ? "forgotten" : "registered");
        ScratchDir scratch;
        mkdir((scratch / "out").c_str(), 0755);
        const pid_t child = fork();
        if (child == 0) {
            std::fclose(std::fopen((scratch / "out/kept").c_str(), "w"));
            std::fclose(std::fopen((scratch / "out/t.tmp").c_str(), "w"));
            const int folder = open((scratch / "out").c_str(), O_PATH | O_DIRECTORY);
            if (folder < 0 || !registerTemporaryAt(folder, "t.tmp"))
                _exit(1);
            if (forgotten)
                unregisterTemporaryAt(folder, "t.tmp");
            close(folder);
            rename((scratch / "out").c_str(), (scratch / "moved").c_str());
            raise(SIGTERM);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_TRUE(exists(scratch / "moved/kept"));
        EXPECT_EQ(exists(scratch / "moved/t.tmp"), forgotten);
    }
}

} // namespace
