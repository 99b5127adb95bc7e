// Catalogue access: opening by name, the description and the query road
// over the entry's url, backup1 and backup2 templates.
#include "CatalogAccess.h"

#include <cstring>
#include <utility>

#include "CatalogInfo.h"
#include "LocalCatalog.h"
#include "error.h"
#include "urlKind.h"
#include "util.h"

namespace {

// Each request URL is built in a buffer of this size.
const int URL_BUF_SIZE = 10000;

// Matches only when the entry and its type are both non-null, and the type text equals type
// exactly (strcmp is case-sensitive).
bool typeIs(const CatalogInfoEntry* e, const char* type)
{
    return e != nullptr && e->servType() != nullptr && std::strcmp(e->servType(), type) == 0;
}

// Turns a null text into an empty one so it can go into messages and comparisons.
const char* text(const char* s)
{
    return s != nullptr ? s : "";
}

} // namespace

// info_ starts as an empty result with no columns, so the first call that needs the description
// goes through checkInfo and fetches it.
AstroCatalog::AstroCatalog(CatalogInfoEntry* entry)
    : status_(0)
    , more_(0)
    , entry_(entry)
    , tmpOwned_(false)
    , info_(new QueryResult)
    , names_(nullptr)
    , numNames_(0)
{
    newTempFile();
}

// tmpfile(nullptr) removes the temporary file only when this catalogue created it. Retired name
// blocks are freed only here, because pointers handed out earlier stay valid until the catalogue
// is destroyed.
AstroCatalog::~AstroCatalog()
{
    tmpfile(nullptr);
    delete[] names_;
    for (char** names : oldNames_)
        delete[] names;
}

AstroCatalog* AstroCatalog::open(const char* name)
{
    CatalogInfoEntry* e = CatalogInfo::lookup(name);
    if (e == nullptr)
        return nullptr;
    std::unique_ptr<AstroCatalog> cat;
    // The local test must come first: a "local" entry also passes isCatalog, so testing isCatalog
    // first would give it a plain AstroCatalog.
    if (isLocalCatalog(e))
        cat.reset(new LocalCatalog(e));
    else if (isCatalog(e) || isImageServer(e))
        cat.reset(new AstroCatalog(e));
    else {
        fmt_error("'%s' is of type '%s', not a catalog, archive or image server", name,
            text(e->servType()));
        return nullptr;
    }
    // A catalogue built with a nonzero status is deleted by the unique_ptr, and the caller gets
    // null.
    return cat->status() == 0 ? cat.release() : nullptr;
}

// Four types count as catalogues, "local" and "namesvr" among them. Image servers are left out, so
// query, getInfo and getDescription turn them away.
int AstroCatalog::isCatalog(const CatalogInfoEntry* e)
{
    return typeIs(e, "catalog") || typeIs(e, "local") || typeIs(e, "archive")
        || typeIs(e, "namesvr");
}

int AstroCatalog::isImageServer(const CatalogInfoEntry* e)
{
    return typeIs(e, "imagesvr");
}

int AstroCatalog::isLocalCatalog(const CatalogInfoEntry* e)
{
    return typeIs(e, "local");
}

int AstroCatalog::wrongServType(const CatalogInfoEntry* e)
{
    return error("This operation is not allowed for catalogs of type ", text(e->servType()));
}

std::unique_ptr<QueryResult> AstroCatalog::replaceInfo(std::unique_ptr<QueryResult> info)
{
    std::swap(info, info_);
    return info;
}

// Fetches at most one row, centred at world 0,0 (equinox 2000) when the entry has RA and Dec
// columns. Otherwise it uses image 0,0 when it has x and y columns, and no position at all when it
// has neither.
int AstroCatalog::getInfo()
{
    if (!isCatalog(entry_))
        return 1;
    int savedMore = more_;
    AstroQuery q;
    q.maxRows(1);
    if (entry_->ra_col() >= 0 && entry_->dec_col() >= 0)
        q.pos(WorldOrImageCoords(WorldCoords(0.0, 0.0, 2000.0)));
    else if (entry_->x_col() >= 0 && entry_->y_col() >= 0)
        q.pos(WorldOrImageCoords(ImageCoords(0.0, 0.0)));
    // The result here is info_ itself, so query skips its own step that seeds the description.
    int n = query(q, nullptr, *info_);
    // Restores the flag so a description fetch does not change the "more rows" answer of the
    // caller's last query.
    more_ = savedMore;
    return n < 0 ? 1 : 0;
}

// A description with no columns counts as missing, so each call tries getInfo again until a fetch
// succeeds.
int AstroCatalog::checkInfo()
{
    return info_->numCols() > 0 ? 0 : getInfo();
}

int AstroCatalog::numCols()
{
    return checkInfo() != 0 ? -1 : info_->numCols();
}

char** AstroCatalog::colNames()
{
    return checkInfo() != 0 ? nullptr : handedNames();
}

const char* AstroCatalog::colName(int col)
{
    if (checkInfo() != 0)
        return nullptr;
    char** names = handedNames();
    return col >= 0 && col < info_->numCols() ? names[col] : nullptr;
}

int AstroCatalog::colIndex(const char* name)
{
    return checkInfo() != 0 ? -1 : info_->colIndex(name);
}

int AstroCatalog::getDescription(int& numCols, char**& colNames)
{
    if (!isCatalog(entry_))
        return wrongServType(entry_);
    if (checkInfo() != 0)
        return error("couldn't get catalog info");
    numCols = info_->numCols();
    colNames = handedNames();
    return 0;
}

namespace {

bool sameNames(char** a, char** b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(a[i], b[i]) != 0)
            return false;
    }
    return true;
}

} // namespace

// Example: a description read again with the same five names returns the same block. If the names
// differ, the old block moves to oldNames_ and a fresh copy is made.
char** AstroCatalog::handedNames()
{
    int n = info_->numCols();
    if (names_ != nullptr && numNames_ == n && sameNames(names_, info_->colNames(), n))
        return names_;
    // Names handed out before stay valid; a description read again with
    // the same names hands out the same block.
    if (names_ != nullptr)
        oldNames_.push_back(names_);
    names_ = copyArray(n, info_->colNames());
    numNames_ = n;
    return names_;
}

int AstroCatalog::refusedUrl(const char* urlTemplate, const char* url) const
{
    return checkEntryUrl(entry_, url, urlTemplate);
}

int AstroCatalog::noHeading(const TabTable& table) const
{
    if (table.numCols() > 0)
        return 0;
    const char* name = entry_->longName() != nullptr ? entry_->longName() : entry_->shortName();
    return fmt_error("catalog '%s' has no column heading", text(name));
}

// Tries url, then backup1, then backup2, and stops at the first null template. If a template
// cannot express q, the whole query fails without trying the next one.
int AstroCatalog::query(const AstroQuery& q, const char* filename, QueryResult& result)
{
    if (!isCatalog(entry_))
        return wrongServType(entry_);

    const char* templates[] = {entry_->url(), entry_->backup1(), entry_->backup2()};
    char* reply = nullptr;
    const char* contentType = "";
    char url[URL_BUF_SIZE];
    for (const char* t : templates) {
        if (t == nullptr)
            break;
        if (genHttpQuery(url, sizeof url, q, t) != 0)
            return -1;
        // Reset on each pass so a reply from an earlier template is not used when this URL is
        // refused.
        reply = nullptr;
        contentType = "";
        if (refusedUrl(t, url) == 0) {
            int nlines = 0;
            reply = http_.get(url, nlines, 1);
            contentType = text(http_.contentType());
        }
        // A non-HTML reply ends the search. An HTML reply, or no reply, moves on to the next
        // template.
        if (reply != nullptr && !isHtmlType(contentType))
            break;
        // Once the client reports a realm, no backup is tried, and whatever this template returned
        // is used.
        if (http_.realm() != nullptr)
            break;
    }
    if (reply == nullptr)
        return -1;
    if (isHtmlType(contentType)) {
        HTTP::html_error(reply);
        return -1;
    }

    if (result.entry(entry_, reply) != 0)
        return -1;
    if (result.init(reply, 0, 0) != 0 || noHeading(result) != 0)
        return -1;
    if (result.sortBy(q) != 0)
        return -1;
    // maxRows 0 means no limit. Example: maxRows 10 and 25 rows give more_ = 1 and a result cut to
    // 10 rows.
    if (q.maxRows() != 0 && result.numRows() > q.maxRows()) {
        more_ = 1;
        result.numRows(q.maxRows());
    } else {
        more_ = 0;
    }
    // The first successful query also seeds an empty description with the result's columns, unless
    // the result is the description itself.
    if (info_->numCols() == 0 && &result != info_.get()
        && info_->init(result.numCols(), result.colNames(), "") != 0)
        return -1;
    // Saved after the cut, so the file holds at most maxRows rows.
    if (filename != nullptr && result.save(filename) != 0)
        return -1;
    return result.numRows();
}

const char* AstroCatalog::getError()
{
    return last_error();
}

void AstroCatalog::clearError()
{
    clear_error();
}
