// Small helpers to build 1-based record tables in tests.
#ifndef QUIRAN_TESTS_TEST_RECORDS_H
#define QUIRAN_TESTS_TEST_RECORDS_H

#include "trombaTypes.h"

#include <initializer_list>
#include <vector>

// Builds one record. The flag defaults to 'o' and y defaults to 1000 when the caller omits them.
inline catalog rec(int id, float x, float d, char f = 'o', float y = 1000)
{
    catalog c;
    c.ID = id;
    c.x = x;
    c.d = d;
    c.f = f;
    c.y = y;
    return c;
}

inline RecordTable tableOf(std::initializer_list<catalog> records)
{
    // Element 0 is a blank placeholder so that records start at index 1.
    RecordTable t(1);
    t.insert(t.end(), records);
    return t;
}

inline std::vector<int> idsOf(const RecordTable& t)
{
    std::vector<int> ids;
    // Index 0 is the placeholder and is skipped.
    for (size_t i = 1; i < t.size(); ++i) ids.push_back(t[i].ID);
    return ids;
}

#endif
