// The strip tests shared by both gap algorithms, on tables of record
// pointers so that the hot loops copy no records. A strip starts at x = nx
// and is dx pixels wide; all lengths are detector pixels.
#ifndef QUIRAN_STRIP_CORE_H
#define QUIRAN_STRIP_CORE_H

#include "trombaTypes.h"
#include "truncation.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

using RecordRefs = std::vector<const catalog*>;

// Strip value of one compulsory slit; every slit, compulsory or not, adds 1.
constexpr int kStripValueUnit = 100000;

// Centre and usable half width of a strip, kept in single precision.
struct StripFrame {
    float center;
    float halfEff;
};

inline StripFrame stripFrame(int nx, int dx, int sky)
{
    return {static_cast<float>(0.5 * dx + nx), static_cast<float>(0.5 * dx - sky)};
}

// Membership of algorithm M: the object with its margin reaches at most just
// under a pixel beyond either edge (the distance is truncated first).
inline bool fitsStrip(float x, float d, const StripFrame& s)
{
    const int a = std::abs(truncSymmetricNanMax(s.center - x));
    return s.halfEff - d >= static_cast<float>(a);
}

inline bool fitsStrip(const catalog& r, const StripFrame& s)
{
    return fitsStrip(r.x, r.d, s);
}

// Membership of algorithm N: the left edge lies in the usable range and the
// right edge plus margin is at most 150 pixels beyond the strip start.
inline bool belongsStrip2(const catalog& r, const StripFrame& s, int nx, int sky)
{
    const int a = std::abs(truncSymmetricNanMax(s.center - r.x + r.d));
    return s.halfEff >= static_cast<float>(a)
        && r.x + r.d + static_cast<float>(sky) <= static_cast<float>(nx + 150);
}

// The object's left and right edges, x - d and x + d, in the single
// precision the optimiser works in and the list writes: an edge that the
// list shows on a slit's end is on it, not a rounding beyond.
inline float leftEdge(const catalog& o)
{
    return o.x - o.d;
}
inline float rightEdge(const catalog& o)
{
    return o.x + o.d;
}

// Whether a slit from left to right holds the whole object.
inline bool coversObject(const catalog& o, double left, double right)
{
    return left <= leftEdge(o) && right >= rightEdge(o);
}

// Whether some strip inside lo..hi whose slit is shortening pixels shorter
// than the strip, centred on it and at least a pixel long, holds the object
// whole. Strips start and end on whole pixels.
bool holdableWithin(const catalog& o, long long lo, long long hi, int shortening);

// Appends to out the records of in that fit the strip, in their order.
void selectStrip(const RecordRefs& in, int nx, int dx, int sky, RecordRefs& out);
void selectStrip2(const RecordRefs& in, int nx, int dx, int sky, RecordRefs& out);

// Stacks compulsory objects (comp) then ordinary ones (ord), both in
// ascending y, in the strip at x1 of width dx, and returns the strip value:
// 100000 times the compulsory slits plus all slits. The placed records are
// appended to *placed when it is given; ys is working space.
int placeSlits(const RecordRefs& ord, const RecordRefs& comp, int x1, int dx, const RunParams& run,
    std::vector<float>& ys, RecordRefs* placed);

// The two passes of placeSlits. The compulsory pass accepts objects upward
// in y, each at least ySlit above the last accepted one on the truncated
// difference, and leaves in ys the interval bounds: the lowest possible
// slit's limit, the accepted y's, the highest limit. It returns how many it
// accepted.
int acceptCompulsory(const RecordRefs& comp, int x1, int dx, const RunParams& run,
    std::vector<float>& ys, RecordRefs* placed);

// The ordinary pass: greedy stacking from the bottom of each interval, on
// exact differences; yOf gives an element's y, onPlace sees each placed one.
template <class Sequence, class YOf, class OnPlace>
long long stackOrdinary(
    const Sequence& ord, YOf yOf, const RunParams& run, std::vector<float>& ys, OnPlace onPlace)
{
    const float ySlit = static_cast<float>(run.ySlit);
    long long stacked = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        for (const auto& o : ord) {
            const float y = yOf(o);
            if (y - ys[k] >= ySlit && ys[k + 1] - y >= ySlit) {
                ys[k] = y;
                ++stacked;
                onPlace(o);
            }
        }
    }
    return stacked;
}

inline int stripValue(long long compulsory, long long slits)
{
    const long long value = kStripValueUnit * compulsory + slits;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The records of table[1..n], in order, that some slit inside the gap
// (from x 0 at the lowest) can hold whole, as a 1-based table; the others
// are appended to *unholdable when it is given.
RecordTable holdableInGap(const RecordTable& table, int n, const Gap& gap, int shortening,
    std::vector<catalog>* unholdable);

// Pointers to entries 1 to n of a 1-based table (n bounded by its size).
RecordRefs refsOf(const RecordTable& table, int n);

// Field-by-field equality: the same object, wherever its record stands.
bool sameRecord(const catalog& a, const catalog& b);

// Drops from table every record equal to one of written.
void dropWritten(RecordRefs& table, const RecordRefs& written);

#endif
