/*
 * Writes a program's failure as one line on standard error and returns exit status 1 for the
 * caller to pass on; the file and read variants only build the text.
 */
#include "programFailure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int reportFailure(const char* program, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    return 1;
}

int reportFileFailure(const char* program, const char* how, const std::string& path)
{
    // errno must still hold the reason for the failed open or write when this is called, so the
    // caller must make no call in between that can change it.
    return reportFailure(program, std::string("cannot ") + how + " " + path + ": " +
                                      std::strerror(errno));
}

int reportReadFailure(const char* program, const std::string& path, const FieldScanner& in,
                      ReadStatus status)
{
    return reportFailure(program,
                         path + " line " + std::to_string(in.line()) + ": " + readStatusText(status));
}
