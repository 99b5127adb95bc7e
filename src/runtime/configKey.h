// Numbers of the global configuration that a program needs: read as the
// keyword reader reads them (a key that is missing or not a number gives 0),
// with a warning on standard error when that 0 is not the file's own.
#ifndef QUIRAN_CONFIG_KEY_H
#define QUIRAN_CONFIG_KEY_H

#include <cstdio>
#include <string>

class KeywordFile;

enum class KeyReading { Number, Missing, NotNumber };

// How the value of key in file reads: missing when no line holds the key,
// not a number when its text does not begin with one (an integer when
// integer is set; an empty value included).
KeyReading keyReading(FILE* file, const char* key, bool integer);

// "<key> is missing from <path>: 0 is used" or "<key> in <path> is not a
// number: 0 is used"; empty for a number.
std::string keyWarning(KeyReading reading, const char* key, const std::string& path);

// Reads an int key (kardoKeyInt) and writes "<program>: warning: <text>" to
// standard error when it is missing or not a number (not when a read of the
// file failed: that is for the caller to find with readFailed).
int readNeededInt(KeywordFile& file, const char* key, const char* program);

#endif
