/*
 * Strip tests on record pointers. The membership selectors filter by a strip frame. placeSlits
 * first accepts compulsory objects whose margins fit the strip and are spaced ySlit apart, which
 * leaves interval bounds in ys. The ordinary objects are then stacked greedily into those
 * intervals, and placeSlits returns the weighted strip value. holdableWithin and holdableInGap
 * drop objects that no slit inside the gap could hold. refsOf turns 1-based tables into pointer
 * lists. sameRecord and dropWritten match records field by field, so a copy counts as the same
 * object.
 */
#include "stripCore.h"

#include <algorithm>
#include <cmath>

void selectStrip(const RecordRefs& in, int nx, int dx, int sky, RecordRefs& out)
{
    const StripFrame frame = stripFrame(nx, dx, sky);
    for (const catalog* r : in)
        if (fitsStrip(*r, frame))
            out.push_back(r);
}

void selectStrip2(const RecordRefs& in, int nx, int dx, int sky, RecordRefs& out)
{
    const StripFrame frame = stripFrame(nx, dx, sky);
    for (const catalog* r : in)
        if (belongsStrip2(*r, frame, nx, sky))
            out.push_back(r);
}

int acceptCompulsory(const RecordRefs& comp, int x1, int dx, const RunParams& run,
    std::vector<float>& ys, RecordRefs* placed)
{
    // In 64 bits: sky may lie anywhere in the int range.
    const float left = static_cast<float>(static_cast<long long>(x1) + run.sky);
    // For example, x1 100, dx 50 and sky 3 give 103..147, and the object's whole margin x ± d must
    // lie inside that range.
    const float right = static_cast<float>(static_cast<long long>(x1) + dx - run.sky);
    ys.assign(1, 0.0f);
    for (const catalog* c : comp) {
        if (!(c->x - c->d >= left && c->x + c->d <= right))
            continue;
        // A NaN difference truncates to the maximum, which rejects the object.
        if (ys.size() > 1 && std::abs(truncSymmetricNanMax(c->y - ys.back())) < run.ySlit)
            continue;
        ys.push_back(c->y);
        if (placed)
            placed->push_back(c);
    }
    const int accepted = static_cast<int>(ys.size()) - 1;
    // ys[0] is a placeholder during the loop, so the first compulsory object passes unchecked. It
    // only becomes the lower limit afterwards. For example, ySlit 10 and ExtraLArea 5 give -10.
    ys[0] = static_cast<float>(-run.ExtraLArea - 0.5 * run.ySlit);
    ys.push_back(static_cast<float>(0.5 * run.ySlit + run.ExtraHArea + 2440));
    return accepted;
}

int placeSlits(const RecordRefs& ord, const RecordRefs& comp, int x1, int dx, const RunParams& run,
    std::vector<float>& ys, RecordRefs* placed)
{
    const int accepted = acceptCompulsory(comp, x1, dx, run, ys, placed);
    const long long stacked = stackOrdinary(
        ord, [](const catalog* o) { return o->y; }, run, ys,
        [placed](const catalog* o) {
            if (placed)
                placed->push_back(o);
        });
    // For example, 2 compulsory and 5 stacked give 200007.
    return stripValue(accepted, accepted + stacked);
}

bool holdableWithin(const catalog& o, long long lo, long long hi, int shortening)
{
    const double half = 0.5 * shortening;
    // For example, x 100, d 5 and shortening 4 give a latest start of floor(95 - 2) = 93 and an
    // earliest end of ceil(105 + 2) = 107.
    const double latestStart = std::floor(leftEdge(o) - half);
    const double earliestEnd = std::ceil(rightEdge(o) + half);
    // Written so that NaN holds nowhere.
    return latestStart >= static_cast<double>(lo) && earliestEnd <= static_cast<double>(hi)
        && static_cast<double>(hi) - static_cast<double>(lo) >= shortening + 1.0;
}

RecordTable holdableInGap(const RecordTable& table, int n, const Gap& gap, int shortening,
    std::vector<catalog>* unholdable)
{
    RecordTable holdable(1);
    for (const catalog* o : refsOf(table, n)) {
        // A negative gap start is treated as 0.
        if (holdableWithin(*o, std::max(gap.XSTART, 0), gap.XEND, shortening))
            holdable.push_back(*o);
        else if (unholdable)
            unholdable->push_back(*o);
    }
    return holdable;
}

RecordRefs refsOf(const RecordTable& table, int n)
{
    RecordRefs refs;
    // 64-bit so that an empty table's size - 1 of -1 does not wrap. A non-positive n yields no
    // entries.
    const int last = std::min<long long>(n, static_cast<long long>(table.size()) - 1);
    for (int i = 1; i <= last; ++i)
        refs.push_back(&table[i]);
    return refs;
}

bool sameRecord(const catalog& a, const catalog& b)
{
    return a.ID == b.ID && a.ra == b.ra && a.dec == b.dec && a.x == b.x && a.y == b.y && a.d == b.d
        && a.f == b.f;
}

void dropWritten(RecordRefs& table, const RecordRefs& written)
{
    auto isWritten = [&written](const catalog* r) {
        for (const catalog* w : written)
            if (r == w || sameRecord(*r, *w))
                return true;
        return false;
    };
    // Each record is compared against every written one, so this is quadratic in the two sizes.
    table.erase(std::remove_if(table.begin(), table.end(), isWritten), table.end());
}
