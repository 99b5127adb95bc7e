// A temporary QUIRAN tree (config/, LOGS/) in which the program is run.
#ifndef QUIRAN_TEST_RUN_TREE_H
#define QUIRAN_TEST_RUN_TREE_H

#include "programRun.h"
#include "textCompare.h"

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
RunResult runProgram(
    const RunTree& tree, const std::vector<std::string>& args, Quiran quiran = Quiran::Set);

#endif
