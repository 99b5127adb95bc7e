// Helpers shared by the support library tests: capture of what goes to a
// standard stream or a trace stream, and the test kit's recorder of
// reported errors.
#ifndef SUPPORT_TEST_HELPERS_H
#define SUPPORT_TEST_HELPERS_H

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ErrorRecorder.h"

// Everything in stream, read from its start.
inline std::string streamText(FILE* stream)
{
    std::string out;
    std::rewind(stream);
    int c;
    while ((c = std::fgetc(stream)) != EOF)
        out += static_cast<char>(c);
    return out;
}

// A stream on a temporary file, for what a library writes to a stream it
// is given (a client's trace).
class TextStream {
public:
    TextStream()
        : file_(std::tmpfile())
    {
    }
    ~TextStream()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    FILE* stream() const { return file_; }
    std::string text() const { return file_ != nullptr ? streamText(file_) : std::string(); }

private:
    FILE* file_;
};

// Sends one file descriptor (1 or 2) to a temporary file until text() is
// called or the object dies.
class CaptureFd {
public:
    explicit CaptureFd(int fd)
        : fd_(fd)
        , saved_(-1)
        , file_(std::tmpfile())
    {
        std::fflush(nullptr);
        if (file_ != nullptr) {
            saved_ = dup(fd_);
            dup2(fileno(file_), fd_);
        }
    }

    ~CaptureFd()
    {
        restore();
        if (file_ != nullptr)
            std::fclose(file_);
    }

    // Everything written to the descriptor since construction.
    std::string text()
    {
        restore();
        return file_ != nullptr ? streamText(file_) : std::string();
    }

private:
    void restore()
    {
        std::fflush(nullptr);
        if (saved_ >= 0) {
            dup2(saved_, fd_);
            close(saved_);
            saved_ = -1;
        }
    }

    int fd_;
    int saved_;
    FILE* file_;
};

#endif
