// A temporary QUIRAN tree (config/, LOGS/) in which the program is run, and
// comparisons of its text output with expected text.
#ifndef QUIRAN_TEST_RUN_TREE_H
#define QUIRAN_TEST_RUN_TREE_H

#include "programRun.h"

#include <string>
#include <vector>

class RunTree {
public:
    RunTree();

    const std::string& root() const { return dir_.path(); }
    std::string path(const std::string& relative) const { return dir_ / relative; }

    // Writes a file under the tree, creating its folders.
    void write(const std::string& relative, const std::string& text) const;
    void makeFolder(const std::string& relative) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Names of the entries of a folder of the tree, sorted.
    std::vector<std::string> list(const std::string& relative) const;

private:
    ScratchDir dir_;
};

enum class Quiran { Set, Unset };

// Runs the program with the arguments (program name not included), QUIRAN
// set to the tree's root unless told otherwise.
RunResult runProgram(const RunTree& tree, const std::vector<std::string>& args,
                     Quiran quiran = Quiran::Set);

// Placeholders in expected text: a creation time ("%Y-%m-%dT%H:%M:%S") and a
// log stamp ("%d-%m-%Y %H:%M:%S").
extern const char* const kCreationTime;
extern const char* const kStamp;

// Compares line by line; a line holding a placeholder matches by pattern.
// Returns an empty text when they agree, else a description of the first
// difference.
std::string differences(const std::string& actual, const std::string& expected);

#endif
