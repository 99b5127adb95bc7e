/*
 * Indexes one gap's objects and compulsory objects so that algorithm M can ask which untaken
 * records lie near a strip and can mark records as taken. The constructor builds two tables. Each
 * keeps its records in ascending y, plus an index of finite x's sorted by x. In a Taken, ordinary
 * marks come first and compulsory marks follow. near widens the asked range by reach_ and returns
 * untaken records in y order. take marks every equal record in both tables, and reaches tells
 * whether a mark can still matter to strips that start later.
 */
#include "gapObjects.h"

#include <algorithm>
#include <cmath>

GapObjects::GapObjects(
    const RecordTable& xObj, int nXObj, const RecordTable& xComp, int nXComp, const RunParams& run)
{
    index(objects_, xObj, nXObj, 0);
    // Compulsory marks start right after the ordinary ones, so one Taken covers both tables.
    index(comp_, xComp, nXComp, objects_.byY.size());
    // A member's x lies less than a pixel beyond the strip's usable half
    // width, which a negative margin or extent widens.
    double widest = 0;
    for (const Table* t : {&objects_, &comp_})
        for (const catalog* r : t->byY)
            widest = std::max(widest, -static_cast<double>(r->d));
    // fitsStrip lets x lie under halfEff - d + 1 from the centre, which is -sky - d + 1 beyond an
    // edge. For example, sky -3 and smallest d -5 give reach 3 + 5 + 2 = 10, while non-negative
    // sky and d give 2.
    reach_ = std::max(0.0, -static_cast<double>(run.sky)) + widest + 2;
}

void GapObjects::index(Table& table, const RecordTable& records, int n, size_t first)
{
    table.byY = refsOf(records, n);
    table.first = first;
    for (size_t i = 0; i < table.byY.size(); ++i)
        if (std::isfinite(table.byY[i]->x)) // others fit no strip
            table.byX.emplace_back(table.byY[i]->x, static_cast<int>(i));
    // Pairs sort by x, then by place in byY, so equal x's keep y order.
    std::sort(table.byX.begin(), table.byX.end());
}

Taken GapObjects::noneTaken() const
{
    return Taken(objects_.byY.size() + comp_.byY.size(), 0);
}

void GapObjects::near(
    const Taken& taken, long long lo, long long hi, RecordRefs& objects, RecordRefs& comp) const
{
    const double from = static_cast<double>(lo) - reach_;
    const double to = static_cast<double>(hi) + reach_;
    near(objects_, taken, from, to, objects);
    near(comp_, taken, from, to, comp);
}

void GapObjects::near(
    const Table& table, const Taken& taken, double lo, double hi, RecordRefs& out) const
{
    out.clear();
    std::vector<int>& places = places_;
    places.clear();
    // Only x is compared. lo is rounded to single precision like the indexed x's.
    auto at = std::lower_bound(table.byX.begin(), table.byX.end(),
        std::make_pair(static_cast<float>(lo), -1),
        [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
            return a.first < b.first;
        });
    for (; at != table.byX.end() && at->first <= hi; ++at)
        if (!taken[table.first + static_cast<size_t>(at->second)])
            places.push_back(at->second);
    // Places are positions in byY, so sorting them returns the records in ascending y.
    std::sort(places.begin(), places.end());
    for (int p : places)
        out.push_back(table.byY[static_cast<size_t>(p)]);
}

void GapObjects::take(const catalog* r, Taken& taken, std::vector<size_t>* marked) const
{
    take(objects_, r, taken, marked);
    take(comp_, r, taken, marked);
}

bool GapObjects::reaches(size_t mark, long long from) const
{
    // Marks below comp_.first belong to the ordinary table.
    const Table& table = mark < comp_.first ? objects_ : comp_;
    const catalog* r = table.byY[mark - table.first];
    // A pixel to spare for the single precision of the index.
    return !(static_cast<double>(r->x) < static_cast<double>(from) - reach_ - 1);
}

void GapObjects::take(
    const Table& table, const catalog* r, Taken& taken, std::vector<size_t>* marked) const
{
    auto byX = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        return a.first < b.first;
    };
    // This finds every entry with r's exact x, and only those can be field-for-field equal to r.
    const auto range
        = std::equal_range(table.byX.begin(), table.byX.end(), std::make_pair(r->x, 0), byX);
    for (auto at = range.first; at != range.second; ++at) {
        const catalog* e = table.byY[static_cast<size_t>(at->second)];
        const size_t mark = table.first + static_cast<size_t>(at->second);
        // Marks that are already set are not appended again, so undoing a try clears only what
        // this call set.
        if ((e == r || sameRecord(*e, *r)) && !taken[mark]) {
            taken[mark] = 1;
            if (marked)
                marked->push_back(mark);
        }
    }
}
