// An output file that appears under its name only when it is complete: it is
// written to a temporary file in the same folder and renamed into place by
// commit(). Dropped without commit (a failed run), the temporary is removed
// and an earlier file of that name is left as it was. A pipe or device named
// as the output is written through instead.
#ifndef QUIRAN_OUTPUT_FILE_H
#define QUIRAN_OUTPUT_FILE_H

#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false (with errno set) when it cannot.
    bool open(const std::string& path);
    FILE* stream() const { return stream_; }
    const std::string& path() const { return path_; }

    // Flushes, closes and renames into place; false when any write failed.
    bool commit();
    // Removes the temporary file (also done by the destructor).
    void discard();

private:
    std::string path_;
    std::string temporary_;
    FILE* stream_ = nullptr;
};

#endif
