// Putting a temporary this process made (temporaryNames.h) in place of
// another name in its folder, so that a file another program renamed onto
// the temporary's name is not put there in its stead.
// With the ending signals held, the temporary is exchanged with the file at
// that name (renamed to it without replacing anything, when there is none),
// and what then stands at the name is compared with the file the process's
// own descriptor holds. When another program renamed a file onto the
// temporary's name in the meantime, each file goes back to where it was
// found: the old file to its name, the other one to the temporary's name,
// where it stays; the step fails (ESTALE). The old file, which the exchange
// leaves under the temporary's name, is removed only once it was moved
// from there into a folder of the process's own (the temporary's name and
// ".old") and found to be the file that stood at the target.
// Where the file system can neither exchange two names nor rename without
// replacing (EINVAL), the temporary is renamed over the name after the
// check and checked again after: a file renamed onto the temporary's name
// at that very moment still fails the step (ESTALE), but then stands where
// the old file was.
#ifndef QUIRAN_TEMPORARY_IN_PLACE_H
#define QUIRAN_TEMPORARY_IN_PLACE_H

#include <functional>
#include <string>

// Puts the temporary name, registered by makeTemporaryAt() in the folder
// open as folder and holding the file that fd holds, in place of target in
// that folder, and forgets the name. False (errno set) when that fails:
// ESTALE when name no longer held the file fd holds, target then holding
// what it held.
bool putTemporaryInPlaceAt(int folder, const std::string& name, int fd, const std::string& target);

// For tests only: hook runs at each step below of putting a temporary in
// place; an empty one runs nothing.
enum class PutStep {
    checked, // the temporary was found at its name, and is about to move
    moved, // it has just moved, and is about to be checked at the target
    setAside, // the old file it was exchanged with is about to be removed
};
void onPuttingInPlaceForTesting(
    std::function<void(PutStep step, int folder, const std::string& name)> hook);

// For tests only: true makes renames act as on a file system that can
// neither exchange two names nor refuse to replace one.
void usePlainRenamesForTesting(bool plain);

#endif
