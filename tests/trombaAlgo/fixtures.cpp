/*
 * Builds on the strip routines for the tests: each wrapper turns a 1-based record table into
 * references, calls the routine, and copies what it chose back into a 1-based table. params gives
 * one fixed run setup, captured gathers a writer's output in memory, and slitLine formats the line
 * expected for an object.
 */
#include "fixtures.h"

#include "stripCore.h"

#include <cstdlib>

namespace {

// Grows the table only when it is too short and keeps entry 0 and any later entries. For example,
// two records into a one-entry table resize it to three and fill [1] and [2]. Returns the number
// copied.
int copyOut(const RecordRefs& refs, RecordTable& table)
{
    if (table.size() < refs.size() + 1)
        table.resize(refs.size() + 1);
    for (size_t i = 0; i < refs.size(); ++i)
        table[i + 1] = *refs[i];
    return static_cast<int>(refs.size());
}

} // namespace

int select(const RecordTable& in, int n, int nx, int dx, RecordTable& out, const RunParams& run)
{
    RecordRefs selected;
    selectStrip(refsOf(in, n), nx, dx, run.sky, selected);
    return copyOut(selected, out);
}

int select2(const RecordTable& in, int n, int nx, int dx, RecordTable& out, const RunParams& run)
{
    RecordRefs selected;
    selectStrip2(refsOf(in, n), nx, dx, run.sky, selected);
    return copyOut(selected, out);
}

int place(const RecordTable& obj, int nObj, RecordTable& slit, int x1, int dx,
    const RecordTable& comp, int nComp, const RunParams& run)
{
    std::vector<float> ys;
    RecordRefs placed;
    // ys is only scratch here. The strip value is returned while the placed records go into slit.
    const int value = placeSlits(refsOf(obj, nObj), refsOf(comp, nComp), x1, dx, run, ys, &placed);
    copyOut(placed, slit);
    return value;
}

Gap gapOf(int start, int end)
{
    Gap g;
    g.XSTART = start;
    g.XEND = end;
    return g;
}

RunParams params()
{
    RunParams run;
    run.REFDIM = 10;
    run.DSLIT = 4;
    run.DSPECT = 10;
    run.wSlit = 8;
    run.ySlit = 700;
    run.ExtraLArea = 828;
    run.ExtraHArea = 828;
    run.sky = 5;
    return run;
}

std::string captured(const std::function<void(FILE*)>& write)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    write(f);
    // The buffer and size are final only after fclose, so they are read after it and freed
    // afterwards.
    std::fclose(f);
    std::string result(text, size);
    std::free(text);
    return result;
}

std::string slitLine(const catalog& o, const char* xslit, const char* dxslit, const char* wSlit)
{
    char head[256];
    std::snprintf(head, sizeof head, "%d\t%.16g\t%.16g\t%g\t%g\t", o.ID, o.ra, o.dec,
        static_cast<double>(o.x), static_cast<double>(o.y));
    char tail[64];
    // The slit's y is the object's y. xslit and dxslit come as text, so a test states the exact
    // digits it expects.
    std::snprintf(tail, sizeof tail, "\t%g\t%s\t%s\t%8.2f\t%c\n", static_cast<double>(o.y), dxslit,
        wSlit, static_cast<double>(o.d), o.f);
    return std::string(head) + xslit + tail;
}
