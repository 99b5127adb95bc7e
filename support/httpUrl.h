// Taking "http:" URLs apart, and reading header values, for the HTTP client.
#ifndef QUIRAN_HTTP_URL_H
#define QUIRAN_HTTP_URL_H

#include <string>

// Longest URL taken, longest URL after blank replacement, longest host and
// request path.
constexpr size_t kUrlMax = 1024;
constexpr size_t kReplacedUrlMax = 1023;
constexpr size_t kHostMax = 31;
constexpr size_t kPathMax = 1000;

struct HttpUrl {
    std::string host;
    int port = 80;
    std::string path;
};

enum class UrlParse { ok, badFormat, tooLong };

// url with every white-space character written as "%20".
std::string replaceBlanks(const char* url);

// True when text holds a control character (below 0x20, or 0x7f).
bool hasControlChar(const std::string& text);

// text with its control characters written as %XX, for messages.
std::string showControlChars(const std::string& text);

// Reads "http://host:port/path" or "http://host/path" (port 80). The path
// is the first word after the host and port; it is required. A host
// longer than kHostMax characters or holding ':', and user information
// ('@' before the path), are a bad format; a path longer than kPathMax is
// too long.
UrlParse parseHttpUrl(const std::string& url, HttpUrl& out);

enum class ProxyParse { none, ok, userInfo, badHost, badPort };

// Reads an http_proxy value "http://host:port" or "http://host" (port 80),
// a '/' and anything after it allowed. A value that does not begin with
// "http://", or has nothing between that and a '/', names no proxy (none).
// The host has at most kHostMax characters and no control character; the
// port is digits alone, 1 to 65535; user information is not taken.
ProxyParse parseProxy(const char* value, std::string& host, int& port);

// True when text starts with prefix, letter case ignored.
bool startsWithNoCase(const char* text, const char* prefix);

// text without the blanks at its ends; zero bytes inside stay.
std::string trimBlanks(const std::string& text);

// A Content-Length value: digits alone between blanks, in bytes; a count
// beyond the largest long long reads as that. False for anything else
// ("12abc", "-1", "", a zero byte anywhere).
bool readContentLength(const std::string& text, long long& value);

// The text of a quoted string whose opening quote stands just before text:
// up to the closing quote, a backslash taking the next character as it is.
// Without a closing quote: the whole text, blanks at its ends stripped.
std::string readQuotedText(const char* text);

#endif
