// TabTable: writing a table as tab table text and updating table files.
#include "TabTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "FdOutStream.h"
#include "FileUpdate.h"
#include "TabTableStore.h"
#include "error.h"
#include "inputFile.h"
#include "util.h"

namespace {

// Whether the line getline just read was ended by a line feed: a line that
// runs to the end of the stream leaves the stream at its end.
bool lineWasEnded(const std::istream& in)
{
    return !in.eof();
}

// Copies lines up to and including the dash line (the preamble and heading
// stay as they are); gives the line end of the file, that of its dash line.
const char* copyHeading(std::istream& in, std::ostream& out)
{
    std::string line;
    while (std::getline(in, line)) {
        out << line << '\n';
        if (!line.empty() && line[0] == '-')
            return line.back() == '\r' ? "\r\n" : "\n";
    }
    return "\n";
}

// Copies a line read by getline; one that the file did not end gets the
// file's line end.
void copyLine(
    const std::string& line, const std::istream& in, std::ostream& out, const char* lineEnd)
{
    out << line << (lineWasEnded(in) ? "\n" : lineEnd);
}

void copyRest(std::istream& in, std::ostream& out, const char* lineEnd)
{
    std::string line;
    while (std::getline(in, line))
        copyLine(line, in, out, lineEnd);
}

// Passes text on to another stream buffer with every line feed written as
// CR LF: rows printed into a file whose lines end so.
class CrLfBuf : public std::streambuf {
public:
    explicit CrLfBuf(std::streambuf* target)
        : target_(target)
    {
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* data, std::streamsize n) override
    {
        std::streamsize done = 0;
        while (done < n) {
            const void* nl = std::memchr(data + done, '\n', static_cast<size_t>(n - done));
            std::streamsize upTo = nl != nullptr ? static_cast<const char*>(nl) - data : n;
            if (target_->sputn(data + done, upTo - done) != upTo - done)
                return done;
            done = upTo;
            if (done < n) {
                if (target_->sputn("\r\n", 2) != 2)
                    return done;
                ++done;
            }
        }
        return done;
    }

private:
    std::streambuf* target_;
};

// The stream rows are printed to: out itself, or a CR LF stream on it.
class RowStream {
public:
    RowStream(std::ostream& out, const char* lineEnd)
        : crlf_(out.rdbuf())
        , crlfStream_(&crlf_)
        , stream_(std::strcmp(lineEnd, "\n") == 0 ? out : crlfStream_)
    {
    }
    std::ostream& get() { return stream_; }

private:
    CrLfBuf crlf_;
    std::ostream crlfStream_;
    std::ostream& stream_;
};

// What append must know of a file beyond its heading.
struct FileEnd {
    bool hasEndOfData = false; // a "[EOD]" line follows the dash line
    bool lastLineEnded = true; // the file ends with a line feed (or is empty)
    const char* lineEnd = "\n"; // the file's line end
};

// Reads the heading of file into heading and looks through its rows.
int readHeadingAndEnd(const char* file, TabTable& heading, FileEnd& end)
{
    InputFile in;
    if (openInputFile(file, in) != 0)
        return 1;
    std::ostringstream headingText;
    end.lineEnd = copyHeading(in, headingText);
    std::istringstream headingIn(headingText.str());
    if (TabTable::head(headingIn, heading) != 0)
        return 1;
    bool ended = lineWasEnded(in);
    std::string line;
    while (std::getline(in, line)) {
        if (isEndOfData(line.c_str())) {
            end.hasEndOfData = true;
            return 0;
        }
        ended = lineWasEnded(in);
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
    if (namesReadBack() != 0 || rowsReadBack() != 0)
        return 1;
    printTableTop(os, nullptr);
    // A heading that begins with '-' would read back as the dash line; the
    // blank before it is trimmed from the name when read.
    if (colNames_[0][0] == '-')
        os.put(' ');
    for (int col = 0; col < numCols_; ++col) {
        if (col > 0)
            os.put('\t');
        os << colNames_[col];
    }
    os.put('\n');
    // The dash line must begin with '-', also below an empty first name.
    for (int col = 0; col < numCols_; ++col) {
        if (col > 0)
            os.put('\t');
        size_t dashes = std::strlen(colNames_[col]);
        os << std::string(col == 0 && dashes == 0 ? 1 : dashes, '-');
    }
    os.put('\n');
    if (printRows(os) != 0)
        return 1;
    if (!os.flush())
        return error("can't write tab table");
    return 0;
}

int TabTable::namesReadBack() const
{
    for (int col = 0; col < numCols_; ++col) {
        const char* name = colNames_[col];
        const size_t n = std::strlen(name);
        if (std::strpbrk(name, "\t\n") != nullptr
            || (n > 0 && (isBlank(name[0]) || isBlank(name[n - 1]))))
            return fmt_error("can't write column %d: its name would not read back the same "
                             "(a tab, a line feed or white space at an end)",
                col);
    }
    return 0;
}

int TabTable::rowsReadBack() const
{
    // Fields are trimmed and hold no line feed; split at tabs, none either.
    if (sep_ == '\t')
        return 0;
    for (int row = 0; row < numRows_; ++row) {
        for (int col = 0; col < numCols_; ++col) {
            if (std::strchr(storedField(storageRow(row), col), '\t') != nullptr)
                return fmt_error("can't write row %d: column %d holds a tab", row, col);
        }
    }
    return 0;
}

int TabTable::save(const char* file)
{
    if (file == nullptr)
        return error("can't open file: ", "(no name)");
    // Refused before the file is cut to empty.
    if (numCols_ > 0 && (namesReadBack() != 0 || rowsReadBack() != 0))
        return 1;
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
    if (rowsReadBack() != 0)
        return 1;
    // Rows after an end-of-data line would never be read: put them before it.
    if (end.hasEndOfData)
        return rewriteFile(file, 0, Update::append);
    return appendAtEnd(file, !end.lastLineEnded, end.lineEnd);
}

int TabTable::appendAtEnd(const char* file, bool endLastLine, const char* lineEnd)
{
    int fd = ::open(file, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return sys_error("can't append to file: ", file);
    FdOutStream out(fd);
    struct stat st;
    if (fstat(fd, &st) != 0)
        return sys_error("can't append to file: ", file);
    if (endLastLine)
        out << lineEnd;
    RowStream rows(out, lineEnd);
    printRows(rows.get());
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
    if (rowsReadBack() != 0)
        return 1;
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
    const char* lineEnd = copyHeading(in, out);
    RowStream rows(out, lineEnd);

    std::vector<char> written(static_cast<size_t>(numRows_), 0);
    std::string line;
    bool endOfData = false;
    while (std::getline(in, line)) {
        if (isEndOfData(line.c_str())) {
            endOfData = true;
            break;
        }
        int row = how == Update::append ? -1 : findRow(line.c_str(), col);
        if (row < 0) {
            copyLine(line, in, out, lineEnd);
        } else if (how == Update::insert) {
            printRow(rows.get(), row);
            written[row] = 1;
        }
    }
    for (int row = 0; row < numRows_ && how != Update::remove; ++row) {
        if (!written[row])
            printRow(rows.get(), row);
    }
    if (endOfData) {
        copyLine(line, in, out, lineEnd);
        copyRest(in, out, lineEnd);
    }
    return update.commit();
}
