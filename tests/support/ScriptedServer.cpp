// A scripted HTTP server on 127.0.0.1 for the client tests.
#include "ScriptedServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "util.h"

namespace {

// A client that never comes is given up after this long.
const int kAcceptWaitMs = 20000;

// The search ignores case and matches the 16 characters of "\ncontent-length:". Callers put a "\n"
// in front, so a header on the first line matches too. strtoul skips the spaces after the colon,
// so "Content-Length: 12" gives 12. With no such header the result is 0.
size_t contentLength(const std::string& header)
{
    const char* name = "\ncontent-length:";
    size_t n = 16;
    for (size_t i = 0; i + n <= header.size(); ++i)
        if (strncasecmp(header.c_str() + i, name, n) == 0)
            return std::strtoul(header.c_str() + i + n, nullptr, 10);
    return 0;
}

void sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE. On EINTR the send is
        // retried; any other error, or a zero write, stops sending quietly.
        ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        done += static_cast<size_t>(w);
    }
}

} // namespace

// The header ends at whichever blank line comes first: "\r\n\r\n" moves the end 4 bytes on and
// "\n\n" moves it 2. The body length is then taken from the header. Reading stops at headerEnd +
// want bytes, at end of file, or when the read times out or fails, and whatever has been read is
// returned.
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
            if (crlf != std::string::npos && (end == std::string::npos || crlf < end))
                headerEnd = crlf + 4;
            else if (end != std::string::npos)
                headerEnd = end + 2;
            if (headerEnd != std::string::npos)
                want = contentLength("\n" + got.substr(0, headerEnd));
        }
    }
}

std::vector<Step> ScriptedServer::replies(const std::vector<std::string>& replies)
{
    std::vector<Step> script;
    for (const std::string& r : replies)
        script.push_back(Step{r, true});
    return script;
}

ScriptedServer::ScriptedServer()
{
    // Failing to listen or to make the stop pipe throws, so no server exists without both.
    if (localSockListen(listener_, port_) != 0 || pipe(stop_) != 0)
        throw std::runtime_error("scripted server: can't listen on 127.0.0.1");
}

void ScriptedServer::run(std::vector<Step> script)
{
    script_ = std::move(script);
    thread_ = std::thread(&ScriptedServer::serve, this);
}

ScriptedServer::~ScriptedServer()
{
    if (thread_.joinable()) {
        // A byte written to the stop pipe wakes the poll in acceptOne. The thread then leaves at
        // once instead of waiting out the accept timeout.
        ssize_t w = write(stop_[1], "x", 1);
        (void)w;
        thread_.join();
    }
    if (listener_ >= 0)
        close(listener_);
    close(stop_[0]);
    close(stop_[1]);
}

std::string ScriptedServer::address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> ScriptedServer::requests()
{
    // Joining first means requests_ is read only after the serving thread has stopped writing to
    // it.
    if (thread_.joinable())
        thread_.join();
    return requests_;
}

bool ScriptedServer::acceptOne(int& conn)
{
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    int r;
    do {
        r = poll(fds, 2, kAcceptWaitMs);
    } while (r < 0 && errno == EINTR);
    // A poll timeout (0), a poll error, or a byte on the stop pipe each end the script.
    if (r <= 0 || (fds[1].revents & POLLIN) != 0)
        return false;
    conn = accept(listener_, nullptr, nullptr);
    return conn >= 0;
}

void ScriptedServer::serve()
{
    for (const Step& step : script_) {
        int conn = -1;
        if (!acceptOne(conn))
            break;
        // SO_RCVTIMEO of 20 s bounds each read in readRequest, so a client that goes silent cannot
        // hang the step.
        timeval wait = {kAcceptWaitMs / 1000, 0};
        setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (step.readRequest) {
            requests_.push_back(readRequest(conn));
            sendAll(conn, step.reply);
            // SHUT_WR sends end of stream after the reply, so a client reading to the end gets a
            // complete response.
            shutdown(conn, SHUT_WR);
        } else {
            requests_.push_back("");
            // Turning linger on with a timeout of 0 makes close() reset the connection. The step
            // records an empty request.
            linger reset = {1, 0};
            setsockopt(conn, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        close(conn);
    }
    // A connection beyond the script is refused, not left waiting.
    close(listener_);
    listener_ = -1;
}
