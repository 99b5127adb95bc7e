// Opening a table file for reading, refused with "can't open file: " and
// the system's reason (a folder is refused too: it reads as no text), and
// reading its lines as the table reads them.
#ifndef QUIRAN_CATALOG_INPUTFILE_H
#define QUIRAN_CATALOG_INPUTFILE_H

#include <istream>
#include <streambuf>
#include <string>
#include <vector>

// Buffered reading of a descriptor the buffer owns. A failed read makes
// the stream bad, as a file stream's does.
class InputFileBuf : public std::streambuf {
public:
    InputFileBuf() = default;
    ~InputFileBuf() override;
    InputFileBuf(const InputFileBuf&) = delete;
    InputFileBuf& operator=(const InputFileBuf&) = delete;

    // False (errno set) when the file cannot be opened.
    bool open(const char* path);
    bool isOpen() const { return fd_ >= 0; }
    void close();

protected:
    int_type underflow() override;

private:
    int fd_ = -1;
    std::vector<char> buffer_;
};

// A file read as a stream, as std::ifstream reads it, but opened
// close-on-exec: no program started while it is open holds it.
class InputFile : public std::istream {
public:
    InputFile();
    explicit InputFile(const std::string& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens path, the stream starting afresh; false (errno set, the stream
    // failed) when it cannot.
    bool open(const char* path);
    bool is_open() const { return buf_.isOpen(); }
    void close() { buf_.close(); }

private:
    InputFileBuf buf_;
};

// 0, or 1 after a report.
int openInputFile(const char* file, InputFile& in);

// Reads one line, without its line feed, as std::getline does (a final line
// without line feed is a line), and ends it at a NUL byte: a table's text
// ends there, while the lines after it are read on.
std::istream& readTableLine(std::istream& in, std::string& line);

// Whether line is the one that ends a table's rows: it begins "[EOD]".
bool isEndOfData(const char* line);

#endif
