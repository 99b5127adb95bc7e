#include "childProcess.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

int defaultSignals(posix_spawnattr_t& attr)
{
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    int rc = posix_spawnattr_setsigdefault(&attr, &all);
    if (rc == 0)
        rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0)
        rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    return rc;
}

int redirect(posix_spawn_file_actions_t& actions, int inFd, int outFd)
{
    int rc = 0;
    if (inFd >= 0)
        rc = posix_spawn_file_actions_adddup2(&actions, inFd, STDIN_FILENO);
    if (rc == 0 && outFd >= 0)
        rc = posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    return rc;
}

int spawn(const char* program, char* const argv[], int inFd, int outFd, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    int rc = posix_spawn_file_actions_init(&actions);
    if (rc != 0)
        return rc;
    rc = posix_spawnattr_init(&attr);
    if (rc != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return rc;
    }
    rc = redirect(actions, inFd, outFd);
    if (rc == 0)
        rc = defaultSignals(attr);
    if (rc == 0)
        rc = posix_spawnp(&pid, program, &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

sigset_t childSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    return set;
}

// Whether under this disposition the system collects the children itself.
bool systemCollects(const struct sigaction& action)
{
    return action.sa_handler == SIG_IGN || (action.sa_flags & SA_NOCLDWAIT) != 0;
}

// Collects every child that has ended, waiting for none. Only for a host
// whose children the system collects: it cannot wait for them itself.
void collectEnded()
{
    const int saved = errno;
    while (waitpid(-1, nullptr, WNOHANG) > 0) { }
    errno = saved;
}

} // namespace

ChildProcess::~ChildProcess()
{
    int status = 0;
    if (pid_ > 0)
        wait(status);
    releaseChildSignal();
}

// Blocked first, so that a notice for one of the host's children that ends
// while the default action is in place stays pending for its handler
// instead of being discarded.
int ChildProcess::holdChildSignal()
{
    const sigset_t chld = childSignal();
    sigset_t old;
    int rc = pthread_sigmask(SIG_BLOCK, &chld, &old);
    if (rc != 0)
        return rc;
    wasBlocked_ = sigismember(&old, SIGCHLD) == 1;
    // The default action discards a notice already pending: it is raised
    // again once the host's disposition is back.
    sigset_t pending;
    wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGCHLD) == 1;
    struct sigaction standard { };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    if (sigaction(SIGCHLD, &standard, &previous_) != 0) {
        rc = errno;
        if (!wasBlocked_)
            pthread_sigmask(SIG_UNBLOCK, &chld, nullptr);
        return rc;
    }
    held_ = true;
    return 0;
}

void ChildProcess::releaseChildSignal()
{
    if (!held_)
        return;
    held_ = false;
    sigaction(SIGCHLD, &previous_, nullptr);
    // A host child that ended under the default action was kept for a
    // collection the host's own disposition rules out: it would stay a
    // zombie until the host ends.
    if (systemCollects(previous_))
        collectEnded();
    if (wasPending_)
        kill(getpid(), SIGCHLD);
    if (!wasBlocked_) {
        const sigset_t chld = childSignal();
        pthread_sigmask(SIG_UNBLOCK, &chld, nullptr);
    }
}

int ChildProcess::start(const char* program, char* const argv[], int inFd, int outFd)
{
    if (pid_ > 0)
        return EBUSY;
    int rc = held_ ? 0 : holdChildSignal();
    if (rc == 0)
        rc = spawn(program, argv, inFd, outFd, pid_);
    if (rc != 0) {
        pid_ = -1;
        releaseChildSignal();
    }
    return rc;
}

int ChildProcess::wait(int& status)
{
    if (pid_ <= 0)
        return ECHILD;
    int rc = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            rc = errno;
            break;
        }
    }
    pid_ = -1;
    releaseChildSignal();
    return rc;
}
