// The catalogue server of the selection tool cases: a loopback server on
// 127.0.0.1, on a port the system picks, for the life of the test program.
//
// Each request's target ("/cat?ra=...") is appended, as one line, to the
// log file of the case being run. The reply is "200 OK", text/plain, with
// the body held by the case's server folder under the target's path (the
// part before '?', without its leading '/'); for the k-th request of a path
// (k from 1) the file "<path>.<k>" wins when it exists. A file with ".http"
// added to either name holds the whole reply instead (status line, header
// and body) and wins over the plain one. A path without a file is answered
// with a 404 page.
#ifndef QUIRAN_TESTS_SEL_CASE_SERVER_H
#define QUIRAN_TESTS_SEL_CASE_SERVER_H

#include <map>
#include <mutex>
#include <string>

#include "LoopbackServer.h"

class CaseServer {
public:
    // Started on first use.
    static CaseServer& instance();
    CaseServer(const CaseServer&) = delete;
    CaseServer& operator=(const CaseServer&) = delete;

    // "127.0.0.1:<port>"
    std::string address() const { return server_.address(); }

    // From now on: replies from replyFolder, targets logged to logPath,
    // request counts from 0.
    void serveCase(const std::string& replyFolder, const std::string& logPath);

private:
    CaseServer();
    std::string replyFor(const std::string& request);

    std::mutex mutex_;
    std::string replyFolder_;
    std::string logPath_;
    std::map<std::string, int> requestsOfPath_;
    // Last, so that it stops before the state it answers from goes.
    LoopbackServer server_;
};

#endif
