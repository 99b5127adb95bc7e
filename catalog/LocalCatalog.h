// LocalCatalog: a catalogue answered from a tab table file on the local
// disk. The whole file is the description; it is read again whenever the
// file's modification time changes; the previous description is released
// then (column names handed out are the catalogue's own copies).
#ifndef QUIRAN_CATALOG_LOCALCATALOG_H
#define QUIRAN_CATALOG_LOCALCATALOG_H

#include <ctime>
#include <memory>
#include <string>

#include "CatalogAccess.h"

class LocalCatalog : public AstroCatalog {
public:
    // Reads the file named by the entry's url; status() is 1 when it
    // cannot be read.
    explicit LocalCatalog(CatalogInfoEntry* entry);
    ~LocalCatalog() override;

    int getInfo() override;
    int checkInfo() override;
    int query(const AstroQuery& q, const char* filename, QueryResult& result) override;
    // The row nearest pos among those in the magnitude range that have a
    // position; of rows equally near, the first in the file.
    int searchClosestStar(int numCols, char** colNames, const WorldOrImageCoords& pos, double mag1,
        double mag2, QueryResult& result) override;

    // Reads only the heading of file: 0, or 1 when it cannot be opened.
    static int check_table(const char* file);

    const char* filename() const { return filename_.c_str(); }

private:
    std::string filename_;
    time_t timestamp_;
};

#endif
