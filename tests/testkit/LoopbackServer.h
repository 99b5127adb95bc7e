// An HTTP-ish server for the network tests: listens on 127.0.0.1 on a port
// the system picks, serves one connection at a time in a thread of its own,
// keeps the exact bytes of each request, and answers each either by the
// next step of a script or by a handler. Stops and joins on destruction.
#ifndef QUIRAN_TESTKIT_LOOPBACK_SERVER_H
#define QUIRAN_TESTKIT_LOOPBACK_SERVER_H

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    // One connection of a script.
    struct Step {
        std::string reply; // bytes sent once the request is read whole
        bool readRequest = true; // false: reset the connection at once
        // true: after the reply the connection stays open, silent, until
        // the client closes it or the server stops
        bool holdOpen = false;
    };
    // The reply bytes for a request (its exact bytes).
    using Handler = std::function<std::string(const std::string& request)>;

    // Listens; script() or serve() starts the serving.
    LoopbackServer();
    explicit LoopbackServer(std::vector<Step> steps);
    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Takes one connection per step, then closes the listener, so that a
    // connection beyond the script is refused.
    void script(std::vector<Step> steps);
    // Every step replies with these bytes after reading the request.
    static std::vector<Step> replies(const std::vector<std::string>& replies);
    // Answers every connection with handler until destruction.
    void serve(Handler handler);

    int port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string address() const;
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;

    // The bytes of each request read, one per connection taken. Once a
    // script runs, waits until it has run (or the client stopped coming);
    // under a handler, the requests so far.
    std::vector<std::string> requests();
    // The targets of the requests ("/cat?ra=..."), in arrival order.
    std::vector<std::string> targets();

private:
    void start(std::function<void()> loop);
    void runScript(const std::vector<Step>& steps);
    void runHandler(const Handler& handler);
    bool acceptOne(int& conn, int waitMs);
    void waitForClose(int conn);
    void record(const std::string& request);

    int listener_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    bool scripted_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

// Reads a request the way the client sends it: the header up to its empty
// line (CR LF or LF line ends), then as many body bytes as its
// Content-length tells.
std::string readRequest(int fd);

// The target of a request line ("/cat?ra=..."); empty when there is none.
std::string requestTarget(const std::string& request);

// A port on 127.0.0.1 where nothing listens: bound for the rest of the process.
int closedLoopbackPort();

#endif
