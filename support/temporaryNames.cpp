#include "temporaryNames.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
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
std::atomic<char*> slots[kSlots];
// The process the names belong to: a child forked without exec shares the
// handlers and the slots, but its signals must not remove them.
std::atomic<pid_t> owner{0};

// Only async-signal-safe calls: unlink, then the default action again. A
// fault re-raised here ends the process when the handler returns.
void removeAndEnd(int signal)
{
    const int saved = errno;
    for (std::atomic<char*>& slot : slots) {
        if (getpid() != owner.load())
            break; // a forked child's signal
        char* name = slot.exchange(nullptr);
        if (name != nullptr)
            unlink(name);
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

} // namespace

bool registerTemporary(const std::string& path)
{
    owner = getpid();
    installHandlers();
    char* copy = new char[path.size() + 1];
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (std::atomic<char*>& slot : slots) {
        char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, copy))
            return true;
    }
    delete[] copy;
    return false;
}

void unregisterTemporary(const std::string& path)
{
    for (std::atomic<char*>& slot : slots) {
        char* name = slot.load();
        if (name != nullptr && path == name && slot.compare_exchange_strong(name, nullptr)) {
            delete[] name;
            return;
        }
    }
}
