/* QueryResult: the rows a catalogue query returns, as a TabTable that also
 * knows the catalogue entry describing its columns and the centre of the
 * query that filled it.
 *
 * The entry is not owned: it belongs to the catalogue directory, or is a
 * shared default entry (id in column 0, RA and Dec in columns 1 and 2,
 * equinox 2000, no name).
 *
 * Units: query radii in arcminutes around a world centre, pixels around an
 * image centre; an RA field written as a decimal number with a point is
 * degrees, sexagesimal text is hours.
 */
#ifndef QUIRAN_QUERYRESULT_H
#define QUIRAN_QUERYRESULT_H

#include <iosfwd>

#include "AstroQuery.h"
#include "CatalogInfoEntry.h"
#include "TabTable.h"
#include "WorldOrImageCoords.h"

class QueryResult : public TabTable {
public:
    QueryResult();
    /* A whole tab table text. */
    explicit QueryResult(const char* text);
    /* Rows without heading, with the given columns. */
    QueryResult(int numCols, char** colNames, const char* text);
    ~QueryResult() override;

    /* The title line ("QueryResult" when title is null), then, when the
     * entry has a serv_type, the entry's keyword lines between comment
     * lines, so that the saved file opens again with the same columns. */
    int printTableTop(std::ostream& os, const char* title = nullptr) override;

    /* 0 when row of table passes the magnitude, distance and condition
     * tests of q, 1 when it is dropped. magCol: index of the column "mag",
     * or -1; searchCols: column index of each of q's conditions. */
    virtual int circularCompareRow(
        const TabTable& table, int row, const AstroQuery& q, int magCol, const int* searchCols);
    /* This table becomes the first maxRows rows of table that pass, in
     * table's order. 0 or 1. */
    virtual int circularSearch(const TabTable& table, const AstroQuery& q, int maxRows);

    /* The position of a row: world when the entry has RA and Dec columns,
     * else image when it has x and y columns. 0 or 1. */
    virtual int getPos(int row, WorldOrImageCoords& pos) const;
    virtual int getPos(int row, WorldCoords& pos) const;

    /* Fills this result with the rows of table that match q (by id, or by
     * centre, radius, magnitude and conditions), sorted and cut to q's row
     * limit; more = 1 when more rows matched than the limit allows. Saves
     * the result to filename when it is not null. 0 or 1. */
    virtual int query(const AstroQuery& q, const TabTable& table, const char* filename, int& more);

    /* This table becomes the row of table nearest q's centre among those
     * that pass q's magnitude range and conditions and have a position; of
     * rows at the same distance, the first in table's order. more = 1 when
     * more than one row qualified. 0 or 1; 1 after a report when the entry
     * names no position columns of table. */
    virtual int closestRow(const AstroQuery& q, const TabTable& table, int& more);

    /* Sorts the rows by q's sort columns in q's direction; 1 after a report
     * naming a sort column the table lacks. */
    int sortBy(const AstroQuery& q);

    /* Makes e the entry (null: the default entry); with text, e is updated
     * from the keyword lines of text's header. 0, or 1 after a report when
     * the header holds a refused value; e is then left as it was. */
    virtual int entry(CatalogInfoEntry* e, const char* text = nullptr);
    const CatalogInfoEntry* entry() const { return entry_; }

    const WorldOrImageCoords& centerPos() const { return centerPos_; }

    virtual const char* symbol() const { return entry_->symbol(); }
    virtual const char* copyright() const { return entry_->copyright(); }
    virtual const char* help() const { return entry_->help(); }
    virtual const char* shortName() const { return entry_->shortName(); }
    virtual const char* longName() const { return entry_->longName(); }
    virtual int id_col() const { return entry_->id_col(); }
    virtual int ra_col() const { return entry_->ra_col(); }
    virtual int dec_col() const { return entry_->dec_col(); }
    virtual int x_col() const { return entry_->x_col(); }
    virtual int y_col() const { return entry_->y_col(); }
    virtual double equinox() const { return entry_->equinox(); }
    virtual int isWcs() const { return ra_col() >= 0 && dec_col() >= 0; }
    virtual int isPix() const { return x_col() >= 0 && y_col() >= 0; }

private:
    /* This table becomes the rows of table whose id field equals id, up to
     * maxRows. */
    int idSearch(const TabTable& table, const char* id, int maxRows);
    static int checkSortColumns(const TabTable& table, const AstroQuery& q);
    int rowDistance(
        const TabTable& table, int row, const WorldOrImageCoords& centre, double& dist) const;
    int rowPos(const TabTable& table, int row, WorldOrImageCoords& pos) const;
    /* 1 after one report when table lacks the entry's position columns,
     * which every row would otherwise be reported for. */
    int checkPositionColumns(const TabTable& table) const;

    WorldOrImageCoords centerPos_;
    CatalogInfoEntry* entry_;
};

#endif
