// Taking "http:" URLs apart, and reading header values, for the HTTP client.
#include "httpUrl.h"

#include "util.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string replaceBlanks(const char* url)
{
    std::string out;
    for (const char* p = url; *p != '\0'; ++p) {
        if (isBlank(*p))
            out += "%20";
        else
            out += *p;
    }
    return out;
}

namespace {

bool isControl(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// Digits only, as a port number; false when empty or out of range.
bool readPort(const std::string& text, size_t& pos, int& port)
{
    size_t start = pos;
    long value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos] - '0');
        if (value > 65535)
            return false;
        ++pos;
    }
    if (pos == start)
        return false;
    port = static_cast<int>(value);
    return true;
}

} // namespace

bool hasControlChar(const std::string& text)
{
    for (char c : text)
        if (isControl(c))
            return true;
    return false;
}

std::string showControlChars(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (isControl(c)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

UrlParse parseHttpUrl(const std::string& url, HttpUrl& out)
{
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return UrlParse::badFormat;
    size_t hostStart = scheme.size();
    size_t hostEnd = url.find_first_of(":/", hostStart);
    if (hostEnd == std::string::npos || hostEnd == hostStart)
        return UrlParse::badFormat;
    out.host = url.substr(hostStart, hostEnd - hostStart);
    if (out.host.size() > kHostMax)
        return UrlParse::badFormat;

    size_t pos = hostEnd;
    out.port = 80;
    if (url[pos] == ':') {
        ++pos;
        if (!readPort(url, pos, out.port))
            return UrlParse::badFormat;
    }
    while (pos < url.size() && isBlank(url[pos]))
        ++pos;
    size_t pathEnd = pos;
    while (pathEnd < url.size() && !isBlank(url[pathEnd]))
        ++pathEnd;
    if (pathEnd == pos)
        return UrlParse::badFormat;
    if (pathEnd - pos > kPathMax)
        return UrlParse::tooLong;
    out.path = url.substr(pos, pathEnd - pos);
    return UrlParse::ok;
}

bool startsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

bool readContentLength(const char* text, long long& value)
{
    const char* p = text;
    while (isBlank(*p))
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int digit = *p - '0';
        v = v > (LLONG_MAX - digit) / 10 ? LLONG_MAX : v * 10 + digit;
    }
    while (isBlank(*p))
        ++p;
    if (*p != '\0')
        return false;
    value = v;
    return true;
}
