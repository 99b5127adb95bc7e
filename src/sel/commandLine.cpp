/*
 * Counts are read as reals and then truncated, so "2.9" gives 2 and "1e3" gives 1000.
 */
#include "commandLine.h"

#include "truncation.h"

#include <cstdlib>

double realArgument(const char* text)
{
    return std::strtod(text, nullptr);
}

int countArgument(const char* text)
{
    return truncSaturatingNanZero(realArgument(text));
}
