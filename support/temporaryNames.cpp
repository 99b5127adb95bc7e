#include "temporaryNames.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Every signal whose default action ends the process, SIGKILL aside.
std::vector<int> endingSignals()
{
    std::vector<int> signals = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
        SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
        SIGIO, SIGSYS};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

// A handful of outputs are open at once (quiran_cross holds three), and
// each open catalogue may hold a fetched file.
const int kSlots = 64;

// A name to remove and the folder it is in: the current folder (for a
// path), or a descriptor of the folder kept for this, so that the name goes
// even after the folder was renamed.
struct Entry {
    int folder;
    int given; // the folder's descriptor as the caller knows it
    std::string name;
};

std::atomic<Entry*> slots[kSlots];
// The process the names belong to: a child forked without exec shares the
// handlers and the slots, but its signals must not remove them.
std::atomic<pid_t> owner{0};

// Only async-signal-safe calls: unlinkat, then the default action again. A
// fault re-raised here ends the process when the handler returns. Entries
// taken here are never freed: the process ends.
void removeAndEnd(int signal)
{
    const int saved = errno;
    for (std::atomic<Entry*>& slot : slots) {
        if (getpid() != owner.load())
            break; // a forked child's signal
        const Entry* entry = slot.exchange(nullptr);
        if (entry != nullptr)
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
    static const std::vector<int> signals = endingSignals();
    struct sigaction handler { };
    handler.sa_handler = removeAndEnd;
    sigemptyset(&handler.sa_mask);
    for (int signal : signals)
        sigaddset(&handler.sa_mask, signal);
    for (int signal : signals) {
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
    owner = getpid();
    installHandlers();
    for (std::atomic<Entry*>& slot : slots) {
        Entry* empty = nullptr;
        if (slot.compare_exchange_strong(empty, entry))
            return true;
    }
    release(entry);
    return false;
}

void forget(int given, const std::string& name)
{
    for (std::atomic<Entry*>& slot : slots) {
        Entry* entry = slot.load();
        if (entry != nullptr && entry->given == given && entry->name == name
            && slot.compare_exchange_strong(entry, nullptr)) {
            release(entry);
            return;
        }
    }
}

} // namespace

bool registerTemporary(const std::string& path)
{
    return enter(new Entry{AT_FDCWD, AT_FDCWD, path});
}

void unregisterTemporary(const std::string& path)
{
    forget(AT_FDCWD, path);
}

bool registerTemporaryAt(int folder, const std::string& name)
{
    const int kept = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    return kept >= 0 && enter(new Entry{kept, folder, name});
}

void unregisterTemporaryAt(int folder, const std::string& name)
{
    forget(folder, name);
}
