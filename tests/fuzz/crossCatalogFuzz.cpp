// The two catalogues of quiran_cross, read from a file as the program does.
// The first byte picks the token of the astronomer's catalogue that holds
// the cross flag (-1 to 8); the rest is the file. An identifier beyond the
// int range ends the astronomer's catalogue with the program's failure.
#include "catalogReaders.h"
#include "fuzzInput.h"

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int crosspos = data[0] % 10 - 1;
    const MemoryFile file(data + 1, size - 1);

    std::vector<double> sx, sy;
    const int pixels = ReadTeluna(file.path(), sx, sy, 0);
    if (pixels != static_cast<int>(sx.size()) || sx.size() != sy.size())
        std::abort();

    std::vector<int> num, cross;
    std::vector<double> ra, dec;
    try {
        const int objects = ReadAstro(file.path(), num, ra, dec, cross, crosspos, 0);
        if (objects != static_cast<int>(num.size()))
            std::abort();
    } catch (const std::runtime_error&) {
    }
    if (ra.size() != num.size() || dec.size() != num.size() || cross.size() != num.size())
        std::abort();
    return 0;
}
