#include "temporaryInPlace.h"

#include "temporaryNames.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::function<void(PutStep, int, const std::string&)> stepHook;
std::atomic<bool> plainOnly{false};

// How one try to put the temporary in place ended.
enum class Put {
    done,
    failed, // errno set
    again, // the target came or went meanwhile
    plain, // the file system renames only plainly
};

bool holds(int folder, const std::string& name, const struct stat& file)
{
    struct stat now;
    return fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == file.st_dev && now.st_ino == file.st_ino;
}

void reached(PutStep step, int folder, const std::string& name)
{
    if (stepHook)
        stepHook(step, folder, name);
}

int renameWith(int folder, const std::string& from, const std::string& to, unsigned flags)
{
    if (plainOnly) {
        errno = EINVAL;
        return -1;
    }
    return renameat2(folder, from.c_str(), folder, to.c_str(), flags);
}

Put failure()
{
    return errno == EINVAL || errno == ENOSYS ? Put::plain : Put::failed;
}

// The old file, which the exchange left under the temporary's name, goes
// as a rename over it would have removed it. A file renamed onto that name
// meanwhile would go in its place, had it been removed there after a look:
// it is moved first into a folder of this process's own, where nothing
// renamed onto the name follows, and removed there only when it is the file
// that stood at the target; any other file goes back. Where it cannot be
// moved so, it is removed after a look, as a signal removes a temporary.
void removeOld(int folder, const std::string& name, const struct stat& old)
{
    const std::string aside = name + ".old";
    const std::string moved = aside + "/old";
    const bool madeAside = mkdirat(folder, aside.c_str(), 0700) == 0;
    if (madeAside
        && renameat2(folder, name.c_str(), folder, moved.c_str(), RENAME_NOREPLACE) == 0) {
        reached(PutStep::setAside, folder, name);
        if (holds(folder, moved, old))
            unlinkat(folder, moved.c_str(), 0);
        else
            renameat2(folder, moved.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
    } else if (holds(folder, name, old)) {
        unlinkat(folder, name.c_str(), 0);
    }
    if (madeAside)
        unlinkat(folder, aside.c_str(), AT_REMOVEDIR);
}

// The target held old when last looked at.
Put exchange(int folder, const std::string& name, const std::string& target,
    const struct stat& made, const struct stat& old)
{
    if (renameWith(folder, name, target, RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (error == ENOENT && holds(folder, name, made))
            return Put::again; // the target went meanwhile
        errno = error;
        return failure();
    }
    reached(PutStep::moved, folder, name);
    if (!holds(folder, target, made)) {
        // Another file had taken the temporary's name: each goes back.
        renameWith(folder, name, target, RENAME_EXCHANGE);
        errno = ESTALE;
        return Put::failed;
    }
    removeOld(folder, name, old);
    return Put::done;
}

Put renameToNew(
    int folder, const std::string& name, const std::string& target, const struct stat& made)
{
    if (renameWith(folder, name, target, RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? Put::again : failure();
    reached(PutStep::moved, folder, name);
    if (!holds(folder, target, made)) {
        // Not removed, nor left where no file was: it goes back.
        renameWith(folder, target, name, RENAME_NOREPLACE);
        errno = ESTALE;
        return Put::failed;
    }
    return Put::done;
}

// Where the file system knows no better, a file that took the
// temporary's name is at least reported.
Put renamePlainly(
    int folder, const std::string& name, const std::string& target, const struct stat& made)
{
    if (renameat(folder, name.c_str(), folder, target.c_str()) != 0)
        return Put::failed;
    reached(PutStep::moved, folder, name);
    if (!holds(folder, target, made)) {
        errno = ESTALE;
        return Put::failed;
    }
    return Put::done;
}

Put put(int folder, const std::string& name, const std::string& target, const struct stat& made)
{
    Put done = Put::again;
    for (int attempt = 0; done == Put::again && attempt < 3; ++attempt) {
        struct stat old;
        if (fstatat(folder, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0)
            done = exchange(folder, name, target, made, old);
        else if (errno == ENOENT)
            done = renameToNew(folder, name, target, made);
        else
            done = Put::failed;
    }
    return done == Put::plain ? renamePlainly(folder, name, target, made) : done;
}

} // namespace

bool putTemporaryInPlaceAt(int folder, const std::string& name, int fd, const std::string& target)
{
    // The file made is known by the descriptor it was made with, never by
    // what its name holds.
    struct stat made;
    if (fstat(fd, &made) != 0)
        return false;
    if (!holdsOwnTemporaryAt(folder, name) || !holds(folder, name, made)) {
        errno = ESTALE;
        return false;
    }
    reached(PutStep::checked, folder, name);
    Put done = Put::failed;
    {
        // Between the steps, a signal would leave the old file under the
        // temporary's name, or another file in place.
        EndingSignalsHeld held;
        done = put(folder, name, target, made);
    }
    if (done != Put::done) {
        const int error = errno;
        errno = error == ENOENT && !holds(folder, name, made) ? ESTALE : error;
        return false;
    }
    unregisterTemporaryAt(folder, name);
    return true;
}

void onPuttingInPlaceForTesting(
    std::function<void(PutStep step, int folder, const std::string& name)> hook)
{
    stepHook = std::move(hook);
}

void usePlainRenamesForTesting(bool plain)
{
    plainOnly = plain;
}
