// Opening a table file for reading.
#include "inputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"
#include "util.h"

namespace {

// As a file stream's buffer.
const size_t kBufferSize = 1 << 16;

} // namespace

InputFileBuf::~InputFileBuf()
{
    close();
}

bool InputFileBuf::open(const char* path)
{
    // Closing first releases any descriptor an earlier open left.
    close();
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    buffer_.resize(kBufferSize);
    // The get area starts empty, so the first read goes through underflow.
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return true;
}

void InputFileBuf::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // With no get area and fd_ at -1, underflow returns end of file.
    setg(nullptr, nullptr, nullptr);
}

InputFileBuf::int_type InputFileBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (fd_ < 0)
        return traits_type::eof();
    ssize_t n;
    // A read broken by a signal is retried rather than taken as an error.
    do
        n = read(fd_, buffer_.data(), buffer_.size());
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw std::ios_base::failure("error reading the file"); // the stream turns bad
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    // A read of 0 bytes is the end of the file.
    return n == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

InputFile::InputFile()
    : std::istream(nullptr)
{
    // buf_ is built after the istream base, so the base starts with no buffer and gets buf_ here.
    rdbuf(&buf_);
}

InputFile::InputFile(const std::string& path)
    : InputFile()
{
    open(path.c_str());
}

bool InputFile::open(const char* path)
{
    // Earlier failure or end-of-file bits are cleared, so a reused stream reads the new file.
    clear();
    if (buf_.open(path))
        return true;
    setstate(std::ios::failbit);
    return false;
}

int openInputFile(const char* file, InputFile& in)
{
    if (file == nullptr)
        return error("can't open file: ", "(no name)");
    errno = 0;
    if (!in.open(file))
        return sys_error("can't open file: ", file);
    struct stat st;
    // Opening a folder read-only succeeds, so stat catches it afterwards and it is reported as
    // EISDIR.
    if (stat(file, &st) == 0 && S_ISDIR(st.st_mode)) {
        in.close();
        errno = EISDIR;
        return sys_error("can't open file: ", file);
    }
    return 0;
}

std::istream& readTableLine(std::istream& in, std::string& line)
{
    if (std::getline(in, line)) {
        // For example, "12\0ab" is cut to "12", and the stream reads on at the next line.
        size_t nul = line.find('\0');
        if (nul != std::string::npos)
            line.resize(nul);
    }
    return in;
}

bool isEndOfData(const char* line)
{
    // Nearly every line is a row: its first byte settles it.
    return line[0] == '[' && std::strncmp(line, "[EOD]", 5) == 0;
}
