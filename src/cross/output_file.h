// An output file that appears under its name only when complete: it is
// written to a temporary file in the same folder and renamed into place by
// commit(); otherwise the temporary file is removed.
#ifndef QUIRAN_CROSS_OUTPUT_FILE_H
#define QUIRAN_CROSS_OUTPUT_FILE_H

#include <cstdio>
#include <string>

class OutputFile {
public:
    explicit OutputFile(const std::string &path) : path_(path) {}
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    // Creates the temporary file; false (with the reason in errno) on failure.
    bool create();

    std::FILE *stream() const { return file_; }

    // Closes and renames into place; false (file removed) on any failure.
    bool commit();

    const std::string &path() const { return path_; }

private:
    void discard();

    std::string path_;
    std::string temp_;
    std::FILE *file_ = nullptr;
};

#endif
