// Seeded random fields planned mask after mask as the driver plans them,
// with both gap algorithms: every mask must be one a maker can cut. Each
// strip lies inside its gap, each slit inside the quadrant with a length of
// at least a pixel covering its object (edges as the list writes them, in
// single precision), every object is a member of its strip by the
// algorithm's membership test, sky margin included, and slits sharing any x
// are at least ySlit apart in y. In sparse fields, with a mask for every
// object, every object is placed.
#include "algorithmM.h"
#include "fixtures.h"
#include "gapFill.h"
#include "maskPlan.h"
#include "objectTables.h"
#include "stripCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Field {
    RunParams run;
    std::vector<catalog> records; // as read from an object list
    int masks = 1;
    bool everyObjectPlaced = false; // by the last mask
};

class Draw {
public:
    explicit Draw(unsigned seed)
        : rng_(seed)
    {
    }
    int operator()(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // A value in steps of 1/step.
    float fine(int lo, int hi, int step) { return (*this)(lo * step, hi * step) / float(step); }

private:
    std::mt19937 rng_;
};

// Command-line arguments and configuration turned into run parameters as
// the program does.
RunParams runOf(int REFDIM, int DSLIT, int DSPECT, float wSlit, float length, float skyArgument)
{
    RunParams run;
    run.REFDIM = REFDIM;
    run.DSLIT = DSLIT;
    run.DSPECT = DSPECT;
    run.wSlit = wSlit;
    run.ySlit = static_cast<int>(length + DSPECT + wSlit);
    run.ExtraLArea = 828;
    run.ExtraHArea = 828;
    run.sky = static_cast<int>(skyArgument + 0.5 + DSLIT / 2);
    return run;
}

void addObjects(Field& field, Draw& draw, int n, int dMax, int step)
{
    const int refs = draw(0, 4);
    const int curved = draw(0, 3);
    for (int i = 0; i < n + refs + curved; ++i) {
        char f = draw(0, 6) == 0 ? 'C' : 'o';
        if (i >= n)
            f = i < n + refs ? 'R' : 'A';
        const float x = draw.fine(1, 2048, step);
        const float y = draw.fine(1, 2440, step);
        const float d = f == 'A' ? draw.fine(2, 30, step) : draw.fine(0, dMax, step);
        field.records.push_back(rec(static_cast<int>(field.records.size()) + 1, x, y, d, f));
    }
}

// Settings a user would pick, on fields up to dense ones.
Field ordinary(unsigned seed)
{
    Draw draw(seed);
    Field field;
    field.run = runOf(draw(5, 50), draw(4, 10), draw(10, 50), static_cast<float>(draw(1, 10)),
        static_cast<float>(draw(650, 1400)), static_cast<float>(draw(1, 20)));
    field.masks = draw(1, 5);
    addObjects(field, draw, draw(5, 600), 12, 4);
    return field;
}

// Settings at their limits: no box clearance or slit gap, little or no sky,
// point objects, positions on a fine grid up to the quadrant's edge.
Field limits(unsigned seed)
{
    Draw draw(seed);
    Field field;
    field.run = runOf(draw(0, 5), draw(0, 3), draw(0, 10), static_cast<float>(draw(1, 4)),
        static_cast<float>(draw(680, 1400)), draw.fine(0, 2, 2));
    field.masks = draw(1, 5);
    addObjects(field, draw, draw(5, 400), draw(0, 3), 10);
    // A few objects crowd the right edge of the quadrant.
    for (int i = draw(0, 4); i > 0; --i)
        field.records.push_back(rec(static_cast<int>(field.records.size()) + 1,
            draw.fine(2040, 2048, 4), draw.fine(1, 2440, 1), draw.fine(0, 1, 4)));
    return field;
}

// Room to spare: two to five objects at least 150 pixels apart, well inside
// the quadrant, an F record that sets the left edge at x 0, no obstacles,
// and a mask for each object.
Field sparse(unsigned seed)
{
    Draw draw(seed);
    Field field;
    field.run = runOf(draw(0, 10), draw(0, 11), draw(0, 50), static_cast<float>(draw(1, 4)),
        static_cast<float>(draw(680, 1400)), static_cast<float>(draw(0, 5)));
    field.records.push_back(rec(1, 0, 1000, 0, 'F'));
    std::vector<float> xs;
    const size_t n = static_cast<size_t>(draw(2, 5));
    while (xs.size() < n) {
        const float x = draw.fine(30, 2018, 100);
        if (std::all_of(xs.begin(), xs.end(), [x](float o) { return std::abs(x - o) >= 150; }))
            xs.push_back(x);
    }
    for (float x : xs)
        field.records.push_back(rec(static_cast<int>(field.records.size()) + 1, x,
            draw.fine(1, 2440, 10), draw.fine(0, 8, 100), draw(0, 3) == 0 ? 'C' : 'o'));
    field.masks = static_cast<int>(n);
    field.everyObjectPlaced = true;
    return field;
}

// Crowded fields whose left edge lies left of the quadrant, with a slit gap
// wider than twice the sky margin: the search's strips often cannot be cut
// as chosen and are moved.
Field leftOfQuadrant(unsigned seed)
{
    Draw draw(seed);
    Field field;
    field.run = runOf(draw(0, 5), 3, draw(0, 20), static_cast<float>(draw(1, 5)),
        static_cast<float>(draw(650, 1200)), 0);
    field.masks = draw(2, 4);
    addObjects(field, draw, draw(200, 400), draw(1, 12), 100);
    field.records.push_back(rec(static_cast<int>(field.records.size()) + 1, -37.5f, 1000, 0, 'F'));
    return field;
}

// Whether the object is a member of the strip that the line's slit is laid
// in: M's strips are DSLIT wider than their slits; N's run from their start
// to past their last object, which belongs to the strip at some width the
// search tries.
bool memberOfItsStrip(const catalog& o, double xslit, double dxslit, const RunParams& run)
{
    if (run.option == 'M') {
        const double width = dxslit + run.DSLIT;
        const int start = static_cast<int>(std::lround(xslit - 0.5 * width));
        return fitsStrip(o, stripFrame(start, static_cast<int>(std::lround(width)), run.sky));
    }
    const int start = static_cast<int>(std::lround(xslit - 0.5 * (dxslit + 2)));
    for (int width = 10; width <= 150; ++width)
        if (belongsStrip2(o, stripFrame(start, width, run.sky), start, run.sky))
            return true;
    return false;
}

struct Slit {
    int id;
    double left, right; // the slit's x extent
    double y;
};

struct Planned {
    std::vector<Slit> slits;
    std::unordered_set<int> ids;
};

// The straight slit lines one gap algorithm wrote for gap, checked line by
// line against the gap and the objects they name.
void checkGapLines(const std::string& text, const Gap& gap, const Field& field,
    const std::unordered_map<int, catalog>& byId, const std::string& where, Planned& planned)
{
    const bool m = field.run.option == 'M';
    const double shortening = m ? field.run.DSLIT : 2;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        int id = 0;
        double skip = 0, xslit = 0, yslit = 0, dxslit = 0;
        in >> id >> skip >> skip >> skip >> skip >> xslit >> yslit >> dxslit;
        const catalog& o = byId.at(id);
        const double left = xslit - 0.5 * dxslit;
        const double right = xslit + 0.5 * dxslit;
        const std::string at = where + " gap " + std::to_string(gap.XSTART) + ".."
            + std::to_string(gap.XEND) + ": " + line;
        EXPECT_GE(left - 0.5 * shortening, gap.XSTART) << at;
        EXPECT_LE(right + 0.5 * shortening, gap.XEND) << at;
        EXPECT_GE(left, 0) << at;
        EXPECT_LE(right, 2048) << at;
        EXPECT_GE(dxslit, 1) << at;
        const float objectLeft = o.x - o.d;
        const float objectRight = o.x + o.d;
        EXPECT_LE(left, objectLeft) << at;
        EXPECT_GE(right, objectRight) << at;
        EXPECT_TRUE(memberOfItsStrip(o, xslit, dxslit, field.run)) << at;
        EXPECT_TRUE(planned.ids.insert(id).second) << at;
        planned.slits.push_back(Slit{id, left, right, o.y});
    }
}

void checkSpectraApart(const Planned& planned, int ySlit, const std::string& where)
{
    for (size_t i = 0; i < planned.slits.size(); ++i) {
        for (size_t j = i + 1; j < planned.slits.size(); ++j) {
            const Slit& a = planned.slits[i];
            const Slit& b = planned.slits[j];
            if (std::min(a.right, b.right) > std::max(a.left, b.left)) {
                EXPECT_GE(std::abs(a.y - b.y), ySlit)
                    << where << ": slits of " << a.id << " (" << a.left << ".." << a.right
                    << ") and " << b.id << " (" << b.left << ".." << b.right << ") share x";
            }
        }
    }
}

// One mask as the driver plans it; gives back the identifiers placed, and
// counts the compulsory slits.
std::unordered_set<int> planMask(ObjectTables& t, const Field& field, const std::string& where,
    MendWeighing weighing, long long& compulsory)
{
    const RunParams& run = field.run;
    std::unordered_map<int, catalog> byId;
    for (const catalog& r : field.records)
        byId[r.ID] = r;
    sortTables(t);
    thinByExtent(t.ref);
    RecordTable arc = t.arc;
    thinByExtent(arc);
    dropClashingArcs(arc, t.ref);
    const RecordTable refArc = buildRefArc(t.ref, arc, t.XLEFT, run);
    const YRange range = slitYRange(run);
    Planned planned;
    std::vector<catalog> given;
    for (size_t g = 0; g + 1 < refArc.size(); ++g) {
        const Gap gap = gapBetween(refArc[g], refArc[g + 1], run);
        if (gap.XSTART > gap.XEND)
            continue;
        const RecordTable xObj = withoutRecords(objectsInGap(t.obj, gap, range, run.sky), given);
        const RecordTable xComp = withoutRecords(objectsInGap(t.comp, gap, range, run.sky), given);
        const std::string text = captured([&](FILE* out) {
            const GapFill fill = run.option == 'M'
                ? algorithmM(out, xObj, count(xObj), xComp, count(xComp), run, gap,
                    ChainSearchMode::Fast, weighing)
                : algorithmN(out, xObj, count(xObj), xComp, count(xComp), run, gap);
            given.insert(given.end(), fill.placed.begin(), fill.placed.end());
            compulsory += std::count_if(fill.placed.begin(), fill.placed.end(),
                [](const catalog& r) { return r.f == 'C'; });
        });
        checkGapLines(text, gap, field, byId, where, planned);
    }
    checkSpectraApart(planned, run.ySlit, where);
    for (int i = 1; i <= count(arc); ++i)
        planned.ids.insert(arc[i].ID);
    return planned.ids;
}

// The compulsory slits of all masks.
long long planField(
    Field field, char option, const std::string& name, MendWeighing weighing = MendWeighing::Value)
{
    long long compulsory = 0;
    field.run.option = option;
    ObjectTables t;
    for (const catalog& r : field.records)
        fileRecord(t, r);
    for (int mask = 1; mask <= field.masks; ++mask) {
        const std::string where = name + " " + option + " mask " + std::to_string(mask);
        const RecordTable arcOrig = t.arc;
        const RecordTable compOrig = t.comp;
        const std::unordered_set<int> placed = planMask(t, field, where, weighing, compulsory);
        t.obj = withoutPlaced(t.obj, placed);
        t.arc = withoutPlaced(arcOrig, placed);
        t.comp = withoutPlaced(compOrig, placed);
        if (::testing::Test::HasFailure())
            return compulsory;
    }
    if (field.everyObjectPlaced) {
        for (int i = 1; i <= count(t.obj); ++i)
            ADD_FAILURE() << name << " " << option << ": object " << t.obj[i].ID << " at x "
                          << t.obj[i].x << ", d " << t.obj[i].d << " is placed on no mask";
    }
    return compulsory;
}

// Each setting with each algorithm, on its own so that they run side by side.
void planFields(Field (*make)(unsigned), unsigned fields, char option, const std::string& kind)
{
    for (unsigned seed = 1; seed <= fields && !::testing::Test::HasFailure(); ++seed)
        planField(make(seed), option, kind + " field " + std::to_string(seed));
}

TEST(MaskGeometry, OrdinarySettingsM)
{
    planFields(ordinary, 60, 'M', "ordinary");
}
TEST(MaskGeometry, OrdinarySettingsN)
{
    planFields(ordinary, 60, 'N', "ordinary");
}
TEST(MaskGeometry, LimitSettingsM)
{
    planFields(limits, 80, 'M', "limit");
}
TEST(MaskGeometry, LimitSettingsN)
{
    planFields(limits, 80, 'N', "limit");
}
TEST(MaskGeometry, LeftOfQuadrantM)
{
    planFields(leftOfQuadrant, 30, 'M', "left of quadrant");
}
TEST(MaskGeometry, LeftOfQuadrantN)
{
    planFields(leftOfQuadrant, 30, 'N', "left of quadrant");
}
TEST(MaskGeometry, SparseFieldsPlaceEveryObjectM)
{
    planFields(sparse, 120, 'M', "sparse");
}
TEST(MaskGeometry, SparseFieldsPlaceEveryObjectN)
{
    planFields(sparse, 120, 'N', "sparse");
}

// A compulsory slit outweighs any number of ordinary ones, in the strip
// value and so in the weighing of the ways to lay a strip the search chose
// but a maker could not cut: weighing them by slits alone may trade a
// compulsory object for ordinary ones, weighing them by value never keeps
// fewer. On fields where nearly every strip is mended, some gain.
TEST(MaskGeometry, MendsWeighedByValueKeepEveryCompulsorySlitOfAWeighingBySlits)
{
    int gained = 0;
    for (unsigned seed = 1; seed <= 30 && !::testing::Test::HasFailure(); ++seed) {
        const std::string name = "left of quadrant field " + std::to_string(seed);
        const long long byValue = planField(leftOfQuadrant(seed), 'M', name);
        const long long bySlits = planField(leftOfQuadrant(seed), 'M', name, MendWeighing::Slits);
        EXPECT_GE(byValue, bySlits) << name;
        gained += byValue > bySlits;
    }
    EXPECT_GT(gained, 0);
}

} // namespace
