// A configuration served over HTTP, as a hostile server would write it,
// tries every road to a local file and to a command: file: directories and
// catalogues, local tables, nested directories, redirects, previews with a
// URL. None of them may bring a local byte into a result or run a command,
// even while a local configuration has switched command URLs on, and each
// refusal names the entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatalogAccess.h"
#include "LocalCatalog.h"
#include "astroCatalog.h"
#include "catalogFixture.h"

namespace {

const char SECRET_TABLE[] = "name\tra\tdec\tmag\n"
                            "----\t--\t---\t---\n"
                            "SECRET\t12:30:00.0\t-30:00:00\t10.5\n";

class RemoteConfiguration : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        ASSERT_EQ(HTTP::allowUrlExec_, 1);
        secretTable_ = dir_.write("secret.tab", SECRET_TABLE);
        secretConfig_ = dir_.write("secret.cfg",
            "serv_type: catalog\nlong_name: Secret\nshort_name: secret\nurl: " + touch() + "\n");
        std::string q = "?n=%n";
        replies_.text("/more.cfg",
            entry("directory", "File Dir", "file:" + secretConfig_)
                + entry("catalog", "File Cat", "file:" + secretTable_)
                + entry("catalog", "File Then Web", "file:" + secretTable_,
                    "backup1: " + server_.url("/cat" + q) + "\n")
                + entry("local", "Local Path", secretTable_)
                + entry("catalog", "Command Cat", touch() + " %ra")
                + entry("directory", "Command Dir", touch())
                + entry("directory", "Web Dir", server_.url("/nested.cfg"))
                + entry("catalog", "Redirected", server_.url("/to-file" + q))
                + entry("directory", "Redirected Dir", server_.url("/to-file"))
                + entry(
                    "imagesvr", "Command Images", touch(), "backup1: file:" + secretTable_ + "\n")
                + entry("imagesvr", "Web Images", server_.url("/img?ra=%ra")));
        replies_.text("/nested.cfg",
            entry("directory", "Deep File Dir", "file:" + secretConfig_)
                + entry("local", "Deep Local", secretTable_)
                + entry("catalog", "Deep Command", touch()));
        replies_.reply(
            "/to-file", "HTTP/1.0 302 Found\r\nLocation: file:" + secretTable_ + "\r\n\r\n");
        replies_.text("/img", "not an image\n");

        more_ = CatalogInfo::lookup("more");
        ASSERT_NE(more_, nullptr);
        ASSERT_EQ(CatalogInfo::load(more_), 0) << errors_.last();
        errors_.messages().clear();
    }

    // An entry whose long name is the given name and whose short name is
    // the same in lower case without blanks.
    std::string entry(const std::string& type, const std::string& name, const std::string& url,
        const std::string& more = "")
    {
        return "serv_type: " + type + "\nlong_name: " + name + "\nshort_name: " + shortName(name)
            + "\nurl: " + url + "\n" + more + "\n";
    }
    static std::string shortName(const std::string& name)
    {
        std::string s;
        for (char c : name)
            if (c != ' ')
                s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    std::string touch() const { return "touch " + dir_ / "ran"; }

    CatalogInfoEntry* child(CatalogInfoEntry* dir, const std::string& name)
    {
        CatalogInfoEntry* e = CatalogInfo::lookup(dir, shortName(name).c_str());
        EXPECT_NE(e, nullptr) << name;
        return e;
    }

    // A search without position or condition, which any template can
    // express: its count (-1 on failure) and the rows as text.
    int search(CatalogInfoEntry* e, std::string& rows)
    {
        AstroCatalog cat(e);
        QueryResult result;
        int numFound = -2;
        cat.CatalogSearch(0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, numFound, result);
        std::ostringstream os;
        result.printRows(os);
        rows = os.str();
        return numFound;
    }

    // The single message reported names the entry and says why.
    void expectRefusal(const std::string& name, const std::string& why)
    {
        ASSERT_FALSE(errors_.messages().empty()) << name;
        const std::string& m = errors_.last();
        EXPECT_NE(m.find(why), std::string::npos) << m;
        EXPECT_NE(m.find("'" + name + "'"), std::string::npos) << m;
        errors_.messages().clear();
    }

    void TearDown() override { EXPECT_FALSE(fileExists(dir_ / "ran")) << "a command ran"; }

    std::string secretTable_;
    std::string secretConfig_;
    CatalogInfoEntry* more_ = nullptr;
};

const char NOT_LOCAL[] = "comes from a configuration not read from a local file";
const char NO_COMMAND[] = "was not read from a local configuration file";

TEST_F(RemoteConfiguration, EntriesCarryTheRemoteMark)
{
    for (const CatalogInfoEntry* e = more_->link(); e != nullptr; e = e->next()) {
        EXPECT_TRUE(e->remoteOrigin()) << e->longName();
        EXPECT_FALSE(e->localOrigin()) << e->longName();
    }
}

TEST_F(RemoteConfiguration, DirectoriesLoadNoLocalFileAndRunNoCommand)
{
    CatalogInfoEntry* fileDir = child(more_, "File Dir");
    EXPECT_EQ(CatalogInfo::load(fileDir), 1);
    EXPECT_EQ(fileDir->link(), nullptr);
    expectRefusal("File Dir", NOT_LOCAL);

    CatalogInfoEntry* commandDir = child(more_, "Command Dir");
    EXPECT_EQ(CatalogInfo::load(commandDir), 1);
    expectRefusal("Command Dir", NO_COMMAND);

    // One level further down, the same.
    CatalogInfoEntry* web = child(more_, "Web Dir");
    ASSERT_EQ(CatalogInfo::load(web), 0) << errors_.last();
    CatalogInfoEntry* deepFile = child(web, "Deep File Dir");
    EXPECT_EQ(CatalogInfo::load(deepFile), 1);
    EXPECT_EQ(deepFile->link(), nullptr);
    expectRefusal("Deep File Dir", NOT_LOCAL);

    // A redirect to a file: URL is not followed.
    CatalogInfoEntry* redirected = child(more_, "Redirected Dir");
    EXPECT_EQ(CatalogInfo::load(redirected), 1);
    EXPECT_EQ(redirected->link(), nullptr);
    EXPECT_EQ(HTTP::allowUrlExec_, 1);
}

TEST_F(RemoteConfiguration, CataloguesReadNoLocalFileAndRunNoCommand)
{
    std::string rows;
    EXPECT_EQ(search(child(more_, "File Cat"), rows), -1);
    EXPECT_EQ(rows, "");
    expectRefusal("File Cat", NOT_LOCAL);

    // The backup is tried, and only its rows come back.
    EXPECT_EQ(search(child(more_, "File Then Web"), rows), 3);
    EXPECT_EQ(rows.find("SECRET"), std::string::npos) << rows;
    EXPECT_NE(rows.find("r1"), std::string::npos) << rows;
    expectRefusal("File Then Web", NOT_LOCAL);

    EXPECT_EQ(search(child(more_, "Command Cat"), rows), -1);
    expectRefusal("Command Cat", NO_COMMAND);

    CatalogInfoEntry* web = child(more_, "Web Dir");
    ASSERT_EQ(CatalogInfo::load(web), 0);
    EXPECT_EQ(search(child(web, "Deep Command"), rows), -1);
    expectRefusal("Deep Command", NO_COMMAND);

    EXPECT_EQ(search(child(more_, "Redirected"), rows), -1);
    EXPECT_EQ(rows, "");
}

TEST_F(RemoteConfiguration, LocalTablesAreNotOpened)
{
    LocalCatalog local(child(more_, "Local Path"));
    EXPECT_NE(local.status(), 0);
    EXPECT_EQ(local.numCols(), -1);
    ASSERT_GE(errors_.messages().size(), 1u);
    EXPECT_EQ(errors_.messages()[0],
        "local table refused: " + secretTable_ + " ('Local Path' " + NOT_LOCAL + ")");
    errors_.messages().clear();

    CatalogInfoEntry* web = child(more_, "Web Dir");
    ASSERT_EQ(CatalogInfo::load(web), 0);
    LocalCatalog deep(child(web, "Deep Local"));
    EXPECT_NE(deep.status(), 0);
    ASSERT_FALSE(errors_.messages().empty());
    EXPECT_EQ(errors_.messages()[0].find("local table refused: "), 0u);
    errors_.messages().clear();
}

TEST_F(RemoteConfiguration, ImagesAndPreviewsReachNoLocalFileAndRunNoCommand)
{
    AstroCatalog images(child(more_, "Web Images"));
    const char* ctype = nullptr;
    EXPECT_EQ(images.getPreview(touch().c_str(), ctype), 1);
    expectRefusal("Web Images", NO_COMMAND);
    EXPECT_EQ(images.getPreview(("file:" + secretTable_).c_str(), ctype), 1);
    expectRefusal("Web Images", NOT_LOCAL);
    EXPECT_EQ(images.getImage(("file:" + secretTable_).c_str()), 1);
    expectRefusal("Web Images", NOT_LOCAL);
    EXPECT_FALSE(fileExists(images.tmpfile()));

    // The command template is refused and the file: backup as well.
    AstroCatalog commandImages(child(more_, "Command Images"));
    EXPECT_EQ(commandImages.getImage(AstroQuery()), 1);
    ASSERT_EQ(errors_.messages().size(), 2u);
    EXPECT_NE(errors_.messages()[0].find(NO_COMMAND), std::string::npos);
    expectRefusal("Command Images", NOT_LOCAL);
    EXPECT_FALSE(fileExists(commandImages.tmpfile()));
}

// The root itself served over HTTP: the function interface refuses its
// local table and its file: catalogue.
TEST_F(RemoteConfiguration, RootServedOverHttp)
{
    replies_.text("/root.cfg",
        entry("local", "Root Local", secretTable_)
            + entry("catalog", "Root File", "file:" + secretTable_));
    setenv("CATLIB_CONFIG", server_.url("/root.cfg").c_str(), 1);
    ASSERT_EQ(CatalogInfo::load(), 0) << errors_.last();

    EXPECT_EQ(acOpen("rootlocal"), nullptr);
    expectRefusal("Root Local", NOT_LOCAL);

    AcHandle h = acOpen("rootfile");
    ASSERT_NE(h, nullptr);
    AcResult r = nullptr;
    int numFound = 0;
    EXPECT_EQ(
        acCatalogSearch(h, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, &numFound, &r), 1);
    EXPECT_EQ(numFound, -1);
    EXPECT_EQ(r, nullptr);
    expectRefusal("Root File", NOT_LOCAL);
    acClose(h);
}

} // namespace
