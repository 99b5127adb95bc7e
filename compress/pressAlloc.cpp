// Large blocks of the library: image and coefficient arrays of tens of
// megabytes, every page of which is written once. Taken in whole huge pages
// where the system offers them: a page fault per 2 MiB instead of one per
// 4 KiB, which on a virtual machine costs as much as the coding itself.
#include <sys/mman.h>

#include <cstdlib>

#include "press.h"

namespace {

const size_t kHugePage = size_t(2) << 20;

} // namespace

extern "C" void* press_alloc(size_t bytes)
{
    if (bytes < kHugePage)
        return malloc(bytes > 0 ? bytes : 1);
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = aligned_alloc(kHugePage, whole);
#ifdef MADV_HUGEPAGE
    // Only advice: without it the block is the same, in small pages.
    if (p != nullptr)
        madvise(p, whole, MADV_HUGEPAGE);
#endif
    return p;
}
