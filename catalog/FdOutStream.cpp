// Buffered output on a file descriptor with a sticky write error.
#include "FdOutStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util.h"

FdOutBuf::FdOutBuf(int fd)
    : fd_(fd)
    , error_(0)
{
    setp(buffer_, buffer_ + sizeof buffer_);
}

void FdOutBuf::writeOut(const char* data, std::streamsize n)
{
    // Stops at the first failure, so every later byte is dropped and error_ keeps the first errno.
    while (n > 0 && error_ == 0) {
        // Each write takes at most 2^30 bytes so the count fits an int; for example, 3·2^30 bytes
        // go out in three writes.
        int chunk = n > (1 << 30) ? (1 << 30) : static_cast<int>(n);
        int done = writeUnbufferedBytes(fd_, data, chunk);
        if (done < 0)
            error_ = errno != 0 ? errno : EIO;
        else if (done < chunk)
            error_ = ENOSPC; // the system took less and gave no reason
        data += chunk;
        n -= chunk;
    }
}

int FdOutBuf::flushAll()
{
    writeOut(pbase(), pptr() - pbase());
    // The buffer is emptied even after a failure, so bytes that could not be written are dropped
    // rather than kept.
    setp(buffer_, buffer_ + sizeof buffer_);
    if (error_ != 0) {
        errno = error_;
        return -1;
    }
    return 0;
}

FdOutBuf::int_type FdOutBuf::overflow(int_type c)
{
    flushAll();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // Never signals eof, so the stream itself never fails; finish() reports the error instead.
    return traits_type::not_eof(c);
}

std::streamsize FdOutBuf::xsputn(const char* data, std::streamsize n)
{
    if (n <= epptr() - pptr()) {
        std::memcpy(pptr(), data, static_cast<size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    flushAll();
    // Data smaller than the whole buffer is copied after the flush; larger data is written
    // straight through.
    if (n < static_cast<std::streamsize>(sizeof buffer_)) {
        std::memcpy(pptr(), data, static_cast<size_t>(n));
        pbump(static_cast<int>(n));
    } else {
        writeOut(data, n);
    }
    return n;
}

int FdOutBuf::sync()
{
    flushAll();
    return 0; // failures are told by flushAll at the end
}

FdOutStream::FdOutStream(int fd)
    : std::ostream(nullptr)
    , buf_(fd)
    , fd_(fd)
{
    // buf_ is built after the std::ostream base, so the buffer is attached only here.
    rdbuf(&buf_);
}

FdOutStream::~FdOutStream()
{
    if (fd_ >= 0)
        close(fd_);
}

int FdOutStream::finish(bool syncToDisk)
{
    int result = buf_.flushAll();
    int saved = errno;
    if (result == 0 && syncToDisk && fsync(fd_) != 0) {
        result = -1;
        saved = errno;
    }
    // Close is always tried, but its error counts only when nothing failed before, so the first
    // errno is kept.
    if (close(fd_) != 0 && result == 0) {
        result = -1;
        saved = errno;
    }
    // Marks the descriptor closed so the destructor does not close it a second time.
    fd_ = -1;
    errno = saved;
    return result;
}
