#include "OutputFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Permissions a plain fopen would have given the file.
mode_t creationMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string& path)
{
    discard();
    path_ = path;
    // A pipe or device has no contents to keep whole, and renaming over it
    // would replace the node itself (/dev/null, for root): write through it.
    struct stat target;
    if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        stream_ = std::fopen(path.c_str(), "w");
        return stream_ != nullptr;
    }
    std::string pattern = path + ".tmpXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    temporary_ = name.data();
    if (fchmod(fd, creationMode()) != 0 || (stream_ = fdopen(fd, "w")) == nullptr) {
        const int saved = errno;
        close(fd);
        unlink(temporary_.c_str());
        temporary_.clear();
        errno = saved;
        return false;
    }
    return true;
}

bool OutputFile::commit()
{
    if (stream_ == nullptr)
        return false;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (temporary_.empty())
        return written && closed; // written through
    if (!written || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int saved = errno;
        unlink(temporary_.c_str());
        temporary_.clear();
        errno = saved;
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputFile::discard()
{
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}
