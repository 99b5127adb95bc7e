/*
 * Entry points on 1-based record tables. Each wraps the pointer-based routines of stripCore and
 * copies the selected or placed records back out into a 1-based table.
 */
#include "strip.h"

#include "stripCore.h"

namespace {

void copyOut(const RecordRefs& refs, RecordTable& table)
{
    // Slot 0 stays unused. The table only grows, so entries past the returned count keep earlier
    // contents.
    if (table.size() < refs.size() + 1) table.resize(refs.size() + 1);
    for (size_t i = 0; i < refs.size(); ++i) table[i + 1] = *refs[i];
}

}  // namespace

int computeStrip(const RecordTable& obj1, int nObj1, int nx, int dx, RecordTable& obj2,
                 const RunParams& run)
{
    RecordRefs selected;
    selectStrip(refsOf(obj1, nObj1), nx, dx, run.sky, selected);
    copyOut(selected, obj2);
    return static_cast<int>(selected.size());
}

int computeSlit(const RecordTable& obj, int nObj, RecordTable& slit, int x1, int dx,
                const RecordTable& xComp, int nXComp, const RunParams& run)
{
    // Only the placed records and the value are kept; ys is scratch.
    std::vector<float> ys;
    RecordRefs placed;
    const int value = placeSlits(refsOf(obj, nObj), refsOf(xComp, nXComp), x1, dx, run, ys,
                                 &placed);
    copyOut(placed, slit);
    return value;
}
