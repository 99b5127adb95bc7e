// The HTTP client's sockets.
#include "httpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until fd has one of events, for at most waitMs from the first call
// on, however often a signal cuts the wait short: true, or false with
// errno (ETIMEDOUT when the time ran out).
bool waitFor(int fd, short events, int waitMs)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        int ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        pollfd p = {fd, events, 0};
        int r = poll(&p, 1, ms);
        if (r > 0)
            return true;
        if (r == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}

bool onlyDigitsAndDots(const char* text)
{
    return text[std::strspn(text, "0123456789.")] == '\0';
}

} // namespace

HostForm hostForm(const char* host, in_addr& addr)
{
    if (inet_aton(host, &addr) != 0)
        return HostForm::address;
    // Names may begin with a digit ("2mass..."); only a text that can be
    // nothing but an address is refused.
    return onlyDigitsAndDots(host) ? HostForm::malformed : HostForm::name;
}

int streamSocket()
{
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool connectWithin(int fd, const sockaddr_in& addr, int waitMs)
{
    int err = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        err = errno;
        if (err == EINPROGRESS || err == EINTR) {
            err = 0;
            socklen_t len = sizeof err;
            if (!waitFor(fd, POLLOUT, waitMs))
                err = errno;
            else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
            // A reset comes only once connected: the peer was there, and
            // the next transfer reports what became of it.
            if (err == ECONNRESET)
                err = 0;
        }
    }
    // Reads and writes bound their waits themselves.
    if (err == 0 && fcntl(fd, F_SETFL, 0) != 0)
        err = errno;
    errno = err;
    return err == 0;
}

// Data already there is taken without a wait first: a fast peer then costs
// one call per read.
ssize_t readWithin(int fd, void* buf, size_t n, int waitMs)
{
    for (;;) {
        ssize_t r = recv(fd, buf, n, MSG_DONTWAIT);
        if (r >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return r;
        if (errno != EINTR && !waitFor(fd, POLLIN, waitMs))
            return -1;
    }
}

bool writeWithin(int fd, const void* data, size_t n, int waitMs)
{
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        if (!waitFor(fd, POLLOUT, waitMs))
            return false;
        ssize_t w = send(fd, p, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
