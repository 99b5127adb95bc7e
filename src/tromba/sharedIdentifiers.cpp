/*
 * Finds object identifiers that identifier-based removal of placed records would take away with
 * another record. These are identifiers also held by a reference or curved object, and those
 * repeated within obj. Each is reported once, in obj order, and warnSharedIdentifiers prints the
 * shared ones before the repeated ones.
 */
#include "sharedIdentifiers.h"

#include <unordered_set>

std::vector<int> sharedIdentifiers(const ObjectTables& tables)
{
    std::unordered_set<int> fixed;
    for (int i = 1; i <= count(tables.ref); ++i)
        fixed.insert(tables.ref[i].ID);
    for (int i = 1; i <= count(tables.arc); ++i)
        fixed.insert(tables.arc[i].ID);
    std::vector<int> shared;
    std::unordered_set<int> reported;
    for (int i = 1; i <= count(tables.obj); ++i) {
        const int id = tables.obj[i].ID;
        // reported makes an identifier held by several objects appear once.
        if (fixed.count(id) != 0 && reported.insert(id).second)
            shared.push_back(id);
    }
    return shared;
}

std::vector<int> repeatedIdentifiers(const ObjectTables& tables)
{
    const std::vector<int> shared = sharedIdentifiers(tables);
    std::unordered_set<int> seen;
    // Seeded with the shared identifiers, so one already warned as shared is not warned again as
    // repeated.
    std::unordered_set<int> reported(shared.begin(), shared.end());
    std::vector<int> repeated;
    for (int i = 1; i <= count(tables.obj); ++i) {
        const int id = tables.obj[i].ID;
        // IDs 7, 3, 7, 7 with no reference among them give [7]; the third 7 is already reported.
        if (!seen.insert(id).second && reported.insert(id).second)
            repeated.push_back(id);
    }
    return repeated;
}

void warnSharedIdentifiers(const ObjectTables& tables, std::FILE* err)
{
    for (int id : sharedIdentifiers(tables))
        std::fprintf(err,
            "quiran_tromba: warning: object %d shares its identifier with a reference or "
            "curved object: it leaves the list with that object and may never be placed\n",
            id);
    for (int id : repeatedIdentifiers(tables))
        std::fprintf(err,
            "quiran_tromba: warning: object %d shares its identifier with another object: "
            "once one of them is placed, the others leave the list with it and may never be "
            "placed\n",
            id);
}
