// HTTP client: reading the reply body as text or into a stream, and
// reporting HTML replies.
#include "HTTP.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "error.h"

namespace {

const size_t kReadPiece = 8192;

} // namespace

// Reads the connection to its end into body or os. A read error or a
// stream that stops taking data is reported: the body would be cut short.
int HTTP::readBody(std::string* body, std::ostream* os)
{
    char piece[kReadPiece];
    long total = 0;
    for (;;) {
        ssize_t n = read(fd_, piece, sizeof piece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return sys_error("can't read ", source_.c_str());
        }
        if (n == 0)
            return 0;
        if (body != nullptr)
            body->append(piece, static_cast<size_t>(n));
        if (os != nullptr && !os->write(piece, n))
            return error("can't write out the data read from ", source_.c_str());
        total += n;
        trace("read %ld bytes from %s\n", total, hostname_.c_str());
    }
}

char* HTTP::get(const char* url, int& nlines, int freeFlag)
{
    delete[] resultBuf_;
    resultBuf_ = resultText_ = resultPtr_ = nullptr;

    if (get(url) != 0) {
        nlines = -1;
        return nullptr;
    }
    nlines = 0;
    std::string body;
    int failed = readBody(&body, nullptr);
    closeConnection();
    if (failed) {
        nlines = -1;
        return nullptr;
    }

    size_t len = strnlen(body.data(), body.size());
    char* text = new char[len + 1];
    std::memcpy(text, body.data(), len);
    text[len] = '\0';

    // "[EOD]" ends the data; a line starting "***" is the server's error.
    char* line = text;
    for (char* p = text; *p != '\0'; ++p) {
        if (*p != '\n')
            continue;
        if (std::strncmp(line, "[EOD]", 5) == 0) {
            *line = '\0';
            break;
        }
        if (std::strncmp(line, "***", 3) == 0) {
            *p = '\0';
            error(line, "");
            trace("%s\n", line);
            delete[] text;
            nlines = -1;
            return nullptr;
        }
        ++nlines;
        line = p + 1;
    }

    resultText_ = resultPtr_ = text;
    if (freeFlag)
        resultBuf_ = text;
    trace("done: read %d lines from %s\n", nlines, hostname_.c_str());
    return text;
}

int HTTP::get(const char* url, std::ostream& os)
{
    if (get(url) != 0)
        return 1;
    return copy(os);
}

int HTTP::copy(std::ostream& os)
{
    return readBody(nullptr, &os);
}

const char* HTTP::getNext()
{
    if (resultPtr_ == nullptr)
        return nullptr;
    char* end = std::strchr(resultPtr_, '\n');
    if (end == nullptr)
        return nullptr;
    *end = '\0';
    char* line = resultPtr_;
    resultPtr_ = end + 1;
    return line;
}

int HTTP::html_error(char* text)
{
    char* out = text;
    for (char* p = text; *p != '\0';) {
        if (*p == '<') {
            char* close = std::strchr(p, '>');
            if (close == nullptr)
                break;
            p = close + 1;
        } else if (*p == '>' || *p == '\r') {
            ++p;
        } else {
            *out++ = *p++;
        }
    }
    *out = '\0';
    return error("HTTP error: ", text);
}

int HTTP::html_error(std::istream& is)
{
    char page[2049];
    is.read(page, 2048);
    std::streamsize n = is.gcount();
    if (n <= 0)
        return 0;
    page[n - 1] = '\0';
    return html_error(page);
}
