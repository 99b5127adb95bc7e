/*
 * Formats the current local time with strftime.
 */
#include "localTime.h"

#include <ctime>

std::string localTimeText(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[128];
    // When the text does not fit 128 bytes, strftime returns 0 and the result is empty.
    const size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}
