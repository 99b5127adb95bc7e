#include "fileReplace.h"

#include "fdIo.h"
#include "temporaryNames.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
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

// The descriptor number of a name such as /proc/self/fd/1 or /dev/fd/1;
// -1 for any other name.
int descriptorNamed(const std::string& name)
{
    const std::string prefixes[] = {"/proc/self/fd/", "/proc/thread-self/fd/", "/dev/fd/",
        "/proc/" + std::to_string(getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()
            || name.size() - prefix.size() > 9)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") == std::string::npos)
            return std::stoi(digits);
    }
    return -1;
}

// A socket cannot be opened by name, not even through /proc/self/fd: the
// descriptor the name stands for is taken instead.
int socketDescriptorBehind(const std::string& path)
{
    std::string target;
    std::vector<std::string> hops;
    if (!followLinks(path, target, &hops))
        return -1;
    for (const std::string& hop : hops) {
        const int fd = descriptorNamed(hop);
        struct stat node;
        if (fd >= 0 && fstat(fd, &node) == 0 && S_ISSOCK(node.st_mode))
            return fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    errno = ENXIO;
    return -1;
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

bool closeChecked(int& fd)
{
    const int closing = fd;
    fd = -1;
    return close(closing) == 0;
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
    // A pipe, socket or device has no contents to keep whole, and renaming
    // over it would replace the node itself (/dev/null, for root). The name
    // is opened as it stands: /dev/stdout leads through /proc/self/fd to a
    // pipe that has no name of its own.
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
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0 && errno == ENXIO && S_ISSOCK(node.st_mode))
        fd_ = socketDescriptorBehind(path);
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
