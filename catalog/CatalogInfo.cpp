// The process-wide catalogue directory: root sources, directory loads,
// lookups and reloads.
#include "CatalogInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "HTTP.h"
#include "error.h"
#include "inputFile.h"
#include "tableHeader.h"
#include "urlKind.h"
#include "util.h"

// Installation settings, given by the build.
#if !defined(QUIRAN_CATLIB_CONFIG_URL) || !defined(QUIRAN_CATLIB_LIST_LONG_NAME)                   \
    || !defined(QUIRAN_CATLIB_LIST_SHORT_NAME) || !defined(QUIRAN_GSC_SERVER)                      \
    || !defined(QUIRAN_GSC_LONG_NAME) || !defined(QUIRAN_GSC_SHORT_NAME)                           \
    || !defined(QUIRAN_DSS_SERVER) || !defined(QUIRAN_DSS_LONG_NAME)                               \
    || !defined(QUIRAN_DSS_SHORT_NAME) || !defined(QUIRAN_SIMBAD_SERVER)                           \
    || !defined(QUIRAN_SIMBAD_SHORT_NAME)
#error "the catalogue directory settings come from catalog/CMakeLists.txt"
#endif

const char* catlib_config_url_ = QUIRAN_CATLIB_CONFIG_URL;

CatalogInfoEntry* CatalogInfo::entries_ = nullptr;

const char* CatalogInfo::config_info_ = nullptr;

namespace {

const char* const ROOT_LONG_NAME = "Default Catalog List";

// Entries that a reload leaves in place although no configuration lists
// them: the catalogue list entry and the entries made for table files.
std::set<const CatalogInfoEntry*> keptEntries;

// Entries that left the tree but may still be in use by catalogue objects:
// kept alive, never destroyed, for the rest of the process.
void keepDetached(CatalogInfoEntry* e)
{
    static std::vector<CatalogInfoEntry*>* detached = new std::vector<CatalogInfoEntry*>;
    detached->push_back(e);
}

// Entries made for table files that no list could take (an entry of the
// list has their name), by path: made once, so that opening such a path
// again and again keeps nothing more.
std::map<std::string, CatalogInfoEntry*>& unlistedTables()
{
    static auto* tables = new std::map<std::string, CatalogInfoEntry*>;
    return *tables;
}

// A server address of the installation, or the mark of one left unset.
std::string address(const char* setting)
{
    return *setting != '\0' ? setting : kNoServerUrl;
}

std::string builtInText()
{
    return std::string("serv_type: catalog\n"
                       "long_name: " QUIRAN_GSC_LONG_NAME "\n"
                       "short_name: " QUIRAN_GSC_SHORT_NAME "\n"
                       "url: ")
        + address(QUIRAN_GSC_SERVER)
        + "?%ra%dec&obj=%id&r=%r1,%r2&m=%m1,%m2&n=%n&f=8&s=R&F=*\n"
          "symbol: mag circle 15-$mag\n"
          "search_cols: mag \"Brightest (min)\" \"Faintest (max)\"\n"
          "\n"
          "serv_type: imagesvr\n"
          "long_name: " QUIRAN_DSS_LONG_NAME "\n"
          "short_name: " QUIRAN_DSS_SHORT_NAME "\n"
          "url: "
        + address(QUIRAN_DSS_SERVER)
        + "?ra=%ra&dec=%dec&mime-type=%mime-type&x=%w&y=%h\n"
          "\n"
          "serv_type: namesvr\n"
          "long_name: SIMBAD Names\n"
          "short_name: " QUIRAN_SIMBAD_SHORT_NAME "\n"
          "url: "
        + address(QUIRAN_SIMBAD_SERVER)
        + "?&o=%id\n"
          "\n"
          "serv_type: directory\n"
          "long_name: " QUIRAN_CATLIB_LIST_LONG_NAME "\n"
          "short_name: " QUIRAN_CATLIB_LIST_SHORT_NAME "\n"
          "url: "
        + address(QUIRAN_CATLIB_CONFIG_URL) + "\n";
}

bool isListed(const CatalogInfoEntry* list, const CatalogInfoEntry* e)
{
    for (const CatalogInfoEntry* p = list; p != nullptr; p = p->next()) {
        if (p == e)
            return true;
    }
    return false;
}

bool isReadableFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, R_OK) == 0;
}

CatalogInfoEntry* childNamed(const CatalogInfoEntry* dir, const char* name)
{
    for (CatalogInfoEntry* c = dir->link(); c != nullptr; c = c->next()) {
        const char* l = c->longName();
        const char* s = c->shortName();
        if ((l != nullptr && std::strcmp(l, name) == 0)
            || (s != nullptr && std::strcmp(s, name) == 0))
            return c;
    }
    return nullptr;
}

// The entries of one list by long and short name, for finding in constant
// time the first entry, in list order, that has a given entry's long name
// or short name. Entries renamed since they were added are added again.
class NameIndex {
public:
    void add(CatalogInfoEntry* e)
    {
        order_.emplace(e, order_.size());
        if (e->longName() != nullptr)
            byLong_[e->longName()].push_back(e);
        if (e->shortName() != nullptr)
            byShort_[e->shortName()].push_back(e);
    }

    CatalogInfoEntry* find(const CatalogInfoEntry& e) const
    {
        CatalogInfoEntry* best = nullptr;
        consider(byLong_, e.longName(), &CatalogInfoEntry::longName, best);
        consider(byShort_, e.shortName(), &CatalogInfoEntry::shortName, best);
        return best;
    }

private:
    using Names = std::unordered_map<std::string, std::vector<CatalogInfoEntry*>>;

    void consider(const Names& names, const char* name,
        const char* (CatalogInfoEntry::*current)() const, CatalogInfoEntry*& best) const
    {
        if (name == nullptr)
            return;
        auto it = names.find(name);
        if (it == names.end())
            return;
        for (CatalogInfoEntry* c : it->second) {
            const char* now = (c->*current)();
            if (now == nullptr || std::strcmp(now, name) != 0)
                continue;
            if (best == nullptr || order_.at(c) < order_.at(best))
                best = c;
        }
    }

    Names byLong_;
    Names byShort_;
    std::unordered_map<const CatalogInfoEntry*, size_t> order_;
};

// The directory whose child list starts with head, searched from dir down.
CatalogInfoEntry* directoryHolding(const CatalogInfoEntry* head, CatalogInfoEntry* dir)
{
    if (dir->link() == head)
        return dir;
    for (CatalogInfoEntry* c = dir->link(); c != nullptr; c = c->next()) {
        if (c->link() != nullptr) {
            CatalogInfoEntry* found = directoryHolding(head, c);
            if (found != nullptr)
                return found;
        }
    }
    return nullptr;
}

bool isDirectory(const CatalogInfoEntry& e)
{
    return e.servType() != nullptr && std::strcmp(e.servType(), "directory") == 0;
}

} // namespace

int CatalogInfo::loadChildren(CatalogInfoEntry* entry, bool isRoot)
{
    const char* url = entry->url();
    if (url == nullptr)
        return error("no url for catalog directory: ", entry->longName() ? entry->longName() : "");
    // The root's sources are the user's and the installation's own.
    if (!isRoot && checkEntryUrl(entry, url) != 0)
        return 1;

    HTTP http;
    int nlines = 0;
    char* text = http.get(url, nlines, 1);
    if (text == nullptr)
        return 1;
    if (isHtmlType(http.contentType()))
        return HTTP::html_error(text);

    // The client's own copy of the body, parsed where it lies.
    std::unique_ptr<CatalogInfoEntry> list(loadText(text, std::strlen(text), url));
    // Catalogues opened on the old children may still use them.
    if (entry->link() != nullptr)
        keepDetached(entry->link());
    entry->link(list.release());
    CatalogInfoEntry* children = entry->link();
    if (children == nullptr)
        return 1;

    // Only a chain of local files gives commands; any other link takes
    // local files away as well.
    bool local = (isRoot || entry->localOrigin()) && isFileUrl(url);
    bool remote = entry->remoteOrigin() || !isFileUrl(url);
    for (CatalogInfoEntry* e = children; e != nullptr; e = e->next()) {
        e->localOrigin(local);
        e->remoteOrigin(remote);
    }
    if (local)
        HTTP::allowUrlExec_ = 1;
    return 0;
}

int CatalogInfo::load(CatalogInfoEntry* entry)
{
    return loadChildren(entry, entry == entries_);
}

CatalogInfoEntry* CatalogInfo::loadRootConfig()
{
    // Owned here until returned: a failure on the way must not leak it.
    std::unique_ptr<CatalogInfoEntry> root(new CatalogInfoEntry);
    root->servType("directory");
    root->longName(ROOT_LONG_NAME);
    root->shortName("default");

    const char* sources[]
        = {std::getenv("CATLIB_CONFIG"), std::getenv("LUMEXA_CONFIG"), catlib_config_url_};
    for (const char* source : sources) {
        if (source == nullptr || *source == '\0')
            continue;
        root->url(source);
        if (loadChildren(root.get(), true) == 0)
            return root.release();
    }

    root->url("default");
    static const std::string text = builtInText();
    config_info_ = text.c_str();
    std::string copy = text;
    CatalogInfoEntry* list = loadText(&copy[0], copy.size(), "internal");
    if (list == nullptr)
        return nullptr;
    delete root->link();
    root->link(list);
    return root.release();
}

int CatalogInfo::load()
{
    // Catalogues opened on entries of the old tree may still use them.
    if (entries_ != nullptr)
        keepDetached(entries_);
    entries_ = nullptr;
    keptEntries.clear();

    entries_ = loadRootConfig();
    if (entries_ == nullptr)
        return 1;

    if (catlib_config_url_ == nullptr || *catlib_config_url_ == '\0')
        return 0;
    if (std::strcmp(entries_->url(), catlib_config_url_) == 0
        || childNamed(entries_, QUIRAN_CATLIB_LIST_LONG_NAME) != nullptr
        || childNamed(entries_, QUIRAN_CATLIB_LIST_SHORT_NAME) != nullptr)
        return 0;

    std::unique_ptr<CatalogInfoEntry> list(new CatalogInfoEntry);
    list->servType("directory");
    list->longName(QUIRAN_CATLIB_LIST_LONG_NAME);
    list->shortName(QUIRAN_CATLIB_LIST_SHORT_NAME);
    list->url(catlib_config_url_);
    append(list.get());
    if (isListed(first(), list.get()))
        keptEntries.insert(list.release()); // the tree owns it now
    return 0;
}

CatalogInfoEntry* CatalogInfo::root()
{
    if (entries_ == nullptr && load() != 0)
        return nullptr;
    return entries_;
}

CatalogInfoEntry* CatalogInfo::first()
{
    CatalogInfoEntry* r = root();
    return r != nullptr ? r->link() : nullptr;
}

CatalogInfoEntry* CatalogInfo::lookup(CatalogInfoEntry* dir, const char* name)
{
    if (dir == nullptr || name == nullptr)
        return nullptr;
    if (dir == entries_ && dir->longName() != nullptr && std::strcmp(dir->longName(), name) == 0)
        return dir;
    return childNamed(dir, name);
}

CatalogInfoEntry* CatalogInfo::lookup(const char* name)
{
    CatalogInfoEntry* r = root();
    if (r == nullptr)
        return nullptr;
    if (name == nullptr) {
        error("unknown catalog name: ", "");
        return nullptr;
    }
    CatalogInfoEntry* e = lookup(r, name);
    if (e != nullptr)
        return e;
    if (isReadableFile(name))
        return lookupFile(name);
    error("unknown catalog name: ", name);
    return nullptr;
}

CatalogInfoEntry* CatalogInfo::lookupFile(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        sys_error("can't open file: ", path);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error("can't open file: ", (std::string(path) + ": not a regular file").c_str());
        return nullptr;
    }
    auto unlisted = unlistedTables().find(path);
    if (unlisted != unlistedTables().end())
        return unlisted->second;
    InputFile in(path);
    if (!in) {
        sys_error("can't open file: ", path);
        return nullptr;
    }
    std::unique_ptr<CatalogInfoEntry> owned(new CatalogInfoEntry);
    CatalogInfoEntry* e = owned.get();
    if (applyTableHeader(in, e) != 0)
        return nullptr;
    e->servType("local");
    e->longName(path);
    e->shortName(fileBasename(path));
    e->url(path);

    append(e);
    if (isListed(first(), e)) {
        owned.release(); // the tree owns it now
        keptEntries.insert(e);
    } else {
        keepDetached(e);
        unlistedTables()[path] = e;
        owned.release();
    }
    return e;
}

int CatalogInfo::append(CatalogInfoEntry* entry)
{
    CatalogInfoEntry* list = first();
    if (list != nullptr && entry != nullptr)
        list->append(entry);
    return 0;
}

bool CatalogInfo::unlink(CatalogInfoEntry* entry, CatalogInfoEntry* dir)
{
    CatalogInfoEntry* c = dir->link();
    if (c == entry) {
        dir->link(entry->next());
        entry->next(nullptr);
        return true;
    }
    for (; c != nullptr; c = c->next()) {
        if (c->next() == entry) {
            c->next(entry->next());
            entry->next(nullptr);
            return true;
        }
        if (c->link() != nullptr && unlink(entry, c))
            return true;
    }
    return false;
}

int CatalogInfo::remove(CatalogInfoEntry* entry, CatalogInfoEntry* dir)
{
    if (entry != nullptr && dir != nullptr)
        unlink(entry, dir);
    return 0;
}

int CatalogInfo::remove(CatalogInfoEntry* entry)
{
    return remove(entry, entries_);
}

int CatalogInfo::reload(CatalogInfoEntry* oldList, CatalogInfoEntry* newList)
{
    NameIndex old;
    CatalogInfoEntry* tail = nullptr;
    for (CatalogInfoEntry* o = oldList; o != nullptr; o = o->next()) {
        old.add(o);
        tail = o;
    }
    for (CatalogInfoEntry* n = newList; n != nullptr; n = n->next()) {
        CatalogInfoEntry* o = old.find(*n);
        if (o == nullptr) {
            if (oldList == nullptr)
                continue;
            // No entry has its names, so append() would link it at the end.
            CatalogInfoEntry* copy = new CatalogInfoEntry(*n);
            tail->next(copy);
            tail = copy;
            old.add(copy);
            continue;
        }
        if (o->link() != nullptr && isDirectory(*n)) {
            if (load(n) != 0 || reload(o->link(), n->link()) != 0)
                return 1;
        }
        *o = *n;
        old.add(o);
    }

    NameIndex fresh;
    for (CatalogInfoEntry* n = newList; n != nullptr; n = n->next())
        fresh.add(n);
    CatalogInfoEntry* dir
        = entries_ != nullptr && oldList != nullptr ? directoryHolding(oldList, entries_) : nullptr;
    CatalogInfoEntry* prev = nullptr;
    CatalogInfoEntry* o = oldList;
    while (o != nullptr) {
        CatalogInfoEntry* after = o->next();
        bool leaves = fresh.find(*o) == nullptr && keptEntries.count(o) == 0;
        if (leaves && dir != nullptr) {
            if (prev != nullptr)
                prev->next(after);
            else
                dir->link(after);
            o->next(nullptr);
            keepDetached(o);
        } else if (leaves && entries_ != nullptr && unlink(o, entries_)) {
            keepDetached(o); // a list that is no directory's child list
        } else {
            prev = o;
        }
        o = after;
    }
    return 0;
}

int CatalogInfo::reload()
{
    std::unique_ptr<CatalogInfoEntry> newRoot(loadRootConfig());
    if (newRoot == nullptr)
        return 1;
    return reload(first(), newRoot->link());
}
