#include "CatalogLines.h"

#include <cctype>
#include <cstring>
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
        const int at = nextLine_;
        if (std::strchr(piece, '\n'))
            ++nextLine_;
        if (piece[0] == '#')
            continue;
        pieceLine_ = at;
        line = piece;
        cutLineEnd(line);
        return true;
    }
    budgetSpent_ = true;
    return false;
}

namespace {

void reportLinesLeft(const std::string& name, int count, const std::string& why)
{
    if (count > 0)
        std::fprintf(stderr, "Warning-Cross: %s: %d line%s left unread (%s)\n", name.c_str(), count,
            count == 1 ? "" : "s", why.c_str());
}

} // namespace

void CatalogLines::reportUnread(const std::string& name)
{
    if (!ownsFile_ || !budgetSpent_)
        return;
    reportLinesLeft(name, countLinesLeft(file_),
        "only as many lines are read as the file has line feeds, and a line of more than "
            + std::to_string(maxPiece) + " bytes counts as several");
}

int countLinesLeft(std::FILE* file)
{
    int count = 0;
    bool filled = false; // the current line holds more than white space
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n') {
            count += filled ? 1 : 0;
            filled = false;
        } else if (!std::isspace(c)) {
            filled = true;
        }
    }
    return count + (filled ? 1 : 0);
}

void reportUnreadStandardInput()
{
    reportLinesLeft("stdin", countLinesLeft(stdin),
        "a catalogue on standard input is read up to its first "
            + std::to_string(CatalogLines::stdinBudget) + " lines");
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
