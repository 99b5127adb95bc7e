/*
 * Reads catalogue lines through stdio under a budget set by open(): the line-feed count of a named
 * file, or stdinBudget for standard input. next() stops once that many pieces are read, so a last
 * line with no line feed, or extra pieces of long lines, can stay unread. reportUnread() and
 * reportUnreadStandardInput() then count what is left with countLinesLeft(). A failed read throws
 * ProgramFailure instead of passing for the end of the input.
 */
#include "CatalogLines.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "ProgramFailure.h"

namespace {

ProgramFailure readFailure(const std::string& name, int savedErrno)
{
    return ProgramFailure(1, withSystemReason("Cannot read " + name, savedErrno));
}

// Line feeds from the start of file to its end; the file is left at its
// start again. Counted on the stream already open, so that the count is of
// the file that is read, and a failure to read it is seen.
int countLineFeeds(std::FILE* file, const std::string& name)
{
    // A long, so that the count cannot overflow before it is capped at INT_MAX.
    long count = 0;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        for (size_t i = 0; i < got; ++i)
            count += block[i] == '\n' ? 1 : 0;
    if (std::ferror(file))
        throw readFailure(name, errno);
    // Counting read the whole stream, so it must be rewound for next() to start at the first byte.
    if (std::fseek(file, 0, SEEK_SET) != 0)
        throw readFailure(name, errno);
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

} // namespace

CatalogLines::~CatalogLines()
{
    if (ownsFile_ && file_)
        std::fclose(file_);
}

bool CatalogLines::open(const std::string& name)
{
    name_ = name;
    if (name == "stdin") {
        file_ = stdin;
        // Standard input is not counted, since counting would consume it; ownsFile_ stays false,
        // so the destructor leaves stdin open.
        budget_ = stdinBudget;
        return true;
    }
    file_ = std::fopen(name.c_str(), "re");
    if (!file_) {
        std::fprintf(stderr, "SetWCSFITS: Match file %s could not be opened\n", name.c_str());
        return false;
    }
    ownsFile_ = true;
    budget_ = countLineFeeds(file_, name);
    return true;
}

bool CatalogLines::next(std::string& line)
{
    char piece[maxPiece + 1];
    while (used_ < budget_) {
        if (!std::fgets(piece, sizeof piece, file_)) {
            if (std::ferror(file_))
                throw readFailure(name_, errno);
            return false;
        }
        // Every piece uses one unit of budget, comments included: with budget 3 and pieces "#a",
        // "b", "c", next() gives b, then c, then false.
        ++used_;
        // nextLine_ advances only on a piece that holds a line feed, so the pieces of one long
        // line all report the line on which the first piece began.
        const int at = nextLine_;
        if (std::strchr(piece, '\n'))
            ++nextLine_;
        // Only a '#' as the first byte of a piece marks a comment, and this applies to
        // continuation pieces as well.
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
    // Nothing is counted when the input ran out before the budget did, because the stream is then
    // at its end.
    if (!ownsFile_ || !budgetSpent_)
        return;
    reportLinesLeft(name, countLinesLeft(file_, name),
        "only as many lines are read as the file has line feeds, and a line of more than "
            + std::to_string(maxPiece) + " bytes counts as several");
}

int countLinesLeft(std::FILE* file, const std::string& name)
{
    int count = 0;
    bool filled = false; // the current line holds more than white space
    // White-space-only lines are not counted: "a\n \nb" gives 2, with the unterminated b added
    // after the loop.
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n') {
            count += filled ? 1 : 0;
            filled = false;
        } else if (!std::isspace(c)) {
            filled = true;
        }
    }
    if (std::ferror(file))
        throw readFailure(name, errno);
    return count + (filled ? 1 : 0);
}

void reportUnreadStandardInput()
{
    reportLinesLeft("stdin", countLinesLeft(stdin, "stdin"),
        "a catalogue on standard input is read up to its first "
            + std::to_string(CatalogLines::stdinBudget) + " lines");
}

void cutLineEnd(std::string& line)
{
    while (!line.empty()) {
        // The byte is taken as unsigned so that bytes above 127 compare as large values. Space
        // (32) is kept, so "ab \r\n" becomes "ab ".
        const unsigned char last = static_cast<unsigned char>(line.back());
        if (last >= 32 && last < 128)
            break;
        line.pop_back();
    }
}
