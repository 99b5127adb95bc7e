// The object list of one quadrant, split by kind. Positions in pixels.
#ifndef QUIRAN_TROMBA_OBJECT_TABLES_H
#define QUIRAN_TROMBA_OBJECT_TABLES_H

#include "trombaTypes.h"

#include <string>

struct ObjectTables {
    RecordTable obj = RecordTable(1); // ordinary and compulsory objects to place
    RecordTable ref = RecordTable(1); // references
    RecordTable arc = RecordTable(1); // curved objects to place
    RecordTable comp = RecordTable(1); // compulsory objects to place (also in obj)
    float XLEFT = 2048; // left edge of the placement area
};

// Number of records in a 1-based table.
inline int count(const RecordTable& table)
{
    return static_cast<int>(table.size()) - 1;
}

// Sorts every table of more than one record: objects by y, the rest by x.
void sortTables(ObjectTables& tables);

// Files one record read from the object list: lowers XLEFT to its x, drops it
// when outside the detector frame or of letter F, else adds it to the
// table(s) of its kind.
void fileRecord(ObjectTables& tables, const catalog& record);

// Lowers XLEFT to the left margin, x - d - sky (pixels), of every object to
// place, to the whole pixel at or below it: a left edge at an object's own x
// would leave the leftmost object outside every gap, never placed.
void reachObjectMargins(ObjectTables& tables, int sky);

// Reads and files every record of the object list at path. Throws ProgramFailure
// when the file cannot be read, a field does not convert or the last record
// is cut short; the message names the file and line.
ObjectTables readObjectList(const std::string& path);

#endif
