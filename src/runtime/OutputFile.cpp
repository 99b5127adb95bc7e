/*
 * Puts a stdio stream over a FileReplacement. open starts the replacement and gives its duplicated
 * descriptor a stream of its own. prepare flushes and closes that stream, then prepares the
 * replacement. commit puts the text in place, and discard or the destructor drops everything. The
 * stream must close without error before the replacement is prepared, or the text is dropped.
 */
#include "OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string& path)
{
    discard();
    path_ = path;
    if (!file_.open(path))
        return false;
    // A stream of its own, so that closing it leaves the replacement whole.
    const int fd = fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0);
    stream_ = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (stream_ == nullptr) {
        const int saved = errno;
        if (fd >= 0)
            close(fd);
        file_.discard();
        errno = saved;
        return false;
    }
    return true;
}

bool OutputFile::prepare()
{
    if (prepared_)
        return true;
    if (stream_ == nullptr) {
        errno = EBADF;
        return false;
    }
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int saved = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    // An errno from a failed flush is kept; a failed close replaces it only when the flush went
    // well.
    if (written && !closed)
        saved = errno;
    if (!written || !closed) {
        file_.discard();
        errno = saved;
        return false;
    }
    prepared_ = file_.prepare();
    return prepared_;
}

bool OutputFile::commit()
{
    const bool done = prepare() && file_.commit();
    // Cleared whether or not the commit worked, so a later open starts unprepared.
    prepared_ = false;
    return done;
}

void OutputFile::discard()
{
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    file_.discard();
    prepared_ = false;
}
