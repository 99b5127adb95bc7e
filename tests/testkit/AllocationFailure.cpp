// The counting allocator behind AllocationFailure.h. State is per thread,
// so a server thread of the test allocates as usual while the test thread
// is armed.
#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define QUIRAN_HAVE_STACK_TRACE 1
#endif
#endif

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* ptr, size_t size);
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_realloc(void* ptr, size_t size);
}

namespace {

struct Injection {
    bool armed;
    bool persistent;
    bool fired;
    bool trace; // print where each refused allocation was asked for
    long failAt;
    long count;
};

thread_local Injection injection = {false, false, false, false, 0, 0};

void printStack()
{
#if defined(QUIRAN_HAVE_STACK_TRACE) && defined(__SANITIZE_ADDRESS__)
    __sanitizer_print_stack_trace();
#endif
}

// Counts one allocation; true when it is to fail.
bool refuse()
{
    Injection& s = injection;
    if (!s.armed)
        return false;
    ++s.count;
    if (s.count == s.failAt || (s.persistent && s.count > s.failAt)) {
        s.fired = true;
        if (s.trace)
            printStack();
        return true;
    }
    return false;
}

void* allocate(size_t size)
{
    if (refuse())
        return nullptr;
    return __real_malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(size_t size)
{
    void* p = allocate(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

} // namespace

AllocationFailure::AllocationFailure(long n, bool persistent)
{
    // QUIRAN_ALLOC_FAIL_TRACE set: the sanitizer build prints the stack of
    // every refused allocation, to find the path a failure took.
    bool trace = std::getenv("QUIRAN_ALLOC_FAIL_TRACE") != nullptr;
    injection = {true, persistent, false, trace, n, 0};
}

AllocationFailure::~AllocationFailure()
{
    injection.armed = false;
}

bool AllocationFailure::fired() const
{
    return injection.fired;
}

long AllocationFailure::count() const
{
    return injection.count;
}

long sweepAllocationFailures(const std::function<void()>& call,
    const std::function<void(long n, bool failed)>& check, bool persistent, long maxRuns)
{
    for (long n = 1; n <= maxRuns; ++n) {
        long count;
        bool fired;
        {
            AllocationFailure failure(n, persistent);
            call();
            fired = failure.fired();
            count = failure.count();
        }
        check(n, fired);
        if (!fired)
            return count;
    }
    return -1;
}

extern "C" void* __wrap_malloc(size_t size)
{
    return refuse() ? nullptr : __real_malloc(size);
}

extern "C" void* __wrap_calloc(size_t count, size_t size)
{
    return refuse() ? nullptr : __real_calloc(count, size);
}

extern "C" void* __wrap_realloc(void* ptr, size_t size)
{
    // realloc(p, 0) frees; only a request for memory can fail.
    if (size != 0 && refuse())
        return nullptr;
    return __real_realloc(ptr, size);
}

// Replaced operator new and delete. Deletion must match: memory from these
// forms is malloc's, and a sanitizer checks that free releases it.
void* operator new(size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
