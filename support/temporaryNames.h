// Names of temporary files that a signal ending the run must not leave
// behind. A name is registered before the file exists and forgotten after
// the file was renamed or removed, so no moment leaves it unknown. A
// registered name is removed when a signal whose default action ends the
// process arrives (each only while it has its default action; SIGKILL
// cannot be caught); the signal then ends the process as it would have.
#ifndef QUIRAN_TEMPORARY_NAMES_H
#define QUIRAN_TEMPORARY_NAMES_H

#include <string>

// Registers path for removal; false when every slot is taken (the caller
// must then not create the file). Installs the handler for every ending
// signal that has its default action at the time.
bool registerTemporary(const std::string& path);

// Forgets path (after it was renamed or removed).
void unregisterTemporary(const std::string& path);

// As registerTemporary(), for the name in the folder open as folder: the
// name is removed from that folder wherever it has been moved since. A
// descriptor of the folder is kept open for the purpose until the name is
// forgotten; false too when it cannot be.
bool registerTemporaryAt(int folder, const std::string& name);

// Forgets name in folder (after it was renamed or removed).
void unregisterTemporaryAt(int folder, const std::string& name);

#endif
