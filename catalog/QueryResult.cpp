// Query results: circular search with magnitude, distance and condition
// tests, row positions, and the saved table's config block.
#include "QueryResult.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CatalogInfo.h"
#include "error.h"
#include "scanNumber.h"
#include "util.h"
#include "writtenNumber.h"

namespace {

// Shared by every result that has not been given a catalogue's entry;
// never destroyed, so results may outlive static destruction.
CatalogInfoEntry* defaultEntry()
{
    static CatalogInfoEntry* entry = new CatalogInfoEntry;
    return entry;
}

const int MAX_SEARCH_COLS = 256;
const int EINVAL_CODE = 22;

// How far beyond a search radius a row still lies on it, in arcminutes (or
// pixels): positions are held as doubles of degrees, so a row written
// exactly on the radius comes out a few units of rounding (about 1e-12')
// off it. Two distances as close as this are the same distance.
const double kOnRadius = 1e-9;

// A row whose position text is bad is simply dropped: the position types'
// own reports are kept from the user while one is made.
class QuietErrors {
public:
    QuietErrors()
        : previous_(set_error_handler(&QuietErrors::discard))
    {
    }
    ~QuietErrors() { set_error_handler(previous_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    static void discard(const char*) { }
    ErrorHandler previous_;
};

// One range condition on a field; a null bound is open. Numbers compare by
// value when the field and every given bound read as numbers, else the
// texts compare byte-wise. A NaN passes.
bool inRange(const char* field, const char* lower, const char* upper)
{
    double v, lo = 0.0, hi = 0.0;
    bool numeric = scanDouble(field, v) && (lower == nullptr || scanDouble(lower, lo))
        && (upper == nullptr || scanDouble(upper, hi));
    if (numeric)
        return !((lower != nullptr && writtenBelow(v, field, lo, lower))
            || (upper != nullptr && writtenBelow(hi, upper, v, field)));
    return !((lower != nullptr && std::strcmp(field, lower) < 0)
        || (upper != nullptr && std::strcmp(field, upper) > 0));
}

// Whether an id field is the object id: as numbers when each is a number
// and nothing else (so 7 is 07, but 3C 48 is not 3C 273), else byte for
// byte. A NaN equals nothing.
bool sameId(const char* field, const char* id)
{
    double f, i;
    if (scanWholeDouble(field, f) && scanWholeDouble(id, i))
        return writtenEqual(f, field, i, id);
    return std::strcmp(field, id) == 0;
}

// The column of each of q's conditions in table; 1 after a report naming
// the first one the table lacks, as its rows could never be tested.
int conditionColumns(const TabTable& table, const AstroQuery& q, std::vector<int>& cols)
{
    for (int i = 0; i < q.numSearchCols(); ++i) {
        int col = table.colIndex(q.searchCols()[i]);
        if (col < 0)
            return error("invalid search column: ", q.searchCols()[i], EINVAL_CODE);
        cols.push_back(col);
    }
    return 0;
}

// The rows nearest a centre so far, in table order: those within kOnRadius
// of the least distance offered, as rounding alone may part two rows at
// the same distance. Rows of one distance are few, so the list stays short.
class NearestRows {
public:
    void offer(int row, double dist)
    {
        if (rows_.empty() || dist < least_) {
            least_ = dist;
            const double limit = least_ + kOnRadius;
            rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                            [limit](const std::pair<int, double>& r) { return r.second > limit; }),
                rows_.end());
        }
        if (dist <= least_ + kOnRadius)
            rows_.emplace_back(row, dist);
    }
    // The first in table order, or -1 when none was offered.
    int first() const { return rows_.empty() ? -1 : rows_.front().first; }

private:
    double least_ = 0.0;
    std::vector<std::pair<int, double>> rows_;
};

// Rows to collect so that one more than the limit tells there are more.
int rowsToCollect(const AstroQuery& q, const TabTable& table)
{
    if (q.numSortCols() != 0 || q.maxRows() == 0)
        return table.numRows();
    return q.maxRows() < INT_MAX ? q.maxRows() + 1 : INT_MAX;
}

} // namespace

QueryResult::QueryResult()
    : TabTable('\t')
    , entry_(defaultEntry())
{
}

QueryResult::QueryResult(const char* text)
    : TabTable(text, 0, '\t')
    , entry_(defaultEntry())
{
}

QueryResult::QueryResult(int numCols, char** colNames, const char* text)
    : TabTable(numCols, colNames, text, 0, '\t')
    , entry_(defaultEntry())
{
}

QueryResult::~QueryResult() = default;

int QueryResult::entry(CatalogInfoEntry* e, const char* text)
{
    entry_ = e != nullptr ? e : defaultEntry();
    if (text == nullptr)
        return 0;
    // Updated whole or not at all: a header refused part way must not
    // leave the catalogue's entry changed by its first lines.
    CatalogInfoEntry updated(*entry_);
    std::istringstream in(text);
    if (CatalogInfo::updateConfigEntry(in, &updated) != 0)
        return 1;
    *entry_ = updated;
    return 0;
}

int QueryResult::printTableTop(std::ostream& os, const char* title)
{
    if (TabTable::printTableTop(os, title != nullptr ? title : "QueryResult") != 0)
        return 1;
    if (entry_->servType() != nullptr) {
        os << "\n# Config entry for original catalog server:\n"
           << *entry_ << "# End config entry\n\n";
    }
    return os ? 0 : 1;
}

int QueryResult::rowPos(const TabTable& table, int row, WorldOrImageCoords& pos) const
{
    if (isWcs()) {
        char *ra, *dec;
        if (table.get(row, ra_col(), ra) != 0 || table.get(row, dec_col(), dec) != 0)
            return 1;
        QuietErrors quiet;
        pos = WorldCoords(ra, dec, equinox(), 1);
    } else {
        double x, y;
        if (table.get(row, x_col(), x) != 0 || table.get(row, y_col(), y) != 0)
            return 1;
        pos = ImageCoords(x, y);
    }
    return pos.status() != 0 ? 1 : 0;
}

// 0 with the distance of a row from the centre (arcminutes or pixels), 1
// when it cannot be measured: a bad position, an unset centre, or a centre
// of the other kind than the catalogue's positions.
int QueryResult::rowDistance(
    const TabTable& table, int row, const WorldOrImageCoords& centre, double& dist) const
{
    WorldOrImageCoords pos;
    if (rowPos(table, row, pos) != 0)
        return 1;
    if (centre.isNull() || (centre.isWcs() != 0) != (pos.isWcs() != 0))
        return 1;
    dist = centre.isWcs() ? centre.wc().dist(pos.wc()) : centre.ic().dist(pos.ic());
    return 0;
}

int QueryResult::circularCompareRow(
    const TabTable& table, int row, const AstroQuery& q, int magCol, const int* searchCols)
{
    if (magCol != -1 && (q.mag1() != 0.0 || q.mag2() != 0.0)) {
        double mag;
        if (table.get(row, magCol, mag) != 0)
            return 1;
        if (q.mag1() > mag || mag > q.mag2())
            return 1;
    }

    if ((isWcs() || isPix()) && (q.radius1() != 0.0 || q.radius2() != 0.0)) {
        double dist;
        if (rowDistance(table, row, q.pos(), dist) != 0)
            return 1;
        // NaN is inside no radius.
        if (!(dist >= q.radius1() - kOnRadius && dist <= q.radius2() + kOnRadius))
            return 1;
    }

    for (int i = 0; i < q.numSearchCols(); ++i) {
        char* field;
        if (table.get(row, searchCols[i], field) != 0)
            return 1;
        const char* lower = q.minValues() != nullptr ? q.minValues()[i] : nullptr;
        const char* upper = q.maxValues() != nullptr ? q.maxValues()[i] : nullptr;
        if (!inRange(field, lower, upper))
            return 1;
    }
    return 0;
}

int QueryResult::circularSearch(const TabTable& table, const AstroQuery& q, int maxRows)
{
    if (init(table.numCols(), table.colNames(), "", 0, 0) != 0)
        return 1;
    if (q.numSearchCols() >= MAX_SEARCH_COLS)
        return error("too many search columns");
    std::vector<int> searchCols;
    if (conditionColumns(table, q, searchCols) != 0)
        return 1;
    if (maxRows < 1)
        return 0;

    int magCol = colIndex("mag");

    // Reserved, not touched: only the rows found cost memory.
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(std::min(maxRows, table.numRows())));
    preferHugePages(rows.data(), rows.capacity() * sizeof rows[0]);
    for (int row = 0; row < table.numRows() && static_cast<int>(rows.size()) < maxRows; ++row) {
        if (circularCompareRow(table, row, q, magCol, searchCols.data()) == 0)
            rows.push_back(row);
    }
    return takeRows(table, std::move(rows), maxRows);
}

int QueryResult::query(const AstroQuery& q, const TabTable& table, const char* filename, int& more)
{
    more = 0;
    int collect = rowsToCollect(q, table);

    if (checkSortColumns(table, q) != 0)
        return 1;
    int status;
    if (q.id() != nullptr && *q.id() != '\0') {
        centerPos_ = centerPos_.isWcs() ? WorldOrImageCoords(WorldCoords())
                                        : WorldOrImageCoords(ImageCoords());
        status = idSearch(table, q.id(), collect);
    } else {
        // A centre that failed to parse or lies off the sky has been
        // reported already; searching around it would list rows anyway.
        if (q.pos().status() != 0)
            return 1;
        centerPos_ = q.pos();
        status = circularSearch(table, q, collect);
    }
    if (status != 0)
        return 1;

    if (q.numSortCols() > 0)
        sort(q.numSortCols(), q.sortCols(), q.sortOrder());

    if (q.maxRows() != 0 && numRows() > q.maxRows()) {
        more = 1;
        numRows(q.maxRows());
    }

    if (filename != nullptr && save(filename) != 0)
        return 1;
    return 0;
}

int QueryResult::idSearch(const TabTable& table, const char* id, int maxRows)
{
    const int col = id_col();
    if (table.numCols() < 1)
        return error("table contains no columns");
    if (col < 0 || col >= table.numCols())
        return error("no id column");
    if (init(table.numCols(), table.colNames(), "", 0, 0) != 0)
        return 1;
    std::vector<int> rows;
    for (int row = 0; row < table.numRows() && static_cast<int>(rows.size()) < maxRows; ++row) {
        char* field;
        if (table.get(row, col, field) != 0)
            return 1;
        if (sameId(field, id))
            rows.push_back(row);
    }
    return takeRows(table, std::move(rows), maxRows);
}

int QueryResult::checkSortColumns(const TabTable& table, const AstroQuery& q)
{
    for (int i = 0; i < q.numSortCols(); ++i) {
        if (table.colIndex(q.sortCols()[i]) < 0)
            return error("invalid sort column: ", q.sortCols()[i], EINVAL_CODE);
    }
    return 0;
}

int QueryResult::sortBy(const AstroQuery& q)
{
    if (q.numSortCols() == 0)
        return 0;
    if (checkSortColumns(*this, q) != 0)
        return 1;
    sort(q.numSortCols(), q.sortCols(), q.sortOrder());
    return 0;
}

int QueryResult::closestRow(const AstroQuery& q, const TabTable& table, int& more)
{
    more = 0;
    if (q.pos().isNull())
        return error("closest star search needs a center position", "", EINVAL_CODE);
    if (q.pos().status() != 0)
        return 1;
    if (checkPositionColumns(table) != 0)
        return 1;
    if (init(table.numCols(), table.colNames(), "", 0, 0) != 0)
        return 1;
    std::vector<int> searchCols;
    if (conditionColumns(table, q, searchCols) != 0)
        return 1;
    centerPos_ = q.pos();

    const int magCol = colIndex("mag");
    NearestRows nearest;
    int found = 0;
    for (int row = 0; row < table.numRows(); ++row) {
        double dist;
        if (circularCompareRow(table, row, q, magCol, searchCols.data()) != 0
            || rowDistance(table, row, q.pos(), dist) != 0 || std::isnan(dist))
            continue;
        ++found;
        nearest.offer(row, dist);
    }
    more = found > 1 ? 1 : 0;
    std::vector<int> rows;
    if (nearest.first() >= 0)
        rows.push_back(nearest.first());
    return takeRows(table, std::move(rows), 0);
}

int QueryResult::checkPositionColumns(const TabTable& table) const
{
    if (!isWcs() && !isPix())
        return error("This catalog does not have coordinates");
    for (int col : {isWcs() ? ra_col() : x_col(), isWcs() ? dec_col() : y_col()}) {
        if (col >= table.numCols())
            return fmt_error("column index %d out of range (max %d)", col, table.numCols() - 1);
    }
    return 0;
}

int QueryResult::getPos(int row, WorldOrImageCoords& pos) const
{
    if (!isWcs() && !isPix())
        return error("This catalog does not have coordinates");
    return rowPos(*this, row, pos);
}

int QueryResult::getPos(int row, WorldCoords& pos) const
{
    if (!isWcs())
        return error("catalog does not support world coordinates");
    WorldOrImageCoords p;
    if (getPos(row, p) != 0)
        return 1;
    pos = p.wc();
    return 0;
}
