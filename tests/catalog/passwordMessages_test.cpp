// One table of texts holding URLs with passwords, sent down every road by
// which a URL or a command reaches a message or a trace: the HTTP client's
// commands, URLs, proxy and redirects, and the catalogue's entries and
// configuration files. No road shows any part of a password.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CatalogAccess.h"
#include "CatalogInfo.h"
#include "HTTP.h"
#include "astroCatalog.h"
#include "catalogFixture.h"

namespace {

// Every password below holds this, and nothing else said does.
const char kSecret[] = "Zq";

const struct {
    const char* what;
    std::string given; // URLs as a command line holds them
    std::string shown; // the same in a message about that command
} kTexts[] = {
    {"two URLs with passwords", "http://a:Zq1@h1/x http://b:Zq2@h2/y",
        "http://a:***@h1/x http://b:***@h2/y"},
    {"a password, then a URL without", "http://a:Zq3@h1/x http://anon@h2/y",
        "http://a:***@h1/x http://anon@h2/y"},
    {"a password holding a blank and a colon", "http://u:Zqa Zqs:Zq4@h/x", "http://u:***@h/x"},
    {"a user name holding a blank", "http://us er:Zq5@h/x", "http://us er:***@h/x"},
    {"two, the second holding a blank", "ftp://a:Zq6@h1 ftp://b:Zq Zq7@h2",
        "ftp://a:***@h1 ftp://b:***@h2"},
    {"one URL", "http://u:Zq8@h/x", "http://u:***@h/x"},
    {"one password holding '/' and '@'", "http:u:Zq/Zq@Zq9@h/x", "http:u:***@h/x"},
    {"a password holding '@', a name with ':' and a blank", "http://user:Zq1@Zqd:Zqh Zqs@host/x",
        "http://user:***@host/x"},
    {"a file URL, then a URL with a password", "file:///t.tab http://alice:Zq2@host/y",
        "file:///t.tab http://alice:***@host/y"},
    {"two file URLs, then a URL with a password", "file:///a file://localhost/b http://u:Zq3@h",
        "file:///a file://localhost/b http://u:***@h"},
    {"a file URL whose password holds a blank", "file://user:Zqa Zqb@localhost/cat.tab",
        "file://user:***@localhost/cat.tab"},
};

struct Road {
    const char* name;
    // What is said, reports and trace, when the text takes the road.
    std::function<std::vector<std::string>(const std::string& given)> run;
    // How the first report begins, from the text as shown; the empty text
    // for a road that shows the URL in a form of its own.
    std::function<std::string(const std::string& shown)> report;
};

class PasswordMessages : public CatalogFixture {
protected:
    // Runs fetch on a client with a trace: the reports and the trace.
    std::vector<std::string> said(const std::function<void(HTTP&)>& fetch)
    {
        errors_.messages().clear();
        FILE* trace = std::tmpfile();
        {
            HTTP http;
            http.feedback(trace);
            fetch(http);
        }
        std::vector<std::string> out = errors_.messages();
        std::string text;
        std::rewind(trace);
        for (int c; (c = std::fgetc(trace)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(trace);
        out.push_back(text);
        return out;
    }

    std::vector<std::string> get(const std::string& url, bool commands)
    {
        HTTP::allowUrlExec_ = commands ? 1 : 0;
        return said([&](HTTP& http) {
            int nlines = 0;
            delete[] http.get(url.c_str(), nlines, 0);
        });
    }

    // A catalogue of a configuration served over HTTP whose URL is url,
    // opened; what it reported.
    std::vector<std::string> openRemote(const std::string& url)
    {
        replies_.text("/more.cfg", entry("catalog", "remotecmd", url));
        CatalogInfoEntry* dir = CatalogInfo::lookup("more");
        EXPECT_NE(dir, nullptr);
        EXPECT_EQ(CatalogInfo::load(dir), 0) << errors_.last();
        CatalogInfoEntry* e = CatalogInfo::lookup(dir, "remotecmd");
        EXPECT_NE(e, nullptr);
        errors_.messages().clear();
        AstroCatalog cat(e);
        EXPECT_EQ(cat.numCols(), -1);
        return errors_.messages();
    }

    // A catalogue of a local configuration whose URL is url, opened; what
    // it reported.
    std::vector<std::string> openLocal(const std::string& url)
    {
        CatalogInfoEntry e;
        e.servType("catalog");
        e.longName("From File");
        e.shortName("fromfile");
        e.url(url.c_str());
        e.localOrigin(true);
        errors_.messages().clear();
        AstroCatalog cat(&e);
        EXPECT_EQ(cat.numCols(), -1);
        return errors_.messages();
    }

    // What loading the root configuration from CATLIB_CONFIG=url reported.
    std::vector<std::string> loadRoot(const std::string& url)
    {
        EnvSetting source("CATLIB_CONFIG", url.c_str());
        EnvSetting none("LUMEXA_CONFIG", nullptr);
        const char* saved = catlib_config_url_;
        catlib_config_url_ = "file:/nonexistent/catconfig.cfg";
        errors_.messages().clear();
        delete CatalogInfo::loadRootConfig();
        catlib_config_url_ = saved;
        return errors_.messages();
    }

    // A directory of the local configuration read from a command.
    std::vector<std::string> loadFromCommand(const std::string& command)
    {
        CatalogInfoEntry dir;
        dir.servType("directory");
        dir.longName("From Command");
        dir.shortName("fromcmd");
        dir.url(command.c_str());
        dir.localOrigin(true);
        HTTP::allowUrlExec_ = 1;
        errors_.messages().clear();
        EXPECT_EQ(CatalogInfo::load(&dir), 1);
        return errors_.messages();
    }
};

TEST_F(PasswordMessages, NoRoadShowsAPassword)
{
    const std::string longTail(2100, 'x');
    const std::string badHeader = "printf 'Content-Length: 1\\nContent-Length: 2\\n\\n' # ";
    const std::string shortBody = "printf 'Content-Length: 100\\n\\nx\\n' # ";
    const Road roads[] = {
        {"failing command", [&](const std::string& t) { return get("false " + t, true); },
            [](const std::string& s) { return "error executing command: false " + s; }},
        {"command too long",
            [&](const std::string& t) { return get("false " + t + " " + longTail, true); },
            [&](const std::string& s) { return "command too long: false " + s + " " + longTail; }},
        {"command's bad header", [&](const std::string& t) { return get(badHeader + t, true); },
            [&](const std::string& s) {
                return "malformed output header from command " + badHeader + s + ": ";
            }},
        {"command's short body", [&](const std::string& t) { return get(shortBody + t, true); },
            [&](const std::string& s) {
                return "reply body cut short from the output of " + shortBody + s + ": ";
            }},
        {"commands off", [&](const std::string& t) { return get("sh fetch.sh " + t, false); },
            [](const std::string& s) { return "invalid HTTP URL: sh fetch.sh " + s; }},
        {"URL", [&](const std::string& t) { return get(t, false); }, nullptr},
        {"URL too long", [&](const std::string& t) { return get(t + "/" + longTail, false); },
            nullptr},
        {"URL with a control character",
            [&](const std::string& t) { return get(t + "\x01", false); }, nullptr},
        {"proxy",
            [&](const std::string& t) {
                EnvSetting proxy("http_proxy", t.c_str());
                return get(server_.url("/cat"), false);
            },
            nullptr},
        {"redirect",
            [&](const std::string& t) {
                replies_.reply(
                    "/moved", "HTTP/1.0 302 Found\r\nLocation: sh fetch.sh " + t + "\r\n\r\n");
                return get(server_.url("/moved"), false);
            },
            [](const std::string& s) {
                return "redirect refused, not an http URL: sh fetch.sh " + s;
            }},
        {"remote configuration's command",
            [&](const std::string& t) { return openRemote("sh fetch.sh " + t + " %ra"); },
            [](const std::string& s) {
                return "invalid HTTP URL: sh fetch.sh " + s
                    + " '00:00:00.000' ('remotecmd catalog' was not read from a local "
                      "configuration file)";
            }},
        {"remote configuration's local file",
            [&](const std::string& t) {
                return openRemote("file:" + dir_ / "stars.tab" + " " + t);
            },
            nullptr},
        {"configuration with no line",
            [&](const std::string& t) { return loadFromCommand("true # " + t); },
            [](const std::string& s) { return "no entries in config file: true # " + s; }},
        {"configuration without a colon",
            [&](const std::string& t) { return loadFromCommand("echo serv_type # " + t); },
            [](const std::string& s) {
                return "error in catalog config file: echo serv_type # " + s
                    + ": line 1: missing ':'";
            }},
    };
    for (const auto& text : kTexts) {
        SCOPED_TRACE(text.what);
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            const std::vector<std::string> out = road.run(text.given);
            ASSERT_GE(out.size(), 1u);
            for (const std::string& m : out)
                EXPECT_EQ(m.find(kSecret), std::string::npos) << m;
            if (!road.report)
                continue;
            const std::string begins = road.report(text.shown);
            EXPECT_EQ(out[0].compare(0, begins.size(), begins), 0) << out[0];
        }
    }
}

// The path of a "file:" URL ends at its first blank, which may lie inside
// the password: what is shown of the path is what the URL whole shows.
TEST_F(PasswordMessages, AFileUrlCutInsideItsPasswordShowsNoneOfIt)
{
    const struct {
        std::string url; // a catalogue's, %ra filled in
        std::string path; // how the path tried is shown, up to its %ra
    } cases[] = {
        {"file://user:Zqa Zqb@localhost/cat.tab?ra=%ra", "//user:***"},
        {"file://user:Zqa Zqb:Zqc@localhost/cat.tab?ra=%ra", "//user:***"},
        {"file://user:Zqa@Zqb Zqc@localhost/cat.tab?ra=%ra", "//user:***"},
        {"file://user:Zq1@localhost/cat.tab?ra=%ra", "//user:***@localhost/cat.tab?ra="},
        {"file:///nowhere/cat.tab?ra=%ra http://alice:Zq2@host/y", "///nowhere/cat.tab?ra="},
    };
    const std::function<std::vector<std::string>(const std::string&)> roads[] = {
        [&](const std::string& url) { return get(url, false); },
        [&](const std::string& url) { return openLocal(url); },
        [&](const std::string& url) { return loadRoot(url); },
    };
    const std::string begins = "can't open file: ";
    const std::string ends = ": No such file or directory";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        for (size_t road = 0; road < std::size(roads); ++road) {
            SCOPED_TRACE(road);
            const std::vector<std::string> out = roads[road](c.url);
            ASSERT_GE(out.size(), 1u);
            EXPECT_EQ(out[0].rfind(begins + c.path, 0), 0u) << out[0];
            ASSERT_GT(out[0].size(), ends.size());
            EXPECT_EQ(out[0].substr(out[0].size() - ends.size()), ends) << out[0];
            for (const std::string& m : out)
                EXPECT_EQ(m.find(kSecret), std::string::npos) << m;
        }
    }
}

} // namespace
