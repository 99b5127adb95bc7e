/*
 * Builds creation-time stamps and the revision text, and decides whether a text can stand in a PAF
 * line.
 */
#include "maskNames.h"

#include "localTime.h"

#include <cstdio>
#include <sstream>

std::string creationTime(int mask)
{
    char sequence[32];
    // Mask 7 gives ".007"; mask 1234 gives ".1234".
    std::snprintf(sequence, sizeof sequence, ".%03d", mask);
    return localTimeText("%Y-%m-%dT%H:%M:%S") + sequence;
}

std::string revisionOf(const std::string& ident)
{
    std::istringstream words(ident);
    std::string word;
    // Fewer than four words gives the empty text.
    for (int i = 0; i < 4; ++i)
        if (!(words >> word))
            return std::string();
    return word;
}

bool breaksPafValue(const std::string& text)
{
    return text.find_first_of("\"\n\r") != std::string::npos;
}

const char* pafValueFault(const std::string& text)
{
    if (breaksPafValue(text))
        return "holds a double quote or a line end";
    if (text.find(';') != std::string::npos)
        return "holds a semicolon";
    return nullptr;
}

bool pafLineFits(const std::string& key, const std::string& value)
{
    // The line is the key, a space and quote (2), the value, then a closing quote (1). Example:
    // the 18-character grism key fits values of up to 234 characters.
    return key.size() + 2 + value.size() + 1 <= kLongestPafLine;
}
