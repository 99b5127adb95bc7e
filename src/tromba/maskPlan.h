// The steps that plan one mask around its obstacles (reference boxes and
// curved slits). Positions and lengths in pixels; tables are 1-based.
#ifndef QUIRAN_TROMBA_MASK_PLAN_H
#define QUIRAN_TROMBA_MASK_PLAN_H

#include "trombaTypes.h"

#include <unordered_set>
#include <vector>

// Keeps the first record of an x-sorted table and each later one whose left
// end x - d lies right of the right end x + d of the record just before it in
// the table, whether that one stayed or not. Kept records close up in order.
void thinByExtent(RecordTable& table);

// With at least two references and two curved objects, drops each curved
// object whose truncated x distance to some reference is smaller than the sum
// of their d. With fewer of either, nothing is dropped.
void dropClashingArcs(RecordTable& arc, const RecordTable& ref);

// The obstacles of the mask sorted by x, with sentinel references in entry 0
// (just left of XLEFT) and behind the last entry (just right of x 2048).
RecordTable buildRefArc(
    const RecordTable& ref, const RecordTable& arc, float XLEFT, const RunParams& run);

// The x range left free for strips between two neighbouring obstacles.
// XSTART may lie below 0 when the left edge does.
Gap gapBetween(const catalog& left, const catalog& right, const RunParams& run);

// The y range in which an object's slit may lie.
struct YRange {
    int YSTART = 0;
    int YEND = 0;
};
YRange slitYRange(const RunParams& run);

// The records of table, in order, that fit with their sky margins inside the
// gap and whose y lies in the y range.
RecordTable objectsInGap(const RecordTable& table, const Gap& gap, const YRange& range, int sky);

// The records of table, in order, equal to none of records.
RecordTable withoutRecords(const RecordTable& table, const std::vector<catalog>& records);

// The records of table, in order, whose ID is not among placed.
RecordTable withoutPlaced(const RecordTable& table, const std::unordered_set<int>& placed);

#endif
