#include "fileReplace.h"

#include "fdIo.h"
#include "temporaryNames.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> namedOnly{false};
std::atomic<unsigned> nameCount{0};

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool closeChecked(int& fd)
{
    const int closing = fd;
    fd = -1;
    return close(closing) == 0;
}

// The path with every symbolic link of its last part followed, as opening
// it would; the target need not exist. Each name passed on the way goes
// into hops, when given. False (errno set) on a loop.
bool followLinks(
    const std::string& path, std::string& target, std::vector<std::string>* hops = nullptr)
{
    target = path;
    for (int hop = 0; hop < 40; ++hop) {
        if (hops != nullptr)
            hops->push_back(target);
        struct stat link;
        if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        std::vector<char> text(static_cast<size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(target.c_str(), text.data(), text.size());
        if (n < 0 || static_cast<size_t>(n) >= text.size())
            return false; // changed under us
        const std::string points(text.data(), static_cast<size_t>(n));
        if (points.empty() || points[0] == '/' || target.find('/') == std::string::npos)
            target = points;
        else
            target = folderOf(target) + "/" + points;
    }
    errno = ELOOP;
    return false;
}

// The descriptor number of a name such as /proc/self/fd/1, /dev/fd/1 or
// /proc/<pid>/task/<tid>/fd/1 of this process (its folder is looked up, so
// any spelling of these folders counts); -1 for any other name.
int descriptorNamed(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const std::string digits = slash == std::string::npos ? name : name.substr(slash + 1);
    if (digits.empty() || digits.size() > 9
        || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    char* folder = realpath(folderOf(name).c_str(), nullptr);
    if (folder == nullptr)
        return -1;
    const std::string resolved(folder);
    std::free(folder);
    const std::string own = "/proc/" + std::to_string(getpid());
    if (resolved.compare(0, own.size() + 1, own + "/") != 0)
        return -1;
    const std::string rest = resolved.substr(own.size());
    const std::string task = "/task/";
    const bool taskFolder = rest.compare(0, task.size(), task) == 0 && rest.size() > task.size() + 3
        && rest.compare(rest.size() - 3, 3, "/fd") == 0
        && rest.substr(task.size(), rest.size() - 3 - task.size()).find_first_not_of("0123456789")
            == std::string::npos;
    if (rest != "/fd" && !taskFolder)
        return -1;
    return std::stoi(digits);
}

// The open descriptor of this process that path stands for, directly or
// through symbolic links (/dev/stdout, /dev/fd/N, /proc/self/fd/N); -1 when
// it names no descriptor of this process.
int ownDescriptorBehind(const std::string& path)
{
    std::string target;
    std::vector<std::string> hops;
    followLinks(path, target, &hops); // a loop still leaves the names passed
    for (const std::string& hop : hops) {
        const int fd = descriptorNamed(hop);
        if (fd >= 0 && fcntl(fd, F_GETFD) != -1)
            return fd;
    }
    return -1;
}

// A stream socket named by its path, connected to. The connection is not
// waited for: a listener whose queue is full refuses it (EAGAIN). A long
// path is reached through the descriptor of the socket's node.
int connectToSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int node = -1;
    std::string name = path;
    if (name.size() >= sizeof address.sun_path) {
        node = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (node < 0)
            return -1;
        name = "/proc/self/fd/" + std::to_string(node);
    }
    name.copy(address.sun_path, name.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool connected
        = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int flags = connected ? fcntl(fd, F_GETFL) : -1;
    connected = connected && flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    const int saved = errno;
    if (!connected && fd >= 0)
        closeChecked(fd);
    if (node >= 0)
        close(node);
    errno = saved;
    return fd;
}

// True when the sticky bit of folder keeps this user from renaming over
// file: neither belongs to the user (root may rename anything).
bool stickyKeepsFile(const std::string& folder, const struct stat& file)
{
    struct stat dir;
    const uid_t user = geteuid();
    return user != 0 && stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0
        && file.st_uid != user && dir.st_uid != user;
}

// A name of its own, short whatever the target's name, unique to this
// process.
std::string temporaryName(const std::string& folder)
{
    return folder + "/.quiran-" + std::to_string(getpid()) + "-"
        + std::to_string(nameCount.fetch_add(1)) + ".tmp";
}

// Gives a name to what make(name) creates, registering it first; the name
// goes into named. False (errno set) when no name could be made.
template <typename Make> bool makeNamed(const std::string& folder, std::string& named, Make make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(folder);
        if (!registerTemporary(name)) {
            errno = EMFILE;
            return false;
        }
        if (make(name)) {
            named = name;
            return true;
        }
        const int saved = errno;
        unregisterTemporary(name);
        errno = saved;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Where an unnamed temporary gets its name from.
bool procAvailable()
{
    return access("/proc/self/fd", X_OK) == 0;
}

std::string temporaryFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

} // namespace

void useNamedTemporariesForTesting(bool named)
{
    namedOnly = named;
}

FileReplacement::~FileReplacement()
{
    discard();
}

bool FileReplacement::open(const std::string& path, mode_t mode)
{
    discard();
    if (start(path, mode))
        return true;
    const int saved = errno;
    discard();
    errno = saved;
    return false;
}

bool FileReplacement::start(const std::string& path, mode_t mode)
{
    mode_ = mode;
    // A name of one of the process's own descriptors (/dev/stdout) is
    // written through that descriptor, whatever it leads to: renamed over,
    // the file behind it would lose what it held and what the process
    // writes to it; reopened, it would be cut and written from its start.
    const int own = ownDescriptorBehind(path);
    if (own >= 0)
        return openDescriptor(path, own);
    // A pipe, socket or device has no contents to keep whole, and renaming
    // over it would replace the node itself (/dev/null, for root).
    struct stat node;
    if (stat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode))
        return openThrough(path, node);
    if (!followLinks(path, target_))
        return false;
    struct stat old;
    hadFile_ = stat(target_.c_str(), &old) == 0;
    if (!hadFile_ && errno != ENOENT)
        return false;
    if (hadFile_) {
        if (!S_ISREG(old.st_mode))
            return openThrough(path, old); // it changed since the first look
        if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
            return false;
        old_ = {old.st_mode & 07777, old.st_uid, old.st_gid};
        if (stickyKeepsFile(folderOf(target_), old)) {
            way_ = Way::copyOver;
            return createTemporary(temporaryFolder(), 0600, false);
        }
    }
    // Owner-only while it is written when the mode is set at commit (kept
    // or given); a new file is created with the mode it keeps.
    const mode_t creation = hadFile_ || mode != kKeepMode ? 0600 : 0666;
    way_ = Way::rename;
    if (createTemporary(folderOf(target_), creation, true))
        return true;
    if (errno != EACCES || !hadFile_)
        return false;
    // The folder takes no new entry, but the file may be written.
    way_ = Way::copyOver;
    return createTemporary(temporaryFolder(), 0600, false);
}

bool FileReplacement::openThrough(const std::string& path, const struct stat& node)
{
    target_ = path;
    way_ = Way::through;
    if (S_ISSOCK(node.st_mode))
        fd_ = connectToSocket(path);
    else
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd_ >= 0;
}

// Shares the descriptor's open file, so the text goes where the process's
// other writes to it go (at its end, when it was opened to append).
bool FileReplacement::openDescriptor(const std::string& path, int own)
{
    target_ = path;
    way_ = Way::through;
    const int flags = fcntl(own, F_GETFL);
    if (flags == -1)
        return false;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF; // open for reading only: writing through it would fail
        return false;
    }
    fd_ = fcntl(own, F_DUPFD_CLOEXEC, 0);
    return fd_ >= 0;
}

// An unnamed file where the system has them (nothing to leave behind, even
// after SIGKILL), else a named one that the signal handlers know.
bool FileReplacement::createTemporary(const std::string& folder, mode_t creation, bool canLink)
{
    if (!namedOnly && (!canLink || procAvailable())) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, creation);
        if (fd_ >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    return makeNamed(folder, named_, [&](const std::string& name) {
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, creation);
        return fd_ >= 0;
    });
}

// Keeps the owner where the user may (root), then the mode.
bool FileReplacement::keepIdentity()
{
    if (hadFile_) {
        struct stat now;
        if (fstat(fd_, &now) == 0 && (now.st_uid != old_.uid || now.st_gid != old_.gid))
            if (fchown(fd_, old_.uid, old_.gid) != 0)
                (void)!fchown(fd_, static_cast<uid_t>(-1), old_.gid); // the group alone
    }
    if (mode_ != kKeepMode)
        return fchmod(fd_, mode_) == 0;
    return !hadFile_ || fchmod(fd_, old_.mode) == 0;
}

// Gives an unnamed temporary a name beside the target, registered before it
// is made.
bool FileReplacement::nameTemporary()
{
    if (!named_.empty())
        return true;
    const std::string source = "/proc/self/fd/" + std::to_string(fd_);
    return makeNamed(folderOf(target_), named_, [&](const std::string& name) {
        return linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

// Copies the new text over the target, which keeps its inode, links and
// identity; the length is cut last, so the file is never shorter than the
// text already in place.
bool FileReplacement::copyOver()
{
    const int to = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0)
        return false;
    bool done = lseek(fd_, 0, SEEK_SET) == 0;
    std::vector<char> block(1 << 16);
    off_t length = 0;
    while (done) {
        const ssize_t n = readFull(fd_, block.data(), block.size());
        if (n <= 0) {
            done = n == 0;
            break;
        }
        done = writeAll(to, block.data(), static_cast<size_t>(n));
        length += n;
    }
    done = done && ftruncate(to, length) == 0 && (mode_ == kKeepMode || fchmod(to, mode_) == 0);
    const int saved = errno;
    if (close(to) != 0 && done)
        return false;
    errno = saved;
    return done;
}

bool FileReplacement::prepare()
{
    if (prepared_)
        return true;
    bool done = false;
    switch (way_) {
    case Way::none:
        errno = EBADF;
        return false;
    case Way::through:
    case Way::copyOver:
        done = true; // nothing to make ready: the target itself is written
        break;
    case Way::rename:
        done = keepIdentity() && nameTemporary();
        break;
    }
    if (!done) {
        const int saved = errno;
        discard();
        errno = saved;
        return false;
    }
    prepared_ = true;
    return true;
}

bool FileReplacement::commit()
{
    if (!prepare())
        return false;
    bool done = false;
    switch (way_) {
    case Way::none:
        break;
    case Way::through:
        done = closeChecked(fd_);
        break;
    case Way::rename:
        done = std::rename(named_.c_str(), target_.c_str()) == 0;
        if (done) {
            unregisterTemporary(named_);
            named_.clear();
        }
        break;
    case Way::copyOver:
        done = copyOver();
        break;
    }
    const int saved = errno;
    discard();
    errno = saved;
    return done;
}

void FileReplacement::discard()
{
    if (fd_ >= 0)
        closeChecked(fd_);
    if (!named_.empty()) {
        unlink(named_.c_str());
        unregisterTemporary(named_);
        named_.clear();
    }
    way_ = Way::none;
    prepared_ = false;
}
