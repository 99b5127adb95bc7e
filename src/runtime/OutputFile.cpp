#include "OutputFile.h"

#include "temporaryNames.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Permissions a plain fopen would have given a new file.
mode_t creationMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with every symbolic link of its last part followed, as opening
// it would; the target need not exist. False (errno set) on a loop.
bool followLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hop = 0; hop < 40; ++hop) {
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

// A file named after the temporary, for linking it into its folder.
std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Keeps the owner where the user may (root), then the mode.
bool takeOverIdentity(int fd, const struct stat& old)
{
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
        if (fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid); // the group alone, if allowed
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool writeAll(int fd, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

// Copies the whole of from over to, which keeps its inode and links.
bool copyOver(int from, int to)
{
    struct stat source;
    if (fstat(from, &source) != 0)
        return false;
    // Space first: once it is held, the copy itself cannot run out of it and
    // leave the file half old, half new.
    if (source.st_size > 0 && fallocate(to, 0, 0, source.st_size) != 0 && errno != EOPNOTSUPP)
        return false;
    std::vector<char> block(1 << 16);
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(from, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!writeAll(to, block.data(), static_cast<size_t>(n), at))
            return false;
        at += n;
    }
    return ftruncate(to, at) == 0;
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string& path)
{
    discard();
    path_ = path;
    throughDevice_ = inPlace_ = false;
    if (!followLinks(path, target_))
        return false;
    struct stat old;
    const bool exists = stat(target_.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    // A pipe or device has no contents to keep whole, and renaming over it
    // would replace the node itself (/dev/null, for root): write through it.
    if (exists && !S_ISREG(old.st_mode)) {
        stream_ = std::fopen(target_.c_str(), "w");
        throughDevice_ = stream_ != nullptr;
        return throughDevice_;
    }
    if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    inPlace_ = exists && old.st_nlink > 1;
    if (!createTemporary(folderOf(target_)))
        return false;
    const int fd = fileno(stream_);
    const bool identity
        = inPlace_ || (exists ? takeOverIdentity(fd, old) : fchmod(fd, creationMode()) == 0);
    if (!identity) {
        const int saved = errno;
        discard();
        errno = saved;
        return false;
    }
    return true;
}

// An unnamed file where the system has them (nothing to leave behind, even
// after a crash), else a named one that the signal handlers know.
bool OutputFile::createTemporary(const std::string& folder)
{
    int fd = -1;
    if (access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    if (fd < 0) {
        std::string pattern = target_ + ".tmpXXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        SignalHold hold;
        fd = mkstemp(name.data());
        if (fd < 0)
            return false;
        named_ = name.data();
        registerTemporary(named_);
    }
    stream_ = fdopen(fd, "w");
    if (stream_ == nullptr) {
        const int saved = errno;
        close(fd);
        discard();
        errno = saved;
        return false;
    }
    return true;
}

// Renames the temporary over the target; an unnamed one first gets a name
// beside it. Signals are held meanwhile, so the name never outlives the run.
bool OutputFile::publish()
{
    SignalHold hold;
    if (named_.empty()) {
        const std::string source = descriptorPath(fileno(stream_));
        for (unsigned attempt = 0; named_.empty(); ++attempt) {
            const std::string name
                = target_ + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
            if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                named_ = name;
            else if (errno != EEXIST || attempt >= 100)
                return false;
        }
    }
    if (std::rename(named_.c_str(), target_.c_str()) != 0)
        return false; // discard() removes the name
    unregisterTemporary(named_);
    named_.clear();
    return true;
}

bool OutputFile::copyInPlace()
{
    SignalHold hold;
    const int to = ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (to < 0)
        return false;
    if (!copyOver(fileno(stream_), to)) {
        const int saved = errno;
        close(to);
        errno = saved;
        return false;
    }
    return close(to) == 0;
}

bool OutputFile::commit()
{
    if (stream_ == nullptr)
        return false;
    bool done = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (throughDevice_) {
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        return done && closed;
    }
    if (done)
        done = inPlace_ ? copyInPlace() : publish();
    const int saved = errno;
    discard();
    errno = saved;
    return done;
}

void OutputFile::discard()
{
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!named_.empty()) {
        SignalHold hold;
        unlink(named_.c_str());
        unregisterTemporary(named_);
        named_.clear();
    }
}
