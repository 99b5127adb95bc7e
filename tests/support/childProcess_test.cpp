// A child of the library's own ends with a status that can be collected,
// whatever the host process does with SIGCHLD, and the host finds its
// disposition, its mask and the notices for its own children as they were.
#include "childProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "HostChild.h"

namespace {

// The host's own children that its handler collected, and the notices it
// had.
volatile sig_atomic_t reapedByHost = 0;
volatile sig_atomic_t noticesToHost = 0;

void reapAll(int)
{
    const int saved = errno;
    noticesToHost = noticesToHost + 1;
    while (waitpid(-1, nullptr, WNOHANG) > 0)
        reapedByHost = reapedByHost + 1;
    errno = saved;
}

struct Host {
    const char* name;
    void (*handler)(int);
    int flags;
};

const Host kHosts[] = {
    {"SIGCHLD at its default", SIG_DFL, 0},
    {"SIGCHLD ignored", SIG_IGN, 0},
    {"a handler that collects every child", reapAll, SA_RESTART},
    {"a handler, children not kept for collection", reapAll, SA_RESTART | SA_NOCLDWAIT},
};

bool childSignalBlocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGCHLD) == 1;
}

TEST(ChildProcess, HowTheChildEndedIsKnownUnderEveryDisposition)
{
    const struct {
        const char* command;
        bool exited;
        int code; // exit status, or the signal that ended it
    } children[] = {
        {"exit 0", true, 0},
        {"echo output >/dev/null; exit 3", true, 3},
        {"kill -9 $$", false, SIGKILL},
    };
    for (const Host& host : kHosts) {
        ChildSignalSetting disposition(host.handler, host.flags);
        for (const auto& c : children) {
            SCOPED_TRACE(std::string(host.name) + ": " + c.command);
            char sh[] = "sh";
            char dashC[] = "-c";
            std::string command = c.command;
            char* argv[] = {sh, dashC, &command[0], nullptr};
            ChildProcess child;
            ASSERT_EQ(child.start("/bin/sh", argv, -1, -1), 0);
            int status = -1;
            ASSERT_EQ(child.wait(status), 0);
            ASSERT_EQ(WIFEXITED(status), c.exited);
            EXPECT_EQ(c.exited ? WEXITSTATUS(status) : WTERMSIG(status), c.code);

            struct sigaction now { };
            sigaction(SIGCHLD, nullptr, &now);
            EXPECT_EQ(now.sa_handler, host.handler);
            EXPECT_EQ(now.sa_flags & SA_NOCLDWAIT, host.flags & SA_NOCLDWAIT);
            EXPECT_FALSE(childSignalBlocked());
        }
    }
}

// A host's child that ends while the library's child runs is announced to
// the host's handler once the library is done, not lost.
TEST(ChildProcess, TheHostsHandlerHearsOfItsOwnChildAfterwards)
{
    const Host host = kHosts[2];
    ChildSignalSetting disposition(host.handler, host.flags);
    reapedByHost = 0;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const pid_t own = fork();
    ASSERT_GE(own, 0);
    if (own == 0) {
        char byte;
        close(gate[1]);
        _exit(read(gate[0], &byte, 1) == 0 ? 0 : 1);
    }
    close(gate[0]);

    char sleeper[] = "sleep";
    char forAWhile[] = "0.2";
    char* argv[] = {sleeper, forAWhile, nullptr};
    ChildProcess child;
    ASSERT_EQ(child.start("sleep", argv, -1, -1), 0);
    close(gate[1]); // the host's child ends now
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(own), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(reapedByHost, 0); // held back while the library's child runs
    int status = -1;
    ASSERT_EQ(child.wait(status), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(reapedByHost, 1);
    EXPECT_EQ(waitpid(own, nullptr, WNOHANG), -1); // collected by the handler
}

// A host's child that ends while the library's child runs stays for the
// host to collect when the host would collect it, and is collected once
// the library is done when the system would have collected it. A host's
// child still running meanwhile is not waited for.
TEST(ChildProcess, AHostsChildEndingMeanwhileIsLeftAsTheHostsDispositionSays)
{
    const struct {
        Host host;
        bool zombie; // left for the host to collect
        bool noticed; // the host's handler heard of it
    } cases[] = {
        {kHosts[0], true, false},
        {kHosts[1], false, false},
        {{"children not kept for collection", SIG_DFL, SA_NOCLDWAIT}, false, false},
        {kHosts[2], false, true},
        {kHosts[3], false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.name);
        ChildSignalSetting disposition(c.host.handler, c.host.flags);
        noticesToHost = 0;
        ScratchDir dir, otherDir;
        HostChild own(dir);
        HostChild stillRunning(otherDir);
        char sh[] = "sh";
        char dashC[] = "-c";
        std::string command = own.endCommand() + "; exit 4";
        char* argv[] = {sh, dashC, &command[0], nullptr};
        ChildProcess child;
        ASSERT_EQ(child.start("/bin/sh", argv, -1, -1), 0);
        int status = -1;
        ASSERT_EQ(child.wait(status), 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);

        EXPECT_TRUE(own.wasKeptWhenItEnded()); // it ended in the library's time
        EXPECT_EQ(own.isZombie(), c.zombie);
        EXPECT_EQ(noticesToHost > 0, c.noticed);
        if (c.zombie) {
            int ownStatus = -1;
            EXPECT_EQ(waitpid(own.pid(), &ownStatus, 0), own.pid());
            EXPECT_TRUE(WIFEXITED(ownStatus) && WEXITSTATUS(ownStatus) == 0);
        }
        EXPECT_EQ(kill(stillRunning.pid(), 0), 0);
        EXPECT_FALSE(stillRunning.isZombie());
    }
}

// A child not waited for is collected when its object goes, so that it
// leaves no zombie and SIGCHLD is given back all the same.
TEST(ChildProcess, AChildNotWaitedForIsCollectedAtTheEnd)
{
    ChildSignalSetting disposition(kHosts[1].handler, kHosts[1].flags);
    {
        char sh[] = "sh";
        char dashC[] = "-c";
        char command[] = "exit 5";
        char* argv[] = {sh, dashC, command, nullptr};
        ChildProcess child;
        ASSERT_EQ(child.start("/bin/sh", argv, -1, -1), 0);
        int status = 0;
        EXPECT_EQ(child.wait(status), 0);
        EXPECT_EQ(child.wait(status), ECHILD); // nothing left of its own
        ChildProcess unwaited;
        ASSERT_EQ(unwaited.start("/bin/sh", argv, -1, -1), 0);
        EXPECT_TRUE(childSignalBlocked());
    }
    EXPECT_FALSE(childSignalBlocked());
    struct sigaction now { };
    sigaction(SIGCHLD, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1); // no zombie: no child at all
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
