// Times the gap algorithms on two generated quadrants, planned mask after
// mask as the optimiser does: algorithm M with the full enumeration and
// with the fast chain search, and algorithm N. Then times algorithm M on
// crowded quadrants whose every strip must be mended (no slit gap, no sky)
// against the same objects with settings that need no mend, and 10,000
// objects against 30,000: a mend must cost only the strips it moves.
#include "StripTables.h"
#include "algorithmM.h"
#include "gapFill.h"
#include "recordSort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>

namespace {

struct Field {
    const char* name;
    std::vector<catalog> objects;
    int masks;
};

RunParams benchParams()
{
    // Slit width 8, spectra 600, losses 0, sky 3; REFDIM 10, DSLIT 4, DSPECT 10.
    RunParams run;
    run.REFDIM = 10;
    run.DSLIT = 4;
    run.DSPECT = 10;
    run.wSlit = 8;
    run.ySlit = 618;
    run.ExtraLArea = 828;
    run.ExtraHArea = 828;
    run.sky = 5;
    return run;
}

// Uniform objects, the compulsory ones first, of half extents dMin to dMax.
std::vector<catalog> generate(
    unsigned seed, int ordinary, int compulsory, float dMin = 2, float dMax = 12)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(1, 2048), y(1, 2440), d(dMin, dMax);
    std::vector<catalog> objects;
    for (int i = 0; i < ordinary + compulsory; ++i) {
        catalog r;
        r.ID = i + 1;
        r.ra = 150 + i * 1e-4;
        r.dec = -2 - i * 1e-4;
        r.x = x(rng);
        r.y = y(rng);
        r.d = d(rng);
        r.f = i < compulsory ? 'C' : 'o';
        objects.push_back(r);
    }
    return objects;
}

using Algorithm = GapFill (*)(
    FILE*, const RecordTable&, int, const RecordTable&, int, const RunParams&, const Gap&);

GapFill literalM(FILE* out, const RecordTable& xObj, int nXObj, const RecordTable& xComp,
    int nXComp, const RunParams& run, const Gap& gap)
{
    return algorithmM(out, xObj, nXObj, xComp, nXComp, run, gap, ChainSearchMode::Literal);
}

struct Timing {
    double seconds = 0;
    int lines = 0;
    std::string text;
};

// One gap spanning the quadrant (no references, no curved objects); the
// objects placed on a mask are gone from the next.
Timing plan(const Field& field, Algorithm algorithm, const RunParams& run = benchParams())
{
    Gap gap;
    gap.XSTART = 1;
    gap.XEND = 2048;
    std::vector<catalog> remaining = field.objects;
    Timing timing;
    for (int mask = 1; mask <= field.masks; ++mask) {
        RecordTable obj(1), comp(1);
        for (const catalog& r : remaining) {
            if (r.x - r.d - run.sky < gap.XSTART || r.x + r.d + run.sky > gap.XEND)
                continue;
            obj.push_back(r);
            if (r.f == 'C')
                comp.push_back(r);
        }
        sort(static_cast<int>(obj.size()) - 1, obj, 'y');
        sort(static_cast<int>(comp.size()) - 1, comp, 'y');
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        const auto start = std::chrono::steady_clock::now();
        const GapFill fill = algorithm(out, obj, static_cast<int>(obj.size()) - 1, comp,
            static_cast<int>(comp.size()) - 1, run, gap);
        timing.seconds
            += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fclose(out);
        timing.lines += fill.lines;
        std::set<int> placed;
        for (const char* line = text; line < text + size;) {
            placed.insert(std::atoi(line));
            line = static_cast<const char*>(std::memchr(line, '\n', text + size - line)) + 1;
        }
        timing.text += std::string(text, size);
        std::free(text);
        remaining.erase(std::remove_if(remaining.begin(), remaining.end(),
                            [&](const catalog& r) { return placed.count(r.ID) > 0; }),
            remaining.end());
    }
    return timing;
}

// Share of the starts of the first mask's gap with the full 6 breakpoints
// in the widest class: how hard the field is for the full enumeration.
double fullStarts(const Field& field)
{
    const RunParams run = benchParams();
    Gap gap;
    gap.XSTART = 1;
    gap.XEND = 2048;
    RecordTable obj(1), comp(1);
    for (const catalog& r : field.objects) {
        if (r.x - r.d - run.sky < gap.XSTART || r.x + r.d + run.sky > gap.XEND)
            continue;
        obj.push_back(r);
        if (r.f == 'C')
            comp.push_back(r);
    }
    sort(static_cast<int>(obj.size()) - 1, obj, 'y');
    sort(static_cast<int>(comp.size()) - 1, comp, 'y');
    StripTables tables;
    computeMatrix(tables, obj, static_cast<int>(obj.size()) - 1, comp,
        static_cast<int>(comp.size()) - 1, run, gap);
    int full = 0;
    for (int p = gap.XSTART; p <= gap.XEND; ++p)
        if (tables.count(StripTables::kClasses - 1, p) == StripTables::kMaxBreakpoints)
            ++full;
    return 100.0 * full / (gap.XEND - gap.XSTART + 1);
}

// Settings for the crowded quadrants: slit width 8, spectra of 1200 pixels,
// DSPECT 50, losses 0, and the slit gap and sky argument given.
RunParams crowdedParams(int DSLIT, float skyArgument)
{
    RunParams run;
    run.DSLIT = DSLIT;
    run.DSPECT = 50;
    run.wSlit = 8;
    run.ySlit = 1258;
    run.ExtraLArea = 828;
    run.ExtraHArea = 828;
    run.sky = static_cast<int>(skyArgument + 0.5f + DSLIT / 2);
    return run;
}

// Best of three, one mask.
Timing best(const Field& field, const RunParams& run)
{
    Timing fastest;
    for (int i = 0; i < 3; ++i) {
        Timing t = plan(field, algorithmM, run);
        if (i == 0 || t.seconds < fastest.seconds)
            fastest = std::move(t);
    }
    return fastest;
}

void timeMends()
{
    const Field small{"10000", generate(3, 9950, 50, 0, 3), 1};
    const Field large{"30000", generate(3, 29950, 50, 0, 3), 1};
    const RunParams mended = crowdedParams(1, 0); // DSLIT 1, sky 0
    const RunParams clean = crowdedParams(4, 3); // DSLIT 4, sky 3
    const Timing small1 = best(small, mended);
    const Timing large1 = best(large, mended);
    const Timing large4 = best(large, clean);
    std::printf("\nalgorithm M, one mask of uniform objects (50 compulsory)\n");
    std::printf("%-52s %12s %8s\n", "field", "s", "slits");
    std::printf("%-52s %12.3f %8d\n", "10,000 objects, DSLIT 1, sky 0 (every strip mended)",
        small1.seconds, small1.lines);
    std::printf("%-52s %12.3f %8d\n", "30,000 objects, DSLIT 1, sky 0 (every strip mended)",
        large1.seconds, large1.lines);
    std::printf("%-52s %12.3f %8d\n", "30,000 objects, DSLIT 4, sky 3 (no strip mended)",
        large4.seconds, large4.lines);
    std::printf("30,000 objects, every strip mended / none mended: %.2f\n",
        large1.seconds / large4.seconds);
    std::printf(
        "every strip mended, 30,000 / 10,000 objects: %.2f\n", large1.seconds / small1.seconds);
}

} // namespace

int main()
{
    const Field fields[] = {
        {"(a) 2000 ordinary objects, 4 masks", generate(1, 2000, 0), 4},
        {"(b) 700 compulsory and 700 ordinary objects, 1 mask", generate(2, 700, 700), 1},
    };
    std::printf("%-52s %12s %12s %8s %12s %8s\n", "field", "M literal s", "M fast s", "ratio",
        "N s", "M/N");
    bool same = true;
    for (const Field& field : fields) {
        const Timing literal = plan(field, literalM);
        const Timing fast = plan(field, algorithmM);
        const Timing n = plan(field, algorithmN);
        same = same && literal.text == fast.text;
        std::printf("%-52s %12.3f %12.3f %8.1f %12.3f %8.2f\n", field.name, literal.seconds,
            fast.seconds, literal.seconds / fast.seconds, n.seconds, fast.seconds / n.seconds);
        std::printf("%-52s slits: M %d, N %d; starts with 6 breakpoints: %.0f%%\n", "", fast.lines,
            n.lines, fullStarts(field));
    }
    std::printf("fast and literal slit lists %s\n", same ? "identical" : "DIFFER");
    timeMends();
    return same ? 0 : 1;
}
