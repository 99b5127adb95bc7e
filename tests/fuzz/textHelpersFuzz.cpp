// The support library's text helpers: white space stripping, path parts,
// and the unbuffered line reader over a file, with a line size from the
// input's first byte (2 to 257 bytes with the terminator: one byte holds
// only the terminator and reads nothing).
#include "fuzzInput.h"
#include "util.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int lineSize = data[0] + 2;
    std::string text = fuzzText(data + 1, size - 1);

    std::vector<char> copy(text.c_str(), text.c_str() + text.size() + 1);
    stripWhiteSpace(copy.data());
    fileSuffix(text.c_str());
    fileBasename(text.c_str());

    const MemoryFile file(data + 1, size - 1);
    const int fd = file.rewound();
    std::vector<char> line(static_cast<size_t>(lineSize));
    size_t total = 0;
    for (;;) {
        const int n = readUnbufferedLine(fd, line.data(), lineSize);
        if (n <= 0)
            break;
        if (n > lineSize)
            std::abort();
        total += n;
        if (total > text.size() + text.size() + 1)
            std::abort();
    }
    return 0;
}
