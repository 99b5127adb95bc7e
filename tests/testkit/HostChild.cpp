#include "HostChild.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Waits in open() until the other side of the FIFO is opened too.
void meet(const std::string& fifo, int flags)
{
    int fd = open(fifo.c_str(), flags | O_CLOEXEC);
    if (fd >= 0)
        close(fd);
}

// The child: ends at the first byte on the gate, or when no writer is
// left.
[[noreturn]] void waitForTheGate(int gate)
{
    char byte;
    ssize_t got;
    do
        got = read(gate, &byte, 1);
    while (got < 0 && errno == EINTR);
    _exit(0);
}

} // namespace

HostChild::HostChild(const ScratchDir& dir)
    : gate_(dir / "host-child-gate")
    , ended_(dir / "host-child-ended")
{
    if (mkfifo(gate_.c_str(), 0600) != 0 || mkfifo(ended_.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo failed in " + dir.path());
    // The child's end of the gate, then one writer of our own that keeps
    // it waiting until a program writes or we close.
    int reader = open(gate_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    holdGate_ = open(gate_.c_str(), O_WRONLY | O_CLOEXEC);
    if (reader < 0 || holdGate_ < 0 || fcntl(reader, F_SETFL, 0) != 0)
        throw std::runtime_error("cannot open " + gate_);
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        close(holdGate_);
        waitForTheGate(reader);
    }
    close(reader);
    // The watcher takes no signal: a notice of the child's end stays for
    // the thread that runs the code under test.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    watcher_ = std::thread(&HostChild::watch, this);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

HostChild::~HostChild()
{
    finishWatch();
    waitpid(pid_, nullptr, 0);
}

// Shell builtins only: the program may run with a PATH of its own.
std::string HostChild::endCommand() const
{
    return "echo > '" + gate_ + "'; read word < '" + ended_ + "' || :";
}

bool HostChild::wasKeptWhenItEnded()
{
    finishWatch();
    return kept_;
}

bool HostChild::isZombie() const
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0
        && info.si_pid == pid_;
}

// Sees the child end without collecting it, then lets the program go on.
void HostChild::watch()
{
    siginfo_t info{};
    kept_ = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0;
    meet(ended_, O_WRONLY);
}

void HostChild::finishWatch()
{
    if (!watcher_.joinable())
        return;
    // Ends a child that no program ended, and gives the watcher a reader
    // of our own in case no program came to read.
    close(holdGate_);
    holdGate_ = -1;
    int fd = open(ended_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    watcher_.join();
    if (fd >= 0)
        close(fd);
}

ChildSignalSetting::ChildSignalSetting(void (*handler)(int), int flags)
{
    struct sigaction action { };
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, &saved_);
}

ChildSignalSetting::~ChildSignalSetting()
{
    sigaction(SIGCHLD, &saved_, nullptr);
}
