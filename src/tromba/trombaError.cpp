/*
 * Appends the system's error text to a failure message.
 */
#include "trombaError.h"

#include <cstring>

std::string withSystemReason(const std::string& what, int savedErrno)
{
    // errno 0 means no known reason: the message stands alone.
    if (savedErrno == 0) return what;
    return what + ": " + std::strerror(savedErrno);
}
