/* AstroQuery: the parameters of one catalogue query: an object id, a centre,
 * radius, magnitude and box limits, result columns, sort columns, column
 * range conditions and a row limit.
 *
 * Setters return 0, or 1 after a report through error.h, and then leave the
 * query unchanged. Codes: 22 for bad arguments, 0 for the no-centre radius
 * and the negative row limit.
 *
 * Name and value arrays are one block each, as copyArray (util.h) makes
 * them, released with delete[]. freeFlag 0 stores a copy of the caller's
 * array; nonzero takes the caller's block over on success (on failure it
 * stays with the caller).
 *
 * Units: radii in arcminutes for world positions, pixels for image
 * positions; width and height likewise; magnitudes as given.
 */
#ifndef QUIRAN_ASTROQUERY_H
#define QUIRAN_ASTROQUERY_H

#include <optional>
#include <string>

#include "WorldOrImageCoords.h"

class AstroQuery {
public:
    AstroQuery();
    /* Copies every field and array; the sort direction of the copy is 0. */
    AstroQuery(const AstroQuery& other);
    AstroQuery& operator=(const AstroQuery& other);
    ~AstroQuery();

    const char* id() const { return id_ ? id_->c_str() : nullptr; }
    const WorldOrImageCoords& pos() const { return pos_; }
    double mag1() const { return mag1_; }
    double mag2() const { return mag2_; }
    double radius1() const { return radius1_; }
    double radius2() const { return radius2_; }
    double width() const { return width_; }
    double height() const { return height_; }
    int numCols() const { return numCols_; }
    char** colNames() const { return colNames_; }
    /* The i-th result column, or null outside 0..numCols()-1. */
    const char* colName(int i) const;
    int maxRows() const { return maxRows_; }
    int numSortCols() const { return numSortCols_; }
    char** sortCols() const { return sortCols_; }
    /* Negative: decreasing, else increasing. */
    int sortOrder() const { return sortOrder_; }
    int numSearchCols() const { return numSearchCols_; }
    char** searchCols() const { return searchCols_; }
    char** minValues() const { return minValues_; }
    char** maxValues() const { return maxValues_; }

    /* A copy of the text (null clears it). */
    int id(const char* id);
    int pos(const WorldOrImageCoords& p);
    /* Centre, radius, width and height of the box spanned by two positions
     * (image positions unless both are world positions; in RA the box runs
     * the shorter way round); the status of the new centre. */
    int pos(const WorldOrImageCoords& p1, const WorldOrImageCoords& p2);
    /* Range r1..r2, stored smaller first. */
    int radius(double r1, double r2);
    /* Range 0..r around the centre already set. */
    int radius(double r);
    int mag(double m1, double m2);
    int mag(double m);
    int dim(double w, double h);
    /* Width and height stored as given, without any check. */
    void dimAsGiven(double w, double h)
    {
        width_ = w;
        height_ = h;
    }
    int colNames(int n, char** names, int freeFlag);
    int sort(int n, char** names, int freeFlag);
    /* n conditions: column cols[i] between mins[i] and maxs[i]; one of the
     * bound arrays may be null (an open bound). A column named mag (any
     * case) with two numeric bounds also sets the magnitude range. */
    int condition(int n, char** cols, char** mins, char** maxs, int freeFlag);
    /* 0: no limit. */
    int maxRows(int n);

private:
    void swap(AstroQuery& other);

    std::optional<std::string> id_;
    WorldOrImageCoords pos_;
    double mag1_, mag2_;
    double radius1_, radius2_;
    double width_, height_;
    int numCols_;
    char** colNames_;
    int maxRows_;
    int numSortCols_;
    char** sortCols_;
    int sortOrder_;
    int numSearchCols_;
    char** searchCols_;
    char** minValues_;
    char** maxValues_;
};

#endif
