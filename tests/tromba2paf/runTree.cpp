/*
 * Gives each test a fresh folder tree under /tmp, runs the QUIRAN_BIN program in it and compares
 * its output line by line. RunTree creates the root with config and LOGS folders, resolves
 * relative names under it, and deletes the whole tree when destroyed. runProgram sends the child's
 * stdout and stderr to files in the tree, reads them back and removes them. differences names the
 * first line that differs, and an expected line holding a placeholder is matched as a regex.
 */
#include "runTree.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <algorithm>
#include <dirent.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Placeholders that may appear in expected text; lineMatches swaps each for a timestamp pattern
// before matching.
const char* const kCreationTime = "@CREATION_TIME@";
const char* const kStamp = "@STAMP@";

namespace {

// nftw callback; a nonzero return stops the walk, and FTW_DEPTH delivers children before their
// folder, so each folder is empty when removed.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

void makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // A final line without a newline gets a marker, so "x" and "x\n" compare as different.
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string escaped(const std::string& text)
{
    // Extended-regex special characters are escaped so the expected text matches literally; '@' is
    // not escaped, so placeholders survive for replacement.
    static const std::string special = "\\^$.|?*+()[]{}";
    std::string out;
    for (char c : text) {
        if (special.find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

bool lineMatches(const std::string& actual, const std::string& expected)
{
    // Lines without any placeholder are compared exactly, with no regex built.
    if (expected.find('@') == std::string::npos) return actual == expected;
    std::string pattern = escaped(expected);
    const std::pair<std::string, std::string> holders[] = {
        {kCreationTime, "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"},
        {kStamp, "[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}"},
    };
    // Each search resumes after the inserted pattern, so replaced text is never scanned again.
    for (const auto& holder : holders)
        for (size_t at = pattern.find(holder.first); at != std::string::npos;
             at = pattern.find(holder.first, at + holder.second.size()))
            pattern.replace(at, holder.first.size(), holder.second);
    return std::regex_match(actual, std::regex(pattern, std::regex::extended));
}

} // namespace

RunTree::RunTree()
{
    char pattern[] = "/tmp/tromba2pafXXXXXX";
    // mkdtemp overwrites the XXXXXX in the array, which is then copied into root_.
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    makeFolder("config");
    makeFolder("LOGS");
}

// FTW_PHYS keeps symbolic links from being followed out of the tree; 16 caps the descriptors nftw
// holds open.
RunTree::~RunTree() { nftw(root_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

void RunTree::makeFolder(const std::string& relative) const { makeFolders(path(relative)); }

void RunTree::write(const std::string& relative, const std::string& text) const
{
    const std::string full = path(relative);
    // The parent folders are made first, so writing a nested path needs no earlier makeFolder
    // call.
    makeFolders(full.substr(0, full.rfind('/')));
    std::ofstream out(full, std::ios::binary);
    out << text;
}

std::string RunTree::read(const std::string& relative) const { return readAll(path(relative)); }

bool RunTree::exists(const std::string& relative) const
{
    return access(path(relative).c_str(), F_OK) == 0;
}

std::vector<std::string> RunTree::list(const std::string& relative) const
{
    std::vector<std::string> names;
    DIR* dir = opendir(path(relative).c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir gives no set order; sorting keeps results comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

RunResult runProgram(const RunTree& tree, const std::vector<std::string>& args, Quiran quiran)
{
    const std::string outPath = tree.path("stdout.txt");
    const std::string errPath = tree.path("stderr.txt");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QUIRAN_BIN));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit code 126 marks a failed redirect and 127 a failed execv, so the two can be told
        // apart.
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        if (quiran == Quiran::Set)
            setenv("QUIRAN", tree.root().c_str(), 1);
        else
            unsetenv("QUIRAN");
        execv(QUIRAN_BIN, argv.data());
        _exit(127);
    }
    RunResult result;
    int status = 0;
    // status is set only on a normal exit; a child ended by a signal leaves RunResult's default
    // status.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = readAll(outPath);
    result.err = readAll(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

std::string differences(const std::string& actual, const std::string& expected)
{
    const std::vector<std::string> a = splitLines(actual);
    const std::vector<std::string> e = splitLines(expected);
    for (size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
        const std::string got = i < a.size() ? a[i] : "<missing>";
        const std::string want = i < e.size() ? e[i] : "<missing>";
        // When one side has more lines, the first extra line is reported against "<missing>". An
        // empty result means every line matched.
        if (i >= a.size() || i >= e.size() || !lineMatches(got, want))
            return "line " + std::to_string(i + 1) + ": got [" + got + "], expected [" + want + "]";
    }
    return std::string();
}
