// Runs a built program in a scratch folder and collects what it printed.
#ifndef QUIRAN_OBJTOOLS_PROGRAM_RUN_H
#define QUIRAN_OBJTOOLS_PROGRAM_RUN_H

#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its
// contents on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries of the folder (not recursive), sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out, err;
};

// Runs program with args; QUIRAN is set to quiran, or removed from the
// environment when quiran is null.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const char* quiran = nullptr);

void writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);
bool fileExists(const std::string& path);

#endif
