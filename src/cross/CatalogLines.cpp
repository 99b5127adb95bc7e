#include "CatalogLines.h"

#include <vector>

#include "wcstoolsApi.h"

CatalogLines::~CatalogLines()
{
    if (ownsFile_ && file_)
        std::fclose(file_);
}

bool CatalogLines::open(const std::string& name)
{
    if (name == "stdin") {
        file_ = stdin;
        budget_ = stdinBudget;
        return true;
    }
    file_ = std::fopen(name.c_str(), "r");
    if (!file_) {
        std::fprintf(stderr, "SetWCSFITS: Match file %s could not be opened\n", name.c_str());
        return false;
    }
    ownsFile_ = true;
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    const int lines = getfilelines(path.data());
    budget_ = lines > 0 ? lines : 0;
    return true;
}

bool CatalogLines::next(std::string& line)
{
    char piece[maxPiece + 1];
    while (used_ < budget_) {
        if (!std::fgets(piece, sizeof piece, file_))
            return false;
        ++used_;
        if (piece[0] == '#')
            continue;
        line = piece;
        cutLineEnd(line);
        return true;
    }
    return false;
}

void cutLineEnd(std::string& line)
{
    while (!line.empty()) {
        const unsigned char last = static_cast<unsigned char>(line.back());
        if (last >= 32 && last < 128)
            break;
        line.pop_back();
    }
}
