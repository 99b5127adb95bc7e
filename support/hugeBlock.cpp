/*
 * Gives out a zero-filled buffer in one of two ways. Sizes under 2 MiB come from calloc. Larger
 * ones are rounded up to whole pages and mapped anonymously, first as a longer mapping trimmed to
 * a 2 MiB boundary and otherwise as a plain mapping, then passed to preferHugePages. The mapped_
 * field alone tells release which way to free, and moves leave the source empty.
 */
#include "hugeBlock.h"

#include "util.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

const size_t kHugePage = size_t(2) << 20;

char* mapPages(size_t n)
{
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

// n bytes (whole pages) on a huge-page boundary: a mapping one huge page
// longer, cut down to the aligned part, so no slack stays mapped. Null when
// the address space has no room for the longer one.
char* mapAligned(size_t n)
{
    if (n > SIZE_MAX - kHugePage)
        return nullptr;
    char* raw = mapPages(n + kHugePage);
    if (raw == nullptr)
        return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    // The distance from raw up to the next 2 MiB boundary, 0 when raw already sits on one; raw at
    // 0x7f0000100000 gives lead 0x100000, and the tail unmapped below is the other 1 MiB.
    const size_t lead = ((at + kHugePage - 1) & ~(kHugePage - 1)) - at;
    if (lead > 0)
        munmap(raw, lead);
    munmap(raw + lead + n, kHugePage - lead);
    return raw + lead;
}

} // namespace

HugeBlock::HugeBlock(size_t size)
    : size_(size)
{
    if (size < kHugePage) {
        // Asking for at least one byte keeps a null result meaning only failure, even for size 0.
        data_ = static_cast<char*>(std::calloc(size > 0 ? size : 1, 1));
        if (data_ == nullptr)
            throw std::bad_alloc();
        return;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (size > SIZE_MAX - page)
        throw std::bad_alloc();
    // With 4096-byte pages, 3 MiB + 1 rounds to 3 MiB + 4096.
    mapped_ = (size + page - 1) / page * page;
    data_ = mapAligned(mapped_);
    if (data_ == nullptr)
        data_ = mapPages(mapped_);
    if (data_ == nullptr)
        throw std::bad_alloc();
    preferHugePages(data_, mapped_);
}

HugeBlock::~HugeBlock()
{
    release();
}

HugeBlock::HugeBlock(HugeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , mapped_(std::exchange(other.mapped_, 0))
{
}

HugeBlock& HugeBlock::operator=(HugeBlock&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void HugeBlock::release()
{
    // mapped_ is 0 for a heap block, and a moved-from block holds null, which free ignores.
    if (data_ != nullptr && mapped_ > 0)
        munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
}
