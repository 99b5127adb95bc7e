// An open catalogue of the catalogue function interface, closed when the
// object goes. Opening and describing throw the library's reported failure.
#ifndef QUIRAN_SEL_CATALOG_HANDLE_H
#define QUIRAN_SEL_CATALOG_HANDLE_H

#include "astroCatalog.h"

class CatalogHandle {
public:
    // A catalogue name of the configuration, or the path of a table file.
    explicit CatalogHandle(const char* name);
    ~CatalogHandle() { acClose(handle_); }
    CatalogHandle(const CatalogHandle&) = delete;
    CatalogHandle& operator=(const CatalogHandle&) = delete;

    AcHandle get() const { return handle_; }

    // Every column of the catalogue; the names belong to the catalogue.
    void describe(int& numCols, char**& colNames) const;

private:
    AcHandle handle_;
};

#endif
