// HTTP client: reading the reply body as text or into a stream, and
// reporting HTML replies.
#include "HTTP.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>
#include <string>

#include "error.h"
#include "util.h"

namespace {

const size_t kReadPiece = 8192;

// Room taken ahead when room for a whole told length cannot be had.
const long long kReserveAhead = 1 << 20;

// From this size on a body buffer is advised into huge pages: written once
// and whole, it then costs a few page faults instead of one per 4 KiB.
const size_t kHugeBody = 2 << 20;

// Releases a text from new[] (mapped 0) or a mapping of mapped bytes.
void releaseText(char* text, size_t mapped)
{
    if (mapped > 0)
        munmap(text, mapped);
    else
        delete[] text;
}

// The body as it is read: one buffer that becomes the result text, so the
// body is held once.
class BodyBuffer {
public:
    ~BodyBuffer() { releaseText(data_, mapped_ ? capacity_ : 0); }
    // Room for n more bytes and a terminator, growing by doubling but never
    // beyond most bytes unless more are needed; false when memory runs out.
    bool reserve(size_t n, size_t most)
    {
        size_t want = size_ + n + 1;
        if (want <= capacity_)
            return true;
        size_t cap = capacity_ > 0 ? capacity_ : kReadPiece;
        while (cap < want)
            cap *= 2;
        if (cap > most)
            cap = most > want ? most : want;
        return resize(cap);
    }
    // Room for a body of n bytes and a terminator, known before its first
    // byte, taken at once so that the body is never copied. As a mapping
    // of its own (mapped), it is address space that takes memory only as
    // the body fills it, whatever the allocator does with large blocks; from
    // new[], the allocator maps a block this large untouched too.
    bool reserveWhole(size_t n, bool mapped)
    {
        if (capacity_ > 0 || !mapped)
            return reserve(n, size_ + n + 1);
        void* area = mmap(nullptr, n + 1, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (area == MAP_FAILED)
            return false;
        data_ = static_cast<char*>(area);
        capacity_ = n + 1;
        mapped_ = true;
        if (capacity_ >= kHugeBody)
            preferHugePages(data_, capacity_);
        return true;
    }
    // The bytes free after the body, short of the terminator's.
    size_t room() const { return capacity_ > size_ ? capacity_ - size_ - 1 : 0; }
    char* end() { return data_ + size_; }
    // n bytes were written at end().
    void grew(size_t n) { size_ += n; }
    bool append(const char* bytes, size_t n, size_t most)
    {
        if (!reserve(n, most))
            return false;
        std::memcpy(data_ + size_, bytes, n);
        size_ += n;
        return true;
    }
    // The text, a zero byte ending only its own line, handed over with
    // the size of its mapping (0: from new[]); null when memory runs out.
    char* release(size_t& mapped)
    {
        if (!reserve(0, 1))
            return nullptr;
        size_ = endLinesAtZeroBytes(data_, size_);
        data_[size_] = '\0';
        char* text = data_;
        mapped = mapped_ ? capacity_ : 0;
        data_ = nullptr;
        size_ = capacity_ = 0;
        mapped_ = false;
        return text;
    }

private:
    bool resize(size_t cap)
    {
        char* grown = new (std::nothrow) char[cap];
        if (grown == nullptr)
            return false;
        if (cap >= kHugeBody)
            preferHugePages(grown, cap);
        if (size_ > 0)
            std::memcpy(grown, data_, size_);
        releaseText(data_, mapped_ ? capacity_ : 0);
        data_ = grown;
        capacity_ = cap;
        mapped_ = false;
        return true;
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool mapped_ = false; // data_ is a mapping of capacity_ bytes
};

// The size of a regular file, or 0 when fd is a socket or no such file.
long localFileSize(int fd, bool socket)
{
    struct stat st;
    if (socket || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<long>(st.st_size);
}

} // namespace

// One read of at most n body bytes after total bytes: the count, 0 at the
// end, or -1 after a report (read error, time-out, a body beyond its length
// or the limit).
long HTTP::readBodyPiece(char* buf, size_t n, long total)
{
    ssize_t got = readConnection(buf, n);
    if (got < 0) {
        sys_error("can't read ", source_.c_str());
        return -1;
    }
    if (lengthGiven_ && got > content_length_ - total) {
        fmt_error("malformed reply from %s: body longer than its Content-Length of %lld bytes",
            source_.c_str(), content_length_);
        return -1;
    }
    if (got > bodyLimit_ - total) {
        overLimit();
        return -1;
    }
    if (got > 0)
        trace("read %ld bytes from %s\n", total + got, hostname_.c_str());
    return got;
}

int HTTP::overLimit()
{
    return fmt_error("reply body over %ld bytes from %s", bodyLimit_, source_.c_str());
}

// A body that ends before the length its header gave was cut short.
int HTTP::bodyEnded(long total)
{
    if (lengthGiven_ && total < content_length_)
        return fmt_error("reply body cut short from %s: %ld of %lld bytes", source_.c_str(), total,
            content_length_);
    return 0;
}

void HTTP::releaseResult()
{
    if (resultBuf_ != nullptr)
        releaseText(resultBuf_, resultMapped_);
    resultBuf_ = nullptr;
    resultMapped_ = 0;
}

char* HTTP::get(const char* url, int& nlines, int freeFlag)
{
    releaseResult();
    resultText_ = resultPtr_ = nullptr;

    if (get(url) != 0) {
        nlines = -1;
        return nullptr;
    }
    nlines = 0;
    BodyBuffer body;
    // The limit and a terminator: the most the body can need.
    const size_t most = static_cast<size_t>(bodyLimit_) + 1;
    bool failed = false;
    if (lengthGiven_ && content_length_ > bodyLimit_)
        failed = overLimit();
    // A told length, or a local file's size, is room for the whole body,
    // read straight into it: no copy of a growing buffer, and a lying
    // server gets no memory that its bytes do not fill. The text the
    // client keeps is a mapping; one for the caller to delete[] is from
    // new[]. When that much cannot be had, the buffer grows as the body
    // comes.
    long long expected = lengthGiven_ ? content_length_ : localFileSize(fd_, socket_);
    if (!failed && expected > 0 && expected <= bodyLimit_
        && !body.reserveWhole(static_cast<size_t>(expected), freeFlag != 0)
        && !body.reserve(static_cast<size_t>(std::min(expected, kReserveAhead)), most))
        failed = error("out of memory reading ", source_.c_str());
    char piece[kReadPiece];
    long total = 0;
    while (!failed) {
        // Read straight into the body while it has room; only a piece
        // beyond it passes through the buffer here.
        const bool direct = body.room() > 0;
        char* into = direct ? body.end() : piece;
        long n = readBodyPiece(into, direct ? body.room() : kReadPiece, total);
        if (n <= 0) {
            failed = n < 0 || bodyEnded(total) != 0;
            break;
        }
        if (direct)
            body.grew(static_cast<size_t>(n));
        else if (!body.append(piece, static_cast<size_t>(n), most))
            failed = error("out of memory reading ", source_.c_str());
        total += n;
    }
    closeConnection();
    size_t mapped = 0;
    char* text = failed ? nullptr : body.release(mapped);
    if (text == nullptr) {
        if (!failed)
            error("out of memory reading ", source_.c_str());
        nlines = -1;
        return nullptr;
    }

    // "[EOD]" ends the data; a line starting "***" is the server's error.
    char* line = text;
    for (char* p = std::strchr(text, '\n'); p != nullptr; p = std::strchr(p + 1, '\n')) {
        if (*line == '[' && startsWith(line, "[EOD]")) {
            *line = '\0';
            break;
        }
        if (*line == '*' && std::strncmp(line, "***", 3) == 0) {
            *p = '\0';
            error(line, "");
            trace("%s\n", line);
            releaseText(text, mapped);
            nlines = -1;
            return nullptr;
        }
        ++nlines;
        line = p + 1;
    }

    if (freeFlag) {
        resultBuf_ = text;
        resultMapped_ = mapped;
    }
    resultText_ = resultPtr_ = text;
    trace("done: read %d lines from %s\n", nlines, hostname_.c_str());
    return text;
}

int HTTP::get(const char* url, std::ostream& os)
{
    if (get(url) != 0)
        return 1;
    return copy(os);
}

// A read error, a time-out, a body beyond the limit or cut short, or a
// stream that stops taking data is reported: the copy would be wrong.
int HTTP::copy(std::ostream& os)
{
    if (lengthGiven_ && content_length_ > bodyLimit_)
        return overLimit();
    char piece[kReadPiece];
    long total = 0;
    for (;;) {
        long n = readBodyPiece(piece, sizeof piece, total);
        if (n < 0)
            return 1;
        if (n == 0)
            return bodyEnded(total);
        if (!os.write(piece, n))
            return error("can't write out the data read from ", source_.c_str());
        total += n;
    }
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
