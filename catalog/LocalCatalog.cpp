// Local catalogues: a tab table file read whole, searched in memory, and
// read again when its modification time changes.
#include "LocalCatalog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>

#include "Mem.h"
#include "error.h"
#include "fdIo.h"
#include "hugeBlock.h"
#include "tableHeader.h"
#include "urlKind.h"
#include "util.h"

namespace {

// The text up to and including the dash line (the first line that begins
// with '-'): all that the configuration lines of a table can be in.
std::string headOf(const char* text)
{
    const char* line = text;
    while (*line != '\0' && *line != '-') {
        const char* nl = std::strchr(line, '\n');
        if (nl == nullptr)
            return text;
        line = nl + 1;
    }
    const char* end = std::strchr(line, '\n');
    return end != nullptr ? std::string(text, end + 1) : std::string(text);
}

// Up to size bytes of the file into text: the count read, or -1 with errno
// set. Read rather than mapped: a mapping costs a page fault per few pages.
ssize_t readBytes(const char* filename, char* text, size_t size)
{
    // Not blocking: had the path become a FIFO, there would be no wait.
    const int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t got = readFull(fd, text, size);
    const int readErrno = errno;
    close(fd);
    errno = readErrno;
    return got;
}

} // namespace

LocalCatalog::LocalCatalog(CatalogInfoEntry* entry)
    : AstroCatalog(entry)
    , filename_(entry->url() != nullptr ? entry->url() : "")
    , timestamp_(0)
{
    status_ = getInfo();
}

LocalCatalog::~LocalCatalog() = default;

int LocalCatalog::getInfo()
{
    // A table path from a configuration read through a server or a command
    // names no local file.
    if (entry_->remoteOrigin())
        return refuseLocalFile(entry_, "local table refused: ", filename_.c_str());
    struct stat st;
    if (stat(filename_.c_str(), &st) != 0)
        return sys_error("can't access file: ", filename_.c_str());

    // The mapping vets the file (and reports why it cannot be had); its
    // bytes are read instead of touched.
    int size = 0;
    {
        Mem m(filename_.c_str(), 0);
        if (m.status() != 0)
            return 1;
        size = m.size();
    }
    HugeBlock text;
    try {
        text = HugeBlock(static_cast<size_t>(size) + 1);
    } catch (const std::bad_alloc&) {
        return fmt_error("can't allocate %d bytes for %s", size + 1, filename_.c_str());
    }
    const ssize_t got = readBytes(filename_.c_str(), text.data(), static_cast<size_t>(size));
    if (got < 0)
        return sys_error("can't read file: ", filename_.c_str());
    // A zero byte would end the whole text: it ends only its own line.
    text.data()[endLinesAtZeroBytes(text.data(), static_cast<size_t>(got))] = '\0';

    // Configuration lines at the head of the file update the entry; they
    // are read before the table splits the text.
    std::unique_ptr<QueryResult> table(new QueryResult);
    std::istringstream header(headOf(text.data()));
    if (applyTableHeader(header, entry_) != 0)
        return 1;
    table->entry(entry_);
    if (table->initFromBlock(std::move(text), 0) != 0 || noHeading(*table) != 0)
        return 1;

    // Column names handed out are copies of the catalogue's own, so the
    // previous description can go now.
    replaceInfo(std::move(table));
    // Set only now: a failed reload is tried again at the next question.
    timestamp_ = st.st_mtime;
    return 0;
}

int LocalCatalog::checkInfo()
{
    if (info().numCols() > 0) {
        struct stat st;
        if (stat(filename_.c_str(), &st) != 0)
            return sys_error("can't access file: ", filename_.c_str());
        if (st.st_mtime == timestamp_)
            return 0;
    }
    return getInfo();
}

int LocalCatalog::query(const AstroQuery& q, const char* filename, QueryResult& result)
{
    if (checkInfo() != 0)
        return -1;
    result.entry(entry_);
    if (result.query(q, info(), filename, more_) != 0)
        return -1;
    return result.numRows();
}

int LocalCatalog::searchClosestStar(int numCols, char** colNames, const WorldOrImageCoords& pos,
    double mag1, double mag2, QueryResult& result)
{
    AstroQuery q;
    if (q.pos(pos) != 0 || q.mag(mag1, mag2) != 0 || q.colNames(numCols, colNames, 0) != 0)
        return 1;
    if (checkInfo() != 0)
        return 1;
    result.entry(entry_);
    return result.closestRow(q, info(), more_);
}

int LocalCatalog::check_table(const char* file)
{
    TabTable table;
    return TabTable::head(file, table);
}
