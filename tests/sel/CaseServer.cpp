/*
 * Answers the selection cases' loopback requests from the current case's folder and logs each
 * target. serveCase switches the folder, log and per-path counts under the same mutex that
 * replyFor holds.
 */
#include "CaseServer.h"

#include <fstream>

#include "PathReplies.h"
#include "programRun.h"

CaseServer& CaseServer::instance()
{
    static CaseServer server;
    return server;
}

CaseServer::CaseServer()
{
    server_.serve([this](const std::string& request) { return replyFor(request); });
}

void CaseServer::serveCase(const std::string& replyFolder, const std::string& logPath)
{
    std::lock_guard<std::mutex> lock(mutex_);
    replyFolder_ = replyFolder;
    logPath_ = logPath;
    requestsOfPath_.clear();
}

std::string CaseServer::replyFor(const std::string& request)
{
    const std::string target = requestTarget(request);
    std::lock_guard<std::mutex> lock(mutex_);
    // Logged before the reply goes out, so the log is whole when the client ends.
    {
        std::ofstream log(logPath_, std::ios::app | std::ios::binary);
        log << target << '\n';
    }
    // For "/cat?ra=1" the path is "/cat", so the first such request tries "<folder>/cat.1" before
    // "<folder>/cat". The count grows even for a bare "/" that is answered 404.
    const std::string path = target.substr(0, target.find('?'));
    const std::string name = replyFolder_ + "/" + (path.empty() ? "" : path.substr(1));
    const std::string numbered = name + "." + std::to_string(++requestsOfPath_[path]);
    if (path.size() <= 1)
        return kNotFoundReply;
    // Within each name, a ".http" file holding the whole reply wins over the plain body.
    for (const std::string& file : {numbered, name}) {
        if (fileExists(file + ".http"))
            return readText(file + ".http");
        if (fileExists(file))
            return "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\n" + readText(file);
    }
    return kNotFoundReply;
}
