// A fresh folder under /tmp, removed with everything in it on destruction.
#ifndef QUIRAN_TESTKIT_SCRATCH_DIR_H
#define QUIRAN_TESTKIT_SCRATCH_DIR_H

#include <sys/types.h>

#include <string>
#include <vector>

class ScratchDir {
public:
    // mode: the folder's access bits; 0755 lets any user enter and read it.
    explicit ScratchDir(mode_t mode = 0700);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Writes the file name in the folder with text; gives its path.
    std::string write(const std::string& name, const std::string& text) const;
    // Names of the folder's entries (not recursive), sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

#endif
