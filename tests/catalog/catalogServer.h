// An HTTP server for the catalogue access tests: listens on 127.0.0.1 on a
// port the system picks, answers each request with the reply set for the
// path of its target (the part before '?'), or with a 404 page, and keeps
// every request exactly as it came.
#ifndef CATALOG_TEST_SERVER_H
#define CATALOG_TEST_SERVER_H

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

class CatalogServer {
public:
    CatalogServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = loopback(0);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(fd_, 8) != 0
            || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~CatalogServer()
    {
        stopping_ = true;
        // Wake the accept with one last connection of our own.
        int wake = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = loopback(port_);
        if (port_ > 0)
            connect(wake, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        close(wake);
        if (thread_.joinable())
            thread_.join();
        close(fd_);
    }

    CatalogServer(const CatalogServer&) = delete;
    CatalogServer& operator=(const CatalogServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The whole reply (status line, header and body) for a path.
    void reply(const std::string& path, const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = bytes;
    }
    // A 200 reply with the given header lines (each ended by CR LF).
    void ok(const std::string& path, const std::string& headerLines, const std::string& body)
    {
        reply(path, "HTTP/1.0 200 OK\r\n" + headerLines + "\r\n" + body);
    }
    void html(const std::string& path, const std::string& page)
    {
        ok(path, "Content-type: text/html\r\n", page);
    }

    // Every request, whole, in arrival order.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // The targets of the requests ("/cat?ra=..."), in arrival order.
    std::vector<std::string> targets()
    {
        std::vector<std::string> out;
        for (const std::string& r : requests()) {
            size_t sp = r.find(' ');
            size_t end = r.find(' ', sp + 1);
            out.push_back(sp == std::string::npos ? r : r.substr(sp + 1, end - sp - 1));
        }
        return out;
    }

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        return addr;
    }

    void serve()
    {
        for (;;) {
            int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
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
        while (request.find("\r\n\r\n") == std::string::npos
            && request.find("\n\n") == std::string::npos && read(c, &ch, 1) == 1)
            request += ch;
        size_t sp = request.find(' ');
        std::string target = sp == std::string::npos
            ? ""
            : request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        std::string path = target.substr(0, target.find('?'));
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            auto it = replies_.find(path);
            bytes = it != replies_.end()
                ? it->second
                : "HTTP/1.0 404 Not Found\r\nContent-type: text/html\r\n\r\n<h1>Not Found</h1>\n";
        }
        size_t done = 0;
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

#endif
