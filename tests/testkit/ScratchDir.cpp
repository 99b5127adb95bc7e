/*
 * Makes a fresh folder with mkdtemp, which fills in the Xs of pattern in place, and gives it the
 * asked mode. The destructor removes the whole tree. write and entries build on the file helpers
 * of programRun.h.
 */
#include "ScratchDir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "programRun.h"

ScratchDir::ScratchDir(mode_t mode)
{
    char pattern[] = "/tmp/quiran_testXXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (chmod(path_.c_str(), mode) != 0)
        throw std::runtime_error("chmod failed on " + path_);
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& text) const
{
    writeText(*this / name, text);
    return *this / name;
}

std::vector<std::string> ScratchDir::entries() const
{
    return listFolder(path_);
}
