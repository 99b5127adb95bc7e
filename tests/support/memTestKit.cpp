#include "memTestKit.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace memtest {

namespace {

bool gotPrivateIpc = false;

// Before any test: an IPC namespace of our own, so that no segment can
// outlive a crashed test. Where the machine refuses it, the segments this
// process made are swept at the end instead.
class IpcNamespace : public ::testing::Environment {
public:
    void SetUp() override { gotPrivateIpc = unshare(CLONE_NEWIPC) == 0; }

    void TearDown() override
    {
        if (gotPrivateIpc)
            return;
        std::ifstream in("/proc/sysvipc/shm");
        std::string line;
        std::getline(in, line); // heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            long key, id, perms, size, cpid;
            if (fields >> key >> id >> perms >> size >> cpid && cpid == getpid())
                shmctl(static_cast<int>(id), IPC_RMID, nullptr);
        }
    }
};

const ::testing::Environment* const ipcNamespace
    = ::testing::AddGlobalTestEnvironment(new IpcNamespace);

// The child's half: runs the check, sends its text to fd, and ends
// without running the parent's destructors.
[[noreturn]] void childReport(int fd, bool ran, const std::string& text)
{
    std::string message = (ran ? "1" : "0") + text;
    ssize_t done = 0;
    while (done < static_cast<ssize_t>(message.size())) {
        ssize_t n = write(fd, message.data() + done, message.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    _exit(0);
}

ChildResult runInChild(
    const std::function<bool()>& setup, const std::function<std::string()>& check)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {false, "pipe failed"};
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return {false, "fork failed"};
    if (pid == 0) {
        close(fds[0]);
        if (!setup())
            childReport(fds[1], false, "");
        childReport(fds[1], true, check());
    }
    close(fds[1]);
    std::string got;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got.empty() || !WIFEXITED(status))
        return {false, "child failed"};
    return {got[0] == '1', got.substr(1)};
}

} // namespace

bool privateIpc()
{
    return gotPrivateIpc;
}

std::string data(const Mem& m)
{
    if (m.ptr() == nullptr)
        return "";
    return std::string(static_cast<const char*>(m.ptr()), static_cast<size_t>(m.length()));
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void makeSparseFile(const std::string& path, long size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

int mappingsOf(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    std::string tail = " " + path;
    while (std::getline(maps, line)) {
        if (line.size() >= tail.size()
            && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            count++;
    }
    return count;
}

bool segmentLive(int id)
{
    struct shmid_ds info;
    return shmctl(id, IPC_STAT, &info) == 0 && (info.shm_perm.mode & SHM_DEST) == 0;
}

int segmentMode(int id)
{
    struct shmid_ds info;
    if (shmctl(id, IPC_STAT, &info) != 0)
        return -1;
    return info.shm_perm.mode & 0777;
}

ChildResult runInForkedChild(const std::function<std::string()>& check)
{
    return runInChild([] { return true; }, check);
}

ChildResult runAsNobody(const std::function<std::string()>& check)
{
    auto becomeNobody = [] {
        if (getuid() != 0)
            return true;
        const struct passwd* pw = getpwnam("nobody");
        if (pw == nullptr)
            return false;
        const struct group* gr = getgrnam("nogroup");
        gid_t gid = gr != nullptr ? gr->gr_gid : pw->pw_gid;
        return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(pw->pw_uid) == 0
            && getuid() != 0;
    };
    return runInChild(becomeNobody, check);
}

ChildResult runOnSmallTmpfs(
    const std::string& dir, int sizeKiB, const std::function<std::string()>& check)
{
    auto mountTmpfs = [&] {
        std::string options = "size=" + std::to_string(sizeKiB) + "k,mode=0755";
        return unshare(CLONE_NEWNS) == 0
            && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
    };
    return runInChild(mountTmpfs, check);
}

} // namespace memtest
