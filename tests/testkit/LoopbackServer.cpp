/*
 * Runs a small test server on 127.0.0.1. The constructor binds and listens; script() or serve()
 * then starts the single serving thread through start(). That thread takes connections in
 * acceptOne(), which also watches the stop pipe that the destructor writes. Each request is read
 * by readRequest() and stored in requests_ under mutex_, so the test thread can copy the list
 * while serving goes on. A script closes the listener after its last step, so later connections
 * are refused, and requests() joins a scripted thread before copying.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

// A client that never comes, or stalls in its request, is given up after
// this long.
const int kClientWaitMs = 20000;

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// A socket bound to 127.0.0.1 on a port the system picks; -1 on failure.
int bindLoopback(int& port)
{
    // Binding to port 0 lets the system choose a free port, and getsockname() then reads that port
    // back into port.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Looks for "\ncontent-length:" (16 characters) in any letter case; readRequest() prepends "\n",
// so a field on the header's first line also matches. strtoul skips leading blanks and stops at
// the first non-digit, so "Content-Length: 5\r\n" gives 5. With no such field the result is 0,
// meaning no body.
size_t contentLength(const std::string& header)
{
    const char* name = "\ncontent-length:";
    size_t n = 16;
    for (size_t i = 0; i + n <= header.size(); ++i)
        if (strncasecmp(header.c_str() + i, name, n) == 0)
            return std::strtoul(header.c_str() + i + n, nullptr, 10);
    return 0;
}

// Repeats send() until every byte has gone out, since a send can be partial. MSG_NOSIGNAL turns a
// closed peer into an error return instead of SIGPIPE. On any error the rest is dropped silently.
void sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        done += static_cast<size_t>(w);
    }
}

} // namespace

// For "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", headerEnd is the offset just past the
// blank line and want is 3. The loop returns once got holds headerEnd + 3 bytes. End of stream, an
// error or the SO_RCVTIMEO timeout returns whatever was read so far.
std::string readRequest(int fd)
{
    std::string got;
    size_t headerEnd = std::string::npos;
    size_t want = 0;
    char buf[4096];
    for (;;) {
        if (headerEnd != std::string::npos && got.size() >= headerEnd + want)
            return got;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return got;
        got.append(buf, static_cast<size_t>(n));
        if (headerEnd == std::string::npos) {
            size_t end = got.find("\n\n");
            size_t crlf = got.find("\r\n\r\n");
            // Whichever terminator comes first ends the header, so an LF-only header is not read
            // past its end into the body.
            if (crlf != std::string::npos && (end == std::string::npos || crlf < end))
                headerEnd = crlf + 4;
            else if (end != std::string::npos)
                headerEnd = end + 2;
            if (headerEnd != std::string::npos)
                want = contentLength("\n" + got.substr(0, headerEnd));
        }
    }
}

std::string requestTarget(const std::string& request)
{
    size_t start = request.find(' ');
    if (start == std::string::npos)
        return "";
    size_t end = request.find_first_of(" \r\n", start + 1);
    // When no space or line end follows the target, a length of npos takes the rest of the
    // request.
    return request.substr(start + 1, end == std::string::npos ? end : end - start - 1);
}

int closedLoopbackPort()
{
    int port = 0;
    int fd = bindLoopback(port);
    if (fd < 0)
        throw std::runtime_error("loopback server: can't bind on 127.0.0.1");
    // Kept bound, never listening, till the process ends: connections are
    // refused, and no other socket can take the port meanwhile.
    return port;
}

std::vector<LoopbackServer::Step> LoopbackServer::replies(const std::vector<std::string>& replies)
{
    std::vector<Step> steps;
    for (const std::string& r : replies)
        steps.push_back(Step{r, true});
    return steps;
}

// The stop pipe is made here so that the destructor can always close both of its ends.
LoopbackServer::LoopbackServer()
{
    listener_ = bindLoopback(port_);
    if (listener_ < 0 || listen(listener_, 8) != 0 || pipe2(stop_, O_CLOEXEC) != 0)
        throw std::runtime_error("loopback server: can't listen on 127.0.0.1");
}

LoopbackServer::LoopbackServer(std::vector<Step> steps)
    : LoopbackServer()
{
    script(std::move(steps));
}

LoopbackServer::LoopbackServer(Handler handler)
    : LoopbackServer()
{
    serve(std::move(handler));
}

LoopbackServer::~LoopbackServer()
{
    if (thread_.joinable()) {
        // One byte on the stop pipe wakes the poll() in acceptOne() or waitForClose(), so the
        // thread returns and join() cannot block forever.
        ssize_t w = write(stop_[1], "x", 1);
        (void)w;
        thread_.join();
    }
    if (listener_ >= 0)
        close(listener_);
    close(stop_[0]);
    close(stop_[1]);
}

void LoopbackServer::start(std::function<void()> loop)
{
    // Only one serving thread is allowed per server; a second script() or serve() call throws.
    if (thread_.joinable())
        throw std::logic_error("loopback server: already serving");
    thread_ = std::thread(std::move(loop));
}

void LoopbackServer::script(std::vector<Step> steps)
{
    // scripted_ is set before the thread starts, so requests() knows that joining is enough to
    // collect every request.
    scripted_ = true;
    start([this, steps = std::move(steps)] { runScript(steps); });
}

void LoopbackServer::serve(Handler handler)
{
    start([this, handler = std::move(handler)] { runHandler(handler); });
}

std::string LoopbackServer::address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(const std::string& path) const
{
    return "http://" + address() + path;
}

std::vector<std::string> LoopbackServer::requests()
{
    // A handler thread runs until destruction, so joining it here would hang; in that case only
    // the requests so far are copied.
    if (scripted_ && thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackServer::targets()
{
    std::vector<std::string> out;
    for (const std::string& r : requests())
        out.push_back(requestTarget(r));
    return out;
}

void LoopbackServer::record(const std::string& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
}

// False when stopped, or when no client came within waitMs (-1: no limit).
bool LoopbackServer::acceptOne(int& conn, int waitMs)
{
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
        int r = poll(fds, 2, waitMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0 || (fds[1].revents & POLLIN) != 0)
            return false;
        conn = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn >= 0)
            break;
        if (errno != EINTR && errno != ECONNABORTED)
            return false;
    }
    timeval wait = {kClientWaitMs / 1000, 0};
    // A receive timeout stops a client that stalls mid-request from blocking readRequest() for
    // good.
    setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return true;
}

void LoopbackServer::runScript(const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        int conn = -1;
        if (!acceptOne(conn, kClientWaitMs))
            break;
        if (step.readRequest) {
            record(readRequest(conn));
            sendAll(conn, step.reply);
            if (step.holdOpen)
                waitForClose(conn);
            // SHUT_WR sends the end of the stream, so the client sees the whole reply before the
            // socket closes.
            shutdown(conn, SHUT_WR);
        } else {
            // An empty entry keeps requests() at one entry per connection taken.
            record("");
            linger reset = {1, 0};
            // A zero linger time makes the close() below reset the connection instead of closing
            // it in the usual way.
            setsockopt(conn, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        close(conn);
    }
    // Also reached when a client never arrived; from here on, connections are refused, and -1
    // keeps the destructor from closing the listener again.
    close(listener_);
    listener_ = -1;
}

// Keeps conn open until its client closes it, the server stops, or the
// client wait runs out; what the client sends meanwhile is dropped.
void LoopbackServer::waitForClose(int conn)
{
    pollfd fds[2] = {{conn, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    char buf[512];
    for (;;) {
        int r = poll(fds, 2, kClientWaitMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0 || (fds[1].revents & POLLIN) != 0)
            return;
        if (read(conn, buf, sizeof buf) <= 0)
            return;
    }
}

void LoopbackServer::runHandler(const Handler& handler)
{
    int conn = -1;
    // A wait of -1 means only the stop pipe ends the loop; a failed accept also ends it.
    while (acceptOne(conn, -1)) {
        const std::string request = readRequest(conn);
        // Kept before the reply goes out, so that it is there once the client has its answer.
        record(request);
        sendAll(conn, handler(request));
        shutdown(conn, SHUT_WR);
        close(conn);
    }
}
