// Basic authorisation and the auth file: challenges answered from the file
// against scripted servers on 127.0.0.1, and the file's rewrite.
#include "HTTP.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "base64.h"
#include "httpTestFixture.h"
#include "support_test_helpers.h"

namespace {

// base64 of "user:pw" and of "other:pw2".
const std::string kUserPw = "dXNlcjpwdw==";
const std::string kOtherPw = "b3RoZXI6cHcy";

std::string challenge(const std::string& realm)
{
    return "HTTP/1.0 401 Unauthorized\nWWW-Authenticate: Basic realm=\"" + realm
        + "\"\nContent-type: text/html\n\n<h1>401</h1>\n";
}

std::string withAuth(const std::string& target, const std::string& credential)
{
    return getRequest(target, "Authorization: Basic " + credential + "\n");
}

int fileMode(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

using Challenge = HttpTest;

TEST_F(Challenge, AnsweredOnceFromTheAuthFile)
{
    writeText(
        authFilePath(), "127.0.0.1:Other:" + kOtherPw + "\n127.0.0.1:Staff:" + kUserPw + "\n");
    LoopbackServer server(LoopbackServer::replies({challenge("Staff"), okReply("secret\n")}));

    ErrorRecorder rec;
    HTTP http;
    int nlines = 0;
    char* text = http.get(("http://" + server.address() + "/cat").c_str(), nlines, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "secret\n");
    EXPECT_EQ(http.realm(), nullptr);
    EXPECT_EQ(http.authorizationRequired(), 0);
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_EQ(server.requests(),
        (std::vector<std::string>{getRequest("/cat"), withAuth("/cat", kUserPw)}));
}

struct RetryCase {
    const char* name;
    std::string authFile; // lines, "{server}" for 127.0.0.1
    std::vector<std::string> replies; // one per connection
    std::vector<std::string> creds; // credential sent on each ("" none, "-" empty)
    std::string error; // reported, "" for none
};

TEST_F(Challenge, RetriedAtMostOnce)
{
    const RetryCase cases[] = {
        {"asked again after the file's credential",
            "127.0.0.1:Staff:" + kUserPw + "\n127.0.0.1:Staff:" + kOtherPw + "\n",
            {challenge("Staff"), challenge("Staff")}, {"", kUserPw},
            "Authorization Required for Staff at 127.0.0.1"},
        {"a line for another realm does not answer", "127.0.0.1:Staff2:" + kUserPw + "\n",
            {challenge("Staff")}, {""}, "Authorization Required for Staff at 127.0.0.1"},
        {"another server's line does not answer", "localhost:Staff:" + kUserPw + "\n",
            {challenge("Staff")}, {""}, "Authorization Required for Staff at 127.0.0.1"},
        {"an empty credential is sent empty, once", "127.0.0.1:Staff:\n",
            {challenge("Staff"), challenge("Staff")}, {"", "-"},
            "Authorization Required for Staff at 127.0.0.1"},
        {"a server that changes its realm gets no second round",
            "127.0.0.1:R1:" + kUserPw + "\n127.0.0.1:R2:" + kOtherPw + "\n",
            {challenge("R1"), challenge("R2")}, {"", kUserPw},
            "Authorization Required for R2 at 127.0.0.1"},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(authFilePath(), c.authFile);
        LoopbackServer server(LoopbackServer::replies(c.replies));
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        EXPECT_EQ(http.get(("http://" + server.address() + "/p").c_str(), nlines, 1), nullptr);
        EXPECT_EQ(nlines, -1);
        EXPECT_EQ(rec.messages(), std::vector<std::string>{c.error});
        EXPECT_NE(http.realm(), nullptr);

        std::vector<std::string> expected;
        for (const std::string& cred : c.creds)
            expected.push_back(
                cred.empty() ? getRequest("/p") : withAuth("/p", cred == "-" ? "" : cred));
        EXPECT_EQ(server.requests(), expected);
    }
}

TEST_F(Challenge, TheCredentialGoesToItsOwnServerOnly)
{
    writeText(authFilePath(), "127.0.0.1:Staff:" + kUserPw + "\n");
    LoopbackServer a(
        LoopbackServer::replies({challenge("Staff"), okReply("a1\n"), okReply("a2\n")}));
    LoopbackServer b(LoopbackServer::replies({okReply("b1\n"), okReply("b2\n"), okReply("b3\n")}));
    std::string urlA = "http://" + a.address() + "/a";
    std::string urlB = "http://" + b.address() + "/b";

    HTTP first;
    HTTP second;
    int n = 0;
    ASSERT_NE(second.get(urlB.c_str(), n, 1), nullptr); // second now remembers server b
    ASSERT_NE(first.get(urlA.c_str(), n, 1), nullptr); // first takes a's credential
    ASSERT_NE(second.get(urlB.c_str(), n, 1), nullptr); // b: not a's credential
    ASSERT_NE(first.get(urlB.c_str(), n, 1), nullptr); // first turns to b: released
    ASSERT_NE(second.get(urlA.c_str(), n, 1), nullptr);

    EXPECT_EQ(a.requests(),
        (std::vector<std::string>{getRequest("/a"), withAuth("/a", kUserPw), getRequest("/a")}));
    EXPECT_EQ(b.requests(),
        (std::vector<std::string>{getRequest("/b"), getRequest("/b"), getRequest("/b")}));
}

// A server that asks for "Staff" unless the request carries a credential.
LoopbackServer::Handler guarded(const std::string& body)
{
    return [body](const std::string& request) {
        return request.find("\nAuthorization: ") != std::string::npos ? okReply(body)
                                                                      : challenge("Staff");
    };
}

// The credential found for a server is kept while the client stays with
// that server; once any client turns to another host or port it is gone,
// and a return to the first server goes without it until that server asks
// again.
TEST_F(Challenge, ReleasedWhenAClientTurnsToAnotherServer)
{
    writeText(authFilePath(), "127.0.0.1:Staff:" + kUserPw + "\n127.1:Staff:" + kOtherPw + "\n");
    struct Step {
        int client;
        char server; // 'A', 'B', or 'a': A by the name 127.1
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> seenByA; // credential of each request to A, "" none
        size_t seenByB; // requests to B, which never asks
    } cases[] = {
        {"the same server again", {{0, 'A'}, {0, 'A'}}, {"", kUserPw, kUserPw}, 0},
        {"another port and back", {{0, 'A'}, {0, 'B'}, {0, 'A'}}, {"", kUserPw, "", kUserPw}, 1},
        {"another host name and back", {{0, 'A'}, {0, 'a'}, {0, 'A'}},
            {"", kUserPw, "", kOtherPw, "", kUserPw}, 0},
        {"another client turns elsewhere", {{0, 'A'}, {1, 'B'}, {0, 'A'}},
            {"", kUserPw, "", kUserPw}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer a(guarded("a\n"));
        LoopbackServer b([](const std::string&) { return okReply("b\n"); });
        HTTP::authorize(nullptr, nullptr);
        HTTP clients[2];
        ErrorRecorder rec;
        for (const Step& step : c.steps) {
            std::string url = step.server == 'B' ? b.url("/p") : a.url("/p");
            if (step.server == 'a')
                url = "http://127.1:" + std::to_string(a.port()) + "/p";
            int n = 0;
            EXPECT_NE(clients[step.client].get(url.c_str(), n, 1), nullptr) << url;
        }
        EXPECT_TRUE(rec.messages().empty());
        std::vector<std::string> seen;
        for (const std::string& request : a.requests()) {
            size_t at = request.find("Authorization: Basic ");
            seen.push_back(at == std::string::npos
                    ? ""
                    : request.substr(at + 21, request.find('\n', at) - at - 21));
        }
        EXPECT_EQ(seen, c.seenByA);
        EXPECT_EQ(b.requests().size(), c.seenByB);
    }
}

// The realm is the challenge's quoted string: an escaped quote belongs to
// it, and it is what the auth file line must name.
TEST_F(Challenge, TheRealmIsTheQuotedStringUnescaped)
{
    writeText(authFilePath(), "127.0.0.1:a\"b:" + kUserPw + "\n");
    LoopbackServer server(LoopbackServer::replies(
        {"HTTP/1.0 401 Unauthorized\nWWW-Authenticate: Basic realm=\"a\\\"b\"\n\n",
            okReply("in\n")}));
    ErrorRecorder rec;
    HTTP http;
    int n = 0;
    char* text = http.get(server.url("/p").c_str(), n, 1);
    ASSERT_NE(text, nullptr) << rec.last();
    EXPECT_STREQ(text, "in\n");
    EXPECT_EQ(
        server.requests(), (std::vector<std::string>{getRequest("/p"), withAuth("/p", kUserPw)}));
}

TEST_F(Challenge, ThroughAProxyTheRetryCarriesTheCredentialAndStaysFinite)
{
    writeText(authFilePath(), "srv.lan:Staff:" + kUserPw + "\n");
    LoopbackServer proxy(LoopbackServer::replies(
        {challenge("Staff"), okReply("via proxy\n"), challenge("Staff"), challenge("Staff")}));
    setenv("http_proxy", ("http://" + proxy.address()).c_str(), 1);

    ErrorRecorder rec;
    HTTP http;
    int n = 0;
    char* text = http.get("http://srv.lan/q", n, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "via proxy\n");
    HTTP fresh;
    EXPECT_EQ(fresh.get("http://srv.lan:81/q", n, 1), nullptr); // another port: no credential
    EXPECT_EQ(
        rec.messages(), std::vector<std::string>{"Authorization Required for Staff at srv.lan"});
    EXPECT_EQ(proxy.requests(),
        (std::vector<std::string>{getRequest("http://srv.lan/q"),
            withAuth("http://srv.lan/q", kUserPw), getRequest("http://srv.lan:81/q"),
            withAuth("http://srv.lan:81/q", kUserPw)}));
}

TEST_F(Challenge, AuthorizeMakesACredentialForItsServerOnly)
{
    LoopbackServer server(LoopbackServer::replies({okReply(""), okReply(""), okReply("")}));
    std::string url = "http://" + server.address() + "/x";
    HTTP http;

    HTTP::authorize("user", "pw"); // no server: sent nowhere, not stored
    EXPECT_EQ(http.get(url.c_str()), 0);
    HTTP::authorize("user", "pw", "Staff", "localhost");
    EXPECT_EQ(http.get(url.c_str()), 0);
    HTTP::authorize("other", "pw2", "Staff", "127.0.0.1");
    EXPECT_EQ(http.get(url.c_str()), 0);

    EXPECT_EQ(server.requests(),
        (std::vector<std::string>{getRequest("/x"), getRequest("/x"), withAuth("/x", kOtherPw)}));
    EXPECT_EQ(readText(authFilePath()),
        "localhost:Staff:" + kUserPw + "\n127.0.0.1:Staff:" + kOtherPw + "\n");
}

TEST_F(Challenge, LookupsNeverCreateTheFile)
{
    LoopbackServer server(LoopbackServer::replies({challenge("Staff")}));
    ErrorRecorder rec;
    HTTP http;
    EXPECT_EQ(http.get(("http://" + server.address() + "/p").c_str()), 1);
    EXPECT_EQ(HTTP::findAuthFileEntry("127.0.0.1", "Staff"), 1);
    EXPECT_EQ(
        rec.messages(), std::vector<std::string>{"Authorization Required for Staff at 127.0.0.1"});
    EXPECT_FALSE(fileExists(authFilePath()));
    EXPECT_TRUE(home_.entries().empty());
}

using AuthFile = HttpTest;

// Only a regular file is read, without waiting on a FIFO, and no line is
// read past the longest one allowed: a link to an endless device is
// refused, and a line of 1024 characters or more ends the reading.
TEST_F(AuthFile, LookupReadsRegularFilesAndBoundedLinesOnly)
{
    const std::string key = "srv:Staff:";
    struct Case {
        const char* name;
        std::string content; // empty: a special file below
        std::vector<std::string> messages;
        int found;
    } cases[] = {
        {"line of 1023 characters", std::string(1023, 'x') + "\n" + key + "A\n", {}, 0},
        {"line of 1024 characters ends the reading", std::string(1024, 'x') + "\n" + key + "A\n",
            {}, 1},
        {"last line without a line feed", "x\n" + key + "A", {}, 0},
        {"FIFO", "", {"auth file is not a regular file: " + authFilePath()}, 1},
        {"link to /dev/zero", "", {"auth file is not a regular file: " + authFilePath()}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(authFilePath().c_str());
        if (std::string(c.name) == "FIFO")
            ASSERT_EQ(mkfifo(authFilePath().c_str(), 0600), 0);
        else if (std::string(c.name) == "link to /dev/zero")
            ASSERT_EQ(symlink("/dev/zero", authFilePath().c_str()), 0);
        else
            writeText(authFilePath(), c.content);
        HTTP::authorize("nobody", "none"); // a current credential for no server
        ErrorRecorder rec;
        EXPECT_EQ(HTTP::findAuthFileEntry("srv", "Staff"), c.found);
        EXPECT_EQ(rec.messages(), c.messages);
    }
}

TEST_F(AuthFile, PathFromHome)
{
    HTTP::authFile("~/.http_auth");
    EXPECT_EQ(std::string(HTTP::authFile()), home_.path() + "/.http_auth");
    HTTP::authFile("/etc/other~");
    EXPECT_STREQ(HTTP::authFile(), "/etc/other~");
    HTTP::authFile(nullptr); // unset: the first use installs ~/.http_auth
    EXPECT_EQ(std::string(HTTP::authFile()), home_.path() + "/.http_auth");
    unsetenv("HOME");
    HTTP::authFile("~/.http_auth");
    EXPECT_STREQ(HTTP::authFile(), "/.http_auth");
}

TEST_F(AuthFile, RewriteKeepsOtherLinesAndTightensToOwnerOnly)
{
    std::string longLine = "far:away:" + std::string(1014, 'L'); // the longest line read
    writeText(authFilePath(),
        "srv:Staff:OLD\n"
        "srv:Staff2:KEEP\n"
        "other:Staff:X\n"
            + longLine
            + "\n"
              "srv:Staff:OLD2\n"
              "srvx:Staff:Y\n"
              "no colon here");
    chmod(authFilePath().c_str(), 0644);

    HTTP::authorize("user", "pw", "Staff", "srv");

    EXPECT_EQ(readText(authFilePath()),
        "srv:Staff2:KEEP\n"
        "other:Staff:X\n"
            + longLine
            + "\n"
              "srvx:Staff:Y\n"
              "no colon here\n"
              "srv:Staff:"
            + kUserPw + "\n");
    EXPECT_EQ(fileMode(authFilePath()), 0600);
    EXPECT_EQ(home_.entries(), std::vector<std::string>{".http_auth"}); // no temporary left
}

// The rewrite reads the file as the lookup does: what is no regular file,
// or a line beyond the bound, refuses it at once and leaves the file as it
// was, where reading on would block, never end or lose the lines after it.
TEST_F(AuthFile, RewriteRefusesWhatTheLookupCannotRead)
{
    const std::string tooLong = "a:b:" + std::string(1020, 'x') + "\nsrv:Staff:OLD\n";
    const struct {
        const char* name;
        std::function<void()> make;
        std::string path; // the auth file set
        std::string message;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(authFilePath().c_str(), 0600), 0); }, authFilePath(),
            "auth file is not a regular file: " + authFilePath()},
        {"/dev/zero", [] {}, "/dev/zero", "auth file is not a regular file: /dev/zero"},
        {"link to /dev/zero", [&] { ASSERT_EQ(symlink("/dev/zero", authFilePath().c_str()), 0); },
            authFilePath(), "auth file is not a regular file: " + authFilePath()},
        {"line of 1024 characters", [&] { writeText(authFilePath(), tooLong); }, authFilePath(),
            "auth file line longer than 1023 characters: " + authFilePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(authFilePath().c_str());
        c.make();
        HTTP::authFile(c.path.c_str());
        HTTP::authorize("user", "pw");
        ErrorRecorder rec;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(HTTP::addAuthFileEntry("srv", "Staff"), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(rec.messages(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(readText(authFilePath()), tooLong);
    EXPECT_EQ(home_.entries(), std::vector<std::string>{".http_auth"});
}

TEST_F(AuthFile, ALinkedFileIsRewrittenBehindItsLink)
{
    std::string real = home_ / "real_auth";
    writeText(real, "a:b:c\n");
    ASSERT_EQ(symlink(real.c_str(), authFilePath().c_str()), 0);
    HTTP::authorize("user", "pw", "Staff", "srv");
    struct stat st;
    ASSERT_EQ(lstat(authFilePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readText(real), "a:b:c\nsrv:Staff:" + kUserPw + "\n");
    EXPECT_EQ(fileMode(real), 0600);
}

// A link to a file not made yet: the file is made where the link points.
TEST_F(AuthFile, ADanglingLinkGetsItsTarget)
{
    std::string real = home_ / "later_auth";
    ASSERT_EQ(symlink(real.c_str(), authFilePath().c_str()), 0);
    HTTP::authorize("user", "pw", "Staff", "srv");
    struct stat st;
    ASSERT_EQ(lstat(authFilePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readText(real), "srv:Staff:" + kUserPw + "\n");
    EXPECT_EQ(fileMode(real), 0600);
}

TEST_F(AuthFile, AFailedRewriteLeavesTheOldFileWhole)
{
    std::string old = "srv:Staff:OLD\nother:R:" + std::string(5000, 'k') + "\n";
    writeText(authFilePath(), old);
    chmod(authFilePath().c_str(), 0600);

    // In a child whose files may not grow beyond 1 KiB, as on a full disk.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        set_error_handler([](const char*) {});
        HTTP::authorize("user", "pw", nullptr, nullptr);
        _exit(HTTP::addAuthFileEntry("srv", "Staff") == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readText(authFilePath()), old);
    EXPECT_EQ(home_.entries(), std::vector<std::string>{".http_auth"});
}

// A line is stored only when the lookup can read it back: one beyond
// 1,023 characters is refused and the file left as it was, so that it
// neither hides nor blocks the entries stored after it.
TEST_F(AuthFile, AnEntryTooLongToBeFoundIsNotStored)
{
    const std::string before = "other:R:X\n";
    writeText(authFilePath(), before);
    const std::string longPassword(757, 'p'); // "u:" and these: 1,012 characters of base64
    char* coded = encode_base64(("u:" + longPassword).c_str());
    ASSERT_NE(coded, nullptr);
    const std::string longCredential = coded;
    std::free(coded);
    ASSERT_EQ(longCredential.size(), 1012u);
    const std::string refused = "auth file entry for srvxy longer than 1023 characters";

    // "srvxy:Staff:" and the credential: 1,024 characters, by either call.
    ErrorRecorder rec;
    HTTP::authorize("u", longPassword.c_str());
    EXPECT_EQ(HTTP::addAuthFileEntry("srvxy", "Staff"), 1);
    HTTP::authorize("u", longPassword.c_str(), "Staff", "srvxy");
    EXPECT_EQ(rec.messages(), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(readText(authFilePath()), before);

    // 1,023 characters, the longest line read, and a later entry.
    EXPECT_EQ(HTTP::addAuthFileEntry("srvx", "Staff"), 0);
    HTTP::authorize("user", "pw", "Staff", "srv");
    EXPECT_EQ(readText(authFilePath()),
        before + "srvx:Staff:" + longCredential + "\nsrv:Staff:" + kUserPw + "\n");
    EXPECT_EQ(rec.messages().size(), 2u);

    HTTP::authorize(nullptr, nullptr);
    EXPECT_EQ(HTTP::findAuthFileEntry("srvx", "Staff"), 0);
    EXPECT_EQ(HTTP::findAuthFileEntry("srv", "Staff"), 0);
}

TEST_F(AuthFile, EntriesThatWouldBreakTheLineFormatAreRefused)
{
    ErrorRecorder rec;
    HTTP::authorize("user", "pw");
    EXPECT_EQ(HTTP::addAuthFileEntry("srv", "a:b"), 1);
    EXPECT_EQ(HTTP::addAuthFileEntry("srv", "a\nb"), 1);
    EXPECT_EQ(HTTP::addAuthFileEntry("srv", "Staff"), 0);
    EXPECT_EQ(rec.messages().size(), 2u);
    EXPECT_EQ(readText(authFilePath()), "srv:Staff:" + kUserPw + "\n");
}

} // namespace
