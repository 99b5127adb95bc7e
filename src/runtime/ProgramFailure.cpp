/*
 * Builds ProgramFailure values and their texts: an errno of 0 adds no system reason, and an empty
 * text marks a failure already reported.
 */
#include "ProgramFailure.h"

#include <cstring>

std::string withSystemReason(const std::string& what, int savedErrno)
{
    if (savedErrno == 0)
        return what;
    return what + ": " + std::strerror(savedErrno);
}

ProgramFailure failureAlreadyReported(int status)
{
    return ProgramFailure(status, std::string());
}

ProgramFailure fileFailure(const std::string& how, const std::string& path, int savedErrno)
{
    return ProgramFailure(1, withSystemReason("cannot " + how + " " + path, savedErrno));
}
