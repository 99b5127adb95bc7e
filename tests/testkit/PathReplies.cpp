/*
 * Keeps whole replies by path in a table guarded by a mutex, so a running server can read it while
 * a test changes it. reply stores the bytes; ok, html and text build a 200 reply and store it
 * through reply. answer looks up the path of the request target and falls back to the 404 page.
 */
#include "PathReplies.h"

const char kNotFoundReply[]
    = "HTTP/1.0 404 Not Found\r\nContent-type: text/html\r\n\r\n<h1>Not Found</h1>\n";

void PathReplies::reply(const std::string& path, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = bytes;
}

void PathReplies::ok(
    const std::string& path, const std::string& headerLines, const std::string& body)
{
    // The added CR LF is the empty line that ends the header, so each of headerLines must already
    // end in CR LF.
    reply(path, "HTTP/1.0 200 OK\r\n" + headerLines + "\r\n" + body);
}

void PathReplies::html(const std::string& path, const std::string& page)
{
    ok(path, "Content-type: text/html\r\n", page);
}

void PathReplies::text(const std::string& path, const std::string& body)
{
    ok(path, "Content-type: text/plain\r\n", body);
}

std::string PathReplies::answer(const std::string& request)
{
    const std::string target = requestTarget(request);
    // The query is cut off: for "/a?x=1" find gives 2 and the path is "/a". With no '?', npos
    // keeps the whole target.
    const std::string path = target.substr(0, target.find('?'));
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = replies_.find(path);
    if (it != replies_.end())
        return it->second;
    return kNotFoundReply;
}

LoopbackServer::Handler PathReplies::handler()
{
    return [this](const std::string& request) { return answer(request); };
}
