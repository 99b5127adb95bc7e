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
// longer than kHostMax characters or holding ':' is a bad format; a path
// longer than kPathMax is too long.
UrlParse parseHttpUrl(const std::string& url, HttpUrl& out);

// True when text starts with prefix, letter case ignored.
bool startsWithNoCase(const char* text, const char* prefix);

// A Content-Length value: digits alone between blanks, in bytes; a count
// beyond the largest long long reads as that. False for anything else
// ("12abc", "-1", "").
bool readContentLength(const char* text, long long& value);

#endif
