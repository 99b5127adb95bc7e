#include "fileReplace.h"

#include "fdIo.h"
#include "givenDescriptors.h"
#include "temporaryInPlace.h"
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

std::string lastPartOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool closeChecked(int& fd)
{
    const int closing = fd;
    fd = -1;
    return close(closing) == 0;
}

// The canonical decimal number digits spell (no sign, no leading zero, as
// the system's descriptor folders name them); -1 for any other text.
int descriptorNumber(const std::string& digits)
{
    if (digits.empty() || digits.size() > 9
        || digits.find_first_not_of("0123456789") != std::string::npos
        || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    return std::stoi(digits);
}

// The process whose descriptor folder (/proc/<pid>/fd or
// /proc/<pid>/task/<tid>/fd, however spelt: /dev/fd, /proc/self/fd) holds
// name, by its number in /proc; 0 when name lies in no such folder. Names
// of the folder itself ("", ".", "..") are no descriptors.
pid_t descriptorFolderOwner(const std::string& name)
{
    const std::string last = lastPartOf(name);
    if (last.empty() || last == "." || last == "..")
        return 0;
    char* folder = realpath(folderOf(name).c_str(), nullptr);
    if (folder == nullptr)
        return 0;
    const std::string resolved(folder);
    std::free(folder);
    const std::string proc = "/proc/";
    const size_t pidEnd = resolved.find('/', proc.size());
    if (resolved.compare(0, proc.size(), proc) != 0 || pidEnd == std::string::npos)
        return 0;
    const int pid = descriptorNumber(resolved.substr(proc.size(), pidEnd - proc.size()));
    const std::string rest = resolved.substr(pidEnd);
    const std::string task = "/task/";
    const bool taskFolder = rest.compare(0, task.size(), task) == 0 && rest.size() > task.size() + 3
        && rest.compare(rest.size() - 3, 3, "/fd") == 0
        && descriptorNumber(rest.substr(task.size(), rest.size() - 3 - task.size())) > 0;
    if (pid <= 0 || (rest != "/fd" && !taskFolder))
        return 0;
    return static_cast<pid_t>(pid);
}

// This process's number in /proc, which is getpid() only when /proc belongs
// to the process's own pid namespace: one started in a namespace of its
// own that kept its parent's /proc (unshare -p -f) has another there. 0
// when /proc does not show it.
pid_t procSelf()
{
    char text[32];
    const ssize_t n = readlink("/proc/self", text, sizeof text);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof text)
        return 0;
    const int pid = descriptorNumber(std::string(text, static_cast<size_t>(n)));
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// The path of the file another process's descriptor link leads to, when
// the link's text names the very file the descriptor holds. The text of a
// descriptor on a deleted or memory file is no path ("/a (deleted)",
// "/memfd:a (deleted)"): refused (ENOENT), so that it is never created.
bool foreignDescriptorPath(const std::string& link, std::string& path)
{
    struct stat held, named;
    if (stat(link.c_str(), &held) != 0)
        return false;
    std::vector<char> text(PATH_MAX + 1);
    const ssize_t n = readlink(link.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) >= text.size())
        return false;
    const std::string points(text.data(), static_cast<size_t>(n));
    if (stat(points.c_str(), &named) != 0 || named.st_dev != held.st_dev
        || named.st_ino != held.st_ino) {
        errno = ENOENT;
        return false;
    }
    path = points;
    return true;
}

// The most symbolic links one name is followed through, as the system
// does: the next one fails with ELOOP.
const int kMostLinks = 40;

// Follows every symbolic link of path's last part, as opening it would; the
// target need not exist (a dangling link leads to the file it names). A
// descriptor link of this process ends the walk, its number going into
// own: only one the process was given counts, named exactly; any other is
// refused (ENOENT), as the caller's own open of that name would be. False
// (errno set) when refused or on a loop.
bool followLinks(const std::string& path, std::string& target, int& own)
{
    target = path;
    own = -1;
    const pid_t self = procSelf();
    for (int links = 0;; ++links) {
        const pid_t owner = descriptorFolderOwner(target);
        if (owner != 0 && owner == self) {
            own = descriptorNumber(lastPartOf(target));
            if (isGivenDescriptor(own))
                return true;
            own = -1;
            errno = ENOENT;
            return false;
        }
        struct stat link;
        if (lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        if (links == kMostLinks) {
            errno = ELOOP;
            return false;
        }
        if (owner != 0) {
            struct stat held;
            if (stat(target.c_str(), &held) == 0 && !S_ISREG(held.st_mode))
                return true; // a pipe, socket or device, written through as it is
            if (!foreignDescriptorPath(target, target))
                return false;
            continue;
        }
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

// True when the sticky bit of the folder keeps this user from renaming over
// file: neither belongs to the user (root may rename anything).
bool stickyKeepsFile(int folder, const struct stat& file)
{
    struct stat dir;
    const uid_t user = geteuid();
    return user != 0 && fstat(folder, &dir) == 0 && (dir.st_mode & S_ISVTX) != 0
        && file.st_uid != user && dir.st_uid != user;
}

// A name of its own, short whatever the target's name, unique to this
// process.
std::string temporaryName()
{
    return ".quiran-" + std::to_string(getpid()) + "-" + std::to_string(nameCount.fetch_add(1))
        + ".tmp";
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

int openFolder(const std::string& name)
{
    return ::open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
    std::string followed;
    int own = -1;
    if (!followLinks(path, followed, own))
        return false;
    // A name of one of the process's given descriptors (/dev/stdout) is
    // written through that descriptor, whatever it leads to: renamed over,
    // the file behind it would lose what it held and what the process
    // writes to it; reopened, it would be cut and written from its start.
    if (own >= 0)
        return openDescriptor(path, own);
    // A pipe, socket or device has no contents to keep whole, and renaming
    // over it would replace the node itself (/dev/null, for root).
    struct stat node;
    if (stat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode))
        return openThrough(path, node);
    target_ = followed;
    // The target is reached from its folder's descriptor, so that a name
    // near the system's limit leaves room for the temporary's.
    base_ = lastPartOf(target_);
    folder_ = openFolder(folderOf(target_));
    if (folder_ < 0)
        return false;
    struct stat old;
    hadFile_ = fstatat(folder_, base_.c_str(), &old, 0) == 0;
    if (!hadFile_ && errno != ENOENT)
        return false;
    if (hadFile_) {
        if (!S_ISREG(old.st_mode))
            return openThrough(path, old); // it changed since the first look
        if (faccessat(folder_, base_.c_str(), W_OK, AT_EACCESS) != 0)
            return false;
        old_ = {old.st_mode & 07777, old.st_uid, old.st_gid};
        if (stickyKeepsFile(folder_, old))
            return startCopyOver();
    }
    // Owner-only while it is written when the mode is set at commit (kept
    // or given); a new file is created with the mode it keeps.
    const mode_t creation = hadFile_ || mode != kKeepMode ? 0600 : 0666;
    way_ = Way::rename;
    if (createTemporary(folder_, creation, true))
        return true;
    if (errno != EACCES || !hadFile_)
        return false;
    // The folder takes no new entry, but the file may be written.
    return startCopyOver();
}

// The new text goes to a temporary elsewhere, copied over the target at
// commit.
bool FileReplacement::startCopyOver()
{
    way_ = Way::copyOver;
    scratch_ = openFolder(temporaryFolder());
    return scratch_ >= 0 && createTemporary(scratch_, 0600, false);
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

// An unnamed file in folder where the system has them (nothing to leave
// behind, even after SIGKILL), else a named one that the signal handlers
// know.
bool FileReplacement::createTemporary(int folder, mode_t creation, bool canLink)
{
    if (!namedOnly && (!canLink || procAvailable())) {
        fd_ = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, creation);
        if (fd_ >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    return makeNamed(folder, [&](const std::string& name) {
        fd_ = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, creation);
        return fd_;
    });
}

// Gives make(name) a fresh name in folder, where it makes the temporary and
// gives a descriptor of it (or -1, errno set); the name is registered for
// removal (from that folder, wherever it goes) before anything is made
// there. False (errno set) when no name could be made.
template <typename Make> bool FileReplacement::makeNamed(int folder, Make make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName();
        if (makeTemporaryAt(folder, name, [&] { return make(name); }) >= 0) {
            temporary_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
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
    if (!temporary_.empty())
        return true;
    const std::string source = "/proc/self/fd/" + std::to_string(fd_);
    return makeNamed(folder_, [&](const std::string& name) {
        const bool linked
            = linkat(AT_FDCWD, source.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        return linked ? fd_ : -1;
    });
}

// Copies the new text over the target, which keeps its inode, links and
// identity; the length is cut last, so the file is never shorter than the
// text already in place.
bool FileReplacement::copyOver()
{
    const int to = ::openat(folder_, base_.c_str(), O_WRONLY | O_CLOEXEC);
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
        done = putTemporaryInPlaceAt(folder_, temporary_, fd_, base_);
        if (done)
            temporary_.clear();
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
    if (!temporary_.empty()) {
        removeTemporaryAt(way_ == Way::copyOver ? scratch_ : folder_, temporary_);
        temporary_.clear();
    }
    if (scratch_ >= 0)
        closeChecked(scratch_);
    if (folder_ >= 0)
        closeChecked(folder_);
    way_ = Way::none;
    prepared_ = false;
}
