// HTTP replies: the input is the whole reply of a server that this target
// runs on 127.0.0.1, read by the client as text line by line; the same
// bytes are then read as a command's output (header scan and body) and as
// an HTML error page. Replies that could name a Location are skipped, so
// that the client never follows a redirect away from the loopback server.
#include "HTTP.h"
#include "environment.h"
#include "error.h"
#include "fuzzInput.h"
#include "util.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void quiet(const char*) { }

std::mutex replyLock;
std::string reply;
int serverPort = 0;

// Reads the request up to its empty line, so that the client is never cut
// off while it writes.
void readRequest(int conn)
{
    std::string request;
    char buf[512];
    while (request.find("\n\n") == std::string::npos
        && request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = read(conn, buf, sizeof buf);
        if (n <= 0)
            return;
        request.append(buf, static_cast<size_t>(n));
    }
}

void serve(int listener)
{
    for (;;) {
        const int conn = accept(listener, nullptr, nullptr);
        if (conn < 0)
            continue;
        readRequest(conn);
        std::string bytes;
        {
            std::lock_guard<std::mutex> hold(replyLock);
            bytes = reply;
        }
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = send(conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(conn);
    }
}

bool mayRedirect(const std::string& text)
{
    std::string lower(text.size(), '\0');
    std::transform(text.begin(), text.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("location") != std::string::npos;
}

void readText(HTTP& http, const std::string& url)
{
    int nlines = 0;
    if (http.get(url.c_str(), nlines) == nullptr)
        return;
    int seen = 0;
    while (http.getNext() != nullptr)
        ++seen;
    if (seen != nlines)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_error_handler(quiet);
    clearProxySettings();
    HTTP::authFile("/nonexistent/fuzz/http_auth");
    HTTP::allowUrlExec_ = 0;
    int listener = -1;
    if (localSockListen(listener, serverPort) != 0)
        std::abort();
    std::thread(serve, listener).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzText(data, size);
    if (mayRedirect(text))
        return 0;
    {
        std::lock_guard<std::mutex> hold(replyLock);
        reply = text;
    }
    HTTP http;
    readText(http, "http://127.0.0.1:" + std::to_string(serverPort) + "/query?x=1");
    http.contentType();
    http.contentEncoding();
    http.realm();

    const MemoryFile file(data, size);
    HTTP local;
    local.checkCommandOutput(file.rewound());
    readText(local, "file:" + file.path());

    std::vector<char> page(text.c_str(), text.c_str() + text.size() + 1);
    HTTP::html_error(page.data());
    std::istringstream stream(text);
    HTTP::html_error(stream);
    return 0;
}
