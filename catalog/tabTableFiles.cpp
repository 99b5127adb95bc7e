// TabTable: writing a table as tab table text and updating table files.
#include "TabTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "FdOutStream.h"
#include "FileUpdate.h"
#include "error.h"
#include "inputFile.h"

namespace {

bool isEndOfData(const std::string& line)
{
    return line.compare(0, 5, "[EOD]") == 0;
}

// Copies lines up to and including the dash line (the preamble and heading
// stay as they are).
void copyHeading(std::istream& in, std::ostream& out)
{
    std::string line;
    while (std::getline(in, line)) {
        out << line << '\n';
        if (!line.empty() && line[0] == '-')
            break;
    }
}

void copyRest(std::istream& in, std::ostream& out)
{
    std::string line;
    while (std::getline(in, line))
        out << line << '\n';
}

// What append must know of a file beyond its heading.
struct FileEnd {
    bool hasEndOfData = false; // a "[EOD]" line follows the dash line
    bool lastLineEnded = true; // the file ends with a line feed (or is empty)
};

// Reads the heading of file into heading and looks through its rows.
int readHeadingAndEnd(const char* file, TabTable& heading, FileEnd& end)
{
    std::ifstream in;
    if (openInputFile(file, in) != 0)
        return 1;
    if (TabTable::head(in, heading) != 0)
        return 1;
    // A line that getline ends at the end of the file, not at a line feed,
    // leaves the stream at its end.
    bool ended = !in.eof();
    std::string line;
    while (std::getline(in, line)) {
        if (isEndOfData(line)) {
            end.hasEndOfData = true;
            return 0;
        }
        ended = !in.eof();
    }
    if (in.bad())
        return error("can't read file: ", file);
    end.lastLineEnded = ended;
    return 0;
}

} // namespace

int TabTable::printTableTop(std::ostream& os, const char* title)
{
    os << (title != nullptr ? title : "TabTable") << '\n';
    return 0;
}

int TabTable::save(std::ostream& os)
{
    if (numCols_ == 0)
        return error("no data to save");
    printTableTop(os, nullptr);
    for (int col = 0; col < numCols_; ++col) {
        if (col > 0)
            os.put('\t');
        os << colNames_[col];
    }
    os.put('\n');
    for (int col = 0; col < numCols_; ++col) {
        if (col > 0)
            os.put('\t');
        os << std::string(std::strlen(colNames_[col]), '-');
    }
    os.put('\n');
    if (printRows(os) != 0)
        return 1;
    if (!os.flush())
        return error("can't write tab table");
    return 0;
}

int TabTable::save(const char* file)
{
    if (file == nullptr)
        return error("can't open file: ", "(no name)");
    int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return sys_error("can't open file: ", file);
    FdOutStream out(fd);
    if (save(out) != 0)
        return 1;
    if (out.finish() != 0)
        return sys_error("can't write file: ", file);
    return 0;
}

int TabTable::append(const char* file)
{
    if (numRows_ == 0 || numCols_ == 0)
        return error("no data to append");
    TabTable heading('\t');
    FileEnd end;
    if (readHeadingAndEnd(file, heading, end) != 0)
        return 1;
    if (compareHeadings(heading) != 0)
        return error("tables have different columns");
    // Rows after an end-of-data line would never be read: put them before it.
    if (end.hasEndOfData)
        return rewriteFile(file, 0, Update::append);
    return appendAtEnd(file, !end.lastLineEnded);
}

int TabTable::appendAtEnd(const char* file, bool endLastLine)
{
    int fd = ::open(file, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return sys_error("can't append to file: ", file);
    FdOutStream out(fd);
    struct stat st;
    if (fstat(fd, &st) != 0)
        return sys_error("can't append to file: ", file);
    if (endLastLine)
        out.put('\n');
    printRows(out);
    if (out.flushAll() != 0) {
        // Take back what was written, so the file keeps only whole rows.
        int saved = errno;
        bool undone = ftruncate(fd, st.st_size) == 0;
        errno = saved;
        return sys_error(
            undone ? "can't append to file: " : "can't append to file (rows partly written): ",
            file);
    }
    if (out.finish() != 0)
        return sys_error("can't append to file: ", file);
    return 0;
}

int TabTable::insert(const char* file, int col)
{
    if (numRows_ == 0 || numCols_ == 0)
        return error("no data to insert");
    return updateByKey(file, col, Update::insert);
}

int TabTable::remove(const char* file, int col)
{
    if (numRows_ == 0 || numCols_ == 0)
        return error("no data rows to remove");
    return updateByKey(file, col, Update::remove);
}

int TabTable::updateByKey(const char* file, int col, Update how)
{
    if (col < 0)
        col = 0;
    if (checkTableIndex(0, col) != 0)
        return 1;
    TabTable heading('\t');
    if (head(file, heading) != 0)
        return 1;
    if (compareHeadings(heading) != 0)
        return error("tables have different columns");
    return rewriteFile(file, col, how);
}

int TabTable::rewriteFile(const char* file, int col, Update how)
{
    FileUpdate update(file);
    if (update.open() != 0)
        return 1;
    std::istream& in = update.in();
    std::ostream& out = update.out();
    copyHeading(in, out);

    std::vector<char> written(static_cast<size_t>(numRows_), 0);
    std::string line;
    bool endOfData = false;
    while (std::getline(in, line)) {
        if (isEndOfData(line)) {
            endOfData = true;
            break;
        }
        int row = how == Update::append ? -1 : findRow(line.c_str(), col);
        if (row < 0) {
            out << line << '\n';
        } else if (how == Update::insert) {
            printRow(out, row);
            written[row] = 1;
        }
    }
    for (int row = 0; row < numRows_ && how != Update::remove; ++row) {
        if (!written[row])
            printRow(out, row);
    }
    if (endOfData) {
        out << line << '\n';
        copyRest(in, out);
    }
    return update.commit();
}
