// Replies of a LoopbackServer chosen by the path of the request target
// (the part before '?'); any other path gets a 404 page. Replies may be set
// while the server runs.
#ifndef QUIRAN_TESTKIT_PATH_REPLIES_H
#define QUIRAN_TESTKIT_PATH_REPLIES_H

#include <map>
#include <mutex>
#include <string>

#include "LoopbackServer.h"

// The reply to a path that has none: a 404 page.
extern const char kNotFoundReply[];

class PathReplies {
public:
    // The whole reply (status line, header and body) for a path.
    void reply(const std::string& path, const std::string& bytes);
    // A 200 reply with the given header lines (each ended by CR LF).
    void ok(const std::string& path, const std::string& headerLines, const std::string& body);
    void html(const std::string& path, const std::string& page);
    void text(const std::string& path, const std::string& body);

    // The reply to a request.
    std::string answer(const std::string& request);
    // A handler answering from this table, which must outlive the server.
    LoopbackServer::Handler handler();

private:
    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
};

#endif
