// The auth file of the HTTP client.
#include "authFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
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

bool lookupAuthFile(const std::string& path, const std::string& key, std::string& credential)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kLineMax)
            return false;
        if (startsWith(line.c_str(), key.c_str())) {
            credential = line.substr(key.size());
            return true;
        }
    }
    return false;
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
