#include "fixtures.h"

#include <cstdlib>

catalog rec(int id, float x, float y, float d, char f)
{
    catalog r;
    r.ID = id;
    r.ra = 150.25 + id / 1000.0;
    r.dec = -2.5 - id / 1000.0;
    r.x = x;
    r.y = y;
    r.d = d;
    r.f = f;
    return r;
}

RecordTable table(std::initializer_list<catalog> records)
{
    RecordTable t(1);
    t.insert(t.end(), records.begin(), records.end());
    return t;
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
    std::snprintf(tail, sizeof tail, "\t%g\t%s\t%s\t%8.2f\t%c\n", static_cast<double>(o.y),
                  dxslit, wSlit, static_cast<double>(o.d), o.f);
    return std::string(head) + xslit + tail;
}
