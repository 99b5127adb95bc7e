// Large buffers: every byte asked for is there and zero; blocks of a huge
// page or more are mappings of their own that begin on a huge-page boundary
// and cost their size in address space, no slack beside them.
#include "hugeBlock.h"

#include <gtest/gtest.h>

#include "fdIo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

const size_t kHugePage = size_t(2) << 20;

TEST(HugeBlock, HoldsEveryByteAskedFor)
{
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4097), kHugePage - 1, kHugePage,
             kHugePage + 1, 5 * kHugePage + 12345}) {
        HugeBlock block(size);
        ASSERT_NE(block.data(), nullptr) << size;
        EXPECT_EQ(block.size(), size);
        if (size >= kHugePage) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % kHugePage, 0u) << size;
        }
        if (size == 0)
            continue;
        EXPECT_EQ(block.data()[0], 0) << size;
        EXPECT_EQ(block.data()[size - 1], 0) << size;
        block.data()[size - 1] = 'z';
        block.data()[0] = 'a';
        EXPECT_EQ(block.data()[0], 'a');
        EXPECT_EQ(block.data()[size - 1], size > 1 ? 'z' : 'a');
    }
}

TEST(HugeBlock, MovesWithoutCopying)
{
    HugeBlock first(kHugePage);
    first.data()[kHugePage - 1] = 'x';
    char* const at = first.data();
    HugeBlock second(std::move(first));
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(second.data(), at);
    EXPECT_EQ(second.data()[kHugePage - 1], 'x');

    HugeBlock third(10);
    third = std::move(second);
    EXPECT_EQ(second.data(), nullptr);
    EXPECT_EQ(third.data(), at);
    EXPECT_EQ(third.size(), kHugePage);
}

// The process's address space in kB, read without allocating (that might
// map memory of its own); -1 when it cannot be read.
long addressSpaceKb()
{
    char text[16384];
    const int fd = open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return -1;
    const ssize_t n = readFull(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    const char* line = std::strstr(text, "VmSize:");
    return line != nullptr ? std::strtol(line + 7, nullptr, 10) : -1;
}

// An aligned allocation of one huge page took two in address space.
TEST(HugeBlock, CostsItsSizeInAddressSpace)
{
    for (size_t size : {kHugePage, 3 * kHugePage + 4096}) {
        const long before = addressSpaceKb();
        ASSERT_GT(before, 0);
        const HugeBlock block(size);
        EXPECT_EQ(addressSpaceKb() - before, static_cast<long>(size / 1024)) << size;
    }
}

} // namespace
