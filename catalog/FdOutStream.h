// An output stream on a file descriptor. A failed write is remembered
// instead of failing the stream: what follows is dropped, and finish()
// reports the failure with its errno, so a writer checks once at the end.
#ifndef QUIRAN_CATALOG_FDOUTSTREAM_H
#define QUIRAN_CATALOG_FDOUTSTREAM_H

#include <ostream>
#include <streambuf>

class FdOutBuf : public std::streambuf {
public:
    explicit FdOutBuf(int fd);
    // Writes what is buffered; 0, or -1 with errno set to the first failure.
    int flushAll();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize n) override;
    int sync() override;

private:
    void writeOut(const char* data, std::streamsize n);

    int fd_;
    int error_; // errno of the first failed write, 0 while none failed
    char buffer_[65536];
};

class FdOutStream : public std::ostream {
public:
    // Takes the descriptor over; it is closed by finish() or the destructor.
    explicit FdOutStream(int fd);
    ~FdOutStream() override;
    FdOutStream(const FdOutStream&) = delete;
    FdOutStream& operator=(const FdOutStream&) = delete;

    int fd() const { return fd_; }
    // Writes what is buffered; 0, or -1 with errno set to the first failure.
    int flushAll() { return buf_.flushAll(); }
    // Writes what is buffered, optionally syncs to disk, and closes; 0, or -1
    // with errno set to the first failure.
    int finish(bool syncToDisk = false);

private:
    FdOutBuf buf_;
    int fd_;
};

#endif
