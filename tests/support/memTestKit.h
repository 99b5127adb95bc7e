// Helpers of the memory area and mapped file tests: a scratch directory,
// files of given bytes, a look at the process's mappings and segments, and
// running a check as an unprivileged user or in a private mount namespace.
#ifndef MEM_TEST_KIT_H
#define MEM_TEST_KIT_H

#include <functional>
#include <string>

namespace memtest {

// A fresh directory that any user may enter and read, removed with its
// content at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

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
