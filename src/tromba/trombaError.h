// A failure that ends the run: the message names the file (and line) at
// fault and is printed once, on standard error, by the program's main.
#ifndef QUIRAN_TROMBA_ERROR_H
#define QUIRAN_TROMBA_ERROR_H

#include <stdexcept>
#include <string>

class TrombaError : public std::runtime_error {
public:
    explicit TrombaError(const std::string& message) : std::runtime_error(message) {}
};

// "what: reason" where reason is the system's text for errno (if any).
std::string withSystemReason(const std::string& what, int savedErrno);

#endif
