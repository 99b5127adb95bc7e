// The text formats that travel along the mask road: object lists, curved-slit
// Bezier files and slit lists. Positions are detector pixels, sky positions
// degrees.
#ifndef QUIRAN_OBJECT_LIST_H
#define QUIRAN_OBJECT_LIST_H

#include "FieldScanner.h"
#include "ProgramFailure.h"

#include <cstdio>
#include <string>

// One object of an object list.
struct catalog {
    int ID = 0;
    double ra = 0, dec = 0; // degrees
    float x = 0, y = 0; // pixels
    float d = 0; // half-extent along x, pixels
    char f = ' '; // R reference, A curved, C compulsory, F not placed
};

// One object of a sexagesimal object list: ra and dec as text tokens.
struct sexagesimal_cat {
    int ID = 0;
    std::string ra, dec; // "hh:mm:ss.s", "[-]dd:mm:ss.s"
    float x = 0, y = 0, d = 0;
    char f = ' ';
};

// One curve of the curved-slit Bezier file: x(t) = ax t^3 + bx t^2 + cx t + x0,
// likewise y(t), t in [0, 1], pixels. Columns in the file: id, dy, ax, bx, cx,
// x0, ay, by, cy, y0.
struct arc_cat {
    int id = 0;
    float bezier_dy = 0;
    float bezier_x0 = 0, bezier_ax = 0, bezier_bx = 0, bezier_cx = 0;
    float bezier_y0 = 0, bezier_ay = 0, bezier_by = 0, bezier_cy = 0;
};

// One line of a slit list: the object, then its slit's centre and extents.
struct output_cat {
    int id = 0;
    double ra = 0, dec = 0;
    float x = 0, y = 0;
    float xslit = 0, yslit = 0, dxslit = 0, dyslit = 0;
    float dx = 0;
    char f = ' ';
};

// Outcome of reading one record.
enum class ReadStatus {
    Ok, // a whole record was read
    End, // the file ended before the record's first field
    Malformed, // a field does not convert
    Truncated, // the file ended inside the record
};

// Each reader leaves the scanner behind the record it read. On Malformed or
// Truncated, scanner.line() tells where reading stopped. Besides a field
// that does not convert, an identifier beyond the int range makes a record
// malformed, and so do an object's ra, dec, x, y or d that is not finite or
// a negative d, and a curve value that is not finite.
ReadStatus readCatalog(FieldScanner& in, catalog& record);
ReadStatus readSexagesimal(FieldScanner& in, sexagesimal_cat& record);
ReadStatus readArc(FieldScanner& in, arc_cat& record);
ReadStatus readSlit(FieldScanner& in, output_cat& record);

// "%d %.16g %.16g %g %g %g %c\n"
int writeCatalog(FILE* out, const catalog& record);
// "%d\t%.16g\t%.16g\t%g\t%g\t%g\t%g\t%g\t%8.2f\t%8.2f\t%c\n"
int writeSlit(FILE* out, const output_cat& record);

// A short description of a failed read, e.g. "malformed record".
const char* readStatusText(ReadStatus status);

// Status 1, "<path> line <n>: <what went wrong>".
ProgramFailure readFailure(const std::string& path, const FieldScanner& in, ReadStatus status);

#endif
