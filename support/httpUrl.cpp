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
        // Each blank byte becomes three, so "a b" gives "a%20b" and the text can grow threefold.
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
    // The cast keeps bytes from 0x80 up positive, so they are not counted as control characters.
    return u < 0x20 || u == 0x7f;
}

// Digits only, as a port number; false when empty or out of range.
bool readPort(const std::string& text, size_t& pos, int& port)
{
    size_t start = pos;
    long value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        value = value * 10 + (text[pos] - '0');
        // The check runs at every digit, so a long run of digits cannot overflow: "65536" fails at
        // its last digit, while "0080" reads as 80.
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
            // Four bytes hold "%XX" and the terminating zero; a tab shows as "%09".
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
    // A user name and password are not sent, so such a URL is not taken.
    if (url.substr(hostStart, url.find('/', hostStart) - hostStart).find('@') != std::string::npos)
        return UrlParse::badFormat;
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
    // A URL that ends after the host and port, or has only blanks after them, has no path.
    if (pathEnd == pos)
        return UrlParse::badFormat;
    if (pathEnd - pos > kPathMax)
        return UrlParse::tooLong;
    out.path = url.substr(pos, pathEnd - pos);
    return UrlParse::ok;
}

ProxyParse parseProxy(const char* value, std::string& host, int& port)
{
    const std::string scheme = "http://";
    const std::string v = value;
    if (v.compare(0, scheme.size(), scheme) != 0)
        return ProxyParse::none;
    const std::string rest = v.substr(scheme.size());
    // Anywhere: a password holding '/' would otherwise read as a host.
    if (rest.find('@') != std::string::npos)
        return ProxyParse::userInfo;
    const std::string authority = rest.substr(0, rest.find('/'));
    if (authority.empty())
        return ProxyParse::none;
    size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (host.empty() || host.size() > kHostMax || hasControlChar(host))
        return ProxyParse::badHost;
    port = 80;
    if (colon == std::string::npos)
        return ProxyParse::ok;
    size_t pos = colon + 1;
    // The authority must end right after the digits: "h:80x" is a bad port.
    if (!readPort(authority, pos, port) || pos != authority.size() || port == 0)
        return ProxyParse::badPort;
    return ProxyParse::ok;
}

bool startsWithNoCase(const char* text, const char* prefix)
{
    // Only the prefix's length is compared, so an empty prefix matches any text.
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

std::string trimBlanks(const std::string& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

bool readContentLength(const std::string& text, long long& value)
{
    size_t p = 0;
    while (p < text.size() && isBlank(text[p]))
        ++p;
    size_t digits = p;
    long long v = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        int digit = text[p] - '0';
        // Once v*10+digit would pass LLONG_MAX the value sticks at LLONG_MAX, since LLONG_MAX is
        // always above the bound for any later digit.
        v = v > (LLONG_MAX - digit) / 10 ? LLONG_MAX : v * 10 + digit;
    }
    if (p == digits)
        return false;
    while (p < text.size() && isBlank(text[p]))
        ++p;
    // Anything but blanks after the digits, as in "12abc", is refused.
    if (p != text.size())
        return false;
    value = v;
    return true;
}

std::string readQuotedText(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"')
            return out;
        // A backslash just before the end is kept as itself, and the text then counts as unclosed.
        if (*p == '\\' && p[1] != '\0')
            ++p;
        out += *p;
    }
    // stripWhiteSpace is given a writable copy.
    std::string whole = text;
    return stripWhiteSpace(&whole[0]);
}
