// Temporary files go when a signal ends the run, which then ends as that
// signal would have ended it; only the file the process made goes, and
// only from the process that made it.
#include "temporaryNames.h"

#include <gtest/gtest.h>

#include "ScratchDir.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "programRun.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

int create(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

int makeFile(const std::string& path)
{
    return makeTemporary(path, [&] { return create(path); });
}

// Runs body in a child, then ends it with SIGTERM; the child's wait status.
int endedChild(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(TemporaryNames, GoWithTheSignalThatEndsTheRun)
{
    ScratchDir scratch;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(signal);
        const std::string kept = scratch.write("kept", ""), temporary = scratch / "out.tmpABCDEF";
        const pid_t child = fork();
        if (child == 0) {
            if (makeFile(temporary) < 0)
                _exit(1);
            raise(signal);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(exists(kept));
        EXPECT_FALSE(exists(temporary));
        std::remove(kept.c_str());
    }
    // An ignored signal stays ignored: the run goes on and the name stays
    // until the run itself drops it.
    const std::string temporary = scratch / "out.tmpGHIJKL";
    const int status = endedChild([&] {
        std::signal(SIGTERM, SIG_IGN);
        makeFile(temporary);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(exists(temporary));
}

// What the name holds when the run drops it or a signal ends the run: the
// file the process made goes, anything else stays.
TEST(TemporaryNames, OnlyTheFileMadeIsRemoved)
{
    struct Case {
        const char* name;
        // In the child, after the temporary t.tmp was made (or not).
        std::function<void(const ScratchDir&)> meanwhile;
        bool made;
        bool removed;
    };
    const Case cases[] = {
        {"the file made", [](const ScratchDir&) {}, true, true},
        {"a file renamed onto the name",
            [](const ScratchDir& d) {
                d.write("other", "foreign");
                rename((d / "other").c_str(), (d / "t.tmp").c_str());
            },
            true, false},
        {"a symbolic link to the file made, renamed onto the name",
            [](const ScratchDir& d) {
                rename((d / "t.tmp").c_str(), (d / "made").c_str());
                symlink("made", (d / "t.tmp").c_str());
            },
            true, false},
        {"a file of that name that the process could not make", [](const ScratchDir&) {}, false,
            false},
    };
    for (const Case& c : cases) {
        for (bool bySignal : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bySignal ? ", signal" : ", removed"));
            ScratchDir scratch;
            if (!c.made)
                scratch.write("t.tmp", "foreign");
            const std::string name = scratch / "t.tmp";
            const int status = endedChild([&] {
                const int fd = makeFile(name);
                if ((fd >= 0) != c.made)
                    _exit(1);
                c.meanwhile(scratch);
                if (!bySignal) {
                    removeTemporary(name);
                    _exit(0);
                }
            });
            EXPECT_EQ(WIFSIGNALED(status), bySignal) << status;
            EXPECT_NE(status, 1 << 8);
            EXPECT_EQ(exists(name), !c.removed);
            if (!c.removed && !c.made) {
                EXPECT_EQ(readText(name), "foreign");
            }
        }
    }
}

TEST(TemporaryNames, AnUnregisteredNameIsLeftAlone)
{
    ScratchDir scratch;
    const std::string name = scratch / "renamed.tmp1";
    const int status = endedChild([&] {
        makeFile(name);
        unregisterTemporary(name);
    });
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(exists(name));
}

// A child forked without exec shares the handlers and a copy of the names:
// it removes only the files it made itself, whether a signal ends it or it
// drops the parent's names.
TEST(TemporaryNames, AForkedChildLeavesTheParentsFiles)
{
    for (bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "signal" : "removed");
        ScratchDir scratch;
        const std::string parents = scratch / "parent.tmp", own = scratch / "child.tmp";
        const pid_t parent = fork();
        if (parent == 0) {
            if (makeFile(parents) < 0)
                _exit(1);
            const int status = endedChild([&] {
                makeFile(own);
                if (!bySignal) {
                    removeTemporary(parents);
                    removeTemporary(own);
                    _exit(0);
                }
            });
            const bool childEnded = WIFSIGNALED(status) == bySignal;
            _exit(childEnded && exists(parents) && !exists(own) ? 0 : 2);
        }
        int status = 0;
        waitpid(parent, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// A name made in a folder's descriptor is removed from that folder after it
// was renamed, through a descriptor of its own: the caller's may be closed.
// One forgotten stays.
TEST(TemporaryNames, NamesInAFolderGoFromItWhereverItMoved)
{
    for (bool forgotten : {false, true}) {
        SCOPED_TRACE(forgotten ? "forgotten" : "registered");
        ScratchDir scratch;
        mkdir((scratch / "out").c_str(), 0755);
        scratch.write("out/kept", "");
        const int status = endedChild([&] {
            const int folder = open((scratch / "out").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            const auto make = [&] {
                return openat(folder, "t.tmp", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            };
            if (folder < 0 || makeTemporaryAt(folder, "t.tmp", make) < 0)
                _exit(1);
            if (forgotten)
                unregisterTemporaryAt(folder, "t.tmp");
            close(folder);
            rename((scratch / "out").c_str(), (scratch / "moved").c_str());
        });
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_TRUE(exists(scratch / "moved/kept"));
        EXPECT_EQ(exists(scratch / "moved/t.tmp"), forgotten);
    }
}

} // namespace
