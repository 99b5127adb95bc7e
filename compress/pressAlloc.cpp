// Large blocks of the library: image and coefficient arrays of tens of
// megabytes, every page of which is written once. Advised into huge pages
// where the system offers them: a page fault per 2 MiB instead of one per
// 4 KiB, which on a virtual machine costs as much as the coding itself.
#include <cstdlib>

#include "press.h"
#include "util.h"

extern "C" void* press_alloc(size_t bytes)
{
    void* p = malloc(bytes > 0 ? bytes : 1);
    if (p != nullptr)
        preferHugePages(p, bytes);
    return p;
}
