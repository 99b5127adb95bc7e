/*
 * Each function loops on the system call until the whole count is moved: EINTR restarts the call,
 * a short count moves the pointer on, and only an error or, for reads, the end of input stops
 * early.
 */
#include "fdIo.h"

#include <cerrno>
#include <unistd.h>

bool writeAll(int fd, const void* data, size_t n)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0) { // no progress and no reason: never retried forever
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

ssize_t readFull(int fd, void* buf, size_t n)
{
    char* p = static_cast<char*>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // At the end of input the bytes read so far are returned, which may be 0.
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(done);
}
