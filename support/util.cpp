// Small string, file and socket helpers.
#include "util.h"

#include "fdIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "error.h"

char** copyArray(int n, const char* const* texts)
{
    if (n < 0)
        n = 0;
    // This counts the bytes for the n pointers plus each text with its terminator, counting a null
    // text as empty. A negative n was already set to zero.
    size_t total = static_cast<size_t>(n) * sizeof(char*);
    for (int i = 0; i < n; ++i)
        total += std::strlen(texts[i] != nullptr ? texts[i] : "") + 1;

    // Pointers first, texts behind them, in one allocation.
    char** block = new char*[total / sizeof(char*) + 1];
    // The copied texts start right after the n pointers in the same block.
    char* next = reinterpret_cast<char*>(block + n);
    for (int i = 0; i < n; ++i) {
        const char* text = texts[i] != nullptr ? texts[i] : "";
        size_t len = std::strlen(text) + 1;
        std::memcpy(next, text, len);
        block[i] = next;
        next += len;
    }
    return block;
}

// Works in place. The result may point past the start of text, so whatever owns the memory must
// keep the original pointer.
char* stripWhiteSpace(char* text)
{
    while (isBlank(*text))
        ++text;
    char* end = text + std::strlen(text);
    // The end > text test stops an all-blank text at an empty string, not before it.
    while (end > text && isBlank(end[-1]))
        *--end = '\0';
    return text;
}

bool startsWith(const char* text, const char* prefix)
{
    // strncmp stops at the terminator of text, so a text shorter than prefix compares unequal.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

size_t endLinesAtZeroBytes(char* data, size_t n)
{
    // Data with no zero byte is returned untouched without any copying.
    char* zero = static_cast<char*>(std::memchr(data, '\0', n));
    if (zero == nullptr)
        return n;
    // out starts at the first zero byte and never gets ahead of p, so bytes are moved down in
    // place. For example, "ab\0cd\nef" (8 bytes) becomes "ab\nef" and the function returns 5.
    char* out = zero;
    const char* end = data + n;
    for (const char* p = zero; p < end;) {
        if (*p == '\0') {
            const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
            // A zero byte with no later line feed drops everything to the end of the data.
            p = nl != nullptr ? static_cast<const char*>(nl) : end;
        } else {
            *out++ = *p++;
        }
    }
    return static_cast<size_t>(out - data);
}

void preferHugePages(void* data, size_t n)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end rounded down to the page size, so that only whole pages
    // are advised. The mask assumes the page size is a power of two. With 4096-byte pages, data at
    // 0x1010 and n of 0x3000 advise 0x2000 bytes from 0x2000.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + n) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

const char* fileSuffix(const char* path)
{
    const char* base = fileBasename(path);
    // strchr finds the first dot, so "a.tar.gz" gives "tar.gz" and ".profile" gives "profile".
    const char* dot = std::strchr(base, '.');
    return dot != nullptr ? dot + 1 : base + std::strlen(base);
}

const char* fileBasename(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

int fileSize(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        sys_error("can't stat ", path);
        return -1;
    }
    // The size is returned as an int, so a larger one is refused instead of truncated.
    if (st.st_size > INT_MAX) {
        error("file too large for its size to be told: ", path, 0);
        return -1;
    }
    return static_cast<int>(st.st_size);
}

const char* fileRealname(const char* path, char* buf, int size)
{
    if (size <= 0)
        return path;
    ssize_t n = readlink(path, buf, static_cast<size_t>(size));
    // readlink writes no terminator. An n equal to size may be a target that was cut short and
    // leaves no room for one, so only n < size is accepted.
    if (n < 0 || n >= size) {
        // Not a link, or a target cut short: the path itself still names it.
        buf[0] = '\0';
        return path;
    }
    buf[n] = '\0';
    return buf;
}

int fileAbsPath(const char* path, char* buf, int size, int& changed)
{
    changed = 0;
    if (path[0] == '/')
        return 0;
    if (size <= 0) {
        errno = ERANGE; // what getcwd says of a buffer too small
        return sys_error("getcwd");
    }
    if (getcwd(buf, static_cast<size_t>(size)) == nullptr)
        return sys_error("getcwd");
    size_t used = std::strlen(buf);
    size_t extra = 1 + std::strlen(path);
    // extra counts the slash and path, and the >= leaves room for the terminator. For example, a
    // size of 10 with cwd "/tmp" and path "ab" gives 4 + 3 < 10. The memcpy also copies the
    // terminator of path.
    if (used + extra >= static_cast<size_t>(size))
        return error("path too long: ", path, 0);
    buf[used] = '/';
    std::memcpy(buf + used + 1, path, extra);
    changed = 1;
    return 0;
}

namespace {

bool isRetryable(int err)
{
    return err == EINTR || err == EAGAIN || err == EWOULDBLOCK;
}

} // namespace

int readUnbufferedBytes(int fd, char* buf, int n)
{
    if (n <= 0)
        return 0;
    return static_cast<int>(readFull(fd, buf, static_cast<size_t>(n)));
}

int writeUnbufferedBytes(int fd, const char* data, int n)
{
    if (n <= 0)
        return 0;
    return writeAll(fd, data, static_cast<size_t>(n)) ? n : -1;
}

int readUnbufferedLine(int fd, char* buf, int size)
{
    if (size <= 0) {
        errno = EINVAL;
        return -1;
    }
    int i = 1;
    char* p = buf;
    // i is one more than the number of characters stored, so at most size - 1 are stored and the
    // terminator always fits.
    while (i < size) {
        ssize_t r = read(fd, p, 1);
        if (r == 1) {
            if (*p++ == '\n')
                break;
            ++i;
        } else if (r == 0) {
            if (i == 1)
                return 0;
            break;
        } else if (!isRetryable(errno)) {
            return -1;
        }
        // An interrupted read is retried without counting.
    }
    *p = '\0';
    return i;
}

int writeUnbufferedLine(int fd, const char* text)
{
    int written = writeUnbufferedBytes(fd, text, static_cast<int>(std::strlen(text)));
    if (written < 0)
        return written; // a failure must not be summed away
    // The newline is sent as a write of its own, after text has been written whole.
    int newline = writeUnbufferedBytes(fd, "\n", 1);
    if (newline < 0)
        return newline;
    return written + newline;
}

namespace {

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in addr;
    // Zeroing leaves the padding of sockaddr_in clear. The address and port are stored in network
    // byte order.
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

bool isPort(int port)
{
    // 0 is accepted so that a listener can let the system choose its port.
    return port >= 0 && port <= 65535;
}

} // namespace

int localSockConnect(int& fd, int port)
{
    fd = -1;
    if (!isPort(port))
        return fmt_error("connect failed on port %d: not a port number", port);
    // SOCK_CLOEXEC keeps the socket from passing to programs started by exec.
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return sys_error("failed socket on localhost?");
    sockaddr_in addr = loopbackAddress(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        fmt_sys_error("connect failed on port %d", port);
        // The socket is closed so that fd stays -1 on failure.
        close(s);
        return 1;
    }
    fd = s;
    return 0;
}

int localSockListen(int& fd, int& port)
{
    // fd is set before the port is checked, so after any later failure the socket is still open in
    // fd.
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return sys_error("socket");
    if (!isPort(port))
        return fmt_error("bind: %d is not a port number", port);
    sockaddr_in addr = loopbackAddress(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return sys_error("bind");
    socklen_t len = sizeof addr;
    // The bound port is read back, which is how a request for port 0 learns the system's choice.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return sys_error("getsockname");
    port = ntohs(addr.sin_port);
    if (listen(fd, 5) != 0)
        return sys_error("listen");
    return 0;
}
