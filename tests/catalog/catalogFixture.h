// A scratch folder, a catalogue server on 127.0.0.1 and a catalogue
// configuration naming both, loaded from a local file for each test.
#ifndef QUIRAN_TESTS_CATALOG_FIXTURE_H
#define QUIRAN_TESTS_CATALOG_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "PathReplies.h"
#include "astroCatalog.h"
#include "catalogTestKit.h"
#include "programRun.h"

// The texts of one column of a result, rows in order; a row whose value
// cannot be read is left out.
inline std::vector<std::string> column(AcResult r, int col)
{
    // Each row is read through acrGetString with the column index as given; a row whose status is
    // not zero is dropped, so the vector can be shorter than acrNumRows and an index in it need
    // not equal the row number.
    std::vector<std::string> out;
    // acrNumRows is asked again on each pass; a result with no rows gives an empty vector.
    for (int row = 0; row < acrNumRows(r); ++row) {
        char* value = nullptr;
        if (acrGetString(r, row, col, &value) == 0)
            out.push_back(value);
    }
    return out;
}

// Six stars about one arcminute apart from (187.5, -30) on, and one far off.
const char STARS_TABLE[] = "name\tra\tdec\tmag\tclass\n"
                           "----\t--\t---\t---\t-----\n"
                           "s1\t12:30:00.0\t-30:00:00\t10.5\tA\n"
                           "s2\t12:30:04.0\t-30:00:30\t11.0\tB\n"
                           "s3\t12:30:08.0\t-30:01:00\t12.25\tA\n"
                           "s4\t12:30:12.0\t-30:01:30\t13.0\tC\n"
                           "s5\t12:30:16.0\t-30:02:00\t14.5\tA\n"
                           "far\t01:00:00.0\t+10:00:00\t9.0\tA\n";

// What the catalogue server answers at /cat.
const char REMOTE_TABLE[] = "name\tra\tdec\tmag\n"
                            "----\t--\t---\t---\n"
                            "r1\t12:30:00.0\t-30:00:00\t10.5\n"
                            "r2\t12:30:04.0\t-30:00:30\t11.0\n"
                            "r3\t12:30:08.0\t-30:01:00\t12.25\n";

// Each test gets a fresh scratch folder, reply table and loopback server, and SetUp loads the
// catalogue directory from catalogs.cfg before the test body runs.
class CatalogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "stars" entry of config() points at this file by its path in the scratch folder.
        writeText(dir_ / "stars.tab", STARS_TABLE);
        // /cat serves REMOTE_TABLE as plain text; "remote", "locked" and "byid" reach it as first
        // URL or as backup.
        replies_.ok("/cat", "Content-type: text/plain\r\n", REMOTE_TABLE);
        // /bad answers 200 with an HTML page where a table is expected; "remote" and "broken" name
        // it as their first URL.
        replies_.html("/bad", "<html><body><h1>Server busy</h1></body></html>\n");
        // /auth sends a whole 401 reply with a Basic challenge; "locked" names it as its first
        // URL.
        replies_.reply("/auth",
            "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"stars\"\r\n"
            "Content-type: text/html\r\n\r\n<h1>Who are you?</h1>\n");
        // config() is virtual so a derived fixture can write a different file; it runs after
        // server_ exists, since its URLs carry the server's port.
        writeText(dir_ / "catalogs.cfg", config());
        // A nonzero status ends SetUp with a fatal failure, and the test body is then not run.
        ASSERT_EQ(loadCatalogConfig(dir_ / "catalogs.cfg", dir_ / "auth"), 0);
        // Reports made while loading are dropped, so a test sees only those from its own calls.
        errors_.messages().clear();
    }

    // Builds one entry as "key: value" lines plus an empty line after it; for example
    // entry("local", "stars", p) gives "serv_type: local\nlong_name: stars catalog\nshort_name:
    // stars\nurl: p\n\n".
    std::string entry(const std::string& type, const std::string& name, const std::string& url,
        const std::string& more = "")
    {
        return "serv_type: " + type + "\nlong_name: " + name + " catalog\nshort_name: " + name
            + "\nurl: " + url + "\n" + more + "\n";
    }

    virtual std::string config()
    {
        // The query string of the backups that take every search token.
        std::string q = "?ra=%ra&dec=%dec&r=%r1,%r2&m=%m1,%m2&n=%n&c=%cols";
        return entry("local", "stars", dir_ / "stars.tab")
            + entry("catalog", "remote", server_.url("/bad?ra=%ra&dec=%dec&n=%n"),
                "backup1: " + server_.url("/cat" + q) + "\n")
            + entry("catalog", "broken", server_.url("/bad?ra=%ra"),
                "backup1: " + server_.url("/bad?again=%dec") + "\n")
            + entry("catalog", "locked", server_.url("/auth?ra=%ra"),
                "backup1: " + server_.url("/cat" + q) + "\n")
            + entry("catalog", "byid", server_.url("/cat?ra=%ra&dec=%dec"),
                "backup1: " + server_.url("/cat?id=%id") + "\n")
            + entry("imagesvr", "images", server_.url("/img?ra=%ra&dec=%dec&w=%w&h=%h"),
                "backup1: " + server_.url("/img2?ra=%ra&dec=%dec") + "\n")
            + entry("imagesvr", "single", server_.url("/img?ra=%ra&dec=%dec&w=%w&h=%h"))
            + entry("directory", "more", server_.url("/more.cfg"))
            + entry("catalog", "command", dir_ / "server.sh %cols %ra %dec");
    }

    ScratchDir dir_;
    PathReplies replies_; // before the server, which answers from it
    // Members are destroyed in reverse order, so the server stops before replies_ goes away.
    LoopbackServer server_{replies_.handler()};
    ErrorRecorder errors_;
};

#endif
