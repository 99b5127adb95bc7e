// Reading the catalog config file format: logical lines, keyword lines,
// whole files and updates of an entry from a table header.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <string>
#include <unordered_set>

#include "CatalogInfo.h"
#include "error.h"
#include "jprec.h"
#include "scanNumber.h"
#include "util.h"

namespace {

// Splits at the first ':' and strips both sides; 1 when there is no ':'.
int split(char* line, char*& keyword, char*& value)
{
    char* colon = std::strchr(line, ':');
    if (colon == nullptr)
        return 1;
    *colon = '\0';
    keyword = stripWhiteSpace(line);
    value = stripWhiteSpace(colon + 1);
    return 0;
}

// A leading decimal integer, as "%d" reads it; a number beyond int reads
// as no number.
bool readInt(const char* text, int& out)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

struct KeySlot {
    const char* keyword;
    CatalogInfoEntry::KeyStrings slot;
};

// Names and addresses: set while a file is parsed, kept while an entry is
// updated from a server's reply. The last line wins.
const KeySlot identityKeys[]
    = {{"serv_type", CatalogInfoEntry::SERV_TYPE}, {"long_name", CatalogInfoEntry::LONG_NAME},
        {"short_name", CatalogInfoEntry::SHORT_NAME}, {"url", CatalogInfoEntry::URL},
        {"backup1", CatalogInfoEntry::BACKUP1}, {"backup2", CatalogInfoEntry::BACKUP2}};

// Display hints: the first line wins.
const KeySlot hintKeys[] = {{"symbol", CatalogInfoEntry::SYMBOL},
    {"search_cols", CatalogInfoEntry::SEARCH_COLS}, {"sort_cols", CatalogInfoEntry::SORT_COLS},
    {"sort_order", CatalogInfoEntry::SORT_ORDER}, {"show_cols", CatalogInfoEntry::SHOW_COLS}};

// Texts about the catalogue: the last line wins.
const KeySlot textKeys[]
    = {{"copyright", CatalogInfoEntry::COPYRIGHT}, {"help", CatalogInfoEntry::HELP}};

// True when the keyword names one of the text slots.
bool setString(CatalogInfoEntry* entry, const char* keyword, const char* value, int update)
{
    for (const KeySlot& k : identityKeys) {
        if (std::strcmp(keyword, k.keyword) == 0) {
            if (!update)
                entry->setVal_(k.slot, value);
            return true;
        }
    }
    for (const KeySlot& k : hintKeys) {
        if (std::strcmp(keyword, k.keyword) == 0) {
            if (entry->val(k.slot) == nullptr)
                entry->setVal_(k.slot, value);
            return true;
        }
    }
    for (const KeySlot& k : textKeys) {
        if (std::strcmp(keyword, k.keyword) == 0) {
            entry->setVal_(k.slot, value);
            return true;
        }
    }
    return false;
}

void setColumn(CatalogInfoEntry* entry, const char* keyword, const char* value)
{
    int col;
    if (!readInt(value, col) || col == CatalogInfoEntry::NOT_GIVEN)
        return;
    if (std::strcmp(keyword, "id_col") == 0)
        entry->id_col(col);
    else if (std::strcmp(keyword, "ra_col") == 0)
        entry->ra_col(col);
    else if (std::strcmp(keyword, "dec_col") == 0)
        entry->dec_col(col);
    else if (std::strcmp(keyword, "x_col") == 0)
        entry->x_col(col);
    else if (std::strcmp(keyword, "y_col") == 0)
        entry->y_col(col);
}

// An equinox, in years, that positions can be precessed from: a NaN or an
// infinity, or a year so far off that the precession overflows (1e308),
// would make every position NaN.
bool usableEquinox(double e)
{
    const double pole[2] = {0.0, 90.0};
    double out[2];
    return std::isfinite(e) && prej_q(pole, out, e, 2000.0) != 0 && std::isfinite(out[0])
        && std::isfinite(out[1]);
}

bool isColumnKey(const char* keyword)
{
    static const char* const keys[] = {"id_col", "ra_col", "dec_col", "x_col", "y_col"};
    for (const char* k : keys) {
        if (std::strcmp(keyword, k) == 0)
            return true;
    }
    return false;
}

// The list being parsed: its head, its last entry and the names taken, so
// that each entry is added in constant time.
class EntryList {
public:
    ~EntryList() { delete head_; }

    CatalogInfoEntry* head() const { return head_; }
    CatalogInfoEntry* release()
    {
        CatalogInfoEntry* h = head_;
        head_ = nullptr;
        return h;
    }

    // Links a finished entry after the last, or drops it when an entry of
    // the list has its long name or its short name.
    // The entry stays the caller's until it is linked, so that a failure
    // on the way does not leak it.
    void add(std::unique_ptr<CatalogInfoEntry>& owned)
    {
        CatalogInfoEntry* e = owned.get();
        if (e == head_) {
            owned.release();
            return;
        }
        if (head_ == nullptr) {
            head_ = tail_ = e;
        } else if (taken(e)) {
            owned.reset();
            return;
        } else {
            tail_->next(e);
            tail_ = e;
        }
        owned.release();
        remember(e);
    }

private:
    bool taken(const CatalogInfoEntry* e) const
    {
        return (e->longName() != nullptr && longNames_.count(e->longName()) != 0)
            || (e->shortName() != nullptr && shortNames_.count(e->shortName()) != 0);
    }
    void remember(const CatalogInfoEntry* e)
    {
        if (e->longName() != nullptr)
            longNames_.insert(e->longName());
        if (e->shortName() != nullptr)
            shortNames_.insert(e->shortName());
    }

    CatalogInfoEntry* head_ = nullptr;
    CatalogInfoEntry* tail_ = nullptr;
    std::unordered_set<std::string> longNames_;
    std::unordered_set<std::string> shortNames_;
};

} // namespace

std::istream& CatalogInfo::getline(std::istream& in, std::string& line)
{
    line.clear();
    std::string piece;
    if (!std::getline(in, piece))
        return in;
    line = piece;
    while (!piece.empty() && piece.back() == '\\') {
        line.pop_back();
        if (!std::getline(in, piece))
            return in;
        line += piece;
    }
    return in;
}

int CatalogInfo::cfg_error(const char* filename, int line, const char* msg1, const char* msg2)
{
    std::string text = "error in catalog config file: ";
    text += filename != nullptr ? filename : "";
    text += ": line " + std::to_string(line) + ": ";
    text += msg1 != nullptr ? msg1 : "";
    text += msg2 != nullptr ? msg2 : "";
    return error(text.c_str(), "", 0);
}

int CatalogInfo::set_entry_value(
    CatalogInfoEntry* entry, const char* keyword, const char* value, int update)
{
    if (setString(entry, keyword, value, update))
        return 0;
    if (isColumnKey(keyword)) {
        setColumn(entry, keyword, value);
    } else if (std::strcmp(keyword, "is_tcs") == 0) {
        int flag;
        if (readInt(value, flag))
            entry->is_tcs(flag);
    } else if (std::strcmp(keyword, "equinox") == 0) {
        double e;
        if (scanDouble(value, e)) {
            if (!usableEquinox(e))
                return error("bad equinox value: ", value);
            entry->equinox(e);
        }
    }
    return 0;
}

CatalogInfoEntry* CatalogInfo::load(std::istream& in, const char* filename)
{
    EntryList list;
    std::unique_ptr<CatalogInfoEntry> current;
    int count = 0;
    const char* failure = nullptr;
    std::string line;

    while (failure == nullptr && getline(in, line)) {
        ++count;
        if (line.empty() || line[0] == '#')
            continue;
        char *keyword, *value;
        if (split(&line[0], keyword, value) != 0) {
            failure = "missing ':'";
            break;
        }
        if (std::strcmp(keyword, "serv_type") == 0) {
            if (current) {
                failure = current->check();
                if (failure != nullptr)
                    break;
                list.add(current);
            }
            current.reset(new CatalogInfoEntry);
        } else if (!current) {
            failure = "missing 'serv_type:' keyword";
            break;
        }
        set_entry_value(current.get(), keyword, value, 0);
    }

    // A line that could not be stored ends the stream's reading as the end
    // of the text would: without this the entries after it would be lost.
    if (failure == nullptr && in.bad())
        failure = "could not allocate enough memory";
    if (failure == nullptr && !current && list.head() == nullptr) {
        error("no entries in config file: ", filename != nullptr ? filename : "", 0);
        return nullptr;
    }
    if (failure == nullptr)
        failure = current->check();
    if (failure != nullptr) {
        cfg_error(filename, count, failure, "");
        return nullptr;
    }
    list.add(current);
    return list.release();
}

int CatalogInfo::updateConfigEntry(std::istream& in, CatalogInfoEntry* entry)
{
    if (entry == nullptr)
        return 0;
    std::string line;
    while (getline(in, line)) {
        if (!line.empty() && line[0] == '-')
            break;
        if (line.empty() || line[0] == '#')
            continue;
        char *keyword, *value;
        if (split(&line[0], keyword, value) == 0 && set_entry_value(entry, keyword, value, 1) != 0)
            return 1;
    }
    return 0;
}
