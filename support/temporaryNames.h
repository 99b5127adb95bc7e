// Temporary files that a signal ending the run must not leave behind. A
// name is registered before its file is made, and the file it holds then
// (its device and inode) is recorded with the process that made it, while
// the signals that end the process wait, so no moment leaves the file
// unknown. A signal whose default action ends the process (each only while
// it has its default action; SIGKILL cannot be caught) removes the names
// that still hold the files this very process made: a file renamed onto
// one since, and the files of a parent this process was forked from, are
// left alone. The signal then ends the process as it would have.
#ifndef QUIRAN_TEMPORARY_NAMES_H
#define QUIRAN_TEMPORARY_NAMES_H

#include <functional>
#include <signal.h>
#include <string>

// Registers path, then has make() create its file, which gives a
// descriptor of what it made (the name holds that file) or -1 with errno
// set. The descriptor, or -1 with errno set (EMFILE when every slot is
// taken, and nothing is made); a name not made is forgotten. Installs the
// handler for every ending signal that has its default action at the time.
int makeTemporary(const std::string& path, const std::function<int()>& make);

// As makeTemporary(), for the name in the folder open as folder: the name
// is removed from that folder wherever it has been moved since. A
// descriptor of the folder is kept open for the purpose until the name is
// forgotten.
int makeTemporaryAt(int folder, const std::string& name, const std::function<int()>& make);

// Whether name in folder still holds the file this process made there.
bool holdsOwnTemporaryAt(int folder, const std::string& name);

// Removes path when it still holds the file this process made, and forgets
// it.
void removeTemporary(const std::string& path);
void removeTemporaryAt(int folder, const std::string& name);

// Forgets path, leaving it as it is (after it was renamed away).
void unregisterTemporary(const std::string& path);
void unregisterTemporaryAt(int folder, const std::string& name);

// While it lives, the signals that end the process wait in this thread, so
// that a step of several calls on a temporary (making it and recording
// what it is, putting it in place) is done whole before one comes.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_;
    bool held_;
};

#endif
