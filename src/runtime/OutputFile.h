// An output file of a program, as a stream that appears under its name only
// when it is complete: a file replacement (fileReplace.h) with its policy
// for links, modes, pipes and devices, and signals.
#ifndef QUIRAN_OUTPUT_FILE_H
#define QUIRAN_OUTPUT_FILE_H

#include "fileReplace.h"

#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the output; false (with errno set) when it cannot, or when the
    // file named may not be written.
    bool open(const std::string& path);
    FILE* stream() const { return stream_; }
    // The name given to open().
    const std::string& path() const { return path_; }

    // Flushes and makes the text complete and ready to be put in place,
    // without touching the file named; false (errno set) when any write or
    // step failed, the text then being dropped.
    bool prepare();
    // Puts the text in place, preparing it first when that was not done;
    // false (errno set) when any step failed, the earlier file then being
    // left as it was.
    bool commit();
    // Drops the text written (also done by the destructor).
    void discard();

private:
    std::string path_;
    FileReplacement file_;
    FILE* stream_ = nullptr;
    bool prepared_ = false;
};

#endif
