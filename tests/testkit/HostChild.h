// A child of the test process of its own, which a program that the code
// under test starts brings to its end: the program runs endCommand(), and
// that returns only once the child has ended, so that the child ends
// exactly while the program runs. Used to see what becomes of a host's
// child whose end falls in a library call.
#ifndef QUIRAN_TESTKIT_HOST_CHILD_H
#define QUIRAN_TESTKIT_HOST_CHILD_H

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <thread>

#include "ScratchDir.h"

class HostChild {
public:
    // The two FIFOs that pass the word live in dir.
    explicit HostChild(const ScratchDir& dir);
    // Ends the child if no program did, and collects it if it still can.
    ~HostChild();
    HostChild(const HostChild&) = delete;
    HostChild& operator=(const HostChild&) = delete;

    pid_t pid() const { return pid_; }

    // Shell commands (builtins only) that end the child and wait until it
    // has ended.
    std::string endCommand() const;

    // After the program ran: whether the child, when it ended, was kept
    // for its parent to collect (false when the system collected it).
    bool wasKeptWhenItEnded();

    // Whether the child is a zombie now; it is not collected by asking.
    bool isZombie() const;

private:
    void watch();
    void finishWatch();

    std::string gate_; // a byte written to it ends the child
    int holdGate_ = -1; // our writer, closed when the watch ends
    std::string ended_; // the program reads it to its end: the child has ended
    pid_t pid_ = -1;
    bool kept_ = false;
    std::thread watcher_;
};

// The test process's SIGCHLD disposition (handler and flags, as a host
// may set them) for the life of the object.
class ChildSignalSetting {
public:
    ChildSignalSetting(void (*handler)(int), int flags);
    ~ChildSignalSetting();
    ChildSignalSetting(const ChildSignalSetting&) = delete;
    ChildSignalSetting& operator=(const ChildSignalSetting&) = delete;

private:
    struct sigaction saved_ { };
};

#endif
