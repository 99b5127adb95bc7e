// The one way tests build object records and 1-based record tables.
#ifndef QUIRAN_TESTS_TEST_RECORDS_H
#define QUIRAN_TESTS_TEST_RECORDS_H

#include "trombaTypes.h"

#include <initializer_list>
#include <vector>

// An object record with its fields in file order (pixels); ra and dec are
// made from the identifier so that records of different objects differ.
inline catalog rec(int id, float x, float y, float d, char f = 'o')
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

// A 1-based table holding the records in the given order.
inline RecordTable tableOf(std::initializer_list<catalog> records)
{
    RecordTable t(1);
    t.insert(t.end(), records.begin(), records.end());
    return t;
}

// The identifiers of a 1-based table, in order.
inline std::vector<int> idsOf(const RecordTable& t)
{
    std::vector<int> ids;
    for (size_t i = 1; i < t.size(); ++i)
        ids.push_back(t[i].ID);
    return ids;
}

#endif
