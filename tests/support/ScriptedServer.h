// A scripted HTTP server on 127.0.0.1 for the client tests: it takes one
// connection per step of its script, records the exact bytes of the
// request and answers with the step's reply bytes, then closes.
#ifndef QUIRAN_TESTS_SCRIPTED_SERVER_H
#define QUIRAN_TESTS_SCRIPTED_SERVER_H

#include <string>
#include <thread>
#include <vector>

struct Step {
    std::string reply; // bytes sent once the request is read whole
    bool readRequest = true; // false: reset the connection at once
};

class ScriptedServer {
public:
    // Listens; run() starts the script.
    ScriptedServer();
    explicit ScriptedServer(std::vector<Step> script)
        : ScriptedServer()
    {
        run(std::move(script));
    }
    void run(std::vector<Step> script);
    // Every step replies with these bytes after reading the request.
    static std::vector<Step> replies(const std::vector<std::string>& replies);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string address() const;

    // Waits until the script has run (or the client stopped coming) and
    // gives the bytes of each request read, one per connection taken.
    std::vector<std::string> requests();

private:
    void serve();
    bool acceptOne(int& conn);

    std::vector<Step> script_;
    std::vector<std::string> requests_;
    int listener_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

// Reads a request the way the client sends it: the header up to its empty
// line, then as many body bytes as its Content-length tells.
std::string readRequest(int fd);

#endif
