/*
 * A short write to standard output becomes a ProgramFailure with the reason errno gives.
 */
#include "standardOutput.h"

#include "ProgramFailure.h"

#include <cerrno>
#include <cstdio>

void writeStandardOutput(const char* data, size_t size)
{
    // So no earlier errno is reported.
    errno = 0;
    if (std::fwrite(data, 1, size, stdout) != size)
        throw ProgramFailure(1, withSystemReason("cannot write standard output", errno));
}
