/*
 * Keeps temporary file names in atomic slots that a signal handler can empty. registerTemporary
 * puts a heap copy of a name into a free slot, and unregisterTemporary frees it again. On an
 * ending signal, removeAndEnd unlinks each name still held, restores the default action and raises
 * the signal again. Handlers are installed once, and only for signals that still have their
 * default action.
 */
#include "temporaryNames.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace {

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// A handful of outputs are open at once (quiran_cross holds three).
const int kSlots = 16;
// Each slot is null or holds a heap copy of a name; exchange and compare-exchange keep the handler
// and unregisterTemporary from both taking the same name.
std::atomic<char*> slots[kSlots];

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals)
        sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls: unlink, then the default action again.
void removeAndEnd(int signal)
{
    for (std::atomic<char*>& slot : slots) {
        char* name = slot.exchange(nullptr);
        if (name != nullptr)
            unlink(name);
    }
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The raised signal stays pending until the handler returns and its mask is lifted, then ends
    // the program through the default action.
    raise(signal);
}

void installHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : kEndingSignals) {
        struct sigaction current { };
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL
            || (current.sa_flags & SA_SIGINFO) != 0)
            continue; // ignored or handled by someone else: leave it so
        struct sigaction handler { };
        handler.sa_handler = removeAndEnd;
        // Every ending signal is blocked while the handler runs, so a second one cannot break into
        // the unlinking loop.
        handler.sa_mask = endingSignals();
        sigaction(signal, &handler, nullptr);
    }
}

} // namespace

SignalHold::SignalHold()
{
    const sigset_t set = endingSignals();
    sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalHold::~SignalHold()
{
    sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

bool registerTemporary(const std::string& path)
{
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
