// Allocation-failure injection for tests, in the manner of a counting
// allocator: while armed in a thread, that thread's allocations are counted
// and the n-th one fails (and, when persistent, every one after it).
//
// A test executable opts in by linking quiranAllocFail. It replaces the
// global operator new and delete (every form but the aligned ones) and wraps
// the malloc, calloc and realloc calls of everything linked statically into
// the executable (the project's libraries included); other threads and
// unarmed periods allocate as usual. It works with and without the
// sanitizers: the real allocations still go through the sanitizer's
// allocator, and its leak check at exit sees what a failure path left.
//
// The libraries are reached through what they call: operator new (directly
// or through the standard containers and strings), new (std::nothrow), and
// malloc, calloc and realloc.
#ifndef QUIRAN_TESTKIT_ALLOCATION_FAILURE_H
#define QUIRAN_TESTKIT_ALLOCATION_FAILURE_H

#include <functional>

// Arms the injection in this thread for its lifetime: the n-th allocation
// from now (n counted from 1) fails. Not nested.
class AllocationFailure {
public:
    explicit AllocationFailure(long n, bool persistent = false);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // An allocation was refused.
    bool fired() const;
    // Allocations asked for since arming, refused ones included.
    long count() const;
};

// Runs call once for n = 1, 2, ... with the n-th allocation that call makes
// failing (and every later one when persistent), then check, not armed,
// with n and whether an allocation failed; stops after the first run in
// which none failed. Returns the number of allocations of that run, or -1
// when maxRuns runs ended the sweep.
long sweepAllocationFailures(const std::function<void()>& call,
    const std::function<void(long n, bool failed)>& check, bool persistent = false,
    long maxRuns = 100000);

#endif
