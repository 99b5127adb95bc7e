// A tiny HTTP server for the catalogue tests: listens on 127.0.0.1 on a
// port the system picks, answers every request with the reply set for its
// path (or a 404 page), and keeps the exact bytes of each request.
#ifndef CATCONFIG_SERVER_H
#define CATCONFIG_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace catconfig {

// One background thread answers connections one at a time; replies are looked up by the whole
// request target, query included, so "/cat?x=1" finds only a reply set under that exact string.
class TestServer {
public:
    TestServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname then reads back the one chosen.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        // If any step fails the constructor returns with port_ left 0 and no thread, so url()
        // names port 0 and the destructor skips its wake-up connection.
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(fd_, 8) != 0
            || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        // The thread starts only after fd_ and port_ are set.
        thread_ = std::thread([this] { serve(); });
    }

    ~TestServer()
    {
        // Set before the wake-up connection, so serve() sees it as soon as accept returns that
        // connection and leaves without answering.
        stopping_ = true;
        // Wake the accept with one last connection of our own.
        int wake = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        if (port_ > 0)
            connect(wake, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        close(wake);
        // Joined before fd_ is closed, so the listening descriptor stays open as long as the
        // thread can call accept on it.
        if (thread_.joinable())
            thread_.join();
        close(fd_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The whole reply (status line, header and body) for a path.
    void reply(const std::string& path, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting a path again replaces its reply; the lock keeps this apart from answer(), which
        // reads the map on the server thread.
        replies_[path] = bytes;
    }
    // A plain text reply.
    void text(const std::string& path, const std::string& body)
    {
        reply(path, "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\n" + body);
    }

    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy taken under the lock, so the caller can read it while the server keeps appending.
        return requests_;
    }

private:
    void serve()
    {
        for (;;) {
            // A second client waits in the backlog of 8 until the current connection is answered
            // and closed.
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0 || stopping_) {
                if (c >= 0)
                    close(c);
                return;
            }
            answer(c);
            close(c);
        }
    }

    void answer(int c)
    {
        std::string request;
        char ch;
        // Reads byte by byte until a blank line ends the header or the peer stops sending; nothing
        // after the header is read.
        while (request.find("\n\n") == std::string::npos
            && request.find("\r\n\r\n") == std::string::npos && read(c, &ch, 1) == 1)
            request += ch;
        std::string path;
        size_t sp = request.find(' ');
        if (sp != std::string::npos)
            path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Every request is recorded, including those answered with the 404 page.
            requests_.push_back(request);
            auto it = replies_.find(path);
            bytes = it != replies_.end()
                ? it->second
                : "HTTP/1.0 404 Not Found\r\nContent-type: text/html\r\n\r\n<h1>Not Found</h1>\n";
        }
        size_t done = 0;
        // write may take fewer bytes than asked, so the loop resumes at done; a zero or failed
        // write ends it with the reply cut short.
        while (done < bytes.size()) {
            ssize_t n = write(c, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::vector<std::string> requests_;
};

// A port on 127.0.0.1 where nothing listens: bound once, then released.
inline int closedPort()
{
    // Binding with port 0 makes the system pick a free port, read back by getsockname; after close
    // nothing listens there unless the port is taken again.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

} // namespace catconfig

#endif
