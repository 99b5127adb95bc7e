#include "CaseServer.h"

#include "programRun.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// The request header, up to its empty line (CR LF or LF line ends); a
// client that stalls for five seconds gets what came so far.
std::string readHeader(int connection)
{
    std::string request;
    char c;
    pollfd p{connection, POLLIN, 0};
    while (request.find("\r\n\r\n") == std::string::npos
        && request.find("\n\n") == std::string::npos && poll(&p, 1, 5000) == 1
        && read(connection, &c, 1) == 1)
        request += c;
    return request;
}

void writeAll(int connection, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(connection, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

CaseServer& CaseServer::instance()
{
    static CaseServer server;
    return server;
}

CaseServer::CaseServer()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = loopback(0);
    socklen_t size = sizeof addr;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || listen(listener_, 8) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        throw std::runtime_error("case server: cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

CaseServer::~CaseServer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Wakes the accept with a connection of our own.
    const int wake = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in addr = loopback(port_);
    connect(wake, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    close(wake);
    if (thread_.joinable())
        thread_.join();
    close(listener_);
}

std::string CaseServer::address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void CaseServer::serveCase(const std::string& replyFolder, const std::string& logPath)
{
    std::lock_guard<std::mutex> lock(mutex_);
    replyFolder_ = replyFolder;
    logPath_ = logPath;
    requestsOfPath_.clear();
}

void CaseServer::serve()
{
    for (;;) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                if (connection >= 0)
                    close(connection);
                return;
            }
        }
        if (connection < 0)
            continue;
        answer(connection);
        close(connection);
    }
}

void CaseServer::answer(int connection)
{
    const std::string request = readHeader(connection);
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    const std::string target
        = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
    writeAll(connection, replyFor(target));
}

std::string CaseServer::replyFor(const std::string& target)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Logged before the reply goes out, so the log is whole when the client ends.
    {
        std::ofstream log(logPath_, std::ios::app | std::ios::binary);
        log << target << '\n';
    }
    const std::string path = target.substr(0, target.find('?'));
    const std::string name = replyFolder_ + "/" + (path.empty() ? "" : path.substr(1));
    const std::string numbered = name + "." + std::to_string(++requestsOfPath_[path]);
    const std::string file = fileExists(numbered) ? numbered : name;
    if (path.size() > 1 && fileExists(file))
        return "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\n" + readText(file);
    return "HTTP/1.0 404 Not Found\r\nContent-type: text/html\r\n\r\n<h1>Not Found</h1>\n";
}
