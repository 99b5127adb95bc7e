// A large buffer in a mapping of its own. It costs its size in address
// space and no more: an aligned allocation would keep up to an alignment's
// worth of slack beside it, twice the size for a block of one huge page.
// A block under one huge page comes from the heap instead: a mapping would
// cost a whole page, and a system call, for a few bytes.
#ifndef QUIRAN_HUGE_BLOCK_H
#define QUIRAN_HUGE_BLOCK_H

#include <cstddef>

class HugeBlock {
public:
    // Room for size bytes (at least one), zero-filled. From 2 MiB on the
    // block is mapped: it begins on a huge-page boundary when the address
    // space has room to choose one, and is advised into huge pages. Throws
    // std::bad_alloc when the memory cannot be had.
    explicit HugeBlock(size_t size);
    // No bytes: data() is null, as after a move.
    HugeBlock() = default;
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
    size_t mapped_ = 0; // whole pages; 0 for a block from the heap
};

#endif
