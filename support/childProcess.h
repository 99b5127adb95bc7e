// Starting a program as a child process, the one way the libraries do it:
// the child gets every signal's default action and an empty signal mask,
// whatever this process ignores or blocks, so that a child cut short by a
// signal (a file-size limit, a closed pipe) ends instead of carrying on.
//
// How the child ended must be known whatever the host process does with
// SIGCHLD: ignoring it (a common state under job runners, kept across
// exec) makes the system discard a child's status, and a handler of the
// host's own may collect the child first. So from the start until the
// child is collected, SIGCHLD has its default action (for the whole
// process) and is held blocked in the calling thread; then the host's
// disposition and the thread's mask come back, and a notice for one of the
// host's own children that ended meanwhile reaches its handler then. A
// host whose children the system collects (SIGCHLD ignored, or
// SA_NOCLDWAIT) cannot collect those that ended meanwhile: they are
// collected here, so that none is left a zombie.
//
// Only the calling thread's mask is changed. In a host with other threads,
// a notice for one of the host's own children that goes to a thread not
// blocking SIGCHLD meets the default action and is lost: the host's
// handler never sees it. Such a host must keep SIGCHLD blocked in every
// other thread (blocked before they are made, they inherit it), or use
// this only while no other thread can take SIGCHLD; and no other thread may
// change SIGCHLD's disposition or collect any child (wait, waitpid(-1))
// meanwhile. Like the rest of the libraries, this is not thread safe.
#ifndef QUIRAN_CHILD_PROCESS_H
#define QUIRAN_CHILD_PROCESS_H

#include <signal.h>
#include <sys/types.h>

class ChildProcess {
public:
    ChildProcess() = default;
    // Collects a child still running (waiting for its end), then gives
    // SIGCHLD back to the host.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (looked up along PATH when it has no '/') with argv,
    // its standard input on inFd and its standard output on outFd (-1
    // keeps this process's). 0, or the system error number.
    int start(const char* program, char* const argv[], int inFd, int outFd);

    // Waits for the child to end: 0 with its wait status, or the system
    // error number (ECHILD when there is no child of this object's to
    // collect).
    int wait(int& status);

private:
    int holdChildSignal();
    void releaseChildSignal();

    pid_t pid_ = -1; // started and not yet collected
    bool held_ = false;
    bool wasBlocked_ = false;
    bool wasPending_ = false;
    struct sigaction previous_ { };
};

#endif
