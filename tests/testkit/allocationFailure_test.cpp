// The allocation-failure injection itself: which allocation fails, for
// every allocation form the libraries use, and only in the armed thread.
#include "AllocationFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Allocates once in the given form; true when it succeeded.
using Allocation = bool (*)();

bool byNew()
{
    try {
        delete new int(1);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool byNothrowNew()
{
    int* p = new (std::nothrow) int[4];
    delete[] p;
    return p != nullptr;
}

bool byMalloc()
{
    void* p = std::malloc(16);
    std::free(p);
    return p != nullptr;
}

bool byCalloc()
{
    void* p = std::calloc(4, 4);
    std::free(p);
    return p != nullptr;
}

bool byRealloc()
{
    // The first realloc allocates, like malloc.
    void* p = std::realloc(nullptr, 16);
    std::free(p);
    return p != nullptr;
}

TEST(AllocationFailure, EveryFormFailsWhenItsTurnComes)
{
    // Each form gets a fresh AllocationFailure(2). The first allocation succeeds and the second
    // fails. The third succeeds again because the failure is not persistent, and count shows all
    // three were seen.
    for (Allocation allocation : {byNew, byNothrowNew, byMalloc, byCalloc, byRealloc}) {
        AllocationFailure failure(2);
        EXPECT_TRUE(allocation());
        EXPECT_FALSE(failure.fired());
        EXPECT_FALSE(allocation());
        EXPECT_TRUE(failure.fired());
        EXPECT_TRUE(allocation()) << "not persistent";
        EXPECT_EQ(failure.count(), 3);
    }
}

TEST(AllocationFailure, PersistentFailsEveryLaterAllocation)
{
    // When armed as persistent from the first allocation, that allocation and every later one
    // fail, whatever their form.
    AllocationFailure failure(1, true);
    EXPECT_FALSE(byMalloc());
    EXPECT_FALSE(byNew());
    EXPECT_FALSE(byCalloc());
}

TEST(AllocationFailure, DisarmedOnDestructionAndInOtherThreads)
{
    {
        // The thread is started before arming: starting one allocates.
        std::atomic<bool> go(false);
        bool otherThread = false;
        std::thread other([&] {
            while (!go)
                std::this_thread::yield();
            otherThread = byMalloc() && byNew();
        });
        // Armed only after the other thread exists and while it spins. That thread's allocations
        // must still succeed and leave fired false, because only the arming thread is counted.
        AllocationFailure failure(1, true);
        go = true;
        other.join();
        EXPECT_TRUE(otherThread);
        EXPECT_FALSE(failure.fired());
    }
    // Once the failure is destroyed at the end of the scope, this thread allocates normally again.
    EXPECT_TRUE(byMalloc());
    EXPECT_TRUE(byNew());
}

TEST(AllocationFailure, SweepFailsEachAllocationInTurn)
{
    std::vector<long> failedAt;
    std::vector<long> succeeded;
    int ok = 0;
    // The body allocates three times, and the sweep runs it with each allocation failing in turn.
    // Runs 1 to 3 each lose one allocation, so ok is 2. Run 4 finds nothing to fail and all three
    // succeed. The total returned is the 3 allocations.
    long total = sweepAllocationFailures([&] { ok = byMalloc() + byNew() + byCalloc(); },
        [&](long n, bool failed) {
            if (failed && ok == 2)
                failedAt.push_back(n);
            if (!failed && ok == 3)
                succeeded.push_back(n);
        });
    EXPECT_EQ(total, 3);
    EXPECT_EQ(failedAt, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(succeeded, (std::vector<long>{4}));
}

} // namespace
