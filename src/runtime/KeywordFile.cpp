/*
 * Wraps a keyword file so that every key read through the keyword reader is followed by a check of
 * the stream's error flag. The first failure's errno is kept in readErrno_, and later reads, which
 * start at the top again, do not erase it. Values come back as the reader left them.
 */
#include "KeywordFile.h"

#include "kardoKey.h"

#include <cerrno>
#include <utility>

KeywordFile::KeywordFile(std::FILE* file, std::string path)
    : file_(file, std::fclose)
    , path_(std::move(path))
{
}

bool KeywordFile::open(const std::string& path)
{
    path_ = path;
    readErrno_ = 0;
    // The "e" mode asks for close-on-exec, and reset closes any file held before.
    file_.reset(std::fopen(path.c_str(), "re"));
    return file_ != nullptr;
}

// The reader stops at a failed read as at the end of the file, leaving the
// stream's error flag set until its next rewind.
void KeywordFile::noteFailure()
{
    if (readErrno_ == 0 && file_ && std::ferror(file_.get()))
        readErrno_ = errno != 0 ? errno : EIO;
}

std::string KeywordFile::text(const char* key)
{
    char value[KARDOKEY_MAX_VALUE + 1] = "";
    kardoKeyStringN(file_.get(), key, value, sizeof value);
    noteFailure();
    return value;
}

int KeywordFile::integer(const char* key)
{
    int value = 0;
    kardoKeyInt(file_.get(), key, &value);
    noteFailure();
    return value;
}

float KeywordFile::single(const char* key)
{
    float value = 0;
    kardoKeyFloat(file_.get(), key, &value);
    noteFailure();
    return value;
}

double KeywordFile::number(const char* key)
{
    double value = 0;
    kardoKeyDouble(file_.get(), key, &value);
    noteFailure();
    return value;
}

KeyReading KeywordFile::reading(const char* key, bool integer)
{
    const KeyReading result = keyReading(file_.get(), key, integer);
    noteFailure();
    return result;
}
