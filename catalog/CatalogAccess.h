// AstroCatalog: the access object for one catalogue or image server of the
// catalogue configuration. It expands the entry's URL templates for a
// query, fetches the reply through its own HTTP client, reads it as a tab
// table and remembers the catalogue's column headings (its description).
// LocalCatalog answers the same queries from a local file.
//
// Results: 0 success, 1 failure after one report through error.h; queries
// give the row count or -1. The entry belongs to the catalogue directory.
//
// Temporary files: images and previews are fetched into a file named
// "/tmp/cat<pid><n>.fits", created by the catalogue itself (exclusively,
// mode 0600) and removed by it; files it did not create are never removed.
#ifndef QUIRAN_CATALOG_ASTROCATALOG_H
#define QUIRAN_CATALOG_ASTROCATALOG_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AstroQuery.h"
#include "CatalogInfoEntry.h"
#include "HTTP.h"
#include "QueryResult.h"
#include "WorldOrImageCoords.h"

class AstroCatalog {
public:
    explicit AstroCatalog(CatalogInfoEntry* entry);
    virtual ~AstroCatalog();
    AstroCatalog(const AstroCatalog&) = delete;
    AstroCatalog& operator=(const AstroCatalog&) = delete;

    // A catalogue for a long or short name or a table file path ("local"
    // entries give a LocalCatalog); null after a report. Owned by the caller.
    static AstroCatalog* open(const char* name);

    static int isCatalog(const CatalogInfoEntry* e);
    static int isImageServer(const CatalogInfoEntry* e);
    static int isLocalCatalog(const CatalogInfoEntry* e);

    // The description: fetched by a one-row query.
    virtual int getInfo();
    // 0 when the description is there (and current), else getInfo().
    virtual int checkInfo();

    // Expands a URL template for q into buf (bufsize bytes, terminated).
    // 0, or 1 when the template cannot express q. For a catalogue whose
    // short name begins with "gsc", a query without magnitude limits gets
    // the range 0..15 written into q itself.
    virtual int genHttpQuery(char* buf, int bufsize, const AstroQuery& q, const char* urlTemplate);

    // Row count of result, or -1. filename, when not null, receives the
    // result as a tab table.
    virtual int query(const AstroQuery& q, const char* filename, QueryResult& result);

    virtual int numCols();
    virtual char** colNames();
    virtual const char* colName(int col);
    virtual int colIndex(const char* name);
    virtual int getDescription(int& numCols, char**& colNames);

    // Searches: 0 or 1; numFound receives the query's count (-1 on
    // failure) unless the catalogue type allows no search. Radii in
    // arcminutes for local files, in the server's units otherwise.
    virtual int getObject(const char* id, int numCols, char** colNames, QueryResult& result);
    virtual int getArea(int numCols, char** colNames, const WorldOrImageCoords& pos1,
        const WorldOrImageCoords& pos2, double mag1, double mag2, int maxRows, const char* filename,
        int& numFound, QueryResult& result);
    virtual int circularSearch(int numCols, char** colNames, const WorldOrImageCoords& pos,
        double radius1, double radius2, double mag1, double mag2, int maxRows, const char* filename,
        int& numFound, QueryResult& result);
    virtual int searchClosestStar(int numCols, char** colNames, const WorldOrImageCoords& pos,
        double mag1, double mag2, QueryResult& result);
    virtual int CatalogSearch(int numCols, char** colNames, int numSearchCols, char** searchCols,
        char** minValues, char** maxValues, int maxRows, const char* filename, int& numFound,
        QueryResult& result);

    // Images and previews, fetched into the temporary file. ctype receives
    // the content type of what the file holds after decompression.
    int getPreview(const char* url, const char*& ctype);
    int getImage(const char* url);
    int getImage(const AstroQuery& q);

    // Takes a fresh "/tmp/cat<pid><n>.fits" name, unless the caller chose a
    // name of its own; the file itself is made by the next request.
    void newTempFile();
    // Installs name (null: none), removing the file of the previous name
    // when this catalogue created it.
    void tmpfile(const char* name);
    const char* tmpfile() const { return tmpfile_.empty() ? nullptr : tmpfile_.c_str(); }

    // The position of an object name, asked of the name server nameServer;
    // RA and Dec in degrees. The trace stream is not used. 0 or 1.
    static int nameToWorldCoords(
        const char* objName, WorldOrImageCoords& pos, const char* nameServer, FILE* trace);

    static const char* getError();
    static void clearError();

    int status() const { return status_; }
    int more() const { return more_; }
    CatalogInfoEntry* entry() const { return entry_; }
    HTTP& http() { return http_; }

protected:
    // Reports the operation as not allowed for the entry's type; 1.
    static int wrongServType(const CatalogInfoEntry* e);

    // 1 after a report when the entry may not fetch url, expanded from
    // urlTemplate: a command or local file that its configuration may not
    // reach, or a server the installation did not set.
    int refusedUrl(const char* urlTemplate, const char* url) const;

    // 1 after a report when table, the catalogue's text as parsed, has no
    // column heading: such a text cannot be searched.
    int noHeading(const TabTable& table) const;

    const QueryResult& info() const { return *info_; }
    QueryResult& info() { return *info_; }
    // Puts a new description in place; the previous one is handed back.
    std::unique_ptr<QueryResult> replaceInfo(std::unique_ptr<QueryResult> info);

    HTTP http_;
    int status_;
    int more_;
    CatalogInfoEntry* entry_;

private:
    int openTempFile();
    void discardTempFile();
    int decompressPreview(const char* subtype, bool isImage, const char*& ctype);

    std::string tmpfile_; // empty: none
    bool tmpOwned_; // the file of that name was created by this catalogue
    std::unique_ptr<QueryResult> info_; // never null

    // The column names handed out: a copy of the description's, so that
    // they outlive a description read again. Blocks replaced by other
    // names are kept, the description itself is not.
    char** handedNames();
    char** names_; // copyArray block, or null
    int numNames_;
    std::vector<char**> oldNames_;

    static int count_;
};

#endif
