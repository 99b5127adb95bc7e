// Algorithm M's strip tables of one gap: for every strip start p and width
// class s (strips up to 10 (s + 1) pixels wide), the breakpoints (the
// narrowest width reaching each value a strip starting at p can reach) and,
// where the class has none, the skip width that carries a chain on to the
// next start that has some. Positions and widths are pixels.
#ifndef QUIRAN_STRIP_TABLES_H
#define QUIRAN_STRIP_TABLES_H

#include "trombaTypes.h"

#include <vector>

class StripTables {
public:
    static constexpr int kClasses = 15;
    static constexpr int kMaxBreakpoints = 6;
    static int classWidth(int s) { return 10 * (s + 1); }

    // Empties the tables and makes room for the starts first..last.
    void clear(int first, int last);

    int first() const { return first_; }
    int last() const { return last_; }

    // Anywhere outside first..last, and wherever nothing was stored: no
    // breakpoints and a skip width of 0.
    int count(int s, int p) const { return cell(s, p).count; }
    // Breakpoint k (1..count) of class s at p; k = 0 is the skip (value 0).
    int value(int s, int p, int k) const { return cell(s, p).value[k]; }
    int width(int s, int p, int k) const { return cell(s, p).width[k]; }

    void setBreakpoints(int s, int p, int n, const int* values, const int* widths);
    void setSkip(int s, int p, int width);

private:
    struct Cell {
        int count = 0;
        int value[kMaxBreakpoints + 1] = {};
        int width[kMaxBreakpoints + 1] = {};
    };
    const Cell& cell(int s, int p) const;

    int first_ = 0;
    int last_ = -1;
    std::vector<Cell> cells_; // [(p - first) * kClasses + s]
};

// Fills the tables for the starts max(XSTART, 0) to XEND of the gap from its
// objects and compulsory objects (1-based, ascending y). Starts left of 0
// are not tabulated.
void computeMatrix(StripTables& tables, const RecordTable& xObj, int nXObj,
    const RecordTable& xComp, int nXComp, const RunParams& run, const Gap& gap);

#endif
