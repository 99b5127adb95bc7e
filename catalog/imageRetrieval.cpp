// Images and previews: a reply fetched into the catalogue's temporary
// file, classified by its content type, encoding or first bytes, and
// decompressed in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "CatalogAccess.h"
#include "Compress.h"
#include "FdOutStream.h"
#include "Mem.h"
#include "error.h"
#include "inputFile.h"
#include "urlKind.h"
#include "util.h"

namespace {

// An expansion that does not fit this buffer is refused by genHttpQuery.
const int URL_BUF_SIZE = 10000;

// A FITS file has at least one 2880-byte block and begins "SIMPLE".
const int FITS_BLOCK = 2880;

bool is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

bool looksLikeFits(const char* file)
{
    int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    char head[6];
    // The checks stop at the first failure. The head is read only after the size is at least one
    // block.
    bool fits = fstat(fd, &st) == 0 && st.st_size >= FITS_BLOCK
        && readUnbufferedBytes(fd, head, sizeof head) == static_cast<int>(sizeof head)
        && std::memcmp(head, "SIMPLE", sizeof head) == 0;
    close(fd);
    return fits;
}

// Writes the whole buffer to file, which must exist; 0, or 1 after a report.
int rewriteFile(const char* file, const char* data, int size)
{
    // There is no O_CREAT here, so a file that has vanished is reported and never recreated.
    int fd = ::open(file, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return sys_error("could not open file for writing: ", file);
    int written = writeUnbufferedBytes(fd, data, size);
    // The write's errno is saved because close may overwrite it.
    int writeErrno = errno;
    int closed = close(fd);
    if (written != size) {
        // A short write with no error, such as 100 of 200 bytes, is reported as ENOSPC.
        errno = written < 0 ? writeErrno : ENOSPC;
        return sys_error("error writing file: ", file);
    }
    if (closed != 0)
        return sys_error("error writing file: ", file);
    return 0;
}

// Decompressed into memory and written back into the same file, which so
// keeps its owner and mode.
int decompressInPlace(const char* file, Compress::CompressType type)
{
    char* out = nullptr;
    int outSize = 0;
    {
        Mem m(file, 0);
        if (m.status() != 0)
            return 1;
        // The starting output size is twice the input size, or the input size itself where
        // doubling would pass INT_MAX.
        outSize = m.size() <= INT_MAX / 2 ? m.size() * 2 : m.size();
        if (Compress().compress(static_cast<const char*>(m.ptr()), m.size(), out, outSize, type, 0)
            != 0)
            return 1;
    }
    int rc = rewriteFile(file, out, outSize);
    std::free(out);
    return rc;
}

} // namespace

int AstroCatalog::decompressPreview(const char* subtype, bool isImage, const char*& ctype)
{
    Compress::CompressType type;
    if (is(subtype, "x-hfits"))
        type = Compress::COMPRESS_HCOMP;
    else if (is(subtype, "x-gfits") || is(subtype, "x-gstarbase"))
        type = Compress::COMPRESS_GZIP;
    else if (is(subtype, "x-cfits") || is(subtype, "x-cstarbase"))
        type = Compress::COMPRESS_UNIX;
    else {
        // An unknown subtype discards the fetched file before the report, so no undecoded reply is
        // left behind.
        discardTempFile();
        if (is(subtype, "x-sfits"))
            return error("x-sfits compression (Orlow) not supported");
        return error("unknown preview data Content-type: ", ctype);
    }

    if (http_.feedback() != nullptr) {
        std::fputs("decompressing data...\n", http_.feedback());
        std::fflush(http_.feedback());
    }
    if (decompressInPlace(tmpfile_.c_str(), type) != 0) {
        discardTempFile();
        return 1;
    }
    // The type the caller sees becomes the uncompressed FITS or starbase type.
    ctype = isImage ? "image/x-fits" : "text/x-starbase";
    return 0;
}

int AstroCatalog::getPreview(const char* url, const char*& ctype)
{
    if (url == nullptr)
        return error("no URL for preview");
    if (refusedUrl(url, url) != 0)
        return 1;
    // A name the caller set with tmpfile is kept; otherwise a fresh generated name is taken.
    newTempFile();
    int fd = openTempFile();
    if (fd < 0)
        return 1;
    FdOutStream os(fd);
    int got = http_.get(url, os);
    // finish is called before got is checked, so the stream is finished on both paths.
    int written = os.finish();
    if (got != 0) {
        discardTempFile();
        return 1;
    }
    // A file cut short by a full disk is no image.
    if (written != 0) {
        sys_error("error writing file: ", tmpfile_.c_str());
        discardTempFile();
        return 1;
    }

    ctype = http_.contentType() != nullptr ? http_.contentType() : "";
    // An HTML reply never counts as data. It is read as an error page, and the temporary is
    // discarded whatever the page says.
    if (isHtmlType(ctype)) {
        InputFile page(tmpfile_);
        discardTempFile();
        // An error page that says nothing is still no image.
        if (HTTP::html_error(page) != 0)
            return 1;
        return error("HTTP error: ",
            page.bad() ? "the error page could not be read" : "an empty error page");
    }

    const char* subtype;
    bool isImage = false;
    if (startsWith(ctype, "image/")) {
        subtype = ctype + 6;
        isImage = true;
    } else if (startsWith(ctype, "text/")) {
        subtype = ctype + 5;
    } else {
        // With neither an image nor a text type, the file's first bytes decide the type. The call
        // succeeds with the temporary kept.
        ctype = looksLikeFits(tmpfile_.c_str()) ? "image/x-fits" : "text/x-starbase";
        return 0;
    }

    const char* encoding = http_.contentEncoding();
    // A gzip or compress encoding on FITS is renamed to the matching compressed subtype, so
    // decompressPreview unpacks it.
    if (isImage && is(subtype, "x-fits") && encoding != nullptr) {
        if (is(encoding, "x-gzip")) {
            ctype = "image/x-gfits";
            subtype = "x-gfits";
        } else if (is(encoding, "x-compress")) {
            ctype = "image/x-cfits";
            subtype = "x-cfits";
        }
    }

    // These subtypes are used as fetched, with no decompression.
    if (is(subtype, "x-fits") || is(subtype, "x-starbase") || is(subtype, "plain")
        || is(subtype, "tab-separated-values"))
        return 0;
    return decompressPreview(subtype, isImage, ctype);
}

int AstroCatalog::getImage(const char* url)
{
    const char* ctype = "";
    if (getPreview(url, ctype) != 0)
        return 1;
    // Any reply other than FITS, such as a table, gives 1 with no report of its own.
    return is(ctype, "image/x-fits") ? 0 : 1;
}

int AstroCatalog::getImage(const AstroQuery& q)
{
    if (!isImageServer(entry_))
        return wrongServType(entry_);
    if (entry_->url() == nullptr)
        return 1;
    const char* templates[] = {entry_->url(), entry_->backup1(), entry_->backup2()};
    char url[URL_BUF_SIZE];
    // The main URL and then the backups are tried in order. The first null backup ends the list,
    // and an expansion error ends every try.
    for (const char* t : templates) {
        if (t == nullptr)
            break;
        if (genHttpQuery(url, sizeof url, q, t) != 0)
            return 1;
        if (refusedUrl(t, url) == 0 && getImage(url) == 0)
            return 0;
        // Once a realm is set, the backups are not tried.
        if (http_.realm() != nullptr)
            return 1;
    }
    return 1;
}
