/*
 * Builds the per-quadrant object tables from the object list. Each record read is filed by its
 * letter, and every record lowers XLEFT. The tables are later sorted, objects by y and obstacles
 * by x, and XLEFT is lowered again to the objects' sky margins.
 */
#include "objectTables.h"

#include "ProgramFailure.h"
#include "objectList.h"
#include "recordSort.h"

#include <cerrno>
#include <cmath>

namespace {

void sortIfSeveral(RecordTable& table, char flag)
{
    // Tables are 1-based, so entry 0 is never sorted, and a single record needs no sort.
    if (count(table) >= 2)
        sort(count(table), table, flag);
}

// Written so that NaN falls outside.
bool insideFrame(const catalog& r)
{
    return r.x >= 1 && r.x <= 2048 && r.y >= 1 && r.y <= 2440;
}

} // namespace

void sortTables(ObjectTables& tables)
{
    sortIfSeveral(tables.obj, 'y');
    sortIfSeveral(tables.comp, 'y');
    sortIfSeveral(tables.ref, 'x');
    sortIfSeveral(tables.arc, 'x');
}

void fileRecord(ObjectTables& tables, const catalog& record)
{
    // XLEFT is lowered before the frame test, so a record outside the frame or of letter F still
    // moves the left edge.
    if (record.x < tables.XLEFT)
        tables.XLEFT = record.x;
    if (!insideFrame(record))
        return;
    switch (record.f) {
    case 'R':
        tables.ref.push_back(record);
        break;
    case 'A':
        tables.arc.push_back(record);
        break;
    case 'C':
        // Compulsory records go into both comp and obj.
        tables.comp.push_back(record);
        tables.obj.push_back(record);
        break;
    case 'F':
        break;
    default:
        tables.obj.push_back(record);
        break;
    }
}

void reachObjectMargins(ObjectTables& tables, int sky)
{
    for (int i = 1; i <= count(tables.obj); ++i) {
        const catalog& r = tables.obj[i];
        // As the gaps take it: in single precision.
        const float margin = std::floor(r.x - r.d - static_cast<float>(sky));
        if (margin < tables.XLEFT)
            tables.XLEFT = margin;
    }
}

ObjectTables readObjectList(const std::string& path)
{
    std::string text;
    errno = 0;
    if (!readWholeFile(path, text))
        throw ProgramFailure(1, withSystemReason("cannot read object list " + path, errno));
    FieldScanner in(std::move(text));
    ObjectTables tables;
    for (;;) {
        // Its result is unused; it is called for its effect on the scanner before the record's
        // line is taken.
        in.atEnd();
        const int recordLine = in.line();
        catalog record;
        const ReadStatus status = readCatalog(in, record);
        if (status == ReadStatus::End)
            break;
        if (status == ReadStatus::Malformed)
            throw ProgramFailure(
                1, path + ":" + std::to_string(in.line()) + ": " + readStatusText(status));
        if (status == ReadStatus::Truncated)
            throw ProgramFailure(
                1, path + ":" + std::to_string(recordLine) + ": " + readStatusText(status));
        fileRecord(tables, record);
    }
    return tables;
}
