// Whole-file rewrite through a file replacement and a backup link.
#include "FileUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "error.h"
#include "fdIo.h"
#include "inputFile.h"

namespace {

// Writes a copy of file (its target) as backup, with the file's mode.
bool copyTo(const std::string& file, const std::string& backup)
{
    const int from = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (from < 0 || fstat(from, &st) != 0) {
        if (from >= 0)
            close(from);
        return false;
    }
    FileReplacement copy;
    bool done = copy.open(backup, st.st_mode & 07777);
    std::vector<char> block(1 << 16);
    while (done) {
        const ssize_t n = readFull(from, block.data(), block.size());
        if (n <= 0) {
            done = n == 0;
            break;
        }
        done = writeAll(copy.fd(), block.data(), static_cast<size_t>(n));
    }
    const int saved = errno;
    close(from);
    errno = saved;
    return done && copy.commit();
}

} // namespace

FileUpdate::FileUpdate(const char* file)
    : file_(file)
    , bak_(file_ + ".BAK")
{
}

FileUpdate::~FileUpdate()
{
    out_.reset();
}

int FileUpdate::open()
{
    if (openInputFile(file_.c_str(), in_) != 0)
        return 1;
    if (!replacement_.open(file_))
        return sys_error("can't open file: ", file_.c_str());
    const int fd = fcntl(replacement_.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return sys_error("can't open file: ", file_.c_str());
    out_.reset(new FdOutStream(fd));
    return 0;
}

// The backup is a second link to the old file (its target, for a symbolic
// link), or a copy where no such link can be made.
int FileUpdate::keepBackup()
{
    if (unlink(bak_.c_str()) != 0 && errno != ENOENT)
        return sys_error("can't rename file to file.BAK for: ", file_.c_str());
    if (linkat(AT_FDCWD, file_.c_str(), AT_FDCWD, bak_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const bool noLink = errno == EXDEV || errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK;
    if (!noLink || !copyTo(file_, bak_))
        return sys_error("can't rename file to file.BAK for: ", file_.c_str());
    return 0;
}

int FileUpdate::commit()
{
    if (in_.bad())
        return error("can't read file: ", file_.c_str());
    if (out_->finish(true) != 0)
        return sys_error("can't write file: ", file_.c_str());
    in_.close();
    if (keepBackup() != 0)
        return 1;
    if (!replacement_.commit())
        return sys_error("can't rename file.TMP to file for: ", file_.c_str());
    return 0;
}
