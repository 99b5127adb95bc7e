// Generated fields planned mask after mask with the fast chain search and
// with the full enumeration: every gap must get the same slit lines.
#include "algorithmM.h"
#include "fixtures.h"
#include "recordSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

namespace {

struct Field {
    RunParams run;
    std::vector<Gap> gaps;
    std::vector<catalog> objects; // ordinary and compulsory
};

Field generate(unsigned seed)
{
    std::mt19937 rng(seed);
    auto uniform
        = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Field field;
    field.run = params();
    field.run.sky = uniform(2, 8);
    field.run.DSLIT = uniform(2, 6);
    field.run.ySlit = uniform(500, 1200);
    field.run.ExtraLArea = uniform(828, 1000);
    field.run.ExtraHArea = uniform(828, 1000);

    // Obstacles cut a part of the quadrant into gaps, as references and
    // curved slits do; a part keeps the full enumeration quick.
    const int right = uniform(300, 900);
    std::vector<int> cuts = {uniform(0, 100)};
    const int obstacles = uniform(0, 3);
    for (int i = 0; i < obstacles; ++i)
        cuts.push_back(uniform(100, right - 50));
    std::sort(cuts.begin() + 1, cuts.end());
    cuts.push_back(right);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        Gap g;
        g.XSTART = i == 0 ? cuts[0] : cuts[i] + 12;
        g.XEND = i + 2 == cuts.size() ? cuts[i + 1] : cuts[i + 1] - 12;
        field.gaps.push_back(g);
    }

    const int n = uniform(6, 24);
    for (int i = 0; i < n; ++i) {
        const char f = uniform(0, 5) == 0 ? 'C' : (uniform(0, 1) ? 'o' : 'B');
        const float x = uniform(0, right * 10) / 10.0f;
        const float y = uniform(10, 24400) / 10.0f;
        const float d
            = uniform(0, 3) == 0 ? uniform(10, 200) / 10.0f : static_cast<float>(uniform(1, 15));
        field.objects.push_back(rec(i + 1, x, y, d, f));
    }
    return field;
}

// Columns of equal objects at a regular step in x, stacked a pitch apart
// in y: strips of equal width hold equal counts, so chains tie on slits per
// pixel all along the gap.
Field lattice(unsigned seed)
{
    std::mt19937 rng(seed);
    auto uniform
        = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Field field;
    field.run = params();
    field.run.sky = uniform(1, 5);
    field.run.DSLIT = 4;
    field.run.ySlit = 700;
    const int left = uniform(0, 40);
    const int right = left + uniform(150, 450);
    field.gaps.push_back(Gap{left, right});
    const int step = 5 * uniform(2, 6);
    const float d = static_cast<float>(uniform(0, 4));
    const int perColumn = uniform(1, 3);
    int id = 0;
    for (int x = left + step / 2; x < right; x += step) {
        for (int k = 0; k < perColumn; ++k) {
            const char f = uniform(0, 30) == 0 ? 'C' : 'o';
            field.objects.push_back(rec(++id, static_cast<float>(x), 100.0f + 700 * k, d, f));
        }
    }
    return field;
}

// The objects of a gap, in ascending y, as the driver hands them over.
RecordTable gapTable(
    const std::vector<catalog>& objects, const Field& field, const Gap& g, bool compulsoryOnly)
{
    RecordTable t(1);
    for (const catalog& r : objects) {
        if (compulsoryOnly && r.f != 'C')
            continue;
        if (r.x - r.d - field.run.sky >= g.XSTART && r.x + r.d + field.run.sky <= g.XEND)
            t.push_back(r);
    }
    sort(static_cast<int>(t.size()) - 1, t, 'y');
    return t;
}

std::string fillGap(const RecordTable& obj, const RecordTable& comp, const Field& field,
    const Gap& g, ChainSearchMode mode, GapFill& fill)
{
    return captured([&](FILE* f) {
        fill = algorithmM(f, obj, static_cast<int>(obj.size()) - 1, comp,
            static_cast<int>(comp.size()) - 1, field.run, g, mode);
    });
}

// Plans up to three masks of the field with both searches; gives back the
// lines written.
int planBothWays(const Field& field, unsigned seed)
{
    int lines = 0;
    std::vector<catalog> remaining = field.objects;
    for (int mask = 1; mask <= 3 && !remaining.empty(); ++mask) {
        std::set<int> placed;
        for (const Gap& g : field.gaps) {
            const RecordTable obj = gapTable(remaining, field, g, false);
            const RecordTable comp = gapTable(remaining, field, g, true);
            GapFill fast, literal;
            const std::string a = fillGap(obj, comp, field, g, ChainSearchMode::Fast, fast);
            const std::string b = fillGap(obj, comp, field, g, ChainSearchMode::Literal, literal);
            EXPECT_EQ(a, b) << "field " << seed << " mask " << mask << " gap " << g.XSTART;
            EXPECT_EQ(fast.lines, literal.lines);
            EXPECT_EQ(fast.compulsory, literal.compulsory);
            if (a != b)
                return lines;
            lines += fast.lines;
            std::istringstream in(a);
            std::string line;
            while (std::getline(in, line))
                placed.insert(std::stoi(line));
        }
        remaining.erase(std::remove_if(remaining.begin(), remaining.end(),
                            [&](const catalog& r) { return placed.count(r.ID) > 0; }),
            remaining.end());
    }
    return lines;
}

TEST(ChainSearchDifferential, FastAndFullEnumerationWriteTheSameSlitLists)
{
    int lines = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        lines += planBothWays(generate(seed), seed);
        if (HasFailure())
            return;
    }
    EXPECT_GT(lines, 1500) << lines; // the fields do place slits
}

TEST(ChainSearchDifferential, FieldsFullOfTies)
{
    int lines = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        lines += planBothWays(lattice(seed), seed);
        if (HasFailure())
            return;
    }
    EXPECT_GT(lines, 500) << lines;
}

} // namespace
