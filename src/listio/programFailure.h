// How the mask-road programs end on a failure: one line on standard error
// naming the program, then status 1.
#ifndef QUIRAN_PROGRAM_FAILURE_H
#define QUIRAN_PROGRAM_FAILURE_H

#include "objectList.h"

#include <string>

// "<program>: <what>"
int reportFailure(const char* program, const std::string& what);
// "<program>: cannot <how> <path>: <system reason from errno>"
int reportFileFailure(const char* program, const char* how, const std::string& path);
// "<program>: <path> line <n>: <what went wrong>"
int reportReadFailure(const char* program, const std::string& path, const FieldScanner& in,
                      ReadStatus status);

#endif
