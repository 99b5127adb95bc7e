// The record sort is a heapsort: records with equal keys come out in an order
// fixed by the procedure. The expected orders below were traced by hand.
#include "recordSort.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace {

// A 1-based table of records with the given ids and keys (in x and y).
RecordTable table(const std::vector<std::pair<int, float>>& records, char flag)
{
    RecordTable t(1);
    t[0].ID = -1;
    for (const auto& r : records) {
        catalog c;
        c.ID = r.first;
        (flag == 'x' ? c.x : c.y) = r.second;
        t.push_back(c);
    }
    return t;
}

std::vector<int> ids(const RecordTable& t)
{
    std::vector<int> result;
    for (size_t i = 1; i < t.size(); ++i)
        result.push_back(t[i].ID);
    return result;
}

struct SortCase {
    const char* name;
    std::vector<std::pair<int, float>> records;
    std::vector<int> order;
};

// Names the case in test listings.
void PrintTo(const SortCase& c, std::ostream* os)
{
    *os << c.name;
}

const SortCase kCases[] = {
    {"TwoEqualRecordsAreSwapped", {{1, 5}, {2, 5}}, {2, 1}},
    {"ThreeEqualRecords", {{1, 5}, {2, 5}, {3, 5}}, {2, 3, 1}},
    // Keys 2 1 2 1 2: the 1s keep their order, the 2s do not.
    {"TiesAmongOthers", {{1, 2}, {2, 1}, {3, 2}, {4, 1}, {5, 2}}, {2, 4, 3, 5, 1}},
    {"DistinctKeys", {{1, 30}, {2, -4.5}, {3, 12}, {4, 12.25}, {5, 0}, {6, 2048}},
        {2, 5, 3, 4, 1, 6}},
    {"AlreadySorted", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {1, 2, 3, 4}},
};

class RecordSort : public ::testing::TestWithParam<SortCase> { };

TEST_P(RecordSort, ByX)
{
    RecordTable t = table(GetParam().records, 'x');
    sort(static_cast<int>(t.size()) - 1, t, 'x');
    EXPECT_EQ(ids(t), GetParam().order);
    EXPECT_EQ(t[0].ID, -1);
}

TEST_P(RecordSort, ByY)
{
    RecordTable t = table(GetParam().records, 'y');
    sort(static_cast<int>(t.size()) - 1, t, 'y');
    EXPECT_EQ(ids(t), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordSort, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST(RecordSortScope, LeavesEntriesBehindTheCountAndTheOtherKeyAlone)
{
    RecordTable t = table({{1, 9}, {2, 3}, {3, 1}}, 'x');
    t[1].y = 100;
    t[2].y = 200;
    sort(2, t, 'x');
    EXPECT_EQ(ids(t), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(t[1].y, 200); // whole records move
    EXPECT_EQ(t[2].y, 100);
}

TEST(RecordSortScope, SortsByYIgnoringX)
{
    RecordTable t(1);
    for (int i = 1; i <= 3; ++i) {
        catalog c;
        c.ID = i;
        c.x = static_cast<float>(i); // ascending in x
        c.y = static_cast<float>(10 - i); // descending in y
        t.push_back(c);
    }
    sort(3, t, 'y');
    EXPECT_EQ(ids(t), (std::vector<int>{3, 2, 1}));
}

} // namespace
