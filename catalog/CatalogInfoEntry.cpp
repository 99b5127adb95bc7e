// One catalogue configuration entry and its printout.
#include "CatalogInfoEntry.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

#include "hugeBlock.h"

// Texts set one at a time: a slot whose bit is in set has its text here,
// null when it was cleared.
struct CatalogInfoEntry::Changed {
    std::unique_ptr<char[]> text[NUM_KEY_STRINGS];
    unsigned set = 0;
};

namespace {

// Pieces of a text store: two huge pages.
const size_t kHugePage = 2 << 20;
const size_t kTextPiece = 2 * kHugePage;

// The bytes of a new block, which goes with the last pointer to them.
std::shared_ptr<char[]> makePiece(size_t size)
{
    std::shared_ptr<HugeBlock> block = std::make_shared<HugeBlock>(size);
    return std::shared_ptr<char[]>(block, block->data());
}

} // namespace

char* CatalogTextStore::take(size_t n, std::shared_ptr<char[]>& owner)
{
    if (size_ - used_ < n) {
        size_t size = budget_ < kTextPiece ? budget_ : kTextPiece;
        if (size < n)
            size = n;
        piece_ = makePiece(size);
        used_ = 0;
        size_ = size;
    }
    char* bytes = piece_.get() + used_;
    used_ += n;
    budget_ = budget_ > n ? budget_ - n : 0;
    owner = piece_;
    return bytes;
}

CatalogInfoEntry::CatalogInfoEntry()
    : texts_(nullptr)
    , idCol_(NOT_GIVEN)
    , raCol_(NOT_GIVEN)
    , decCol_(NOT_GIVEN)
    , xCol_(NOT_GIVEN)
    , yCol_(NOT_GIVEN)
    , isTcs_(0)
    , equinox_(2000.0)
    , link_(nullptr)
    , next_(nullptr)
    , localOrigin_(false)
    , remoteOrigin_(false)
{
}

CatalogInfoEntry::CatalogInfoEntry(const CatalogInfoEntry& other)
    : CatalogInfoEntry()
{
    *this = other;
}

CatalogInfoEntry& CatalogInfoEntry::operator=(const CatalogInfoEntry& other)
{
    if (this == &other)
        return *this;
    if (other.changed_) {
        const char* texts[NUM_KEY_STRINGS];
        for (int i = 0; i < NUM_KEY_STRINGS; ++i)
            texts[i] = other.val(static_cast<KeyStrings>(i));
        setTexts(texts);
    } else {
        // A block is never written once made: the copy shares it.
        texts_ = other.texts_;
        textPiece_ = other.textPiece_;
        changed_.reset();
    }
    idCol_ = other.idCol_;
    raCol_ = other.raCol_;
    decCol_ = other.decCol_;
    xCol_ = other.xCol_;
    yCol_ = other.yCol_;
    isTcs_ = other.isTcs_;
    equinox_ = other.equinox_;
    localOrigin_ = other.localOrigin_;
    remoteOrigin_ = other.remoteOrigin_;
    return *this;
}

CatalogInfoEntry::~CatalogInfoEntry()
{
    delete link_;
    // Siblings go one by one: a long list must not nest destructor calls.
    CatalogInfoEntry* e = next_;
    while (e != nullptr) {
        CatalogInfoEntry* after = e->next_;
        e->next_ = nullptr;
        delete e;
        e = after;
    }
}

namespace {

bool isSet(const char* text)
{
    return text != nullptr && *text != '\0';
}

// The text of slot in a block made by setTexts, or null.
const char* blockText(const char* block, int slot)
{
    if (block == nullptr)
        return nullptr;
    // The slots stand in order: the walk stops at the first one past slot.
    const char* p = block;
    while (*p < slot)
        p += std::strlen(p + 1) + 2;
    return *p == slot ? p + 1 : nullptr;
}

} // namespace

void CatalogInfoEntry::setVal_(KeyStrings slot, const char* value)
{
    // Copied before the old text goes: value may be that text.
    std::unique_ptr<char[]> copy;
    if (isSet(value)) {
        size_t size = std::strlen(value) + 1;
        copy.reset(new char[size]);
        std::memcpy(copy.get(), value, size);
    }
    if (!changed_)
        changed_.reset(new Changed);
    changed_->text[slot] = std::move(copy);
    changed_->set |= 1u << slot;
}

void CatalogInfoEntry::setTexts(const char* const texts[NUM_KEY_STRINGS])
{
    CatalogTextStore own(0);
    setTexts(texts, own);
}

void CatalogInfoEntry::setTexts(const char* const texts[NUM_KEY_STRINGS], CatalogTextStore& store)
{
    size_t length[NUM_KEY_STRINGS];
    size_t size = 1;
    for (int i = 0; i < NUM_KEY_STRINGS; ++i) {
        length[i] = isSet(texts[i]) ? std::strlen(texts[i]) : 0;
        if (length[i] > 0)
            size += length[i] + 2;
    }
    // Filled before the old texts go: the new ones may be among them.
    std::shared_ptr<char[]> piece;
    char* block = nullptr;
    if (size > 1) {
        block = store.take(size, piece);
        char* p = block;
        for (int i = 0; i < NUM_KEY_STRINGS; ++i) {
            if (length[i] == 0)
                continue;
            *p++ = static_cast<char>(i);
            std::memcpy(p, texts[i], length[i] + 1);
            p += length[i] + 1;
        }
        *p = NUM_KEY_STRINGS;
    }
    texts_ = block;
    textPiece_ = std::move(piece);
    changed_.reset();
}

const char* CatalogInfoEntry::val(KeyStrings slot) const
{
    if (changed_ && (changed_->set & 1u << slot) != 0)
        return changed_->text[slot].get();
    return blockText(texts_, slot);
}

int CatalogInfoEntry::id_col() const
{
    return idCol_ != NOT_GIVEN ? idCol_ : 0;
}

int CatalogInfoEntry::ra_col() const
{
    if (raCol_ != NOT_GIVEN)
        return raCol_;
    return xCol_ == NOT_GIVEN ? 1 : -1;
}

int CatalogInfoEntry::dec_col() const
{
    if (decCol_ != NOT_GIVEN)
        return decCol_;
    return yCol_ == NOT_GIVEN ? 2 : -1;
}

int CatalogInfoEntry::x_col() const
{
    return xCol_ != NOT_GIVEN ? xCol_ : -1;
}

int CatalogInfoEntry::y_col() const
{
    return yCol_ != NOT_GIVEN ? yCol_ : -1;
}

const char* CatalogInfoEntry::check() const
{
    if (longName() == nullptr)
        return "missing long_name";
    if (shortName() == nullptr)
        return "missing short_name";
    if (url() == nullptr)
        return "missing url";
    return nullptr;
}

namespace {

bool sameText(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

} // namespace

bool CatalogInfoEntry::sameName(const CatalogInfoEntry& e) const
{
    return sameText(longName(), e.longName()) || sameText(shortName(), e.shortName());
}

int CatalogInfoEntry::append(CatalogInfoEntry* e)
{
    CatalogInfoEntry* last = this;
    for (CatalogInfoEntry* p = this; p != nullptr; p = p->next_) {
        if (p->sameName(*e))
            return 0;
        last = p;
    }
    last->next_ = e;
    return 0;
}

std::ostream& operator<<(std::ostream& os, const CatalogInfoEntry& e)
{
    static const char* const keywords[CatalogInfoEntry::NUM_KEY_STRINGS]
        = {"serv_type", "long_name", "short_name", "url", "backup1", "backup2", "symbol",
            "search_cols", "sort_cols", "sort_order", "show_cols", "copyright", "help"};

    for (int i = 0; i < CatalogInfoEntry::NUM_KEY_STRINGS; ++i) {
        const char* value = e.val(static_cast<CatalogInfoEntry::KeyStrings>(i));
        if (i != CatalogInfoEntry::SORT_ORDER && value != nullptr)
            os << keywords[i] << ": " << value << std::endl;
    }
    if (e.equinox() != 2000.0)
        os << "equinox: " << e.equinox() << std::endl;

    // A column is written whenever reading the printout back would not give
    // the same number by default; ra and dec default to -1 once x and y
    // are written.
    bool writeX = e.x_col() >= 0;
    bool writeY = e.y_col() >= 0;
    if (e.id_col() != 0)
        os << "id_col: " << e.id_col() << std::endl;
    if (e.ra_col() != (writeX ? -1 : 1))
        os << "ra_col: " << e.ra_col() << std::endl;
    if (e.dec_col() != (writeY ? -1 : 2))
        os << "dec_col: " << e.dec_col() << std::endl;
    if (writeX)
        os << "x_col: " << e.x_col() << std::endl;
    if (writeY)
        os << "y_col: " << e.y_col() << std::endl;
    if (e.is_tcs() != 0)
        os << "is_tcs: " << e.is_tcs() << std::endl;
    return os;
}
