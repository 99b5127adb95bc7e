#include "fuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

MemoryFile::MemoryFile(const uint8_t* data, size_t size)
    : fd_(memfd_create("fuzz", 0))
{
    // Without the file no reader can run: a broken harness must not pass as
    // a clean run.
    if (fd_ < 0)
        std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd_, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile()
{
    close(fd_);
}

FILE* MemoryFile::open() const
{
    FILE* file = std::fopen(path_.c_str(), "r");
    if (file == nullptr)
        std::abort();
    return file;
}

int MemoryFile::rewound() const
{
    if (lseek(fd_, 0, SEEK_SET) != 0)
        std::abort();
    return fd_;
}
