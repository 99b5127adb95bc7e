// Reading the catalog config file format: logical lines, keyword lines,
// whole files and updates of an entry from a table header.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogInfo.h"
#include "error.h"
#include "jprec.h"
#include "passwordMask.h"
#include "scanNumber.h"
#include "util.h"

namespace {

// Removes leading and trailing white space from the text that ends at end,
// in place; returns its first character left.
char* strip(char* text, char* end)
{
    while (text < end && isBlank(*text))
        ++text;
    while (end > text && isBlank(end[-1]))
        --end;
    *end = '\0';
    return text;
}

// Splits at the first ':' and strips both sides; 1 when there is no ':'.
int split(char* line, char*& keyword, char*& value)
{
    char* colon = std::strchr(line, ':');
    if (colon == nullptr)
        return 1;
    keyword = strip(line, colon);
    value = strip(colon + 1, colon + 1 + std::strlen(colon + 1));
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

// The texts of the entry being read: views into the text being parsed,
// which the entry copies in one go once its lines are read.
class TextDraft {
public:
    const char* val(CatalogInfoEntry::KeyStrings slot) const { return texts_[slot]; }
    void setVal_(CatalogInfoEntry::KeyStrings slot, const char* value)
    {
        texts_[slot] = value != nullptr && *value != '\0' ? value : nullptr;
    }
    const char* const* texts() const { return texts_; }

private:
    const char* texts_[CatalogInfoEntry::NUM_KEY_STRINGS] = {};
};

bool sameKeyword(const char* keyword, const char* name)
{
    return keyword[0] == name[0] && std::strcmp(keyword, name) == 0;
}

// Applies a keyword's rule to the texts of an entry, or of a draft of one;
// true when the keyword names one of the text slots.
template <class Texts>
bool setString(Texts& texts, const char* keyword, const char* value, int update)
{
    for (const KeySlot& k : identityKeys) {
        if (sameKeyword(keyword, k.keyword)) {
            if (!update)
                texts.setVal_(k.slot, value);
            return true;
        }
    }
    for (const KeySlot& k : hintKeys) {
        if (sameKeyword(keyword, k.keyword)) {
            if (texts.val(k.slot) == nullptr)
                texts.setVal_(k.slot, value);
            return true;
        }
    }
    for (const KeySlot& k : textKeys) {
        if (sameKeyword(keyword, k.keyword)) {
            texts.setVal_(k.slot, value);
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

// Applies a keyword of a number; other keywords are ignored.
// Non-zero, with the message given, when the value is an equinox that
// positions cannot be converted from; the entry keeps its own then.
int setNumber(CatalogInfoEntry* entry, const char* keyword, const char* value)
{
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

// A set of names, each a text that outlives the set, made for a number of
// names known in advance. Open addressing: a look-up reads neighbouring
// slots and compares texts only where the hashes agree.
class NameSet {
public:
    explicit NameSet(size_t most)
        : slots_(tableSize(most), Slot{0, nullptr})
    {
    }

    // Where name is, or the free slot where it belongs.
    struct Place {
        size_t slot;
        size_t hash;
    };
    Place find(const char* name) const
    {
        size_t hash = std::hash<std::string_view>()(name);
        size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        while (slots_[i].name != nullptr
            && (slots_[i].hash != hash || std::strcmp(slots_[i].name, name) != 0))
            i = (i + 1) & mask;
        return Place{i, hash};
    }
    bool holds(Place place) const { return slots_[place.slot].name != nullptr; }
    void add(Place place, const char* name) { slots_[place.slot] = Slot{place.hash, name}; }

private:
    struct Slot {
        size_t hash;
        const char* name;
    };

    // A power of two with at least a third of the slots left free.
    static size_t tableSize(size_t most)
    {
        size_t n = 16;
        while (n < most + most / 2)
            n *= 2;
        return n;
    }

    std::vector<Slot> slots_;
};

// The entries parsed so far, in the order of the text. Entries with a name
// taken by an earlier one are dropped once the text is read, when the
// number of names is known.
class EntryList {
public:
    ~EntryList() { delete head_; }

    bool empty() const { return head_ == nullptr; }

    // Links an entry after the last; it stays the caller's until it is
    // linked, so that a failure on the way does not leak it.
    void add(std::unique_ptr<CatalogInfoEntry>& owned)
    {
        CatalogInfoEntry* e = owned.release();
        if (head_ == nullptr)
            head_ = e;
        else
            tail_->next(e);
        tail_ = e;
        ++count_;
    }

    // Drops every entry that has the long name or the short name of an
    // entry kept before it, and hands the list over. Every entry has both
    // names: each was checked before it was added.
    CatalogInfoEntry* release()
    {
        NameSet longNames(count_);
        NameSet shortNames(count_);
        CatalogInfoEntry* kept = nullptr;
        for (CatalogInfoEntry* e = head_; e != nullptr;) {
            CatalogInfoEntry* after = e->next();
            NameSet::Place longPlace = longNames.find(e->longName());
            NameSet::Place shortPlace = shortNames.find(e->shortName());
            if (longNames.holds(longPlace) || shortNames.holds(shortPlace)) {
                kept->next(after);
                e->next(nullptr);
                delete e;
            } else {
                longNames.add(longPlace, e->longName());
                shortNames.add(shortPlace, e->shortName());
                kept = e;
            }
            e = after;
        }
        CatalogInfoEntry* h = head_;
        head_ = tail_ = nullptr;
        return h;
    }

private:
    CatalogInfoEntry* head_ = nullptr;
    CatalogInfoEntry* tail_ = nullptr;
    size_t count_ = 0;
};

// The logical lines of a text held in memory. Each line is joined and
// terminated where it stands in the text, so no line is copied.
class TextLines {
public:
    // text[size] must be a byte that may be overwritten (a terminator).
    TextLines(char* text, size_t size)
        : at_(text)
        , end_(text + size)
    {
    }

    // The next logical line, terminated, and its length. False at the end
    // of the text, and for a line still continued there, which is lost.
    bool next(char*& line, size_t& length)
    {
        if (at_ == end_)
            return false;
        line = at_;
        char* joined = at_; // end of the line joined so far
        for (;;) {
            char* newline = static_cast<char*>(std::memchr(at_, '\n', end_ - at_));
            char* stop = newline != nullptr ? newline : end_;
            size_t n = stop - at_;
            if (joined != at_)
                std::memmove(joined, at_, n);
            joined += n;
            at_ = newline != nullptr ? newline + 1 : end_;
            if (n == 0 || joined[-1] != '\\')
                break;
            --joined; // the backslash joins the next physical line
            if (at_ == end_)
                return false;
        }
        *joined = '\0';
        length = joined - line;
        return true;
    }

private:
    char* at_;
    char* end_;
};

enum class ReadOutcome { Whole, NoMemory, ReadError };

// The rest of a stream. A stream that cannot be read (one already failed,
// or a read that fails) is no end of the text.
ReadOutcome readRest(std::istream& in, std::string& text)
{
    if (in.fail())
        return ReadOutcome::ReadError;
    char piece[8192];
    try {
        while (in.read(piece, sizeof piece) || in.gcount() > 0)
            text.append(piece, static_cast<size_t>(in.gcount()));
    } catch (const std::bad_alloc&) {
        return ReadOutcome::NoMemory;
    }
    return in.bad() ? ReadOutcome::ReadError : ReadOutcome::Whole;
}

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
    text += maskPassword(filename != nullptr ? filename : "");
    text += ": line " + std::to_string(line) + ": ";
    text += msg1 != nullptr ? msg1 : "";
    text += msg2 != nullptr ? msg2 : "";
    return error(text.c_str(), "", 0);
}

int CatalogInfo::set_entry_value(
    CatalogInfoEntry* entry, const char* keyword, const char* value, int update)
{
    if (setString(*entry, keyword, value, update))
        return 0;
    return setNumber(entry, keyword, value);
}

CatalogInfoEntry* CatalogInfo::load(std::istream& in, const char* filename)
{
    std::string text;
    ReadOutcome read = readRest(in, text);
    if (read == ReadOutcome::ReadError) {
        error("error reading catalog config file: ",
            maskPassword(filename != nullptr ? filename : "").c_str(), 0);
        return nullptr;
    }
    return loadText(&text[0], text.size(), filename, read == ReadOutcome::Whole);
}

CatalogInfoEntry* CatalogInfo::loadText(char* text, size_t size, const char* filename, bool whole)
{
    // Whatever road the text came by, a zero byte ends only its own line.
    size = endLinesAtZeroBytes(text, size);
    text[size] = '\0';
    EntryList list;
    std::unique_ptr<CatalogInfoEntry> current;
    TextDraft draft; // the texts of current
    // An entry's texts take less room than the lines they come from.
    CatalogTextStore store(size + 1);
    int count = 0;
    const char* failure = nullptr;
    TextLines lines(text, size);
    char* line;
    size_t length;

    while (lines.next(line, length)) {
        ++count;
        if (length == 0 || line[0] == '#')
            continue;
        char *keyword, *value;
        if (split(line, keyword, value) != 0) {
            failure = "missing ':'";
            break;
        }
        if (std::strcmp(keyword, "serv_type") == 0) {
            if (current) {
                current->setTexts(draft.texts(), store);
                failure = current->check();
                if (failure != nullptr)
                    break;
                list.add(current);
            }
            current.reset(new CatalogInfoEntry);
            draft = TextDraft();
        } else if (!current) {
            failure = "missing 'serv_type:' keyword";
            break;
        }
        if (!setString(draft, keyword, value, 0))
            setNumber(current.get(), keyword, value);
    }

    // A text that could not all be read must not pass for the whole: the
    // entries after the point where it stopped would be lost.
    if (failure == nullptr && !whole)
        failure = "could not allocate enough memory";
    if (failure == nullptr && !current) {
        error("no entries in config file: ",
            maskPassword(filename != nullptr ? filename : "").c_str(), 0);
        return nullptr;
    }
    if (failure == nullptr) {
        current->setTexts(draft.texts(), store);
        failure = current->check();
    }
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
