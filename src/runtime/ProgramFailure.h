// A failure that ends a program's run: the exit status the program gives
// for it and the text that reports it. Raised where the fault is found and
// reported once, by programMain.
#ifndef QUIRAN_PROGRAM_FAILURE_H
#define QUIRAN_PROGRAM_FAILURE_H

#include <stdexcept>
#include <string>

class ProgramFailure : public std::runtime_error {
public:
    ProgramFailure(int status, const std::string& text)
        : std::runtime_error(text)
        , status_(status)
    {
    }
    int status() const { return status_; }

private:
    int status_;
};

// "what: <the system's text for savedErrno>", or what alone when it is 0.
std::string withSystemReason(const std::string& what, int savedErrno);

// A failure whose message has already been written: programMain adds no
// report of its own (its text is empty).
ProgramFailure failureAlreadyReported(int status);

// Status 1, "cannot <how> <path>: <system reason>".
ProgramFailure fileFailure(const std::string& how, const std::string& path, int savedErrno);

#endif
