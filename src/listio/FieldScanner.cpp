/*
 * Loads whole files and scans their text field by field. Each read skips white space and converts
 * at the current position with the C library. It then consumes the converted characters through
 * take, which records the field's line before advance counts the newlines it passes.
 */
#include "FieldScanner.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

WholeFile readWholeFileStatus(const std::string& path, std::string& text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rbe"), std::fclose);
    if (!file)
        return WholeFile::NotOpened;
    text.clear();
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        text.append(chunk, got);
    // ferror separates a read error from the normal end of file; text then holds whatever was
    // read.
    if (!std::ferror(file.get()))
        return WholeFile::Read;
    // Closing the file may change errno, so the read error's errno is kept across the close for
    // the caller.
    const int saved = errno;
    file.reset();
    errno = saved;
    return WholeFile::ReadFailed;
}

bool readWholeFile(const std::string& path, std::string& text)
{
    return readWholeFileStatus(path, text) == WholeFile::Read;
}

FieldScanner::FieldScanner(std::string text)
    : text_(std::move(text))
{
}

void FieldScanner::advance(size_t count)
{
    for (size_t i = 0; i < count && pos_ < text_.size(); ++i, ++pos_)
        if (text_[pos_] == '\n')
            ++line_;
}

void FieldScanner::take(size_t count)
{
    // Set after white space has been skipped, so it holds the line where the field begins.
    lastFieldLine_ = line_;
    advance(count);
}

void FieldScanner::skipSpace()
{
    size_t n = 0;
    while (pos_ + n < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_ + n])))
        ++n;
    advance(n);
}

bool FieldScanner::atEnd()
{
    skipSpace();
    return pos_ >= text_.size();
}

bool FieldScanner::readInt(int& value)
{
    skipSpace();
    // The string's terminating null stops every conversion at the end of the text.
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(start, &end, 10);
    // The explicit bounds matter where long is wider than int: for example, 3000000000 fails
    // instead of wrapping.
    if (end == start || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    take(static_cast<size_t>(end - start));
    return true;
}

bool FieldScanner::readDouble(double& value)
{
    skipSpace();
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    const double number = std::strtod(start, &end);
    if (end == start)
        return false;
    value = number;
    take(static_cast<size_t>(end - start));
    return true;
}

bool FieldScanner::readFloat(float& value)
{
    skipSpace();
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    // An overflowing value converts to infinity and is accepted; readers such as readPoints reject
    // it with isfinite.
    const float number = std::strtof(start, &end);
    if (end == start)
        return false;
    value = number;
    take(static_cast<size_t>(end - start));
    return true;
}

bool FieldScanner::readChar(char& value)
{
    skipSpace();
    if (pos_ >= text_.size())
        return false;
    value = text_[pos_];
    take(1);
    return true;
}

bool FieldScanner::readWord(std::string& value)
{
    skipSpace();
    size_t n = 0;
    while (pos_ + n < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_ + n])))
        ++n;
    if (n == 0)
        return false;
    value.assign(text_, pos_, n);
    take(n);
    return true;
}
