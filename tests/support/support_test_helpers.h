// Helpers shared by the support library tests: capture of what goes to a
// standard stream, and the test kit's recorder of reported errors.
#ifndef SUPPORT_TEST_HELPERS_H
#define SUPPORT_TEST_HELPERS_H

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ErrorRecorder.h"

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
        std::string out;
        if (file_ == nullptr)
            return out;
        std::rewind(file_);
        int c;
        while ((c = std::fgetc(file_)) != EOF)
            out += static_cast<char>(c);
        return out;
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
