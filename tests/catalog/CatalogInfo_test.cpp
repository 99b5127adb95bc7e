// The catalogue directory: root sources in order, the local-origin mark,
// lookups of names and table files, removal and reload. Every network
// source is a server the test starts on 127.0.0.1, or a port there where
// nothing listens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogInfo.h"
#include "ErrorRecorder.h"
#include "HTTP.h"
#include "LoopbackServer.h"
#include "PathReplies.h"
#include "astroCatalog.h"
#include "environment.h"
#include "programRun.h"

namespace {

// Two entries, a network catalogue and a local table, for the tests that load a configuration
// file.
const char* const twoCatalogs = "serv_type: catalog\n"
                                "long_name: First Catalog\n"
                                "short_name: first\n"
                                "url: http://127.0.0.1:9/first?%ra%dec\n"
                                "\n"
                                "serv_type: local\n"
                                "long_name: Second Catalog\n"
                                "short_name: second\n"
                                "url: /data/second.tab\n";

// The short names of the top-level chain, in order, starting at CatalogInfo::first().
std::vector<std::string> topLevelNames()
{
    std::vector<std::string> names;
    for (const CatalogInfoEntry* e = CatalogInfo::first(); e != nullptr; e = e->next())
        names.push_back(e->shortName());
    return names;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Each test starts with no root variables, no proxy, command URLs off and a
// default root address on a closed local port.
class CatalogDirectory : public ::testing::Test {
protected:
    // The old root address is saved before the body replaces it, and closedUrl_ is a member, so
    // the text the global points at lives as long as the fixture.
    CatalogDirectory()
        : catlib_("CATLIB_CONFIG", nullptr)
        , lumexa_("LUMEXA_CONFIG", nullptr)
        , savedDefault_(catlib_config_url_)
        , closedUrl_("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/catlib.cfg")
    {
        clearProxySettings();
        catlib_config_url_ = closedUrl_.c_str();
        HTTP::allowUrlExec_ = 0;
        // Built here, before any test sets its own sources or recorders, so the one cached entry
        // is made once under the fixture's settings.
        builtInListEntry();
    }
    ~CatalogDirectory() override
    {
        catlib_config_url_ = savedDefault_;
        HTTP::allowUrlExec_ = 0;
    }

    // The catalogue list entry that the build names, as the built-in text
    // carries it.
    static const CatalogInfoEntry* builtInListEntry()
    {
        // Kept for the whole run and never freed. Both CATLIB_CONFIG and the default root address
        // point at a missing file, so the load falls back to the built-in entries without any
        // connection. The last child of the root is the catalogue list entry; a copy is kept
        // because the root is deleted.
        static CatalogInfoEntry* list = nullptr;
        if (list == nullptr) {
            const char* saved = catlib_config_url_;
            EnvSetting none("CATLIB_CONFIG", "file:/nonexistent/catconfig.cfg");
            ErrorRecorder quiet;
            catlib_config_url_ = "file:/nonexistent/catconfig.cfg";
            CatalogInfoEntry* root = CatalogInfo::loadRootConfig();
            catlib_config_url_ = saved;
            CatalogInfoEntry* last = root->link();
            while (last->next() != nullptr)
                last = last->next();
            list = new CatalogInfoEntry(*last);
            delete root;
        }
        return list;
    }

    ScratchDir dir_;

private:
    EnvSetting catlib_;
    EnvSetting lumexa_;
    const char* savedDefault_;
    std::string closedUrl_;
};

TEST_F(CatalogDirectory, CatlibConfigFileIsLoadedAndMarkedLocal)
{
    std::string cfg = dir_.write("local.cfg", twoCatalogs);
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    ErrorRecorder errors;
    ASSERT_EQ(CatalogInfo::load(), 0);

    const CatalogInfoEntry* root = CatalogInfo::root();
    EXPECT_STREQ(root->servType(), "directory");
    EXPECT_STREQ(root->longName(), "Default Catalog List");
    EXPECT_STREQ(root->shortName(), "default");
    EXPECT_EQ(std::string(root->url()), "file:" + cfg);

    const CatalogInfoEntry* list = builtInListEntry();
    EXPECT_EQ(topLevelNames(), (std::vector<std::string>{"first", "second", list->shortName()}));
    const CatalogInfoEntry* first = CatalogInfo::first();
    EXPECT_TRUE(first->localOrigin());
    EXPECT_TRUE(first->next()->localOrigin());
    const CatalogInfoEntry* added = first->next()->next();
    EXPECT_FALSE(added->localOrigin());
    EXPECT_STREQ(added->servType(), "directory");
    EXPECT_STREQ(added->longName(), list->longName());
    EXPECT_STREQ(added->url(), catlib_config_url_);
    EXPECT_EQ(HTTP::allowUrlExec_, 1);
    EXPECT_TRUE(errors.messages().empty());
}

TEST_F(CatalogDirectory, NoCatalogueListEntryIsAddedWhenTheConfigurationHasOne)
{
    const CatalogInfoEntry* list = builtInListEntry();
    std::string cfg = dir_.write("local.cfg",
        std::string(twoCatalogs) + "serv_type: directory\nlong_name: Mine\nshort_name: "
            + list->shortName() + "\nurl: file:/x.cfg\n");
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    ASSERT_EQ(CatalogInfo::load(), 0);
    EXPECT_EQ(topLevelNames(), (std::vector<std::string>{"first", "second", list->shortName()}));
}

TEST_F(CatalogDirectory, SourcesAreTriedInOrderAfterAFailure)
{
    std::string lumexa = dir_.write("lumexa.cfg", twoCatalogs);
    std::string fallback = dir_.write("default.cfg",
        "serv_type: catalog\nlong_name: Default One\nshort_name: d1\nurl: http://h/d\n");

    {
        EnvSetting bad("CATLIB_CONFIG", "file:/nonexistent/catconfig.cfg");
        EnvSetting good("LUMEXA_CONFIG", ("file:" + lumexa).c_str());
        ErrorRecorder errors;
        ASSERT_EQ(CatalogInfo::load(), 0);
        EXPECT_EQ(std::string(CatalogInfo::root()->url()), "file:" + lumexa);
        ASSERT_EQ(errors.messages().size(), 1u);
        // The failed source leaves one message, and the next source in order, LUMEXA_CONFIG, is
        // used.
        EXPECT_EQ(errors.messages()[0].rfind("can't open file: /nonexistent/catconfig.cfg", 0), 0u)
            << errors.messages()[0];
    }
    {
        // CATLIB_CONFIG fails, LUMEXA_CONFIG unset: the default root
        // address comes next, and gains no catalogue list entry.
        std::string defaultUrl = "file:" + fallback;
        // The default root address is set inside the block; the fixture's destructor puts the
        // saved value back.
        catlib_config_url_ = defaultUrl.c_str();
        EnvSetting bad("CATLIB_CONFIG", "file:/nonexistent/catconfig.cfg");
        ErrorRecorder errors;
        ASSERT_EQ(CatalogInfo::load(), 0);
        EXPECT_EQ(std::string(CatalogInfo::root()->url()), defaultUrl);
        EXPECT_EQ(topLevelNames(), (std::vector<std::string>{"d1"}));
        EXPECT_EQ(errors.messages().size(), 1u);
    }
}

TEST_F(CatalogDirectory, BuiltInEntriesWhenNothingElseLoads)
{
    ErrorRecorder errors;
    ASSERT_EQ(CatalogInfo::load(), 0);
    // The default address failed fast, and said so.
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0].rfind("Can't connect to HTTP server 127.0.0.1", 0), 0u)
        << errors.messages()[0];

    EXPECT_STREQ(CatalogInfo::root()->url(), "default");
    std::vector<std::string> types;
    for (const CatalogInfoEntry* e = CatalogInfo::first(); e != nullptr; e = e->next())
        types.push_back(e->servType());
    EXPECT_EQ(types, (std::vector<std::string>{"catalog", "imagesvr", "namesvr", "directory"}));

    const CatalogInfoEntry* gsc = CatalogInfo::first();
    EXPECT_EQ(std::strncmp(gsc->shortName(), "gsc", 3), 0);
    EXPECT_STREQ(gsc->symbol(), "mag circle 15-$mag");
    EXPECT_STREQ(gsc->searchCols(), "mag \"Brightest (min)\" \"Faintest (max)\"");
    std::string gscUrl = gsc->url();
    // The first built-in entry's URL carries the query template with its % placeholders.
    EXPECT_NE(
        gscUrl.find("?%ra%dec&obj=%id&r=%r1,%r2&m=%m1,%m2&n=%n&f=8&s=R&F=*"), std::string::npos);
    EXPECT_FALSE(gsc->localOrigin());

    const CatalogInfoEntry* simbad = CatalogInfo::lookup("SIMBAD Names");
    ASSERT_NE(simbad, nullptr);
    EXPECT_STREQ(simbad->servType(), "namesvr");
    EXPECT_EQ(std::strncmp(simbad->shortName(), "simbad_ns", 9), 0);
    EXPECT_EQ(CatalogInfo::lookup(simbad->shortName()), simbad);
    // No local file was loaded, so command URLs stay off.
    EXPECT_EQ(HTTP::allowUrlExec_, 0);
}

TEST_F(CatalogDirectory, LookupOfNamesRootAndUnknownNames)
{
    std::string cfg = dir_.write("local.cfg",
        std::string(twoCatalogs)
            + "serv_type: directory\nlong_name: Sub\nshort_name: sub\nurl: file:"
            + dir_.write("sub.cfg",
                "serv_type: catalog\nlong_name: Inner\nshort_name: inner\nurl: http://h/i\n")
            + "\n");
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    ASSERT_EQ(CatalogInfo::load(), 0);

    CatalogInfoEntry* byLong = CatalogInfo::lookup("Second Catalog");
    ASSERT_NE(byLong, nullptr);
    EXPECT_EQ(CatalogInfo::lookup("second"), byLong);
    EXPECT_EQ(CatalogInfo::lookup("Default Catalog List"), CatalogInfo::root());

    CatalogInfoEntry* sub = CatalogInfo::lookup("sub");
    ASSERT_EQ(CatalogInfo::load(sub), 0);
    ASSERT_NE(sub->link(), nullptr);
    EXPECT_EQ(CatalogInfo::lookup(sub, "inner"), sub->link());

    ErrorRecorder errors;
    EXPECT_EQ(CatalogInfo::lookup("default"), nullptr);
    EXPECT_STREQ(last_error(), "unknown catalog name: default");
    EXPECT_EQ(CatalogInfo::lookup("inner"), nullptr) << "entries below the top level";
    EXPECT_EQ(CatalogInfo::lookup("Second"), nullptr);
    EXPECT_EQ(CatalogInfo::lookup(dir_.path().c_str()), nullptr) << "a directory is no table";
    EXPECT_EQ(std::string(last_error()), "unknown catalog name: " + dir_.path());
}

TEST_F(CatalogDirectory, TableFilesBecomeLocalEntriesOnce)
{
    ErrorRecorder errors;
    ASSERT_EQ(CatalogInfo::load(), 0);
    // The header lines before the column row set ra, dec, equinox and symbol; the "id_col: 9"
    // after the data rows is not read, so the id column stays 0.
    std::string table = dir_.write("stars.tab",
        "My stars\nra_col: 2\ndec_col: 3\nequinox: 1950\nsymbol: circle 2\n"
        "id\tname\tra\tdec\n--\t----\t--\t---\n1\ta\t10.0\t20.0\nid_col: 9\n");

    CatalogInfoEntry* e = CatalogInfo::lookup(table.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->servType(), "local");
    EXPECT_EQ(std::string(e->longName()), table);
    EXPECT_STREQ(e->shortName(), "stars.tab");
    EXPECT_EQ(std::string(e->url()), table);
    EXPECT_EQ(e->ra_col(), 2);
    EXPECT_EQ(e->dec_col(), 3);
    EXPECT_EQ(e->id_col(), 0);
    EXPECT_EQ(e->equinox(), 1950.0);
    EXPECT_STREQ(e->symbol(), "circle 2");
    EXPECT_FALSE(e->localOrigin());
    // A second lookup of the same path returns the entry already made instead of a new one.
    EXPECT_EQ(CatalogInfo::lookup(table.c_str()), e);

    // Another file of the same last component: returned, not listed, and
    // made once however often it is looked up.
    mkdir((dir_ / "other").c_str(), 0700);
    // This file has the same last component, stars.tab, as the first: its entry is returned but
    // not added to the top level, where the name still appears once.
    std::string twin = dir_.write("other/stars.tab", "id\tra\tdec\n--\t--\t---\n");
    CatalogInfoEntry* second = CatalogInfo::lookup(twin.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, e);
    EXPECT_EQ(std::string(second->longName()), twin);
    std::vector<std::string> names = topLevelNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "stars.tab"), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CatalogInfo::lookup(twin.c_str()), second);

    // A missing file gives null, and the error text ends with the system's reason.
    EXPECT_EQ(CatalogInfo::lookupFile((dir_ / "missing.tab").c_str()), nullptr);
    EXPECT_EQ(std::string(last_error()),
        "can't open file: " + dir_ / "missing.tab" + ": No such file or directory");
}

TEST_F(CatalogDirectory, RemoveUnlinksFromAnyLevelAndAppendRefusesTakenNames)
{
    std::string cfg = dir_.write("local.cfg",
        std::string(twoCatalogs)
            + "serv_type: directory\nlong_name: Sub\nshort_name: sub\nurl: file:"
            + dir_.write("sub.cfg",
                "serv_type: catalog\nlong_name: In1\nshort_name: in1\nurl: http://h/1\n"
                "serv_type: catalog\nlong_name: In2\nshort_name: in2\nurl: http://h/2\n")
            + "\n");
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    ASSERT_EQ(CatalogInfo::load(), 0);
    CatalogInfoEntry* sub = CatalogInfo::lookup("sub");
    ASSERT_EQ(CatalogInfo::load(sub), 0);

    CatalogInfoEntry* in2 = sub->link()->next();
    // An entry removed from a child list is unlinked from it and belongs to the caller, who
    // deletes it.
    EXPECT_EQ(CatalogInfo::remove(in2), 0);
    EXPECT_EQ(sub->link()->next(), nullptr);
    delete in2;

    CatalogInfoEntry* first = CatalogInfo::lookup("first");
    // Removing a top-level entry clears its next pointer. A null argument returns 0.
    CatalogInfo::remove(first);
    EXPECT_EQ(first->next(), nullptr);
    EXPECT_EQ(topLevelNames().front(), "second");
    EXPECT_EQ(CatalogInfo::remove(nullptr), 0);

    // Appending it again puts it at the end; a second entry of that name
    // stays with the caller.
    EXPECT_EQ(CatalogInfo::append(first), 0);
    EXPECT_EQ(topLevelNames().back(), "first");
    // clash lives on the stack and shares the short name "first", so append() must refuse it and
    // leave it unlinked.
    CatalogInfoEntry clash;
    clash.longName("other");
    clash.shortName("first");
    CatalogInfo::append(&clash);
    EXPECT_EQ(topLevelNames().back(), "first");
    EXPECT_EQ(clash.next(), nullptr);
}

TEST_F(CatalogDirectory, AFailedParseLeavesADirectoryWithoutChildren)
{
    std::string cfg = dir_.write("local.cfg",
        std::string(twoCatalogs)
            + "serv_type: directory\nlong_name: Sub\nshort_name: sub\nurl: file:"
            + dir_.write("sub.cfg",
                "serv_type: catalog\nlong_name: In1\nshort_name: in1\nurl: http://h/1\nbroken\n")
            + "\n");
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    ASSERT_EQ(CatalogInfo::load(), 0);
    ErrorRecorder errors;
    CatalogInfoEntry* sub = CatalogInfo::lookup("sub");
    EXPECT_EQ(CatalogInfo::load(sub), 1);
    EXPECT_EQ(sub->link(), nullptr);
    EXPECT_EQ(std::string(last_error()),
        "error in catalog config file: file:" + dir_ / "sub.cfg" + ": line 5: missing ':'");
}

// The printout of n entries of a list, from head on.
std::string printout(const CatalogInfoEntry* head, size_t n)
{
    std::ostringstream out;
    for (; head != nullptr && n > 0; head = head->next(), --n)
        out << *head << "--\n";
    return out.str();
}

size_t length(const CatalogInfoEntry* head)
{
    size_t n = 0;
    for (; head != nullptr; head = head->next())
        ++n;
    return n;
}

// A zero byte ends its own line only, so a line that starts with one is an
// empty line; a file read as a stream and through a "file:" URL gives the
// same entries.
TEST_F(CatalogDirectory, ZeroBytesEndTheirLineOnBothRoads)
{
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string text;
        const char* expected; // the printout of the entries
    } cases[] = {
        {"line starting with a zero byte",
            "serv_type: catalog\nlong_name: A\nshort_name: a\n\0symbol: s\nurl: http://h/a\n"s,
            "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\n--\n"},
        {"zero byte inside a value",
            "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\0tail\nhelp: h\n"s,
            "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\nhelp: h\n--\n"},
        {"zero lines between entries",
            "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\n\0\n\0\0x\n"
            "serv_type: local\nlong_name: B\nshort_name: b\nurl: /b\n\0"s,
            "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\n--\n"
            "serv_type: local\nlong_name: B\nshort_name: b\nurl: /b\n--\n"},
        {"continued onto a line starting with a zero byte",
            "serv_type: catalog\nlong_name: A\\\n\0B\nshort_name: a\nurl: http://h/a\n"s,
            "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\n--\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorRecorder errors;
        std::istringstream in(c.text);
        std::unique_ptr<CatalogInfoEntry> read(CatalogInfo::load(in, "zero.cfg"));
        ASSERT_NE(read, nullptr) << errors.last();
        EXPECT_EQ(printout(read.get(), length(read.get())), c.expected);

        // The same file name is rewritten for each case. When loaded as the root, the catalogue
        // list entry follows, so only as many entries as the stream gave are compared.
        std::string cfg = dir_.write("zero.cfg", c.text);
        EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
        ASSERT_EQ(CatalogInfo::load(), 0) << errors.last();
        EXPECT_EQ(printout(CatalogInfo::first(), length(read.get())), c.expected);
        EXPECT_TRUE(errors.messages().empty()) << errors.last();
    }
}

TEST_F(CatalogDirectory, ReloadMergesAndKeepsTheListAndTableEntries)
{
    std::string cfg = dir_.write("local.cfg", twoCatalogs);
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    ASSERT_EQ(CatalogInfo::load(), 0);
    std::string table = dir_.write("t.tab", "id\tra\tdec\n--\t--\t---\n");
    CatalogInfoEntry* tableEntry = CatalogInfo::lookup(table.c_str());
    CatalogInfoEntry* first = CatalogInfo::lookup("first");
    CatalogInfoEntry* second = CatalogInfo::lookup("second");
    ASSERT_NE(tableEntry, nullptr);

    dir_.write("local.cfg",
        "serv_type: catalog\nlong_name: First Catalog\nshort_name: first\n"
        "url: http://127.0.0.1:9/moved\nra_col: 5\n"
        "serv_type: catalog\nlong_name: Third\nshort_name: third\nurl: http://h/3\n");
    ASSERT_EQ(CatalogInfo::reload(), 0);

    const char* listName = builtInListEntry()->shortName();
    EXPECT_EQ(topLevelNames(), (std::vector<std::string>{"first", listName, "t.tab", "third"}));
    EXPECT_EQ(CatalogInfo::lookup("first"), first) << "a merged entry keeps its place";
    EXPECT_STREQ(first->url(), "http://127.0.0.1:9/moved");
    EXPECT_EQ(first->ra_col(), 5);
    EXPECT_EQ(CatalogInfo::lookup(table.c_str()), tableEntry);
    EXPECT_TRUE(CatalogInfo::lookup("third")->localOrigin());
    // The entry that left the configuration is unlinked but still readable.
    EXPECT_STREQ(second->longName(), "Second Catalog");
    EXPECT_EQ(second->next(), nullptr);
}

TEST_F(CatalogDirectory, ReloadDropsLeadingEntriesAndMatchesByEitherName)
{
    std::string cfg = dir_.write("local.cfg",
        "serv_type: catalog\nlong_name: A\nshort_name: a\nurl: http://h/a\n"
        "serv_type: catalog\nlong_name: B\nshort_name: b\nurl: http://h/b\n"
        "serv_type: catalog\nlong_name: C\nshort_name: c\nurl: http://h/c\n");
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    ASSERT_EQ(CatalogInfo::load(), 0);
    CatalogInfoEntry* a = CatalogInfo::lookup("a");
    CatalogInfoEntry* c = CatalogInfo::lookup("c");

    dir_.write("local.cfg",
        "serv_type: catalog\nlong_name: C renamed\nshort_name: c\nurl: http://h/c2\n"
        "serv_type: catalog\nlong_name: D\nshort_name: d\nurl: http://h/d\n");
    ASSERT_EQ(CatalogInfo::reload(), 0);

    const char* listName = builtInListEntry()->shortName();
    EXPECT_EQ(topLevelNames(), (std::vector<std::string>{"c", listName, "d"}));
    EXPECT_EQ(CatalogInfo::first(), c);
    EXPECT_STREQ(c->longName(), "C renamed");
    EXPECT_STREQ(a->longName(), "A") << "a dropped entry stays readable";
    EXPECT_EQ(a->next(), nullptr);
}

// A configuration fetched over the network may name commands and local
// files; none of its entries, nor anything loaded below them, may run one,
// even after a local configuration has switched command URLs on.
TEST_F(CatalogDirectory, RemoteConfigurationRunsNothing)
{
    PathReplies replies;
    LoopbackServer server(replies.handler());
    ASSERT_GT(server.port(), 0);
    std::string ran1 = dir_ / "ran1", ran2 = dir_ / "ran2", ran3 = dir_ / "ran3";
    std::string local = dir_.write("local.cfg",
        "serv_type: directory\nlong_name: Nested\nshort_name: nested\nurl: touch " + ran2
            + "\n"
              "serv_type: catalog\nlong_name: LocalCmd\nshort_name: localcmd\nurl: touch "
            + ran3 + "\n");
    replies.text("/catlib.cfg",
        "serv_type: directory\nlong_name: Cmd Dir\nshort_name: cmddir\nurl: touch " + ran1
            + "\n"
              "serv_type: directory\nlong_name: Local Dir\nshort_name: localdir\nurl: file:"
            + local
            + "\n"
              "serv_type: catalog\nlong_name: Cmd Cat\nshort_name: cmdcat\nurl: touch "
            + ran1 + "\n");
    EnvSetting source("CATLIB_CONFIG", server.url("/catlib.cfg").c_str());

    // Set as a local configuration would have set it, so the refusals below cannot rest on the
    // switch being off.
    HTTP::allowUrlExec_ = 1;
    ASSERT_EQ(CatalogInfo::load(), 0);
    // Loading the root sends exactly one request; nothing named in the fetched text is fetched or
    // run.
    EXPECT_EQ(server.requests(),
        (std::vector<std::string>{"GET /catlib.cfg HTTP/1.0\nUser-Agent: Lumexa/1.0\n\n"}));
    for (const CatalogInfoEntry* e = CatalogInfo::first(); e != nullptr; e = e->next())
        EXPECT_FALSE(e->localOrigin()) << e->shortName();

    ErrorRecorder errors;
    CatalogInfoEntry* cmdDir = CatalogInfo::lookup("cmddir");
    // cmddir's URL is a command, and its entry was not read from a local file, so loading it fails
    // with the message naming the entry.
    EXPECT_EQ(CatalogInfo::load(cmdDir), 1);
    EXPECT_EQ(std::string(last_error()),
        "invalid HTTP URL: touch " + ran1
            + " ('Cmd Dir' was not read from a local configuration file)");

    // Nor may it read a local configuration, which could switch commands on.
    CatalogInfoEntry* localDir = CatalogInfo::lookup("localdir");
    // localdir names a local file that itself carries command URLs; loading it is refused, so no
    // children are set.
    EXPECT_EQ(CatalogInfo::load(localDir), 1);
    EXPECT_EQ(localDir->link(), nullptr);
    EXPECT_EQ(std::string(last_error()),
        "local file refused: file:" + local
            + " ('Local Dir' comes from a configuration not read from a local file)");

    // None of the three commands ran: no marker file exists.
    EXPECT_FALSE(exists(ran1));
    EXPECT_FALSE(exists(ran2));
    EXPECT_FALSE(exists(ran3));
}

TEST_F(CatalogDirectory, LocalFileOfARemoteConfigurationDoesNotSwitchCommandsOn)
{
    PathReplies replies;
    LoopbackServer server(replies.handler());
    std::string local = dir_.write("local.cfg", twoCatalogs);
    replies.text("/catlib.cfg",
        "serv_type: directory\nlong_name: Local Dir\nshort_name: localdir\nurl: file:" + local
            + "\n");
    EnvSetting source("CATLIB_CONFIG", server.url("/catlib.cfg").c_str());
    // Refusing the local file also keeps command URLs off; the fixture starts with them off.
    ASSERT_EQ(CatalogInfo::load(), 0);
    ErrorRecorder errors;
    EXPECT_EQ(CatalogInfo::load(CatalogInfo::lookup("localdir")), 1);
    EXPECT_EQ(HTTP::allowUrlExec_, 0);
}

TEST_F(CatalogDirectory, MarkFollowsTheWholeChainOfLoads)
{
    PathReplies replies;
    LoopbackServer server(replies.handler());
    replies.text("/remote.cfg",
        "serv_type: catalog\nlong_name: Remote\nshort_name: remote\nurl: http://h/r\n");
    std::string inner = dir_.write(
        "inner.cfg", "serv_type: catalog\nlong_name: Inner\nshort_name: inner\nurl: http://h/i\n");
    std::string command = dir_.write("list.sh",
        "#!/bin/sh\nprintf 'serv_type: catalog\\nlong_name: Made\\nshort_name: made\\n"
        "url: http://h/m\\n'\n");
    // Made executable so that the program entry's URL can run as a command.
    chmod(command.c_str(), 0700);
    std::string cfg = dir_.write("local.cfg",
        "serv_type: directory\nlong_name: Files\nshort_name: files\nurl: file:" + inner
            + "\n"
              "serv_type: directory\nlong_name: Web\nshort_name: web\nurl: "
            + server.url("/remote.cfg")
            + "\n"
              "serv_type: directory\nlong_name: Program\nshort_name: program\nurl: "
            + command + "\n");
    EnvSetting source("CATLIB_CONFIG", ("file:" + cfg).c_str());
    // The root is a local file, so the children read from another local file are marked local.
    // Children fetched over HTTP are not marked, nor are those printed by the command, which may
    // run because this configuration was read locally.
    ASSERT_EQ(CatalogInfo::load(), 0);

    CatalogInfoEntry* files = CatalogInfo::lookup("files");
    ASSERT_EQ(CatalogInfo::load(files), 0);
    EXPECT_TRUE(files->link()->localOrigin());

    CatalogInfoEntry* web = CatalogInfo::lookup("web");
    ASSERT_EQ(CatalogInfo::load(web), 0);
    EXPECT_STREQ(web->link()->shortName(), "remote");
    EXPECT_FALSE(web->link()->localOrigin());

    CatalogInfoEntry* program = CatalogInfo::lookup("program");
    ASSERT_EQ(CatalogInfo::load(program), 0);
    ASSERT_NE(program->link(), nullptr);
    EXPECT_STREQ(program->link()->shortName(), "made");
    EXPECT_FALSE(program->link()->localOrigin());
}

TEST_F(CatalogDirectory, AnHtmlPageIsAnErrorAndTheNextSourceIsTried)
{
    // The media type counts, whatever its parameters and letter case.
    for (const char* type : {"text/html", "Text/HTML; charset=utf-8"}) {
        PathReplies replies;
        LoopbackServer server(replies.handler());
        replies.reply("/catlib.cfg",
            std::string("HTTP/1.0 500 Oops\r\nContent-type: ") + type
                + "\r\n\r\n<h1>Server Error</h1>\r\nsorry\n");
        std::string lumexa = dir_.write("lumexa.cfg", twoCatalogs);
        EnvSetting source("CATLIB_CONFIG", server.url("/catlib.cfg").c_str());
        EnvSetting next("LUMEXA_CONFIG", ("file:" + lumexa).c_str());
        ErrorRecorder errors;
        ASSERT_EQ(CatalogInfo::load(), 0) << type;
        ASSERT_EQ(errors.messages().size(), 1u) << type;
        // The message carries the page text with its tags removed, "Server Error\nsorry\n", and
        // the next source, LUMEXA_CONFIG, is then used.
        EXPECT_EQ(errors.messages()[0], "HTTP error: Server Error\nsorry\n");
        EXPECT_EQ(std::string(CatalogInfo::root()->url()), "file:" + lumexa);
    }
}

// An installation that sets no root address: the source is skipped without
// a connection or a word, and the built-in entries whose servers it did not
// set say so when asked.
TEST_F(CatalogDirectory, UnsetRootAddressIsSkippedSilently)
{
    // An empty default address is skipped with no message, so the built-in entries load with no
    // catalogue list entry appended, giving four.
    catlib_config_url_ = "";
    ErrorRecorder errors;
    ASSERT_EQ(CatalogInfo::load(), 0);
    EXPECT_TRUE(errors.messages().empty()) << errors.last();
    EXPECT_STREQ(CatalogInfo::root()->url(), "default");
    EXPECT_EQ(topLevelNames().size(), 4u) << "no catalogue list entry is added";

    const CatalogInfoEntry* gsc = CatalogInfo::first();
    AcHandle h = acOpen(gsc->shortName());
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    int numFound = 0;
    // Searching the first built-in catalogue fails with 1 and sets the found count to -1, because
    // no server address was set for it.
    EXPECT_EQ(
        acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &numFound, &r), 1);
    EXPECT_EQ(numFound, -1);
    acClose(h);
    EXPECT_EQ(std::string(last_error()),
        std::string("no server is configured for '") + gsc->longName() + "'");
    // The fourth top-level entry is the built-in directory; loading it fails with the same kind of
    // message, making two messages in all.
    CatalogInfoEntry* list
        = CatalogInfo::lookup(CatalogInfo::first()->next()->next()->next()->shortName());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CatalogInfo::load(list), 1);
    EXPECT_EQ(std::string(last_error()),
        std::string("no server is configured for '") + list->longName() + "'");
    EXPECT_EQ(errors.messages().size(), 2u);
}

TEST_F(CatalogDirectory, LookupFileTakesRegularFilesOnly)
{
    ErrorRecorder errors;
    ASSERT_EQ(CatalogInfo::load(), 0);
    size_t before = topLevelNames().size();
    // A directory is not a regular file: null is returned, with that reason, and the top level
    // gains nothing.
    EXPECT_EQ(CatalogInfo::lookupFile(dir_.path().c_str()), nullptr);
    EXPECT_EQ(
        std::string(last_error()), "can't open file: " + dir_.path() + ": not a regular file");
    EXPECT_EQ(topLevelNames().size(), before);
}

} // namespace
