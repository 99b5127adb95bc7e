/*
 * Test helpers that run a built program in a child process with its own environment and folder,
 * capture its output in temporary files, read, write and list files, and remove scratch folders
 * recursively.
 */
#include "programRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ScratchDir::ScratchDir()
{
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/tromba_testXXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

ScratchDir::~ScratchDir()
{
    // FTW_DEPTH visits a folder's contents before the folder, so each remove finds it empty;
    // FTW_PHYS removes symbolic links instead of following them.
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const char* quiranRoot, const std::string& cwd)
{
    char outName[] = "/tmp/tromba_outXXXXXX";
    char errName[] = "/tmp/tromba_errXXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);

    std::vector<std::string> env;
    // Every inherited QUIRAN entry is dropped, so the child sees only the one given, or none for
    // nullptr.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "QUIRAN=", 7) != 0) env.emplace_back(*e);
    if (quiranRoot != nullptr) env.push_back(std::string("QUIRAN=") + quiranRoot);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    const pid_t pid = fork();
    // In the child, a failed chdir or execve ends with status 127, which the caller sees as an
    // ordinary exit status.
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(outFd);
    close(errFd);

    ProgramResult result;
    // A child ended by a signal reports -1.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readText(outName);
    result.err = readText(errName);
    unlink(outName);
    unlink(errName);
    return result;
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) ADD_FAILURE() << "cannot write " << path;
}

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return std::string();
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A missing or unreadable folder gives an empty list; sorting makes the result independent of
    // directory order.
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
