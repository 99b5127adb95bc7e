/*
 * Tables hold their records from index 1, as each new one starts as RecordTable(1). buildRefArc
 * merges references and curved slits, sorts them by x and closes them with 'R' sentinels.
 * gapBetween turns two neighbours into the x span between their clearances, and objectsInGap keeps
 * the objects whose sky-padded extent and y fit that span.
 */
#include "maskPlan.h"

#include "objectTables.h"
#include "recordSort.h"
#include "runParams.h"
#include "stripCore.h"
#include "truncation.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool clashes(const catalog& a, const catalog& r)
{
    // The distance is truncated before comparing: x 100 and 109.9 are 9 apart, and with d 5 each,
    // 9 < 10 counts as a clash.
    const int distance = std::abs(truncSaturatingNanZero(a.x - r.x));
    return static_cast<float>(distance) < a.d + r.d;
}

catalog sentinel(float x)
{
    catalog s;
    s.f = 'R';
    s.x = x;
    return s;
}

// Half the x room a reference box takes, its slit gap included.
double boxClearance(const RunParams& run)
{
    return 0.5 * run.DSLIT + run.REFDIM;
}

} // namespace

void thinByExtent(RecordTable& table)
{
    const int n = count(table);
    if (n < 2)
        return;
    RecordTable kept(1);
    kept.push_back(table[1]);
    // Each record is compared with the one just before it in table, whether that one was kept or
    // not. Extents 0..10, 5..15 and 20..30 keep the first and third.
    for (int i = 2; i <= n; ++i) {
        const float left = table[i].x - table[i].d;
        const float previousRight = table[i - 1].x + table[i - 1].d;
        if (left > previousRight)
            kept.push_back(table[i]);
    }
    table.swap(kept);
}

void dropClashingArcs(RecordTable& arc, const RecordTable& ref)
{
    // With fewer than two references or fewer than two arcs, the arcs are left as given.
    if (count(ref) < 2 || count(arc) < 2)
        return;
    RecordTable kept(1);
    for (int a = 1; a <= count(arc); ++a) {
        bool clash = false;
        for (int r = 1; r <= count(ref) && !clash; ++r)
            clash = clashes(arc[a], ref[r]);
        if (!clash)
            kept.push_back(arc[a]);
    }
    arc.swap(kept);
}

RecordTable buildRefArc(
    const RecordTable& ref, const RecordTable& arc, float XLEFT, const RunParams& run)
{
    RecordTable refArc(1);
    refArc.insert(refArc.end(), ref.begin() + 1, ref.end());
    refArc.insert(refArc.end(), arc.begin() + 1, arc.end());
    const int n = count(refArc);
    if (n >= 2)
        sort(n, refArc, 'x');
    // The sentinels sit one box clearance outside XLEFT and 2048. Since gapBetween takes the
    // clearance off again, the gaps next to them start at XLEFT and end at 2048, up to truncation.
    refArc[0] = sentinel(static_cast<float>(XLEFT - boxClearance(run)));
    refArc.push_back(sentinel(static_cast<float>(2048 + boxClearance(run))));
    return refArc;
}

Gap gapBetween(const catalog& left, const catalog& right, const RunParams& run)
{
    const float halfDslit = static_cast<float>(run.DSLIT / 2);
    Gap gap;
    // 'R' records, boxes and sentinels alike, keep a fixed box clearance; other records keep their
    // half-width d plus half the slit gap.
    if (left.f == 'R') {
        gap.XSTART = truncSaturatingNanZero(boxClearance(run) + left.x);
    } else {
        const float end = left.x + left.d + halfDslit;
        gap.XSTART = truncSaturatingNanZero(end);
    }
    if (right.f == 'R') {
        gap.XEND = truncSaturatingNanZero(right.x - boxClearance(run));
    } else {
        const float start = right.x - right.d - halfDslit;
        gap.XEND = truncSaturatingNanZero(start);
    }
    return gap;
}

YRange slitYRange(const RunParams& run)
{
    YRange range;
    const double halfPitch = 0.5 * run.ySlit;
    // With ySlit 20 and both extra areas 4, YSTART is 6 and YEND 2434. An extra area above half
    // the pitch clamps the range to 0 or 2440.
    range.YSTART
        = run.ExtraLArea > halfPitch ? 0 : truncSaturatingNanZero(halfPitch - run.ExtraLArea);
    range.YEND = run.ExtraHArea > halfPitch
        ? 2440
        : truncSaturatingNanZero(run.ExtraHArea + 2440 - halfPitch);
    return range;
}

RecordTable objectsInGap(const RecordTable& table, const Gap& gap, const YRange& range, int sky)
{
    // The sky margin widens both sides, and all four limits include their ends.
    const float margin = static_cast<float>(sky);
    const float start = static_cast<float>(gap.XSTART);
    const float end = static_cast<float>(gap.XEND);
    RecordTable inside(1);
    for (int i = 1; i <= count(table); ++i) {
        const catalog& r = table[i];
        const float left = r.x - r.d - margin;
        const float right = r.x + r.d + margin;
        if (left >= start && right <= end && r.y >= static_cast<float>(range.YSTART)
            && r.y <= static_cast<float>(range.YEND))
            inside.push_back(r);
    }
    return inside;
}

RecordTable withoutRecords(const RecordTable& table, const std::vector<catalog>& records)
{
    RecordTable kept(1);
    for (int i = 1; i <= count(table); ++i) {
        // Every table record that sameRecord matches to any given record is removed, duplicates
        // included.
        auto same = [&table, i](const catalog& r) { return sameRecord(table[i], r); };
        if (std::none_of(records.begin(), records.end(), same))
            kept.push_back(table[i]);
    }
    return kept;
}

RecordTable withoutPlaced(const RecordTable& table, const std::unordered_set<int>& placed)
{
    RecordTable kept(1);
    // Records are matched by ID alone.
    for (int i = 1; i <= count(table); ++i)
        if (placed.count(table[i].ID) == 0)
            kept.push_back(table[i]);
    return kept;
}
