// Names of temporary files that a signal ending the run must not leave
// behind. A registered name is removed when SIGINT, SIGTERM, SIGHUP, SIGQUIT
// or SIGPIPE ends the program (each only while it has its default action);
// the signal then ends the program as it would have.
#ifndef QUIRAN_TEMPORARY_NAMES_H
#define QUIRAN_TEMPORARY_NAMES_H

#include <csignal>
#include <string>

// Holds the terminating signals back for its lifetime, so that a file is
// created and registered, or renamed and unregistered, in one step.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t saved_;
};

// Registers path for removal; false when every slot is taken (the name is
// then not removed by a signal). Installs the handlers on first use.
bool registerTemporary(const std::string& path);

// Forgets path (after it was renamed or removed).
void unregisterTemporary(const std::string& path);

#endif
