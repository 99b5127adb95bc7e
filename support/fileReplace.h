// Replacing a file as a whole. The name is followed through symbolic links
// to the file it names (the target; a dangling link names the file it
// points to, which the replacement creates); the new text goes to a
// temporary file in the target's folder, and commit() puts it in place of
// the target in one step (temporaryInPlace.h), so readers see the old file
// or the new one, never a mix:
// - the target keeps its mode (and owner, where the user may keep it); a
//   new file gets 0666 less the umask, unless a mode is given;
// - a file with further hard links is replaced under its given name only:
//   the other names keep the old text;
// - a writable file in a folder that refuses new entries, or that the
//   folder's sticky bit keeps from being renamed over (another user's file
//   in /tmp), is written over in place, from a temporary file elsewhere, at
//   commit: not atomically;
// - a name that stands for one of the descriptors the process was given
//   (givenDescriptors.h: /dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link
//   to one) is written through that descriptor, sharing its offset and its
//   append mode, whatever it leads to; one open for reading only is refused
//   (EBADF). A name of any other descriptor of the process, or one not
//   spelt as the system spells it (/dev/fd/01), is refused (ENOENT);
// - a name that leads to another process's descriptor is written as the
//   file that descriptor holds; one on a file without a name (deleted, or
//   in memory) is refused (ENOENT): its link's text is no path;
// - a name that leads to a pipe or device is written through, and one that
//   leads to a stream socket is connected to and written through.
// A file the user could not open for writing is refused, as opening it
// would be. Dropped without commit, the temporary goes and the target is
// left as it was. The temporary has no name until commit where the system
// allows it, and a short one of its own otherwise; it is made and renamed
// relative to a descriptor of the target's folder, so any name within the
// system's limit can be replaced. A named temporary is registered before
// it exists and removed by any signal that ends the process, SIGKILL aside,
// from its folder's descriptor: also after the folder was renamed. It is
// removed (by a signal or when dropped) only by the process that made it,
// and only while its name still holds the file made: a forked child leaves
// its parent's, and a file renamed onto its name, even while it is put in
// place, stays and is not committed (ESTALE).
#ifndef QUIRAN_FILE_REPLACE_H
#define QUIRAN_FILE_REPLACE_H

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

class FileReplacement {
public:
    // For open(): keep an existing file's mode.
    static const mode_t kKeepMode = static_cast<mode_t>(-1);

    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Starts the replacement of the file path names; mode, when given, is
    // the access mode of the result. False (errno set) when it cannot start
    // or the file may not be written.
    bool open(const std::string& path, mode_t mode = kKeepMode);
    // Where the new text is written, from offset 0; owned by this object.
    int fd() const { return fd_; }
    // The file replaced: path with its symbolic links followed.
    const std::string& target() const { return target_; }

    // Makes the text written to fd() ready to be put in place (its mode,
    // owner and a name beside the target) without touching the target;
    // false (errno set) when that fails. Several outputs that must all be
    // written prepare each before any is committed.
    bool prepare();
    // Puts the text written to fd() in place, preparing it first when that
    // was not done; false (errno set) when that fails, the target then being
    // left as it was (except when written in place).
    bool commit();
    // Drops the new text (also done by the destructor).
    void discard();

private:
    enum class Way { none, rename, copyOver, through };

    bool start(const std::string& path, mode_t mode);
    bool openThrough(const std::string& path, const struct stat& node);
    bool openDescriptor(const std::string& path, int own);
    bool startCopyOver();
    bool createTemporary(int folder, mode_t creation, bool canLink);
    template <typename Make> bool makeNamed(int folder, Make make);
    bool nameTemporary();
    bool copyOver();
    bool keepIdentity();

    std::string target_;
    std::string base_; // the target's name in it
    int folder_ = -1; // the target's folder, where the names below are
    int scratch_ = -1; // the folder of a temporary copied over the target
    std::string temporary_; // the named temporary, in folder_ or scratch_
    int fd_ = -1;
    Way way_ = Way::none;
    mode_t mode_ = kKeepMode;
    bool hadFile_ = false;
    bool prepared_ = false;
    struct Old {
        mode_t mode;
        uid_t uid;
        gid_t gid;
    } old_{};
};

// For tests only: true makes every temporary a named one, as on a system
// without unnamed temporary files.
void useNamedTemporariesForTesting(bool named);

#endif
