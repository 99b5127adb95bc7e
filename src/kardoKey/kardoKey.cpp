// Keyword file reader: the first piece of the file that begins with the
// keyword gives the value between its double quotes.
#include "kardoKey.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A piece is at most 255 characters: a longer line arrives in several pieces.
const int kPieceBuffer = 256;

// The text after the first double quote (and any quotes right behind it) up
// to the next double quote or the end of the piece; empty when there is none.
std::string quotedValue(const char* piece)
{
    const char* open = std::strchr(piece, '"');
    if (open == nullptr)
        return std::string();
    const char* start = open + 1;
    while (*start == '"')
        ++start;
    const char* close = std::strchr(start, '"');
    return close ? std::string(start, close) : std::string(start);
}

// Rewinds the stream and looks for the first piece that begins with key.
// Returns true and the piece's value when one matched.
bool findValue(FILE* in, const char* key, std::string& value)
{
    value.clear();
    if (in == nullptr || key == nullptr)
        return false;
    std::rewind(in);
    const size_t keyLength = std::strlen(key);
    char piece[kPieceBuffer];
    while (std::fgets(piece, sizeof piece, in) != nullptr) {
        if (std::strncmp(piece, key, keyLength) != 0)
            continue;
        piece[std::strcspn(piece, ";")] = '\0';
        piece[std::strcspn(piece, "\n")] = '\0';
        size_t length = std::strlen(piece);
        if (length > 0 && piece[length - 1] == '\r')
            piece[length - 1] = '\0';
        value = quotedValue(piece);
        return true;
    }
    return false;
}

// The text a numeric reader converts: "0" stands for a missing value.
const char* numericText(const std::string& value)
{
    return value.empty() ? "0" : value.c_str();
}

} // namespace

extern "C" {

int kardoKeyStringN(FILE* inFile, const char* key, char* val, size_t size)
{
    std::string value;
    const bool found = findValue(inFile, key, value);
    if (val != nullptr && size > 0) {
        const size_t n = value.size() < size - 1 ? value.size() : size - 1;
        std::memcpy(val, value.data(), n);
        val[n] = '\0';
    }
    return found ? 0 : 1;
}

int kardoKeyString(FILE* inFile, const char* key, char* val)
{
    return kardoKeyStringN(inFile, key, val, KARDOKEY_MAX_VALUE + 1);
}

int kardoKeyInt(FILE* inFile, const char* key, int* val)
{
    std::string value;
    if (!findValue(inFile, key, value)) {
        if (val != nullptr)
            *val = 0;
        return 1;
    }
    if (val == nullptr)
        return 0;
    const char* text = numericText(value);
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    if (number > INT_MAX)
        *val = INT_MAX;
    else if (number < INT_MIN)
        *val = INT_MIN;
    else
        *val = static_cast<int>(number);
    return 0;
}

int kardoKeyFloat(FILE* inFile, const char* key, float* val)
{
    std::string value;
    if (!findValue(inFile, key, value)) {
        if (val != nullptr)
            *val = 0.0f;
        return 1;
    }
    if (val != nullptr)
        std::sscanf(numericText(value), "%f", val);
    return 0;
}

int kardoKeyDouble(FILE* inFile, const char* key, double* val)
{
    std::string value;
    if (!findValue(inFile, key, value)) {
        if (val != nullptr)
            *val = 0.0;
        return 1;
    }
    if (val != nullptr)
        std::sscanf(numericText(value), "%lf", val);
    return 0;
}

} // extern "C"
