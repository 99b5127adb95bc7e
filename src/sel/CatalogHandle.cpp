/*
 * Opens a catalogue through acOpen and reads its column description, throwing reportedFailure()
 * when either call fails.
 */
#include "CatalogHandle.h"

#include "catalogFailure.h"

CatalogHandle::CatalogHandle(const char* name)
    : handle_(acOpen(name))
{
    if (handle_ == nullptr)
        throw reportedFailure();
}

void CatalogHandle::describe(int& numCols, char**& colNames) const
{
    if (acGetDescription(handle_, &numCols, &colNames) != 0)
        throw reportedFailure();
}
