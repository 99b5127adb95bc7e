#include "givenDescriptors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <vector>

namespace {

bool taken = false;
std::vector<int> given; // sorted

bool isOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

// The numbers listed in /proc/self/fd, less the listing's own descriptor;
// false when it cannot be read.
bool listOpen(std::vector<int>& open)
{
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return false;
    const int own = dirfd(folder);
    const dirent* entry = nullptr;
    for (;;) {
        errno = 0;
        entry = readdir(folder);
        if (entry == nullptr)
            break;
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && fd != own)
            open.push_back(static_cast<int>(fd));
    }
    // A failed read is no end of the listing.
    const bool complete = errno == 0;
    closedir(folder);
    return complete;
}

// Most numbers asked one by one when the listing cannot be read.
const rlim_t kMostProbed = 1 << 20;

// Every number below the descriptor limit, asked one by one.
void probeOpen(std::vector<int>& open)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t end = std::min(limit.rlim_cur, kMostProbed);
    for (rlim_t fd = 0; fd < end; ++fd)
        if (isOpen(static_cast<int>(fd)))
            open.push_back(static_cast<int>(fd));
}

} // namespace

void takeGivenDescriptors()
{
    given.clear();
    if (!listOpen(given)) {
        given.clear();
        probeOpen(given);
    }
    std::sort(given.begin(), given.end());
    taken = true;
}

bool isGivenDescriptor(int fd)
{
    if (fd < 0 || !isOpen(fd))
        return false;
    return !taken || std::binary_search(given.begin(), given.end(), fd);
}
