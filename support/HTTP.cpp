// HTTP/1.0 client: requests, connections, proxy choice and reply headers.
#include "HTTP.h"

#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "error.h"
#include "fdIo.h"
#include "httpSocket.h"
#include "httpUrl.h"
#include "passwordMask.h"
#include "util.h"

#ifndef QUIRAN_HTTP_TIMEOUT_SECONDS
#define QUIRAN_HTTP_TIMEOUT_SECONDS 60
#endif
#ifndef QUIRAN_HTTP_BODY_LIMIT
#define QUIRAN_HTTP_BODY_LIMIT 1073741824L
#endif

int HTTP::allowUrlExec_ = 0;
std::optional<std::string> HTTP::user_agent_;
int HTTP::timeoutMs_ = QUIRAN_HTTP_TIMEOUT_SECONDS * 1000;
long HTTP::bodyLimit_ = QUIRAN_HTTP_BODY_LIMIT;

namespace {

const char* const default_user_agent_ = "Lumexa/1.0";

// Header lines are read into this many bytes with the terminator.
const int kHeaderLineSize = 1024;

// The header lines the client reads, by how they begin (in any letter case).
const char* const kContentLength = "Content-Length:";
const char* const kContentType = "Content-type:";
const char* const kContentEncoding = "Content-Encoding:";
const char* const kTransferEncoding = "Transfer-Encoding:";
const char* const kLocation = "Location:";
const char* const kBasicRealm = "WWW-Authenticate: Basic realm=\"";

// The name of a header line the client reads, or the empty text.
std::string readHeaderName(const char* line)
{
    for (const char* prefix : {kContentLength, kContentType, kContentEncoding, kTransferEncoding,
             kLocation, kBasicRealm}) {
        if (startsWithNoCase(line, prefix))
            return std::string(prefix, std::strcspn(prefix, ":"));
    }
    return "";
}

bool equalsNoCase(const std::string& text, const char* word)
{
    return text.size() == std::strlen(word) && startsWithNoCase(text.c_str(), word);
}

} // namespace

HTTP::HTTP()
    : server_(new HttpServerAddress)
    , hostname_("localhost")
    , port_(-1)
    , proxyport_(-1)
    , fd_(-1)
    , socket_(false)
    , feedback_(nullptr)
    , content_length_(0)
    , lengthGiven_(false)
    , resultText_(nullptr)
    , resultBuf_(nullptr)
    , resultMapped_(0)
    , resultPtr_(nullptr)
{
}

HTTP::~HTTP()
{
    closeConnection();
    releaseResult();
    reset();
}

void HTTP::reset()
{
    content_type_.reset();
    content_encoding_.reset();
    content_length_ = 0;
    lengthGiven_ = false;
    headerFault_.reset();
    transferEncoding_.reset();
    location_.reset();
    realm_.reset();
}

void HTTP::closeConnection()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    socket_ = false;
}

void HTTP::trace(const char* fmt, ...)
{
    if (feedback_ == nullptr)
        return;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(feedback_, fmt, args);
    va_end(args);
    std::fflush(feedback_);
}

void HTTP::userAgent(const char* agent)
{
    if (agent != nullptr)
        user_agent_ = agent;
    else
        user_agent_.reset();
}

void HTTP::timeout(int milliseconds)
{
    timeoutMs_ = milliseconds > 0 ? milliseconds : QUIRAN_HTTP_TIMEOUT_SECONDS * 1000;
}

int HTTP::timeout()
{
    return timeoutMs_;
}

void HTTP::bodyLimit(long bytes)
{
    bodyLimit_ = bytes >= 0 ? bytes : QUIRAN_HTTP_BODY_LIMIT;
}

long HTTP::bodyLimit()
{
    return bodyLimit_;
}

int HTTP::get(const char* url)
{
    return request(url, 0, false);
}

int HTTP::request(const char* url, int redirects, bool authRetry)
{
    reset();
    if (startsWith(url, "file:"))
        return openUrlFile(url);
    if (!startsWith(url, "http:")) {
        if (allowUrlExec_)
            return openCommand(url);
        return error("invalid HTTP URL: ", maskPassword(url).c_str());
    }
    return requestHttp(url, redirects, authRetry);
}

static int urlTooLong(const char* url)
{
    return error("URL too long: ", maskPassword(url).c_str());
}

// Splits the request URL u (url as the caller gave it, for messages) into
// its parts; 0, or 1 after a report.
static int splitRequestUrl(const char* url, const std::string& u, HttpUrl& parts)
{
    if (hasControlChar(u))
        return error("control character in URL: ", showControlChars(maskPassword(u)).c_str());
    UrlParse parsed = parseHttpUrl(u, parts);
    if (parsed == UrlParse::tooLong)
        return urlTooLong(url);
    if (parsed != UrlParse::ok)
        return error("bad URL format: ", maskPassword(u).c_str());
    return 0;
}

int HTTP::requestHttp(const char* url, int redirects, bool authRetry)
{
    if (std::strlen(url) > kUrlMax)
        return urlTooLong(url);
    std::string u = replaceBlanks(url);
    trace("url: %s\n", maskPassword(u).c_str());
    if (u.size() > kReplacedUrlMax)
        return urlTooLong(url);
    HttpUrl parts;
    if (splitRequestUrl(url, u, parts) != 0)
        return 1;

    std::string target;
    if (connectFor(parts.host, parts.port, u, parts.path, target) != 0)
        return 1;

    if (!user_agent_)
        user_agent_ = default_user_agent_;
    std::string req = "GET " + target + " HTTP/1.0\n";
    req += "User-Agent: " + *user_agent_ + "\n";
    if (credentialFor(hostname_, port_))
        req += "Authorization: Basic " + auth_info_.basic + "\n";
    req += "\n";
    if (sendRequest(req) != 0 || readHeader() != 0)
        return 1;

    if (location_)
        return followLocation(redirects, nullptr);
    if (realm_)
        return answerChallenge(url, redirects, authRetry);
    return 0;
}

int HTTP::post(const char* url, const char* data)
{
    return postRequest(url, data, 0);
}

int HTTP::postRequest(const char* url, const char* data, int redirects)
{
    reset();
    if (!startsWith(url, "http:"))
        return error("Invalid URL for HTTP POST method");
    if (std::strlen(url) > kUrlMax)
        return urlTooLong(url);
    std::string u = url;
    HttpUrl parts;
    if (splitRequestUrl(url, u, parts) != 0)
        return 1;
    // A proxy gets the whole URL, written as GET writes it.
    std::string proxied = replaceBlanks(url);
    if (proxied.size() > kReplacedUrlMax)
        return urlTooLong(url);

    std::string target;
    if (connectFor(parts.host, parts.port, proxied, parts.path, target) != 0)
        return 1;

    // The whole body goes out, so the length told is the length sent.
    std::string body = data != nullptr ? data : "";
    std::string req = "POST " + target + " HTTP/1.0\nContent-type: text/plain\nContent-length: "
        + std::to_string(body.size()) + "\n\n" + body;
    if (sendRequest(req) != 0 || readHeader() != 0)
        return 1;

    if (location_)
        return followLocation(redirects, body.c_str());
    return 0; // a challenge stays recorded in realm_, unanswered
}

int HTTP::post(const char* url, const char* data, std::ostream& os)
{
    if (post(url, data) != 0)
        return 1;
    return copy(os);
}

// Opens the connection for a request to host:port, through the proxy when
// one is chosen, and gives the request target: the whole URL for a proxy,
// else the path. The remembered server becomes host:port either way.
int HTTP::connectFor(const std::string& host, int port, const std::string& url,
    const std::string& path, std::string& target)
{
    // Not kept for a later return to its server: that server asks again.
    if (host != hostname_ || port != port_)
        releaseCredential();
    if (checkProxy(host.c_str()) != 0)
        return 1;
    if (proxyport_ != -1) {
        if (open(proxyhost_.c_str(), proxyport_) != 0)
            return 1;
        target = url;
        hostname_ = host;
        port_ = port;
    } else {
        if (open(host.c_str(), port) != 0)
            return 1;
        target = path;
    }
    trace("sending request to %s...\n", hostname_.c_str());
    return 0;
}

int HTTP::sendRequest(const std::string& req)
{
    int n = static_cast<int>(req.size());
    if (writen(req.c_str(), n) < n) {
        int err = errno;
        char text[128 + kHostMax];
        std::snprintf(text, sizeof text, "could not contact http server on %s:%d\n",
            hostname_.c_str(), port_);
        trace("%s", text);
        closeConnection();
        errno = err;
        return sys_error(text, "");
    }
    trace("waiting for result from %s...\n", hostname_.c_str());
    return 0;
}

// Reads header lines up to the line of at most two characters that ends
// the header. A connection that ends or fails before that line is a
// failure: what came is no whole reply. A line longer than the buffer is
// consumed to its end, so its tail is never taken for a header line of its
// own; when it is the status line or a line the client reads, the reply is
// refused, as its value cannot be read whole. A header section beyond
// HTTP_MAX_HEADER_BYTES is no reply we take.
int HTTP::readHeader()
{
    char line[kHeaderLineSize];
    long total = 0;
    for (bool first = true;; first = false) {
        int n = readline(line, sizeof line);
        total += n > 0 ? n : 0;
        if (total > HTTP_MAX_HEADER_BYTES) {
            closeConnection();
            return fmt_error("reply header over %d bytes from HTTP server %s",
                HTTP_MAX_HEADER_BYTES, hostname_.c_str());
        }
        if (n < 0) {
            int err = errno;
            closeConnection();
            errno = err;
            return sys_error("can't read reply from HTTP server ", hostname_.c_str());
        }
        bool complete = n > 0 && line[n - 1] == '\n';
        if (n > 0 && n <= 2 && complete)
            return headerChecked();
        if (n == 0 || (!complete && n < kHeaderLineSize)) {
            closeConnection();
            return error("incomplete reply header from HTTP server ", hostname_.c_str());
        }
        if (complete) {
            scanHeader(std::string(line, static_cast<size_t>(n)));
            continue;
        }
        char rest[kHeaderLineSize];
        int r;
        do {
            r = readline(rest, sizeof rest);
            total += r > 0 ? r : 0;
        } while (r == kHeaderLineSize && total <= HTTP_MAX_HEADER_BYTES);
        if (total > HTTP_MAX_HEADER_BYTES) {
            closeConnection();
            return fmt_error("reply header over %d bytes from HTTP server %s",
                HTTP_MAX_HEADER_BYTES, hostname_.c_str());
        }
        if (r < 0) {
            int err = errno;
            closeConnection();
            errno = err;
            return sys_error("can't read reply from HTTP server ", hostname_.c_str());
        }
        if (r == 0 || rest[r - 1] != '\n') {
            closeConnection();
            return error("incomplete reply header from HTTP server ", hostname_.c_str());
        }
        const std::string name = first ? "status" : readHeaderName(line);
        if (!name.empty() && !headerFault_)
            headerFault_ = name + " line over " + std::to_string(kHeaderLineSize - 1) + " bytes";
    }
}

// A length that cannot be read, or one that disagrees with an earlier
// line, leaves the body's end unknown: the reply is refused once its
// header is read.
void HTTP::scanContentLength(const std::string& value)
{
    long long n = 0;
    if (!readContentLength(value, n)) {
        if (!headerFault_)
            headerFault_ = "Content-Length is no length: " + showControlChars(trimBlanks(value));
        return;
    }
    if (lengthGiven_ && n != content_length_) {
        if (!headerFault_)
            headerFault_ = "Content-Length lines disagree: " + std::to_string(content_length_)
                + " and " + std::to_string(n);
        return;
    }
    content_length_ = n;
    lengthGiven_ = true;
    trace("total length: %lld bytes\n", content_length_);
}

int HTTP::headerChecked()
{
    if (headerFault_) {
        closeConnection();
        return fmt_error("malformed reply header from HTTP server %s: %s", hostname_.c_str(),
            headerFault_->c_str());
    }
    // The body's framing would be taken for its data.
    if (transferEncoding_) {
        closeConnection();
        return fmt_error("unsupported transfer encoding from HTTP server %s: %s", hostname_.c_str(),
            showControlChars(*transferEncoding_).c_str());
    }
    return 0;
}

void HTTP::scanHeaderLine(char* line)
{
    scanHeader(line);
}

// The framing lines are read with their length: a zero byte inside makes
// them no value we take, where reading up to it would misplace the body's
// end. The others are texts read up to a zero byte.
void HTTP::scanHeader(const std::string& whole)
{
    std::string copy = whole;
    char* line = &copy[0];
    if (startsWithNoCase(line, kContentLength)) {
        scanContentLength(whole.substr(std::strlen(kContentLength)));
    } else if (startsWithNoCase(line, kContentType)) {
        content_type_ = stripWhiteSpace(line + std::strlen(kContentType));
    } else if (startsWithNoCase(line, kContentEncoding)) {
        content_encoding_ = stripWhiteSpace(line + std::strlen(kContentEncoding));
    } else if (startsWithNoCase(line, kTransferEncoding)) {
        std::string coding = trimBlanks(whole.substr(std::strlen(kTransferEncoding)));
        if (!equalsNoCase(coding, "identity") && !transferEncoding_)
            transferEncoding_ = coding;
    } else if (startsWithNoCase(line, kLocation)) {
        location_ = stripWhiteSpace(line + std::strlen(kLocation));
    } else if (startsWithNoCase(line, kBasicRealm)) {
        // The realm is the quoted text; parameters after it are not ours.
        realm_ = readQuotedText(line + std::strlen(kBasicRealm));
    }
}

int HTTP::followLocation(int redirects, const char* data)
{
    std::string location = *location_;
    location_.reset();
    // Only another http URL: a server must not make us read local files or
    // run commands, nor keep us going round.
    if (!startsWith(location.c_str(), "http:")) {
        closeConnection();
        return error("redirect refused, not an http URL: ", maskPassword(location).c_str());
    }
    if (redirects >= HTTP_MAX_REDIRECTS) {
        closeConnection();
        return error("too many redirects, stopped at: ", maskPassword(location).c_str());
    }
    if (data != nullptr)
        return postRequest(location.c_str(), data, redirects + 1);
    return request(location.c_str(), redirects + 1, false);
}

// True when http_noproxy names the domain of host (the text after its
// first '.').
static bool noProxyFor(const char* host)
{
    const char* noproxy = std::getenv("http_noproxy");
    const char* dot = std::strchr(host, '.');
    if (noproxy == nullptr || dot == nullptr)
        return false;
    std::string words(noproxy, strnlen(noproxy, 1023));
    std::string domain = dot + 1;
    size_t pos = 0;
    while (pos <= words.size()) {
        size_t end = words.find_first_of(", ", pos);
        if (end == std::string::npos)
            end = words.size();
        // An empty word names no domain ("a, ,b" or a host ending in a dot).
        if (end > pos && words.compare(pos, end - pos, domain) == 0 && end - pos == domain.size())
            return true;
        pos = end + 1;
    }
    return false;
}

// A proxy that is set but cannot be used fails the request: going direct
// would bypass it, with whatever the request carries.
int HTTP::checkProxy(const char* host)
{
    proxyhost_.clear();
    proxyport_ = -1;
    const char* env = std::getenv("http_proxy");
    if (env == nullptr || noProxyFor(host))
        return 0;
    std::string phost;
    int pport = -1;
    const std::string shown = showControlChars(maskPassword(env));
    switch (parseProxy(env, phost, pport)) {
    case ProxyParse::none:
        return 0;
    case ProxyParse::userInfo:
        return error("proxy user information not supported in http_proxy: ", shown.c_str());
    case ProxyParse::badHost:
        return error("bad proxy host in http_proxy: ", shown.c_str());
    case ProxyParse::badPort:
        return error("bad proxy port in http_proxy: ", shown.c_str());
    case ProxyParse::ok:
        break;
    }
    proxyhost_ = phost;
    proxyport_ = pport;
    trace("using proxy server %s:%d\n", proxyhost_.c_str(), proxyport_);
    return 0;
}

int HTTP::open(const char* host, int port)
{
    closeConnection();
    std::string h(host, strnlen(host, kHostMax));
    hostname_ = h;
    port_ = port;
    if (h != server_->host || port != server_->port) {
        server_->host = h;
        server_->port = -1; // set again only once the address is known
        trace("opening connection to %s:%d...\n", h.c_str(), port);
        if (lookupServer(h.c_str(), port) != 0)
            return 1;
        server_->port = port;
    }

    int fd = streamSocket();
    if (fd < 0)
        return sys_error("Can't open stream socket");
    if (!connectWithin(fd, server_->addr, timeoutMs_)) {
        int err = errno;
        close(fd);
        errno = err;
        return sys_error("Can't connect to HTTP server ", hostname_.c_str());
    }
    fd_ = fd;
    socket_ = true;
    source_ = "HTTP server " + hostname_;
    return 0;
}

int HTTP::lookupServer(const char* host, int port)
{
    sockaddr_in& addr = server_->addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    HostForm form = hostForm(host, addr.sin_addr);
    if (form == HostForm::address)
        return 0;
    if (form == HostForm::malformed) {
        errno = EINVAL;
        return sys_error("malformed IP address: ", host);
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return error("Can't find host IP address for: ", host);
    trace("connecting to %s:%d...\n", found->ai_canonname != nullptr ? found->ai_canonname : host,
        port);
    addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

int HTTP::readline(char* buf, int size)
{
    if (size <= 0)
        return -1;
    int stored = 0;
    while (stored < size - 1) {
        char c;
        ssize_t r = readConnection(&c, 1);
        if (r < 0)
            return -1;
        if (r == 0) {
            if (stored == 0)
                return 0;
            buf[stored] = '\0';
            return stored + 1;
        }
        buf[stored++] = c;
        if (c == '\n') {
            buf[stored] = '\0';
            return stored;
        }
    }
    buf[stored] = '\0';
    return stored + 1;
}

// A socket is waited on at most the time-out; a local file never blocks.
ssize_t HTTP::readConnection(void* buf, size_t n)
{
    if (socket_)
        return readWithin(fd_, buf, n, timeoutMs_);
    return readFull(fd_, buf, n);
}

int HTTP::writen(const char* data, int n)
{
    if (n <= 0)
        return n;
    size_t size = static_cast<size_t>(n);
    bool ok = socket_ ? writeWithin(fd_, data, size, timeoutMs_) : writeAll(fd_, data, size);
    return ok ? n : -1;
}
