/*
 * Sorts a key's value into a number, missing, or not a number, and turns that into a warning text.
 * readNeededInt reads the key twice, once to sort its value and once for the value itself. It
 * warns only when the 0 it returns is not the file's own.
 */
#include "configKey.h"

#include "KeywordFile.h"
#include "kardoKey.h"

#include <cstdlib>

KeyReading keyReading(FILE* file, const char* key, bool integer)
{
    char text[KARDOKEY_MAX_VALUE + 1] = "";
    if (kardoKeyStringN(file, key, text, sizeof text) != 0)
        return KeyReading::Missing;
    char* end = nullptr;
    if (integer)
        std::strtol(text, &end, 10);
    else
        std::strtod(text, &end);
    // end equals text only when no number was taken, as for "abc" or an empty value; "12x" still
    // counts as a number.
    return end == text ? KeyReading::NotNumber : KeyReading::Number;
}

std::string keyWarning(KeyReading reading, const char* key, const std::string& path)
{
    switch (reading) {
    case KeyReading::Missing:
        return std::string(key) + " is missing from " + path + ": 0 is used";
    case KeyReading::NotNumber:
        return std::string(key) + " in " + path + " is not a number: 0 is used";
    case KeyReading::Number:
        break;
    }
    return std::string();
}

int readNeededInt(KeywordFile& file, const char* key, const char* program)
{
    const KeyReading reading = file.reading(key, true);
    const int value = file.integer(key);
    // A file that cannot be read is the caller's failure, not a missing key.
    if (reading != KeyReading::Number && !file.readFailed())
        std::fprintf(
            stderr, "%s: warning: %s\n", program, keyWarning(reading, key, file.path()).c_str());
    return value;
}
