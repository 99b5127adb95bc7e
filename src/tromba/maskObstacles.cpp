/*
 * Masks are kept in runs of consecutive numbers that share one obstacle table, so a run grows only
 * when planned is called for the next mask in turn. For each run, reached lists the clear
 * stretches that the object's margin enters, using the edges each obstacle keeps clear on both its
 * sides. Entries common to every run are given alone; otherwise adjacent runs with equal lists are
 * named together.
 */
#include "maskObstacles.h"

#include "maskPlan.h"
#include "stripCore.h"

#include <algorithm>
#include <cstdio>

namespace {

// %g keeps six significant digits, so x 1234.567 shows as 1234.57.
std::string shown(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Equal only element by element in the same order, as sameRecord judges them.
bool sameObstacles(const RecordTable& a, const RecordTable& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameRecord);
}

std::string obstacleName(const catalog& o)
{
    const std::string what = o.f == 'A' ? "the slit of curved object " : "the box of reference ";
    return what + std::to_string(o.ID) + " at x " + shown(o.x);
}

// What the margin left..right reaches into on a mask with these obstacles,
// one entry each. Obstacle k alone sets where the gap before it ends and
// the one after it starts; an object fits neither when its margin reaches
// between the two.
std::vector<std::string> reachedOnMask(
    float left, float right, const RecordTable& refArc, const RunParams& run)
{
    // Passing refArc[k] as both neighbours gives XSTART, the right edge of k's clearance, and
    // XEND, its left edge. A box at 260 with a clearance of 22 gives 238 and 282.
    const size_t last = refArc.size() - 1;
    std::vector<std::string> parts;
    for (size_t k = 0; k <= last; ++k) {
        const Gap around = gapBetween(refArc[k], refArc[k], run);
        const int clearFrom = around.XEND;
        const int clearTo = around.XSTART;
        // Each end sentinel bounds only one side: the left one is tested against the margin's left
        // end, the right one against its right end.
        if (k == 0) {
            if (left < static_cast<float>(clearTo))
                parts.push_back("left of x " + std::to_string(clearTo) + ", where strips begin");
        } else if (k == last) {
            if (right > static_cast<float>(clearFrom))
                parts.push_back("past x " + std::to_string(clearFrom)
                    + (clearFrom == 2048 ? ", the right end of the quadrant"
                                         : ", where strips end"));
        } else if (left < static_cast<float>(clearTo) && right > static_cast<float>(clearFrom)) {
            // When the clearance collapses, both edges truncate to one value and the text names
            // that single x. For example, d 0 and a slit gap of 0 at x 500.7 give 500 twice.
            const std::string stretch = clearFrom < clearTo
                ? "between x " + std::to_string(clearFrom) + " and " + std::to_string(clearTo)
                    + ", kept clear of strips around "
                : "across x " + std::to_string(clearTo) + ", which no strip crosses at ";
            parts.push_back(stretch + obstacleName(refArc[k]));
        }
    }
    // The margin reaches no clearance yet fits no gap, so a general reason is given.
    if (parts.empty())
        parts.push_back("where no stretch of x between the obstacles holds it");
    return parts;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", and ") + part;
    return text;
}

// The entries of every mask's list, in the order of the first.
std::vector<std::string> onEveryMask(const std::vector<std::vector<std::string>>& lists)
{
    std::vector<std::string> common;
    // lists is never empty here, because reached returns before calling with none.
    for (const std::string& part : lists.front()) {
        auto in = [&part](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), part) != list.end();
        };
        if (std::all_of(lists.begin(), lists.end(), in))
            common.push_back(part);
    }
    return common;
}

std::string maskNames(int first, int last)
{
    if (first == last)
        return "mask " + std::to_string(first);
    // Two masks read "masks 2 and 3", more read "masks 2 to 5".
    return "masks " + std::to_string(first) + (last == first + 1 ? " and " : " to ")
        + std::to_string(last);
}

} // namespace

void MaskObstacles::planned(int mask, const RecordTable& refArc)
{
    // A mask with the same obstacles as an earlier run that is not adjacent starts a run of its
    // own.
    if (!runs_.empty() && runs_.back().last + 1 == mask
        && sameObstacles(runs_.back().refArc, refArc)) {
        runs_.back().last = mask;
        return;
    }
    runs_.push_back(Masks{mask, mask, refArc});
}

std::string MaskObstacles::reached(float left, float right, const RunParams& run) const
{
    std::vector<std::vector<std::string>> lists;
    for (const Masks& m : runs_)
        lists.push_back(reachedOnMask(left, right, m.refArc, run));
    if (lists.empty())
        return "";
    // What stands in the way on every mask tells it alone.
    const std::vector<std::string> common = onEveryMask(lists);
    if (!common.empty())
        return joined(common);
    std::string text;
    for (size_t i = 0; i < lists.size();) {
        size_t end = i + 1;
        // Adjacent runs with equal lists are named as one span, from the first mask of the first
        // run to the last mask of the last.
        while (end < lists.size() && lists[end] == lists[i])
            ++end;
        text += (text.empty() ? "on " : "; on ") + maskNames(runs_[i].first, runs_[end - 1].last)
            + " " + joined(lists[i]);
        i = end;
    }
    return text;
}
