/* CatalogInfo: the process-wide catalogue directory, a tree of
 * CatalogInfoEntry under one root directory entry, loaded on first use from
 * the first root source that yields a configuration: $CATLIB_CONFIG,
 * $LUMEXA_CONFIG, the installation's default root address
 * (catlib_config_url_), then the built-in configuration.
 *
 * Also the reader of the catalog config file format: logical lines (a
 * trailing backslash joins the next physical line), '#' comments, lines of
 * "keyword: value", one group of lines per entry, each group begun by a
 * serv_type line.
 *
 * Results: 0 success, 1 failure after a report through error.h. Entries
 * returned by lookups belong to the tree and stay valid for the process:
 * a reload unlinks entries, and a new load() of the tree or of a directory
 * replaces them, but none is ever destroyed, since catalogues opened on
 * them may still be in use.
 *
 * Command URLs and local files: a directory's children get the local-origin
 * mark only when the directory is the root or itself marked, and its url is
 * a "file:" URL; they get the remote-origin mark when the directory has it
 * or its url is not a "file:" URL. Below the root, a directory whose url is
 * a command is loaded only when it is marked local, and one whose url is a
 * "file:" URL only when it is not marked remote.
 */
#ifndef QUIRAN_CATALOGINFO_H
#define QUIRAN_CATALOGINFO_H

#include <cstddef>
#include <iosfwd>
#include <string>

#include "CatalogInfoEntry.h"

/* The installation's default root address; a program may point it elsewhere
 * before the tree is first loaded. */
extern const char* catlib_config_url_;

class CatalogInfo {
public:
    CatalogInfo() = delete;

    /* --- The catalogue directory --- */

    /* Builds the tree again (the old one is kept for the catalogues that
     * use it); 0 or 1. */
    static int load();
    /* A new root with its children (owned by the caller), or null. */
    static CatalogInfoEntry* loadRootConfig();
    /* Fetches the entry's url and makes its entries the entry's children
     * (the old children leave the tree but stay alive); 0 or 1. */
    static int load(CatalogInfoEntry* entry);

    static CatalogInfoEntry* first();
    static CatalogInfoEntry* root();

    /* The top-level entry with that long or short name, the root for its
     * own long name, else a local entry for a readable regular file of that
     * path; null after a report. */
    static CatalogInfoEntry* lookup(const char* name);
    /* The direct child of dir with that long or short name (or dir itself
     * when it is the root and name is its long name), or null. */
    static CatalogInfoEntry* lookup(CatalogInfoEntry* dir, const char* name);
    /* A local catalogue entry for a regular table file, columns read from
     * its header lines; null after a report. */
    static CatalogInfoEntry* lookupFile(const char* path);

    /* Appends to the top-level list unless a listed entry has its long or
     * short name; loads the tree when needed. Returns 0. An entry not linked
     * stays with the caller. */
    static int append(CatalogInfoEntry* entry);
    /* Unlinks the entry from the tree (or from below dir); the entry and its
     * children then belong to the caller. Returns 0. */
    static int remove(CatalogInfoEntry* entry);
    static int remove(CatalogInfoEntry* entry, CatalogInfoEntry* dir);

    /* Merges a freshly loaded root configuration into the tree. Entries the
     * new configuration no longer has are unlinked, except the catalogue
     * list entry and entries made by lookupFile. 0 or 1. */
    static int reload();
    static int reload(CatalogInfoEntry* oldList, CatalogInfoEntry* newList);

    /* --- The catalog config file format --- */

    /* Parses a whole config text; the head of a new list (owned by the
     * caller), or null after a report. filename is used in messages. A
     * zero byte ends its own line; a stream that cannot be read is a read
     * error, whatever it gave before. */
    static CatalogInfoEntry* load(std::istream& in, const char* filename);
    /* Applies one keyword line; update 0 while a file is parsed, 1 while an
     * existing entry is updated from a table header. Returns 0, or 1 after
     * a report when the value is refused (an equinox that positions cannot
     * be converted from); the entry then keeps its value. */
    static int set_entry_value(
        CatalogInfoEntry* entry, const char* keyword, const char* value, int update);
    /* Applies the keyword lines before a tab table's dash line, in update
     * mode. Nothing for a null entry. 0, or 1 after a refused value, with
     * the lines before it applied. */
    static int updateConfigEntry(std::istream& in, CatalogInfoEntry* entry);
    /* One logical line of any length, continuations joined; the stream's
     * failed state tells that no line was read. */
    static std::istream& getline(std::istream& in, std::string& line);
    /* Reports "error in catalog config file: FILE: line N: msg1msg2";
     * returns 1. */
    static int cfg_error(const char* filename, int line, const char* msg1, const char* msg2);

private:
    /* The stream form on a text in memory, cut into lines in place:
     * text[size] must be writable. whole false says the text is only the
     * start of the file, which then fails after its lines are read. */
    static CatalogInfoEntry* loadText(
        char* text, size_t size, const char* filename, bool whole = true);
    static int loadChildren(CatalogInfoEntry* entry, bool isRoot);
    static bool unlink(CatalogInfoEntry* entry, CatalogInfoEntry* dir);

    static CatalogInfoEntry* entries_;
    static const char* config_info_;
};

#endif
