// The HTTP client's sockets: the server address it remembers, the lookup
// of a host, and transfers on a connection whose every wait is bounded.
#ifndef QUIRAN_HTTP_SOCKET_H
#define QUIRAN_HTTP_SOCKET_H

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

// The address looked up last, and the host and port it belongs to (port
// -1: none), so that a request to the same server needs no lookup.
struct HttpServerAddress {
    sockaddr_in addr{};
    std::string host;
    int port = -1;
};

// How a host is taken: a dotted IPv4 address, a text of digits and dots
// that is none (malformed), or a name to look up.
enum class HostForm { address, malformed, name };

// The form of host; for an address, addr is filled in.
HostForm hostForm(const char* host, in_addr& addr);

// A new IPv4 stream socket for connectWithin, or -1 with errno.
int streamSocket();

// Connects fd to addr, waiting at most waitMs milliseconds: true, or false
// with errno (ETIMEDOUT when the time ran out).
bool connectWithin(int fd, const sockaddr_in& addr, int waitMs);

// One read of at most n bytes from a socket, waiting at most waitMs for
// data: the count, 0 at the end, or -1 with errno (ETIMEDOUT).
ssize_t readWithin(int fd, void* buf, size_t n, int waitMs);

// Writes all n bytes to a socket, waiting at most waitMs for room each
// time: true, or false with errno (ETIMEDOUT, or EPIPE from a peer that
// went away, never SIGPIPE).
bool writeWithin(int fd, const void* data, size_t n, int waitMs);

#endif
