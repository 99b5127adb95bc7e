// A keyword file as the programs read it, key by key with the keyword
// reader. Every read starts again at the top of the file, which clears the
// stream's error flag: a read that failed is caught after each key and kept
// until the file is closed, so that it is never taken for a missing key.
#ifndef QUIRAN_KEYWORD_FILE_H
#define QUIRAN_KEYWORD_FILE_H

#include "configKey.h"

#include <cstdio>
#include <memory>
#include <string>

class KeywordFile {
public:
    KeywordFile() = default;
    // Takes over file, an open stream, read under the name path.
    KeywordFile(std::FILE* file, std::string path);

    // Opens path for reading; false (errno set) when it cannot be opened.
    bool open(const std::string& path);
    const std::string& path() const { return path_; }

    // The value of key as the keyword reader gives it: the empty text or 0
    // when no line holds the key (also after a failed read).
    std::string text(const char* key);
    int integer(const char* key);
    float single(const char* key);
    double number(const char* key);
    // How the value of key reads (configKey.h).
    KeyReading reading(const char* key, bool integer);

    // True once any read of the file failed; readErrno() is the system's
    // reason for the first failure.
    bool readFailed() const { return readErrno_ != 0; }
    int readErrno() const { return readErrno_; }

private:
    void noteFailure();

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
    std::string path_;
    int readErrno_ = 0;
};

#endif
