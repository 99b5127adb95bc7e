// Times a 100 MB reply read into memory by the HTTP client (the text form
// of HTTP::get) against python's urllib reading the same URL into memory,
// once with a Content-Length and once without, in alternating turns, best
// of several each; python times its request and read only, not its own
// start. The server is a thread of this program on 127.0.0.1 answering
// HTTP/1.0. Both readers' bytes are checked against the body served.
//
// Turns per figure (best kept): BENCH_HTTP_RUNS, else 5.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HTTP.h"
#include "benchScratch.h"
#include "fdIo.h"

namespace {

const size_t kBodyBytes = 100u << 20;
const int kWaitMs = 30000;

// Rows of a catalogue table: the kind of reply the client is fed.
std::string bodyText(size_t n)
{
    std::string text = "id\tra\tdec\tmag\n--\t--\t---\t---\n";
    text.reserve(n + 64);
    char row[96];
    for (long id = 1; text.size() < n; id++) {
        std::snprintf(row, sizeof row, "%ld\t%.6f\t%+.6f\t%.2f\n", id, (id * 7919 % 3600000) / 1e4,
            (id * 104729 % 1800000) / 1e4 - 90, 8 + (id % 1400) / 100.0);
        text += row;
    }
    text.resize(n);
    text.back() = '\n';
    return text;
}

// Serves body to every request on 127.0.0.1, one connection at a time:
// "/length" with a Content-Length, any other path without one, the end of
// the body then being the end of the connection.
class BodyServer {
public:
    explicit BodyServer(const std::string& body)
        : body_(body)
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || listen(listen_, 4) != 0
            || getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            std::perror("server socket");
            std::exit(1);
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~BodyServer()
    {
        stop_ = true;
        thread_.join();
        close(listen_);
    }
    std::string url(const char* path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void serve()
    {
        while (!stop_) {
            pollfd p = {listen_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0)
                continue;
            answer(fd);
            close(fd);
        }
    }
    // Lines end in CR LF (python) or a bare LF (our client).
    static bool headerEnded(const std::string& request)
    {
        return request.find("\n\n") != std::string::npos
            || request.find("\n\r\n") != std::string::npos;
    }
    // Waits on a stalled client end after kWaitMs.
    void answer(int fd)
    {
        timeval wait = {kWaitMs / 1000, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        std::string request;
        char piece[4096];
        while (!headerEnded(request) && request.size() < 65536) {
            ssize_t n = recv(fd, piece, sizeof piece, 0);
            if (n <= 0)
                return;
            request.append(piece, static_cast<size_t>(n));
        }
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n";
        if (request.compare(0, 12, "GET /length ") == 0)
            head += "Content-Length: " + std::to_string(body_.size()) + "\r\n";
        head += "\r\n";
        if (writeAll(fd, head.data(), head.size()))
            writeAll(fd, body_.data(), body_.size());
        shutdown(fd, SHUT_WR);
    }

    const std::string& body_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One read by the client; seconds, or a negative value when the text read
// is not body.
double ours(const std::string& url, const std::string& body)
{
    HTTP http;
    int nlines = 0;
    auto start = std::chrono::steady_clock::now();
    char* text = http.get(url.c_str(), nlines, 0);
    double took = seconds(start);
    bool same = text != nullptr && std::strlen(text) == body.size()
        && std::memcmp(text, body.data(), body.size()) == 0
        && nlines == std::count(body.begin(), body.end(), '\n');
    delete[] text;
    return same ? took : -1;
}

// The peer: urlopen and read into memory, timed; then the bytes compared
// with the file holding the body. Prints the seconds and "same" or
// "differs".
const char* const kPythonReader = R"(import sys, time, urllib.request
start = time.perf_counter()
with urllib.request.urlopen(sys.argv[1], timeout=30) as reply:
    data = reply.read()
took = time.perf_counter() - start
with open(sys.argv[2], 'rb') as f:
    same = data == f.read()
print(took, 'same' if same else 'differs')
)";

// One read by python; seconds, or a negative value when its bytes are not
// the body. No proxy setting reaches it: the environment is its own.
double python(const std::string& url, const std::string& bodyFile, const std::string& outFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string args[] = {"python3", "-c", kPythonReader, url, bodyFile};
    std::string env[] = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    char* argv[] = {&args[0][0], &args[1][0], &args[2][0], &args[3][0], &args[4][0], nullptr};
    char* envp[] = {&env[0][0], &env[1][0], nullptr};
    pid_t pid;
    int status = 0;
    bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, envp) == 0
        && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!ran) {
        std::fprintf(stderr, "python3 failed\n");
        std::exit(1);
    }
    std::ifstream in(outFile);
    double took = -1;
    std::string verdict;
    in >> took >> verdict;
    return verdict == "same" ? took : -1;
}

void compare(const char* what, const std::string& url, const std::string& body,
    const std::string& dir, int runs)
{
    double mine = 1e30;
    double peer = 1e30;
    for (int turn = 0; turn < runs; ++turn) {
        double a = ours(url, body);
        double b = python(url, dir + "/body", dir + "/python.out");
        if (a < 0 || b < 0) {
            std::printf(
                "%s: the bytes read DIFFER from the body (%s)\n", what, a < 0 ? "ours" : "python");
            std::exit(1);
        }
        mine = std::min(mine, a);
        peer = std::min(peer, b);
    }
    double mb = body.size() / double(1 << 20);
    std::printf("  %-24s ours %6.3f s (%6.0f MB/s)   python urllib %6.3f s (%6.0f MB/s)   "
                "ours/python %.2fx\n",
        what, mine, mb / mine, peer, mb / peer, mine / peer);
}

} // namespace

int main()
{
    const char* runsText = std::getenv("BENCH_HTTP_RUNS");
    int runs = runsText ? std::atoi(runsText) : 5;
    if (runs <= 0) {
        std::fprintf(stderr, "BENCH_HTTP_RUNS must be a positive count\n");
        return 2;
    }
    // The server is local: no proxy stands between.
    unsetenv("http_proxy");
    const std::string dir = makeBenchScratch("bench_http");
    const std::string body = bodyText(kBodyBytes);
    std::ofstream(dir + "/body", std::ios::binary) << body;
    std::printf("%.0f MB reply into memory from 127.0.0.1, HTTP/1.0, best of %d alternating "
                "turns, bytes checked\n",
        body.size() / double(1 << 20), runs);
    {
        BodyServer server(body);
        compare("with Content-Length", server.url("/length"), body, dir, runs);
        compare("without Content-Length", server.url("/stream"), body, dir, runs);
    }
    return removeBenchScratch(dir) ? 0 : 1;
}
