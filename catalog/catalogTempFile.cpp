// The temporary file of a catalogue, which receives fetched images and
// previews. Names in /tmp are predictable, so the catalogue creates its
// file exclusively, never through a link, and removes only what it made.
// A file it makes is registered before it exists, like the programs'
// temporaries, so that a signal ending the process removes it too; only
// the process that made it removes it, while the name still holds it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CatalogAccess.h"
#include "error.h"
#include "temporaryNames.h"

int AstroCatalog::count_ = 0;

namespace {

const char TMP_PREFIX[] = "/tmp/cat";

// Names tried before giving up when others exist already.
const int MAX_NAME_TRIES = 1000;

bool isGeneratedName(const std::string& name)
{
    return name.compare(0, sizeof TMP_PREFIX - 1, TMP_PREFIX) == 0;
}

// "/tmp/cat<pid><count>.fits"; the count moves on.
std::string nextTempName(int& count)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d%d.fits", TMP_PREFIX, static_cast<int>(getpid()), count);
    count++;
    return buf;
}

} // namespace

void AstroCatalog::newTempFile()
{
    if (!tmpfile_.empty() && !isGeneratedName(tmpfile_))
        return;
    tmpfile(nextTempName(count_).c_str());
}

void AstroCatalog::tmpfile(const char* name)
{
    discardTempFile();
    tmpfile_ = name != nullptr ? name : "";
}

void AstroCatalog::discardTempFile()
{
    if (tmpOwned_)
        removeTemporary(tmpfile_);
    tmpOwned_ = false;
}

// Creates the file of the current name exclusively, registered first; -1
// (errno set) when it cannot.
int AstroCatalog::createTempFile(int flags, mode_t mode)
{
    const int fd = makeTemporary(
        tmpfile_, [&] { return ::open(tmpfile_.c_str(), flags | O_CREAT | O_EXCL, mode); });
    tmpOwned_ = fd >= 0;
    return fd;
}

int AstroCatalog::openTempFile()
{
    const int flags = O_WRONLY | O_CLOEXEC;
    if (tmpfile_.empty())
        newTempFile();
    if (tmpOwned_) {
        // Made earlier by this catalogue under a name of the caller's.
        int fd = ::open(tmpfile_.c_str(), flags | O_TRUNC | O_NOFOLLOW);
        if (fd >= 0)
            return fd;
        unregisterTemporary(tmpfile_);
        tmpOwned_ = false;
    }
    if (!isGeneratedName(tmpfile_)) {
        int fd = createTempFile(flags, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = ::open(tmpfile_.c_str(), flags | O_TRUNC);
        if (fd < 0)
            sys_error("could not open file for writing: ", tmpfile_.c_str());
        return fd;
    }
    for (int i = 0; i < MAX_NAME_TRIES; ++i) {
        int fd = createTempFile(flags | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
        tmpfile_ = nextTempName(count_); // someone else's file: leave it alone
    }
    sys_error("could not open file for writing: ", tmpfile_.c_str());
    return -1;
}
