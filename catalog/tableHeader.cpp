// Table header settings applied over an entry's settings without a header.
#include "tableHeader.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <map>
#include <memory>

#include "CatalogInfo.h"

namespace {

// The slots a header may set; the others name and address the catalogue.
const CatalogInfoEntry::KeyStrings headerSlots[] = {CatalogInfoEntry::SYMBOL,
    CatalogInfoEntry::SEARCH_COLS, CatalogInfoEntry::SORT_COLS, CatalogInfoEntry::SORT_ORDER,
    CatalogInfoEntry::SHOW_COLS, CatalogInfoEntry::COPYRIGHT, CatalogInfoEntry::HELP};

bool sameText(const char* a, const char* b)
{
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

// Whether two entries hold the same header settings.
bool sameSettings(const CatalogInfoEntry& a, const CatalogInfoEntry& b)
{
    for (CatalogInfoEntry::KeyStrings slot : headerSlots) {
        if (!sameText(a.val(slot), b.val(slot)))
            return false;
    }
    return a.id_col() == b.id_col() && a.ra_col() == b.ra_col() && a.dec_col() == b.dec_col()
        && a.x_col() == b.x_col() && a.y_col() == b.y_col() && a.is_tcs() == b.is_tcs()
        && (a.equinox() == b.equinox() || (std::isnan(a.equinox()) && std::isnan(b.equinox())));
}

struct Remembered {
    CatalogInfoEntry bare; // the entry's settings without a header
    CatalogInfoEntry applied; // as the last header left them
};

// Entries live as long as the process; so does what is kept of them.
std::map<const CatalogInfoEntry*, Remembered>& remembered()
{
    static auto* kept = new std::map<const CatalogInfoEntry*, Remembered>;
    return *kept;
}

} // namespace

int applyTableHeader(std::istream& in, CatalogInfoEntry* entry)
{
    if (entry == nullptr)
        return 0;
    auto kept = remembered().find(entry);
    if (kept != remembered().end() && !sameSettings(*entry, kept->second.applied)) {
        remembered().erase(kept);
        kept = remembered().end();
    }
    // The header goes over the bare settings; names, addresses and marks
    // stay the entry's own.
    CatalogInfoEntry next(kept != remembered().end() ? kept->second.bare : *entry);
    for (int slot = CatalogInfoEntry::SERV_TYPE; slot <= CatalogInfoEntry::BACKUP2; ++slot) {
        auto s = static_cast<CatalogInfoEntry::KeyStrings>(slot);
        next.setVal_(s, entry->val(s));
    }
    next.localOrigin(entry->localOrigin());
    next.remoteOrigin(entry->remoteOrigin());
    if (CatalogInfo::updateConfigEntry(in, &next) != 0)
        return 1;

    if (kept == remembered().end())
        kept = remembered().emplace(entry, Remembered{*entry, *entry}).first;
    *entry = next;
    kept->second.applied = *entry;
    return 0;
}
