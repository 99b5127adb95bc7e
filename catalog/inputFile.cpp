// Opening a table file for reading.
#include "inputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "error.h"
#include "util.h"

int openInputFile(const char* file, std::ifstream& in)
{
    if (file == nullptr)
        return error("can't open file: ", "(no name)");
    errno = 0;
    in.open(file, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return sys_error("can't open file: ", file);
    struct stat st;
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
