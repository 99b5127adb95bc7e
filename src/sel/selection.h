// The row filter of quiran_sel.
//
// In a catalogue with a QRX column only the rows whose QRX field is exactly
// "S" are tested; every other row is kept as it stands. A tested row is
// dropped when one condition j fails: its field in column searchCols[j]
// (letter case of the name ignored) lies outside minVals[j]..maxVals[j],
// compared
//   - as numbers when all three read with "%lf" (a NaN fails no test),
//   - else as integers when all three read with "%d",
//   - else as texts, byte by byte.
#ifndef QUIRAN_SEL_SELECTION_H
#define QUIRAN_SEL_SELECTION_H

#include "astroCatalog.h"

#include <vector>

enum SelectionVerdict {
    kKeepRow = 0,
    kDropRow = 1,
    kUnreadableRow = -1, // a field could not be read; the library has reported it
};

// qrx: index of the catalogue's QRX column, -1 when it has none.
int selection(
    AcResult result, int i, int ncols, char** searchCols, char** minVals, char** maxVals, int qrx);

// The same filter with the bounds read once, for testing many rows: the
// texts given must outlive it.
class Selection {
public:
    Selection(int ncols, char** searchCols, char** minVals, char** maxVals, int qrx);
    int test(AcResult result, int i) const;

    // A bound and what it reads as.
    struct Bound {
        const char* text;
        bool isDouble;
        double real;
        bool isInt;
        int integer;
    };

private:
    struct Condition {
        const char* column;
        Bound lower;
        Bound upper;
    };
    std::vector<Condition> conditions_;
    int qrx_;
};

#endif
