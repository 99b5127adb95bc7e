/*
 * Implements the helpers the program tests use. ScratchDir makes a unique folder under the
 * temporary folder and removes it with its contents on destruction. runProgram forks a child,
 * redirects its stdout and stderr to temporary files, sets or removes QUIRAN in the child only,
 * and execs the program. The parent then waits, collects the exit status and both captured texts,
 * and deletes the capture files.
 */
#include "programRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable buffer.
    std::string pattern = (fs::temp_directory_path() / "objtoolsXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::entries() const
{
    std::vector<std::string> names;
    // directory_iterator gives no defined order, hence the sort.
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void writeText(const std::string& path, const std::string& text)
{
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path)
{
    return fs::exists(path);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const char* quiran)
{
    // Both capture files are created before the fork so parent and child share the descriptors.
    char outName[] = "/tmp/objtools-outXXXXXX";
    char errName[] = "/tmp/objtools-errXXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");

    // execv needs a null-terminated array. The pointers come from program and args, which outlive
    // the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // Only the child's descriptors are changed, so the parent's output stays where it was.
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        if (quiran) setenv("QUIRAN", quiran, 1);
        else unsetenv("QUIRAN");
        // execv does not search PATH, so program must be a path to the file.
        execv(program.c_str(), argv.data());
        // Reached only if execv fails. _exit skips atexit handlers and does not flush stdio
        // buffers copied from the parent.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(outFd);
    close(errFd);

    RunResult result;
    // A killed or stopped child gives -1, and a failed exec gives 127.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readText(outName);
    result.err = readText(errName);
    unlink(outName);
    unlink(errName);
    return result;
}
