/*
 * Writes an output through a temporary file made by mkstemp beside the target, which commit
 * renames over the target. discard, also run by the destructor, closes and unlinks the temporary
 * whenever it has not been renamed.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Permissions a plain fopen would have given the file.
mode_t createMode()
{
    // The umask can only be read by setting it, so it is set to 0 and at once restored.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::create()
{
    std::vector<char> name(path_.begin(), path_.end());
    const std::string suffix = ".XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    temp_ = name.data();
    // mkstemp creates the file with mode 0600; fchmod gives it the permissions that fopen would
    // have given under the current umask.
    if (fchmod(fd, createMode()) != 0 || !(file_ = fdopen(fd, "w"))) {
        const int saved = errno;
        close(fd);
        unlink(temp_.c_str());
        temp_.clear();
        errno = saved;
        return false;
    }
    return true;
}

bool OutputFile::commit()
{
    if (!file_)
        return false;
    // The stream error flag is read before fclose; a failure at either step, or in the rename,
    // removes the temporary.
    const bool written = !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed || std::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int saved = errno;
        discard();
        errno = saved;
        return false;
    }
    temp_.clear();
    return true;
}

void OutputFile::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}
