// HTTP client: "file:" URLs and command URLs, read like replies.
#include "HTTP.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "childProcess.h"
#include "error.h"
#include "fdIo.h"
#include "httpUrl.h"
#include "passwordMask.h"
#include "temporaryNames.h"
#include "util.h"

namespace {

const size_t kFilePathMax = 1023;
const size_t kCommandMax = 2047;

// The command output header: at most this many lines of at most
// kOutputLineMax characters.
const int kOutputHeaderLines = 5;
const size_t kOutputLineMax = 79;

// Runs command through the shell with its standard output on fd. The
// shell's wait status, or -1 (errno set) when it could not be started or
// collected.
int runShell(const char* command, int fd)
{
    char sh[] = "sh";
    char dashC[] = "-c";
    std::string cmd = command;
    char* argv[] = {sh, dashC, &cmd[0], nullptr};
    ChildProcess shell;
    int status = 0;
    int rc = shell.start("/bin/sh", argv, -1, fd);
    if (rc == 0)
        rc = shell.wait(status);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return status;
}

const char kOutputTemplate[] = "/tmp/httpXXXXXX";

// Six letters or digits for the X's of kOutputTemplate, hard to guess.
std::string uniqueLetters()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned count = 0;
    unsigned char bytes[6];
    if (getentropy(bytes, sizeof bytes) != 0) {
        // Without the system's entropy the names still differ; O_EXCL
        // keeps a name taken by someone else from being used.
        unsigned long long v = std::chrono::steady_clock::now().time_since_epoch().count();
        v = v * 31 + static_cast<unsigned long long>(getpid()) * 1009 + ++count;
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(v);
            v >>= 8;
        }
    }
    std::string letters;
    for (unsigned char b : bytes)
        letters += kLetters[b % (sizeof kLetters - 1)];
    return letters;
}

// The command's output file, open for reading and writing and without a
// name: its name is registered before it is made and the file removed at
// once, so that neither a signal in between nor any later end of the run
// leaves it behind. -1 (errno set) when it cannot be made.
int makeOutputFile()
{
    const std::string stem(kOutputTemplate, sizeof kOutputTemplate - 7);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + uniqueLetters();
        const int fd = makeTemporary(name, [&] {
            return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        });
        if (fd >= 0) {
            removeTemporary(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Opens path for reading when it is a regular file: the descriptor, or -1
// after a report, which shows the path as shown. Anything else (a FIFO, a
// device, a directory) could block or never end, so it is refused before
// any read.
int openRegularFile(const char* path, const char* shown)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        sys_error("can't open file: ", shown);
        return -1;
    }
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        int err = errno;
        bool regular = S_ISREG(st.st_mode);
        close(fd);
        errno = err;
        if (regular)
            sys_error("can't open file: ", shown);
        else
            error("not a regular file: ", shown);
        return -1;
    }
    return fd;
}

} // namespace

int HTTP::openUrlFile(const char* url)
{
    const char* p = url + 5;
    while (isBlank(*p))
        ++p;
    size_t len = 0;
    while (p[len] != '\0' && !isBlank(p[len]))
        ++len;
    if (len == 0)
        return error("can't parse URL: ", maskPassword(url).c_str());
    if (len > kFilePathMax)
        return error("file name too long in URL: ", maskPassword(url).c_str());
    // The path ends at the first blank, which may lie inside a password:
    // its passwords are found in the URL whole.
    const size_t from = static_cast<size_t>(p - url);
    return openFileShown(std::string(p, len).c_str(), maskPassword(url, from, from + len));
}

int HTTP::openFile(const char* path)
{
    // A path taken from a "file:" URL may hold user information.
    return openFileShown(path, maskPassword(path));
}

int HTTP::openFileShown(const char* path, const std::string& shown)
{
    closeConnection();
    int fd = openRegularFile(path, shown.c_str());
    if (fd < 0)
        return 1;
    fd_ = fd;
    source_ = shown;
    return 0;
}

int HTTP::openCommand(const char* command)
{
    closeConnection();
    // A command may hold a URL with a password: messages show it hidden.
    const std::string shown = maskPassword(command);
    if (std::strlen(command) > kCommandMax)
        return error("command too long: ", shown.c_str());

    int fd = makeOutputFile();
    if (fd < 0)
        return sys_error("can't create temporary file ", kOutputTemplate);

    int status = runShell(command, fd);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        close(fd);
        return error("error executing command: ", shown.c_str());
    }
    checkCommandOutput(fd);
    if (headerFault_) {
        close(fd);
        return fmt_error(
            "malformed output header from command %s: %s", shown.c_str(), headerFault_->c_str());
    }
    fd_ = fd;
    source_ = "the output of " + shown;
    return 0;
}

int HTTP::checkCommandOutput(int fd)
{
    // Enough for the longest header the scan accepts, and one byte more.
    char head[kOutputHeaderLines * (kOutputLineMax + 1) + 1];
    ssize_t n = pread(fd, head, sizeof head, 0);
    size_t body = 0;
    int count = scanCommandHeader(head, n > 0 ? static_cast<size_t>(n) : 0, body);
    lseek(fd, static_cast<off_t>(body), SEEK_SET);
    return count;
}

int HTTP::checkCommandOutput(const char* file)
{
    // Without waiting on a FIFO: only a regular file is read.
    int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char head[kOutputHeaderLines * (kOutputLineMax + 1) + 1];
    ssize_t n = -1;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = readFull(fd, head, sizeof head);
    close(fd);
    size_t body = 0;
    return scanCommandHeader(head, n > 0 ? static_cast<size_t>(n) : 0, body);
}

// Scans the command output header in the first n bytes of the output;
// bodyStart is the offset of the first byte after it.
int HTTP::scanCommandHeader(const char* head, size_t n, size_t& bodyStart)
{
    std::string text(head, n);

    int count = 0;
    size_t lineEnd[kOutputHeaderLines]; // offset after each line scanned
    size_t pos = 0;
    for (int i = 0; i < kOutputHeaderLines && pos < text.size(); ++i) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        if (end - pos > kOutputLineMax)
            break;
        lineEnd[i] = nl == std::string::npos ? end : nl + 1;
        std::string line = text.substr(pos, end - pos);
        pos = lineEnd[i];
        char* l = &line[0];

        if (line.size() <= 2) {
            if (count > 0)
                ++count; // the separating line belongs to the header
            break;
        }
        if (startsWithNoCase(l, "Content-Length:")) {
            ++count;
            scanContentLength(line.substr(15));
        } else if (startsWithNoCase(l, "Content-type:")) {
            ++count;
            content_type_ = stripWhiteSpace(l + 13);
        } else if (startsWithNoCase(l, "Content-Encoding:")) {
            ++count;
            content_encoding_ = stripWhiteSpace(l + 17);
        } else if (count == 0) {
            break;
        }
    }

    // The body begins after the first count lines, as the scan read them.
    bodyStart = count > 0 ? lineEnd[count - 1] : 0;
    return count;
}
