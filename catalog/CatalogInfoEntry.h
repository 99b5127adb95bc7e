/* CatalogInfoEntry: one catalogue configuration entry (a catalogue, image
 * server, name server or catalogue directory), as read from a catalog config
 * file.
 *
 * Texts are owned copies; null means unset. Column numbers are 0-based
 * column indexes of a result table; the stored value -99 means "not given"
 * and the column accessors then give the defaults (id 0, ra 1 and dec 2
 * unless image columns are given, x and y -1). A result of -1 means the
 * catalogue has no such column.
 *
 * Entries form a tree: link() is the first child (a directory's contents),
 * next() the next sibling. An entry owns its child list and every sibling
 * after it, so deleting the head of a list deletes the list.
 *
 * The local-origin mark says the entry was read from a configuration whose
 * whole chain of loads is local files; only such entries may run command
 * URLs. The remote-origin mark says some load of the chain was not a local
 * file (a server or a command); such entries may read no local file either.
 * Entries the library makes itself (built-in, table files) carry neither.
 */
#ifndef QUIRAN_CATALOGINFOENTRY_H
#define QUIRAN_CATALOGINFOENTRY_H

#include <cstddef>
#include <iosfwd>
#include <memory>

/* Room for the texts of many entries, taken in large pieces that the
 * entries share: a list of thousands read at once costs a few allocations
 * and, being written once and whole, a few page faults. A piece lives as
 * long as an entry uses it. */
class CatalogTextStore {
public:
    /* budget: the bytes all takes are expected to need in all; a piece is
     * never made larger than what is left of it, unless one take needs
     * more. */
    explicit CatalogTextStore(size_t budget)
        : budget_(budget)
    {
    }
    /* n bytes, and in owner the piece that holds them. */
    char* take(size_t n, std::shared_ptr<char[]>& owner);

private:
    std::shared_ptr<char[]> piece_;
    size_t used_ = 0;
    size_t size_ = 0;
    size_t budget_;
};

class CatalogInfoEntry {
public:
    enum KeyStrings {
        SERV_TYPE,
        LONG_NAME,
        SHORT_NAME,
        URL,
        BACKUP1,
        BACKUP2,
        SYMBOL,
        SEARCH_COLS,
        SORT_COLS,
        SORT_ORDER,
        SHOW_COLS,
        COPYRIGHT,
        HELP,
        NUM_KEY_STRINGS
    };

    /* Stored column value meaning "not given". */
    static const int NOT_GIVEN = -99;

    CatalogInfoEntry();
    /* Copies texts, columns, is_tcs, equinox and the marks; no child, no
     * sibling. */
    CatalogInfoEntry(const CatalogInfoEntry& other);
    /* The same fields as the copy; keeps this entry's child and sibling. */
    CatalogInfoEntry& operator=(const CatalogInfoEntry& other);
    ~CatalogInfoEntry();

    /* Clears the slot, then stores a copy of value when it is not null and
     * not empty. Only this slot's text moves: the others stay where they
     * are. */
    void setVal_(KeyStrings slot, const char* value);
    /* Replaces every text at once, as setVal_ of each slot would (null or
     * empty clears it), and keeps them together in one block. */
    void setTexts(const char* const texts[NUM_KEY_STRINGS]);
    /* The same, with the block taken from store. */
    void setTexts(const char* const texts[NUM_KEY_STRINGS], CatalogTextStore& store);
    const char* val(KeyStrings slot) const;

    const char* servType() const { return val(SERV_TYPE); }
    const char* longName() const { return val(LONG_NAME); }
    const char* shortName() const { return val(SHORT_NAME); }
    const char* url() const { return val(URL); }
    const char* backup1() const { return val(BACKUP1); }
    const char* backup2() const { return val(BACKUP2); }
    const char* symbol() const { return val(SYMBOL); }
    const char* searchCols() const { return val(SEARCH_COLS); }
    const char* sortCols() const { return val(SORT_COLS); }
    const char* sortOrder() const { return val(SORT_ORDER); }
    const char* showCols() const { return val(SHOW_COLS); }
    const char* copyright() const { return val(COPYRIGHT); }
    const char* help() const { return val(HELP); }

    void servType(const char* s) { setVal_(SERV_TYPE, s); }
    void longName(const char* s) { setVal_(LONG_NAME, s); }
    void shortName(const char* s) { setVal_(SHORT_NAME, s); }
    void url(const char* s) { setVal_(URL, s); }
    void backup1(const char* s) { setVal_(BACKUP1, s); }
    void backup2(const char* s) { setVal_(BACKUP2, s); }
    void symbol(const char* s) { setVal_(SYMBOL, s); }
    void searchCols(const char* s) { setVal_(SEARCH_COLS, s); }
    void sortCols(const char* s) { setVal_(SORT_COLS, s); }
    void sortOrder(const char* s) { setVal_(SORT_ORDER, s); }
    void showCols(const char* s) { setVal_(SHOW_COLS, s); }
    void copyright(const char* s) { setVal_(COPYRIGHT, s); }
    void help(const char* s) { setVal_(HELP, s); }

    /* Column numbers with their defaults applied. */
    int id_col() const;
    int ra_col() const;
    int dec_col() const;
    int x_col() const;
    int y_col() const;

    /* Store a column number as given (NOT_GIVEN clears it). */
    void id_col(int col) { idCol_ = col; }
    void ra_col(int col) { raCol_ = col; }
    void dec_col(int col) { decCol_ = col; }
    void x_col(int col) { xCol_ = col; }
    void y_col(int col) { yCol_ = col; }

    int is_tcs() const { return isTcs_; }
    void is_tcs(int flag) { isTcs_ = flag; }
    /* Equinox of the positions, an epoch in years. */
    double equinox() const { return equinox_; }
    void equinox(double e) { equinox_ = e; }

    bool localOrigin() const { return localOrigin_; }
    void localOrigin(bool mark) { localOrigin_ = mark; }
    bool remoteOrigin() const { return remoteOrigin_; }
    void remoteOrigin(bool mark) { remoteOrigin_ = mark; }

    CatalogInfoEntry* link() const { return link_; }
    void link(CatalogInfoEntry* first) { link_ = first; }
    CatalogInfoEntry* next() const { return next_; }
    void next(CatalogInfoEntry* e) { next_ = e; }

    /* Null when long_name, short_name and url are set, else the message for
     * the first one missing. */
    const char* check() const;

    /* Links e after the last entry of the chain that starts here, unless an
     * entry of the chain has e's long or short name; e then stays with the
     * caller. Returns 0. */
    int append(CatalogInfoEntry* e);

    /* True when this entry has e's long name or e's short name. */
    bool sameName(const CatalogInfoEntry& e) const;

private:
    struct Changed;

    // The texts as setTexts gave them, in one block: for each set slot, in
    // slot order, the slot number in one byte and the terminated text; the
    // number NUM_KEY_STRINGS ends the block. Null when none is set. One
    // block keeps an entry small, as directories hold many thousands. The
    // block lies in textPiece_, which copies of the entry share.
    const char* texts_;
    std::shared_ptr<char[]> textPiece_;
    // The texts setVal_ set since, each in a copy of its own.
    std::unique_ptr<Changed> changed_;
    int idCol_;
    int raCol_;
    int decCol_;
    int xCol_;
    int yCol_;
    int isTcs_;
    double equinox_;
    CatalogInfoEntry* link_;
    CatalogInfoEntry* next_;
    bool localOrigin_;
    bool remoteOrigin_;
};

/* The keyword lines of the entry, as read back by the config parser. */
std::ostream& operator<<(std::ostream& os, const CatalogInfoEntry& e);

#endif
