/*
 * Failures the library has already reported carry empty text, which the report below takes as the
 * sign to print nothing.
 */
#include "catalogFailure.h"

#include <cstdio>
#include <string>

ProgramFailure reportedFailure()
{
    return ProgramFailure(1, std::string());
}

FailureReport selectionToolReport(const char* program)
{
    return [program](const ProgramFailure& failure) {
        if (failure.what()[0] != '\0')
            std::fprintf(stderr, "%s: %s\n", program, failure.what());
    };
}
