// The auth file of the HTTP client.
#include "authFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "error.h"
#include "fdIo.h"
#include "fileReplace.h"
#include "util.h"

namespace {

const size_t kLineMax = 1023;

enum class LineRead { line, end, tooLong, failed };

// One line of at most kLineMax characters, without its line feed; a last
// line without one counts. A longer line is not read beyond the bound.
LineRead readAuthLine(FILE* in, std::string& line)
{
    line.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        if (line.size() == kLineMax)
            return LineRead::tooLong;
        line += static_cast<char>(c);
    }
    if (c == EOF && std::ferror(in))
        return LineRead::failed;
    if (c == EOF && line.empty())
        return LineRead::end;
    return LineRead::line;
}

// Opens the auth file for reading when it is a regular file, without
// waiting on a FIFO or reading a device without end: the stream, or null
// with err set to the system's error number (unreported), or to 0 after a
// report that the file is no regular file.
FILE* openAuthFile(const std::string& path, int& err)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err = errno;
        return nullptr;
    }
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        err = 0;
        error("auth file is not a regular file: ", path.c_str());
        return nullptr;
    }
    FILE* in = fdopen(fd, "r");
    if (in == nullptr) {
        err = errno;
        close(fd);
    }
    return in;
}

// Every line of path not beginning with key; false after a report. A
// missing file has no lines. A line beyond the bound that the lookup reads
// refuses the rewrite, so that the lines after it are not lost.
bool keptLines(const std::string& path, const std::string& key, std::vector<std::string>& lines)
{
    int err = 0;
    FILE* in = openAuthFile(path, err);
    if (in == nullptr) {
        if (err == ENOENT)
            return true;
        if (err != 0) {
            errno = err;
            sys_error("can't read auth file ", path.c_str());
        }
        return false;
    }
    std::string line;
    LineRead r;
    while ((r = readAuthLine(in, line)) == LineRead::line)
        if (!startsWith(line.c_str(), key.c_str()))
            lines.push_back(line);
    int readErr = errno;
    std::fclose(in);
    if (r == LineRead::tooLong) {
        error("auth file line longer than 1023 characters: ", path.c_str());
        return false;
    }
    if (r == LineRead::failed) {
        errno = readErr;
        sys_error("can't read auth file ", path.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string expandHome(const char* path)
{
    if (path[0] != '~')
        return path;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + (path + 1);
}

bool lookupAuthFile(const std::string& path, const std::string& key, std::string& credential)
{
    int err = 0;
    FILE* in = openAuthFile(path, err);
    if (in == nullptr)
        return false;
    // A line beyond the bound ends the reading.
    std::string line;
    bool found = false;
    while (!found && readAuthLine(in, line) == LineRead::line) {
        if (std::strncmp(line.c_str(), key.c_str(), key.size()) == 0) {
            credential = line.c_str() + key.size();
            found = true;
        }
    }
    std::fclose(in);
    return found;
}

int rewriteAuthFile(const std::string& path, const std::string& key, const std::string& newLine)
{
    std::vector<std::string> lines;
    if (!keptLines(path, key, lines))
        return 1;
    lines.push_back(newLine);

    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";

    // Through a link the target is rewritten; owner-only, as it holds
    // credentials.
    FileReplacement file;
    if (!file.open(path, 0600) || !writeAll(file.fd(), text.data(), text.size())
        || fsync(file.fd()) != 0 || !file.commit())
        return sys_error("can't write auth file ", path.c_str());
    return 0;
}
