// Hands a fuzz input to readers that take a file name or a stream.
#ifndef QUIRAN_FUZZ_INPUT_H
#define QUIRAN_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The input as text (it may hold any byte, zero included).
inline std::string fuzzText(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A file in memory holding the input, reachable by name and by stream; the
// readers under test open and read it as they would any file.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // "/proc/self/fd/<n>"
    const std::string& path() const { return path_; }
    // A new stream open for reading at the start; the caller closes it.
    FILE* open() const;
    // The descriptor, positioned at the start.
    int rewound() const;

private:
    int fd_;
    std::string path_;
};

#endif
