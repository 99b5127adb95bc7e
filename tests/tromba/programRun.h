// Runs a built program in a scratch installation and keeps what it printed.
#ifndef QUIRAN_TESTS_PROGRAM_RUN_H
#define QUIRAN_TESTS_PROGRAM_RUN_H

#include <string>
#include <vector>

struct ProgramResult {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// A temporary folder, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs program with args in folder cwd. quiranRoot becomes QUIRAN; nullptr
// leaves it unset.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const char* quiranRoot, const std::string& cwd);

void writeText(const std::string& path, const std::string& text);
// The whole file; fails the test when it cannot be read.
std::string readText(const std::string& path);
bool exists(const std::string& path);
// Names in folder, sorted.
std::vector<std::string> listFolder(const std::string& folder);

#endif
