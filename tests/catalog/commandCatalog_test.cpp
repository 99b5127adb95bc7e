// Catalogues whose URL is a command: query values reach the command as
// literal words, and entries read over the network never run commands.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "CatalogAccess.h"
#include "HostChild.h"
#include "astroCatalog.h"
#include "catalogFixture.h"

namespace {

class CommandCatalogs : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        // The command writes its arguments, one per line between brackets,
        // and answers with a one-row table.
        std::string script = dir_ / "server.sh";
        writeText(script,
            "#!/bin/sh\n"
            "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '"
                + (dir_ / "args.log")
                + "'\n"
                  "printf 'name\\tra\\tdec\\n----\\t--\\t---\\nc1\\t12:30:00.0\\t-30:00:00\\n'\n");
        chmod(script.c_str(), 0755);
    }
};

TEST_F(CommandCatalogs, HostileColumnNameIsOneLiteralArgument)
{
    std::string d = dir_.path();
    std::string hostile
        = "x;touch " + d + "/pwned;$(touch " + d + "/pwned2)'\"`touch " + d + "/pwned3`";
    char* cols[] = {&hostile[0]};
    AcHandle h = acOpen("command");
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    int numFound = 0;
    ASSERT_EQ(acCircularSearch(h, 1, cols, 187.5, -30.0, 0, 5, 0, 0, 0, nullptr, &numFound, &r), 0)
        << errors_.last();
    EXPECT_EQ(numFound, 1);
    acrDelete(r);
    acClose(h);

    EXPECT_EQ(readText(dir_ / "args.log"), "[" + hostile + "]\n[12:30:00.000]\n[-30:00:00.00]\n");
    std::vector<std::string> expected = {"args.log", "catalogs.cfg", "server.sh", "stars.tab"};
    EXPECT_EQ(dir_.entries(), expected);
}

// A host whose children the system collects: one of its own that ends
// while a search runs its command is not left a zombie, and the search
// answers as ever.
TEST_F(CommandCatalogs, AHostsChildEndingDuringTheSearchIsNotLeftAZombie)
{
    const struct {
        const char* name;
        void (*handler)(int);
        int flags;
    } hosts[] = {{"SIGCHLD ignored", SIG_IGN, 0}, {"children not kept", SIG_DFL, SA_NOCLDWAIT}};
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        ChildSignalSetting setting(host.handler, host.flags);
        ScratchDir fifos;
        HostChild own(fifos);
        writeText(dir_ / "server.sh",
            "#!/bin/sh\n" + own.endCommand()
                + "\nprintf "
                  "'name\\tra\\tdec\\n----\\t--\\t---\\nc1\\t12:30:00.0\\t-30:00:00\\n'\n");
        AcHandle h = acOpen("command");
        ASSERT_NE(h, nullptr);
        AcResult r = nullptr;
        int numFound = 0;
        ASSERT_EQ(
            acCircularSearch(h, 0, nullptr, 187.5, -30.0, 0, 5, 0, 0, 0, nullptr, &numFound, &r), 0)
            << errors_.last();
        EXPECT_EQ(numFound, 1);
        EXPECT_EQ(column(r, 0), std::vector<std::string>{"c1"});
        acrDelete(r);
        acClose(h);

        EXPECT_TRUE(own.wasKeptWhenItEnded()); // it ended during the search
        EXPECT_FALSE(own.isZombie());
    }
}

// An entry read from a configuration fetched over HTTP may name a command,
// even while command URLs are on: it is refused and the backup answers.
TEST_F(CommandCatalogs, RemoteConfigurationCannotRunCommands)
{
    ASSERT_EQ(HTTP::allowUrlExec_, 1);
    std::string marker = dir_ / "remote-ran";
    replies_.ok("/more.cfg", "Content-type: text/plain\r\n",
        "serv_type: catalog\nlong_name: Remote Command\nshort_name: remotecmd\n"
        "url: touch "
            + marker + " %n %ra\nbackup1: " + server_.url("/cat?n=%n&ra=%ra") + "\n\n"
            + "serv_type: catalog\nlong_name: Remote Only Command\nshort_name: onlycmd\n"
              "url: touch "
            + marker + " %ra\n");
    CatalogInfoEntry* dir = CatalogInfo::lookup("more");
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(CatalogInfo::load(dir), 0) << errors_.last();

    CatalogInfoEntry* e = CatalogInfo::lookup(dir, "remotecmd");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->localOrigin());
    AstroCatalog cat(e);
    QueryResult result;
    int numFound = 0;
    errors_.messages().clear();
    EXPECT_EQ(cat.circularSearch(0, nullptr, WorldOrImageCoords(WorldCoords(187.5, -30.0)), 0, 5, 0,
                  0, 10, nullptr, numFound, result),
        0);
    EXPECT_EQ(numFound, 3);
    ASSERT_EQ(errors_.messages().size(), 1u);
    EXPECT_EQ(errors_.last(),
        "invalid HTTP URL: touch " + marker
            + " '11' '12:30:00.000' ('Remote Command' was not read from a local configuration "
              "file)");

    CatalogInfoEntry* only = CatalogInfo::lookup(dir, "onlycmd");
    ASSERT_NE(only, nullptr);
    AstroCatalog onlyCat(only);
    EXPECT_EQ(onlyCat.numCols(), -1);
    EXPECT_EQ(errors_.last(),
        "invalid HTTP URL: touch " + marker
            + " '00:00:00.000' ('Remote Only Command' was not read from a local configuration "
              "file)");

    struct stat st;
    EXPECT_NE(stat(marker.c_str(), &st), 0);
    EXPECT_EQ(
        server_.targets(), (std::vector<std::string>{"/more.cfg", "/cat?n=11&ra=12:30:00.000"}));
}

} // namespace
