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
#include <fstream>
#include <vector>

#include "error.h"
#include "fdIo.h"
#include "fileReplace.h"
#include "util.h"

namespace {

const size_t kLineMax = 1023;

// Every line of path not beginning with key; false after a report. A
// missing file has no lines.
bool keptLines(const std::string& path, const std::string& key, std::vector<std::string>& lines)
{
    errno = 0;
    std::ifstream in(path);
    if (!in) {
        if (errno == ENOENT)
            return true;
        sys_error("can't read auth file ", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line))
        if (!startsWith(line.c_str(), key.c_str()))
            lines.push_back(line);
    if (in.bad()) {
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

// Opens the auth file for reading when it is a regular file, without
// waiting on a FIFO: the stream, or null (reported when the file is no
// regular file).
static FILE* openAuthFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error("auth file is not a regular file: ", path.c_str());
        return nullptr;
    }
    FILE* in = fdopen(fd, "r");
    if (in == nullptr)
        close(fd);
    return in;
}

bool lookupAuthFile(const std::string& path, const std::string& key, std::string& credential)
{
    FILE* in = openAuthFile(path);
    if (in == nullptr)
        return false;
    // Room for the longest line, its line feed and the terminator: a line
    // that does not fit ends the reading, and no more of it is read.
    char line[kLineMax + 2];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, in) != nullptr) {
        size_t len = std::strlen(line);
        bool ended = len > 0 && line[len - 1] == '\n';
        if (ended)
            line[--len] = '\0';
        else if (len > kLineMax || !std::feof(in))
            break;
        if (std::strncmp(line, key.c_str(), key.size()) == 0) {
            credential = line + key.size();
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
