#include "temporaryNames.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every signal whose default action ends the process, SIGKILL aside.
const std::vector<int>& endingSignals()
{
    static const std::vector<int> signals = [] {
        std::vector<int> all = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
            SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM,
            SIGPROF, SIGIO, SIGSYS};
#ifdef SIGSTKFLT
        all.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
        all.push_back(SIGPWR);
#endif
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            all.push_back(signal);
        return all;
    }();
    return signals;
}

sigset_t endingSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : endingSignals())
        sigaddset(&set, signal);
    return set;
}

// A handful of outputs are open at once (quiran_cross holds three), and
// each open catalogue may hold a fetched file.
const int kSlots = 64;

// A name to remove and the folder it is in: the current folder (for a
// path), or a descriptor of the folder kept for this, so that the name goes
// even after the folder was renamed. The identity of the file made is
// known only once it exists; until then nothing is removed.
struct Entry {
    int folder;
    int given; // the folder's descriptor as the caller knows it
    std::string name;
    pid_t maker;
    dev_t device = 0;
    ino_t inode = 0;
    std::atomic<bool> known{false};
};

std::atomic<Entry*> slots[kSlots];

// Async-signal-safe. A forked child holds copies of its parent's entries:
// they stay the parent's. The name alone proves nothing: a process of the
// same number in another pid namespace makes the same names.
bool holdsItsFile(const Entry& entry)
{
    if (entry.maker != getpid() || !entry.known.load(std::memory_order_acquire))
        return false;
    struct stat now;
    return fstatat(entry.folder, entry.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == entry.device && now.st_ino == entry.inode;
}

// Only async-signal-safe calls: fstatat and unlinkat, then the default
// action again. A fault re-raised here ends the process when the handler
// returns. Entries taken here are never freed: the process ends.
void removeAndEnd(int signal)
{
    const int saved = errno;
    for (std::atomic<Entry*>& slot : slots) {
        Entry* entry = slot.load();
        if (entry != nullptr && holdsItsFile(*entry)
            && slot.compare_exchange_strong(entry, nullptr))
            unlinkat(entry->folder, entry->name.c_str(), 0);
    }
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    errno = saved;
}

// Where a signal has its default action (again), the handler takes over.
void installHandlers()
{
    struct sigaction handler { };
    handler.sa_handler = removeAndEnd;
    handler.sa_mask = endingSignalSet();
    for (int signal : endingSignals()) {
        struct sigaction current { };
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL
            || (current.sa_flags & SA_SIGINFO) != 0)
            continue; // ignored or handled by someone else: leave it so
        sigaction(signal, &handler, nullptr);
    }
}

void release(Entry* entry)
{
    if (entry->folder != AT_FDCWD)
        close(entry->folder);
    delete entry;
}

// Puts entry in a free slot; false (entry released) when none is free.
bool enter(Entry* entry)
{
    installHandlers();
    for (std::atomic<Entry*>& slot : slots) {
        Entry* empty = nullptr;
        if (slot.compare_exchange_strong(empty, entry))
            return true;
    }
    release(entry);
    return false;
}

// Takes the entry out of its slot: the entry of given and name when entry
// is none. The entry taken, or none.
Entry* take(Entry* entry, int given, const std::string& name)
{
    for (std::atomic<Entry*>& slot : slots) {
        Entry* held = slot.load();
        if (held == nullptr
            || (entry != nullptr ? held != entry : held->given != given || held->name != name))
            continue;
        if (slot.compare_exchange_strong(held, nullptr))
            return held;
    }
    return nullptr;
}

void record(Entry& entry, int fd)
{
    struct stat made;
    if (fstat(fd, &made) != 0)
        return; // unknown: never removed
    entry.device = made.st_dev;
    entry.inode = made.st_ino;
    entry.known.store(true, std::memory_order_release);
}

int make(int kept, int given, const std::string& name, const std::function<int()>& create)
{
    Entry* entry = new Entry{kept, given, name, getpid()};
    if (!enter(entry)) {
        errno = EMFILE;
        return -1;
    }
    int fd = -1;
    {
        EndingSignalsHeld held;
        fd = create();
        if (fd >= 0)
            record(*entry, fd);
    }
    if (fd < 0) {
        const int saved = errno;
        if (take(entry, given, name) != nullptr)
            release(entry);
        errno = saved;
    }
    return fd;
}

void remove(int given, const std::string& name)
{
    // An ending signal between forgetting the name and removing the file
    // would leave the file behind.
    EndingSignalsHeld held;
    Entry* entry = take(nullptr, given, name);
    if (entry == nullptr)
        return;
    if (holdsItsFile(*entry))
        unlinkat(entry->folder, entry->name.c_str(), 0);
    release(entry);
}

void forget(int given, const std::string& name)
{
    Entry* entry = take(nullptr, given, name);
    if (entry != nullptr)
        release(entry);
}

} // namespace

EndingSignalsHeld::EndingSignalsHeld()
{
    const sigset_t ending = endingSignalSet();
    held_ = pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

EndingSignalsHeld::~EndingSignalsHeld()
{
    if (held_)
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int makeTemporary(const std::string& path, const std::function<int()>& create)
{
    return make(AT_FDCWD, AT_FDCWD, path, create);
}

int makeTemporaryAt(int folder, const std::string& name, const std::function<int()>& create)
{
    const int kept = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    return kept >= 0 ? make(kept, folder, name, create) : -1;
}

bool holdsOwnTemporaryAt(int folder, const std::string& name)
{
    for (std::atomic<Entry*>& slot : slots) {
        const Entry* entry = slot.load();
        if (entry != nullptr && entry->given == folder && entry->name == name)
            return holdsItsFile(*entry);
    }
    return false;
}

void removeTemporary(const std::string& path)
{
    remove(AT_FDCWD, path);
}

void removeTemporaryAt(int folder, const std::string& name)
{
    remove(folder, name);
}

void unregisterTemporary(const std::string& path)
{
    forget(AT_FDCWD, path);
}

void unregisterTemporaryAt(int folder, const std::string& name)
{
    forget(folder, name);
}
