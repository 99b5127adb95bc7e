// Line source of the cross-match catalogues: a named file or standard input,
// read under a line budget.
//
// The budget is the number of line feeds in the file (10000 for "stdin"),
// counted on the open file before it is read; every piece read counts
// against it, comment lines included.  Pieces are at most 1023 bytes; a
// longer line continues as the next piece.  A read that fails is never the
// end of the catalogue: it throws ProgramFailure (status 1) naming the file
// and the system's reason.
#ifndef QUIRAN_CROSS_CATALOG_LINES_H
#define QUIRAN_CROSS_CATALOG_LINES_H

#include <cstdio>
#include <string>

class CatalogLines {
public:
    static constexpr int stdinBudget = 10000;
    static constexpr int maxPiece = 1023;

    CatalogLines() = default;
    CatalogLines(const CatalogLines&) = delete;
    CatalogLines& operator=(const CatalogLines&) = delete;
    ~CatalogLines();

    // Opens the input and counts its budget; writes the reader's message and
    // returns false when it cannot be opened; throws when it cannot be read.
    bool open(const std::string& name);

    int budget() const { return budget_; }

    // Next line that is not a comment, its trailing control bytes removed;
    // false when the input or the budget is used up.
    bool next(std::string& line);

    // 1-based line of the input on which the line last given by next() begins.
    int line() const { return pieceLine_; }

    // Once next() has given false: says on standard error how many lines of
    // a named file the budget left unread (a last line without a line feed,
    // pieces of long lines). Standard input is left as it is, for a second
    // reader of it: reportUnreadStandardInput() tells about it at the end.
    void reportUnread(const std::string& name);

private:
    std::string name_;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    int budget_ = 0;
    int used_ = 0;
    bool budgetSpent_ = false;
    int nextLine_ = 1; // line on which the next piece begins
    int pieceLine_ = 0;
};

// Lines from the current position of file to its end that hold more than
// white space (the last one may lack its line feed); reads them all. Throws
// ProgramFailure naming the file (name) when a read fails.
int countLinesLeft(std::FILE* file, const std::string& name);

// Says on standard error how many lines of standard input no reader read.
void reportUnreadStandardInput();

// Removes every trailing byte below 32 or above 127 (the line end and any
// carriage return before it).
void cutLineEnd(std::string& line);

#endif
