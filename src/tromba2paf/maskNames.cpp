#include "maskNames.h"

#include "localTime.h"

#include <cstdio>
#include <sstream>

std::string maskFileName(const std::string& root, int mask, int quadrant,
                         const std::string& extension)
{
    return root + "M" + std::to_string(mask) + "Q" + std::to_string(quadrant) + "." + extension;
}

std::string fileNamePart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string creationTime(int mask)
{
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, ".%03d", mask);
    return localTimeText("%Y-%m-%dT%H:%M:%S") + sequence;
}

std::string revisionOf(const std::string& ident)
{
    std::istringstream words(ident);
    std::string word;
    for (int i = 0; i < 4; ++i)
        if (!(words >> word)) return std::string();
    return word;
}

bool breaksPafValue(const std::string& text)
{
    return text.find_first_of("\"\n\r") != std::string::npos;
}
