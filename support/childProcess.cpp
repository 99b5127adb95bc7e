#include "childProcess.h"

#include <signal.h>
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

} // namespace

int waitChild(pid_t pid, int& status)
{
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int startChild(const char* program, char* const argv[], int inFd, int outFd, pid_t& pid)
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
