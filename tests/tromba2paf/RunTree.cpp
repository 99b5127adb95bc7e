/*
 * Builds a scratch `QUIRAN` tree and resolves every file helper's relative path inside it.
 * `runProgram` then runs `quiran_tromba2paf` with the tree root passed on, or nothing passed when
 * `Quiran::Unset` is given.
 */
#include "RunTree.h"

#include <filesystem>

RunTree::RunTree()
{
    makeFolder("config");
    makeFolder("LOGS");
}

void RunTree::makeFolder(const std::string& relative) const
{
    std::filesystem::create_directories(path(relative));
}

void RunTree::write(const std::string& relative, const std::string& text) const
{
    const std::string full = path(relative);
    // The full path always contains '/', so this creates the parent folders. A bare name's parent
    // is the root itself.
    std::filesystem::create_directories(full.substr(0, full.rfind('/')));
    writeText(full, text);
}

std::string RunTree::read(const std::string& relative) const
{
    return readText(path(relative));
}

bool RunTree::exists(const std::string& relative) const
{
    return fileExists(path(relative));
}

std::vector<std::string> RunTree::list(const std::string& relative) const
{
    return listFolder(path(relative));
}

RunResult runProgram(const RunTree& tree, const std::vector<std::string>& args, Quiran quiran)
{
    // Passing `nullptr` leaves `QUIRAN` unset.
    return runProgram(programPath("quiran_tromba2paf"), args,
        quiran == Quiran::Set ? tree.root().c_str() : nullptr);
}
