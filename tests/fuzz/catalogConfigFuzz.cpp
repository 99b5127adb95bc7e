// Catalog config files: the whole text parsed into entries, every entry's
// values and column numbers read, and the same text applied as the keyword
// lines of a tab table's header to a parsed entry.
#include "CatalogInfo.h"
#include "error.h"
#include "fuzzInput.h"

#include <memory>
#include <sstream>

namespace {

void quiet(const char*) { }

void readEntry(const CatalogInfoEntry& entry)
{
    for (int slot = 0; slot < CatalogInfoEntry::NUM_KEY_STRINGS; ++slot)
        entry.val(static_cast<CatalogInfoEntry::KeyStrings>(slot));
    entry.id_col();
    entry.ra_col();
    entry.dec_col();
    entry.x_col();
    entry.y_col();
    entry.is_tcs();
    entry.equinox();
    entry.check();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_error_handler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzzText(data, size);
    std::istringstream in(text);
    std::unique_ptr<CatalogInfoEntry> list(CatalogInfo::load(in, "fuzz.cfg"));
    for (const CatalogInfoEntry* e = list.get(); e != nullptr; e = e->next())
        readEntry(*e);

    CatalogInfoEntry updated;
    if (list)
        updated = *list;
    std::istringstream header(text);
    CatalogInfo::updateConfigEntry(header, &updated);
    readEntry(updated);

    std::istringstream lines(text);
    std::string line;
    while (CatalogInfo::getline(lines, line)) { }
    return 0;
}
