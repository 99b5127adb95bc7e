// A large buffer in a mapping of its own. It costs its size in address
// space and no more: an aligned allocation would keep up to an alignment's
// worth of slack beside it, twice the size for a block of one huge page.
#ifndef QUIRAN_HUGE_BLOCK_H
#define QUIRAN_HUGE_BLOCK_H

#include <cstddef>

class HugeBlock {
public:
    // Room for size bytes (at least one), zero-filled. From 2 MiB on the
    // block begins on a huge-page boundary when the address space has room
    // to choose one, and is advised into huge pages. Throws std::bad_alloc
    // when the memory cannot be mapped.
    explicit HugeBlock(size_t size);
    ~HugeBlock();
    HugeBlock(HugeBlock&& other) noexcept;
    HugeBlock& operator=(HugeBlock&& other) noexcept;
    HugeBlock(const HugeBlock&) = delete;
    HugeBlock& operator=(const HugeBlock&) = delete;

    char* data() const { return data_; }
    // The size asked for.
    size_t size() const { return size_; }

private:
    void release();

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0; // whole pages
};

#endif
