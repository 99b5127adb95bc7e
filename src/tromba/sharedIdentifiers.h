// Objects that the removal of placed objects would take with another record:
// removal goes by identifier, and references are placed on every mask.
#ifndef QUIRAN_TROMBA_SHARED_IDENTIFIERS_H
#define QUIRAN_TROMBA_SHARED_IDENTIFIERS_H

#include "objectTables.h"

#include <cstdio>
#include <vector>

// The identifiers of obj that a reference or curved object also has, in
// the order of obj, each once.
std::vector<int> sharedIdentifiers(const ObjectTables& tables);

// The identifiers that two or more records of obj have, and no reference
// or curved object, in the order of obj, each once.
std::vector<int> repeatedIdentifiers(const ObjectTables& tables);

// One warning line on err for each identifier of either kind.
void warnSharedIdentifiers(const ObjectTables& tables, std::FILE* err);

#endif
