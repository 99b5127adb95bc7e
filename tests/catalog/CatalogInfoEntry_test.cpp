// Configuration entries: column defaults, copies, lists and the printout
// that saved query results carry.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogInfo.h"
#include "CatalogInfoEntry.h"
#include "ErrorRecorder.h"
#include "caseName.h"

namespace {

// Renders an entry through its stream operator, the form that the printout tests compare.
std::string printed(const CatalogInfoEntry& e)
{
    std::ostringstream os;
    os << e;
    return os.str();
}

// Makes a heap entry with the service type, the two names and a URL set; the caller owns it until
// it is linked into a list.
CatalogInfoEntry* named(const char* longName, const char* shortName)
{
    CatalogInfoEntry* e = new CatalogInfoEntry;
    e->servType("catalog");
    e->longName(longName);
    e->shortName(shortName);
    e->url("http://h/x");
    return e;
}

// A fresh entry has every key string null, columns id 0, ra 1, dec 2, x and y -1, and equinox
// 2000; check() names the missing long name.
TEST(CatalogInfoEntry, DefaultsAndSetVal)
{
    CatalogInfoEntry e;
    for (int i = 0; i < CatalogInfoEntry::NUM_KEY_STRINGS; ++i)
        EXPECT_EQ(e.val(static_cast<CatalogInfoEntry::KeyStrings>(i)), nullptr);
    EXPECT_EQ(e.id_col(), 0);
    EXPECT_EQ(e.ra_col(), 1);
    EXPECT_EQ(e.dec_col(), 2);
    EXPECT_EQ(e.x_col(), -1);
    EXPECT_EQ(e.y_col(), -1);
    EXPECT_EQ(e.equinox(), 2000.0);
    EXPECT_STREQ(e.check(), "missing long_name");

    // Setting a slot to the empty string stores null, the same as setting it to nullptr.
    e.setVal_(CatalogInfoEntry::HELP, "text");
    EXPECT_STREQ(e.help(), "text");
    e.setVal_(CatalogInfoEntry::HELP, "");
    EXPECT_EQ(e.help(), nullptr);
    e.help("again");
    e.setVal_(CatalogInfoEntry::HELP, nullptr);
    EXPECT_EQ(e.help(), nullptr);
}

// Copying keeps every value but neither pointer: the copy has no link and no next. Assignment also
// leaves the target's own child in place and does not take the source's sibling.
TEST(CatalogInfoEntry, CopyAndAssignmentLeaveTheLinks)
{
    CatalogInfoEntry a;
    a.longName("A");
    a.shortName("a");
    a.ra_col(4);
    a.equinox(1950.0);
    a.localOrigin(true);
    a.link(named("child", "c"));
    a.next(named("sibling", "s"));

    CatalogInfoEntry copy(a);
    EXPECT_STREQ(copy.longName(), "A");
    EXPECT_EQ(copy.ra_col(), 4);
    EXPECT_EQ(copy.equinox(), 1950.0);
    EXPECT_TRUE(copy.localOrigin());
    EXPECT_EQ(copy.link(), nullptr);
    EXPECT_EQ(copy.next(), nullptr);

    CatalogInfoEntry b;
    b.link(named("own child", "oc"));
    CatalogInfoEntry* ownChild = b.link();
    b = a;
    EXPECT_STREQ(b.shortName(), "a");
    EXPECT_EQ(b.link(), ownChild);
    EXPECT_EQ(b.next(), nullptr);
}

// A text handed out stays valid while other slots change, and a slot may
// be set from a text of the same entry (the sanitizers catch a text read
// after it was freed).
TEST(CatalogInfoEntry, TextsStayPutWhileOtherSlotsChange)
{
    // help is read from the file, and the header then replaces it; the pointers taken below come
    // from the first load.
    std::istringstream file("serv_type: catalog\nlong_name: Alpha\nshort_name: a\n"
                            "url: http://h/a\nhelp: first help\n");
    std::unique_ptr<CatalogInfoEntry> e(CatalogInfo::load(file, "test.cfg"));
    ASSERT_NE(e, nullptr);
    const char* longName = e->longName();
    const char* url = e->url();

    std::istringstream header("help: reply help\nsymbol: circle 4\ncopyright: \n");
    CatalogInfo::updateConfigEntry(header, e.get());
    // Each slot is set from a text the same entry already holds: backup1 from its url, and help
    // from help itself.
    e->setVal_(CatalogInfoEntry::BACKUP1, e->url());
    e->setVal_(CatalogInfoEntry::HELP, e->help());
    // Setting a slot and then setting it to nullptr must end with it null.
    e->setVal_(CatalogInfoEntry::SORT_ORDER, "increasing");
    e->setVal_(CatalogInfoEntry::SORT_ORDER, nullptr);

    // The pointers taken before the header and the setVal_ calls still read the text first loaded.
    EXPECT_STREQ(longName, "Alpha");
    EXPECT_STREQ(url, "http://h/a");
    EXPECT_STREQ(e->help(), "reply help");
    EXPECT_STREQ(e->symbol(), "circle 4");
    EXPECT_STREQ(e->backup1(), "http://h/a");
    EXPECT_EQ(e->sortOrder(), nullptr);
    EXPECT_EQ(e->copyright(), nullptr);

    // Assigning an entry its own texts through a copy keeps them all.
    CatalogInfoEntry copy(*e);
    *e = copy;
    EXPECT_EQ(printed(*e), printed(copy));
    EXPECT_STREQ(e->backup1(), "http://h/a");
}

// The entries of a list read at once share their texts' memory, and so do
// copies of them: a copy outlives the list, and a text set on a copy or on
// the original changes only that one. The list is large enough for its
// texts to take several pieces (the sanitizers catch a text read after its
// piece was freed).
TEST(CatalogInfoEntry, CopiesOutliveTheListTheirTextsWereReadWith)
{
    // Each entry's URL carries 150 filler characters, so 30000 entries make a large body of text.
    const int n = 30000;
    std::string text;
    for (int i = 0; i < n; ++i) {
        std::string k = std::to_string(i);
        text += "serv_type: catalog\nlong_name: Catalog " + k + "\nshort_name: c" + k
            + "\nurl: http://h/" + k + "?" + std::string(150, 'q') + "\nhelp: help " + k + "\n\n";
    }
    std::istringstream file(text);
    std::unique_ptr<CatalogInfoEntry> list(CatalogInfo::load(file, "test.cfg"));
    ASSERT_NE(list, nullptr);

    std::vector<std::unique_ptr<CatalogInfoEntry>> copies;
    CatalogInfoEntry* e = list.get();
    // The first, middle and last entries are each taken twice, once by copy construction and once
    // by assignment, so copies[c] comes from entry number numbers[c / 2].
    for (int i = 0; e != nullptr; ++i, e = e->next()) {
        if (i == 0 || i == n / 2 || i == n - 1) {
            copies.emplace_back(new CatalogInfoEntry(*e));
            copies.emplace_back(new CatalogInfoEntry);
            *copies.back() = *e;
        }
    }
    ASSERT_EQ(copies.size(), 6u);
    // The whole list is freed here; every read below goes through the copies alone.
    list.reset();

    // copies[2] (built by copying the middle entry) gets a new help text, while copies[3]
    // (assigned from the same entry) gets its URL set from its own URL. The loop then expects only
    // copies[2]'s help to differ.
    copies[2]->help("changed");
    copies[3]->url(copies[3]->url());
    const int numbers[] = {0, n / 2, n - 1};
    for (size_t c = 0; c < copies.size(); ++c) {
        SCOPED_TRACE(c);
        std::string k = std::to_string(numbers[c / 2]);
        EXPECT_EQ(std::string(copies[c]->longName()), "Catalog " + k);
        EXPECT_EQ(std::string(copies[c]->url()), "http://h/" + k + "?" + std::string(150, 'q'));
        EXPECT_EQ(std::string(copies[c]->help()), c == 2 ? "changed" : "help " + k);
    }
}

// append() returns 0 even when it refuses: "Beta" is taken as a long name and "a" as a short name,
// so neither entry is linked. Only the fresh one ends up after Beta. The two refused entries stay
// with the test and are deleted here; head is deleted with Beta and Delta still in its chain.
TEST(CatalogInfoEntry, AppendRefusesATakenLongOrShortName)
{
    CatalogInfoEntry* head = named("Alpha", "a");
    head->append(named("Beta", "b"));
    CatalogInfoEntry* sameLong = named("Beta", "x");
    CatalogInfoEntry* sameShort = named("Gamma", "a");
    CatalogInfoEntry* fresh = named("Delta", "d");
    EXPECT_EQ(head->append(sameLong), 0);
    EXPECT_EQ(head->append(sameShort), 0);
    EXPECT_EQ(head->append(fresh), 0);
    ASSERT_NE(head->next(), nullptr);
    EXPECT_EQ(head->next()->next(), fresh);
    EXPECT_EQ(fresh->next(), nullptr);
    delete sameLong;
    delete sameShort;
    delete head;
}

// 200000 entries hang off one head; a deletion that recursed once per next entry would nest that
// deep.
TEST(CatalogInfoEntry, DestroyingALongListDoesNotNest)
{
    CatalogInfoEntry* head = named("0", "0");
    CatalogInfoEntry* last = head;
    for (int i = 1; i < 200000; ++i) {
        CatalogInfoEntry* e = new CatalogInfoEntry;
        last->next(e);
        last = e;
    }
    delete head;
}

// Every slot set is printed one per line, in the order shown, except sort_order, which is set but
// left out. The equinox 1950 prints with no decimals.
TEST(CatalogInfoEntry, PrintoutInSlotOrderWithoutSortOrder)
{
    CatalogInfoEntry e;
    e.servType("catalog");
    e.longName("Test Stars");
    e.shortName("test");
    e.url("http://h:80/cgi?%ra%dec");
    e.backup1("http://b1/");
    e.backup2("http://b2/");
    e.symbol("mag circle 15-$mag");
    e.searchCols("mag \"Brightest (min)\" \"Faintest (max)\"");
    e.sortCols("mag");
    e.sortOrder("increasing");
    e.showCols("id ra dec");
    e.copyright("none");
    e.help("http://h/help");
    e.equinox(1950.0);
    e.id_col(3);
    e.ra_col(4);
    e.dec_col(5);
    e.is_tcs(1);
    EXPECT_EQ(printed(e),
        "serv_type: catalog\n"
        "long_name: Test Stars\n"
        "short_name: test\n"
        "url: http://h:80/cgi?%ra%dec\n"
        "backup1: http://b1/\n"
        "backup2: http://b2/\n"
        "symbol: mag circle 15-$mag\n"
        "search_cols: mag \"Brightest (min)\" \"Faintest (max)\"\n"
        "sort_cols: mag\n"
        "show_cols: id ra dec\n"
        "copyright: none\n"
        "help: http://h/help\n"
        "equinox: 1950\n"
        "id_col: 3\n"
        "ra_col: 4\n"
        "dec_col: 5\n"
        "is_tcs: 1\n");
}

// Only the image columns are printed when the other columns keep their defaults, and an entry with
// nothing set prints nothing.
TEST(CatalogInfoEntry, PrintoutOfImageColumns)
{
    CatalogInfoEntry e;
    e.x_col(1);
    e.y_col(2);
    EXPECT_EQ(printed(e), "x_col: 1\ny_col: 2\n");
    EXPECT_EQ(printed(CatalogInfoEntry()), "");
}

// One column layout; every field, -99 included, is passed to its setter as it stands, and the test
// compares what the accessors then return.
struct Columns {
    const char* what;
    int id, ra, dec, x, y; // as stored; -99 not given
};

class CatalogInfoEntryRoundTrip : public ::testing::TestWithParam<Columns> { };

// Printing and reading the printout back restores every column accessor.
TEST_P(CatalogInfoEntryRoundTrip, ReadingThePrintoutBackRestoresTheColumns)
{
    const Columns& c = GetParam();
    CatalogInfoEntry e;
    e.id_col(c.id);
    e.ra_col(c.ra);
    e.dec_col(c.dec);
    e.x_col(c.x);
    e.y_col(c.y);

    // The printout is read back into a fresh entry, so any column whose line the printout leaves
    // out must come back at the same default the original returns.
    std::string text = printed(e);
    std::istringstream in(text);
    CatalogInfoEntry back;
    CatalogInfo::updateConfigEntry(in, &back);
    EXPECT_EQ(back.id_col(), e.id_col()) << text;
    EXPECT_EQ(back.ra_col(), e.ra_col()) << text;
    EXPECT_EQ(back.dec_col(), e.dec_col()) << text;
    EXPECT_EQ(back.x_col(), e.x_col()) << text;
    EXPECT_EQ(back.y_col(), e.y_col()) << text;
}

// The cases mix default and explicit values, including -1 for an absent column and a negative ra
// column of -5.
INSTANTIATE_TEST_SUITE_P(Layouts, CatalogInfoEntryRoundTrip,
    ::testing::Values(Columns{"defaults", -99, -99, -99, -99, -99},
        Columns{"image columns", -99, -99, -99, 1, 2},
        Columns{"world at defaults beside image", -99, 1, 2, 3, 4},
        Columns{"ra at default beside x", -99, 1, -99, 5, -99},
        Columns{"no id column", -1, -99, -99, -99, -99},
        Columns{"no world columns", 0, -1, -1, -99, -99},
        Columns{"image columns given as absent", -99, -99, -99, -1, -1},
        Columns{"moved world columns", 2, 0, 1, -99, -99},
        Columns{"odd negative ra", -99, -5, 2, -99, -99}),
    caseName<Columns>);

// With image columns present, ra 1 and dec 2 are printed even though they equal the defaults,
// unlike the default entry above, which prints neither.
TEST(CatalogInfoEntry, PrintoutKeepsRaOneBesideImageColumns)
{
    CatalogInfoEntry e;
    e.ra_col(1);
    e.dec_col(2);
    e.x_col(3);
    e.y_col(4);
    EXPECT_EQ(printed(e), "ra_col: 1\ndec_col: 2\nx_col: 3\ny_col: 4\n");
}

} // namespace
