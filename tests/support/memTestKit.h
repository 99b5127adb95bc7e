// Helpers of the memory area and mapped file tests: scratch folders open
// to all, files of given bytes, a look at the process's mappings and segments, and
// running a check as an unprivileged user or in a private mount namespace.
#ifndef MEM_TEST_KIT_H
#define MEM_TEST_KIT_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "Mem.h"
#include "ScratchDir.h"

namespace memtest {

// Scratch folders of these tests are open to any user: some checks run
// as nobody.
const mode_t kScratchMode = 0755;

// The bytes of the area; empty when it has none.
std::string data(const Mem& m);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// -1 when the file cannot be looked at.
long fileSize(const std::string& path);
// A file of that size with no data written (a hole).
void makeSparseFile(const std::string& path, long size);

// Lines of /proc/self/maps that map the file.
int mappingsOf(const std::string& path);

// Whether System V segment id still exists and is not marked for removal.
bool segmentLive(int id);
// The access mode bits of segment id, -1 when it does not exist.
int segmentMode(int id);

// The outcome of a check run in a child process.
struct ChildResult {
    bool ran; // false: the child could not be set up as asked
    std::string text; // what the check returned
};

// Runs check in a child process forked from this one, which holds copies
// of every handle and area of the test.
ChildResult runInForkedChild(const std::function<std::string()>& check);

// Runs check in a child process whose user is nobody (group nogroup, no
// supplementary groups), since root passes every access check. When the
// test itself is not root the child keeps the test's own user.
ChildResult runAsNobody(const std::function<std::string()>& check);

// Runs check in a child process with a private mount namespace, where dir
// is a fresh tmpfs of sizeKiB KiB. ran is false when the machine does not
// allow it.
ChildResult runOnSmallTmpfs(
    const std::string& dir, int sizeKiB, const std::function<std::string()>& check);

// Whether the tests got an IPC namespace of their own.
bool privateIpc();

} // namespace memtest

#endif
