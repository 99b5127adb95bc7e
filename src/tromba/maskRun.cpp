/*
 * Plans one mask and writes its slit list. The sorted tables are thinned into a row of obstacles,
 * and the gaps between neighbouring obstacles are filled with strips by the algorithm the option
 * letter picks. The lines are written to a memory stream and then to the mask's file in one write.
 * The identifiers read back from that text are removed from the object tables, so the next call
 * sees only what is still unplaced.
 */
#include "maskRun.h"

#include "OutputFile.h"
#include "ProgramFailure.h"
#include "gapFill.h"
#include "maskFiles.h"
#include "maskPlan.h"
#include "runParams.h"
#include "slitList.h"

#include <cerrno>
#include <cstdio>
#include <unordered_set>

namespace {

struct PlacedCounts {
    int straight = 0;
    int compulsory = 0;
};

void writeInputReport(std::FILE* report, const std::string& path, const ObjectTables& t)
{
    std::fprintf(report, "### %s ###\n", fileNamePart(path).c_str());
    // Compulsory objects are already in obj, so comp is left out of the total.
    std::fprintf(report, "total input objects: %d\n", count(t.obj) + count(t.ref) + count(t.arc));
    std::fprintf(report, "reference objects: %d\n", count(t.ref));
    std::fprintf(report, "compulsory objects: %d\n", count(t.comp));
    std::fprintf(report, "curved objects: %d\n", count(t.arc));
}

void writePlacedReport(std::FILE* report, const PlacedCounts& placed, int nRef, int nArc)
{
    std::fprintf(report, "total placed slits: %d\n", placed.straight + nRef + nArc);
    std::fprintf(report, "placed reference slits: %d\n", nRef);
    std::fprintf(report, "placed compulsory slits: %d\n", placed.compulsory);
    std::fprintf(report, "placed curved slits: %d\n", nArc);
    writeDashes(report);
}

GapFill fillGap(std::FILE* out, const RecordTable& xObj, const RecordTable& xComp,
    const RunParams& run, const Gap& gap)
{
    // Any letter other than M or N lays no strips: a default-constructed GapFill comes back, and
    // nothing is written to out.
    switch (run.option) {
    case 'M':
    case 'm':
        return algorithmM(out, xObj, count(xObj), xComp, count(xComp), run, gap);
    case 'N':
    case 'n':
        return algorithmN(out, xObj, count(xObj), xComp, count(xComp), run, gap);
    default:
        return GapFill();
    }
}

// Fills the gaps between neighbouring obstacles from left to right. Gaps
// may share their end (obstacles without extent or clearance): an object
// given a slit in one is not offered to the next. That goes by record, as
// two objects may share an identifier.
PlacedCounts fillGaps(std::FILE* out, const RecordTable& refArc, const ObjectTables& t, int mask,
    const RunParams& run, Unplaceable& unplaceable)
{
    PlacedCounts placed;
    std::vector<catalog> given;
    const YRange range = slitYRange(run);
    // refArc holds a sentinel in entry 0 and one after its last obstacle. So n obstacles give n +
    // 1 gaps, g 0 to n, each lying between entries g and g + 1.
    for (int g = 0; g + 1 < static_cast<int>(refArc.size()); ++g) {
        const Gap gap = gapBetween(refArc[g], refArc[g + 1], run);
        // Neighbours whose clearances meet or overlap leave an empty range, which is skipped.
        if (gap.XSTART > gap.XEND)
            continue;
        const RecordTable xObj = withoutRecords(objectsInGap(t.obj, gap, range, run.sky), given);
        // A gap with no ordinary object left is skipped before its compulsory objects are looked
        // for.
        if (count(xObj) == 0)
            continue;
        const RecordTable xComp = withoutRecords(objectsInGap(t.comp, gap, range, run.sky), given);
        const GapFill fill = fillGap(out, xObj, xComp, run, gap);
        placed.straight += fill.lines;
        placed.compulsory += fill.compulsory;
        // Kept by record: a later gap sharing this one's end must not offer these objects again.
        given.insert(given.end(), fill.placed.begin(), fill.placed.end());
        unplaceable.offered(mask, xObj, fill.unholdable, gap);
    }
    return placed;
}

void writeLines(std::FILE* out, const RecordTable& table, int REFDIM, bool boxes)
{
    for (int i = 1; i <= count(table); ++i)
        writeSlit(out, boxes ? boxLine(table[i], REFDIM) : curvedLine(table[i]));
}

} // namespace

void runMask(int mask, ObjectTables& t, const RunParams& run, const std::string& root,
    std::FILE* report, Unplaceable& unplaceable)
{
    const std::string path = maskFileName(root, mask, run.nQuad, "dat");
    writeInputReport(report, path, t);

    sortTables(t);
    // Copies are taken after sorting and before thinning. Curved objects dropped by thinning or by
    // clashes on this mask then come back for later masks.
    const RecordTable arcOrig = t.arc;
    const RecordTable compOrig = t.comp;
    // t.ref is thinned in place, so later masks start from the thinned references.
    thinByExtent(t.ref);
    RecordTable arc = t.arc;
    thinByExtent(arc);
    dropClashingArcs(arc, t.ref);
    const RecordTable refArc = buildRefArc(t.ref, arc, t.XLEFT, run);
    unplaceable.planned(mask, refArc);

    OutputFile out;
    // Cleared so that a failed open reports its own errno, or no reason at all.
    errno = 0;
    if (!out.open(path))
        throw ProgramFailure(1, withSystemReason("cannot write slit list " + path, errno));
    SlitListText list;
    // The list holds reference boxes first, then the strips gap by gap, then the curved slits.
    writeLines(list.stream(), t.ref, run.REFDIM, true);
    const PlacedCounts placed = fillGaps(list.stream(), refArc, t, mask, run, unplaceable);
    writeLines(list.stream(), arc, run.REFDIM, false);
    const std::string text = list.text();
    // A write too long for the stream's buffer fails at once, and only
    // errno then holds why.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size() || !out.commit())
        throw ProgramFailure(1, withSystemReason("cannot write slit list " + path, errno));
    writePlacedReport(report, placed, count(t.ref), count(arc));

    // What was placed is read back from the text just written.
    const std::unordered_set<int> ids = placedIds(text, path);
    // Removal goes by identifier: an object that shares an ID with a reference or a written curved
    // slit leaves as well.
    t.obj = withoutPlaced(t.obj, ids);
    t.arc = withoutPlaced(arcOrig, ids);
    t.comp = withoutPlaced(compOrig, ids);
}
