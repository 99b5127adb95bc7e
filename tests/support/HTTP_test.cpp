// The HTTP client against scripted servers on 127.0.0.1: redirects, proxy
// choice, POST, connection failures, trace texts and the body readers.
#include "HTTP.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "httpTestFixture.h"
#include "support_test_helpers.h"
#include "util.h"

namespace {

using Redirect = HttpTest;

// Builds a 302 reply whose Location header names url. The blank line ends the header and no body
// follows, so the redirect is all the client gets.
std::string redirectTo(const std::string& url)
{
    return "HTTP/1.0 302 Found\nLocation: " + url + "\n\n";
}

TEST_F(Redirect, FollowedToTheNewUrlOnTheSameAndAnotherServer)
{
    // The second server only answers, so it can be built with its script at once; its address is
    // known before the first server's script needs it.
    LoopbackServer second({LoopbackServer::Step{okReply("there\n"), true}});
    // Built empty and scripted afterwards, because its own first redirect names its own address,
    // which is known only once the object exists.
    LoopbackServer first;
    // Two hops: the first goes back to the same server under a new path, the second to another
    // server, so both kinds of redirect target are exercised in one get.
    first.script({LoopbackServer::Step{redirectTo("http://" + first.address() + "/new"), true},
        LoopbackServer::Step{redirectTo("http://" + second.address() + "/last"), true}});

    ErrorRecorder rec;
    HTTP http;
    int nlines = 0;
    // The last argument is the free flag; with 1 the text stays with http, as the ownership test
    // at the end of the file contrasts with 0.
    char* text = http.get(("http://" + first.address() + "/old").c_str(), nlines, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "there\n");
    // nlines counts the lines that end with a line feed: "there\n" gives 1.
    EXPECT_EQ(nlines, 1);
    EXPECT_TRUE(rec.messages().empty());
    // Both requests on the first server are plain GETs by path, in the order of the hops.
    EXPECT_EQ(first.requests(), (std::vector<std::string>{getRequest("/old"), getRequest("/new")}));
    EXPECT_EQ(second.requests(), std::vector<std::string>{getRequest("/last")});
}

TEST_F(Redirect, FiveAreFollowedTheSixthIsRefused)
{
    // 5 is the most redirects the client follows and 6 the first count it refuses; each run gets
    // its own server and loop URL.
    for (int redirects : {5, 6}) {
        LoopbackServer server;
        std::string loop = "http://" + server.address() + "/loop";
        // redirects copies of one step, each sending the client back to the same loop URL.
        std::vector<LoopbackServer::Step> script(
            static_cast<size_t>(redirects), LoopbackServer::Step{redirectTo(loop), true});
        // Only the run with 5 gets a final 200 reply; with 6 the client must stop before making a
        // seventh request, so none is scripted.
        if (redirects == 5)
            script.push_back(LoopbackServer::Step{okReply("end\n"), true});
        server.script(script);

        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        char* text = http.get(loop.c_str(), nlines, 1);
        if (redirects == 5) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, "end\n");
            EXPECT_TRUE(rec.messages().empty());
            // Five redirects plus the request that gets the reply: 6 requests.
            EXPECT_EQ(server.requests().size(), 6u);
        } else {
            EXPECT_EQ(text, nullptr);
            // A refused get gives nlines -1 as well as a null text.
            EXPECT_EQ(nlines, -1);
            EXPECT_EQ(rec.messages(),
                std::vector<std::string>{"too many redirects, stopped at: " + loop});
            // Also 6 requests: the sixth redirect is received and then refused without another
            // request.
            EXPECT_EQ(server.requests().size(), 6u);
        }
    }
}

using Proxy = HttpTest;

// One row of the environment table: the two variables, the host being fetched, and the proxy host
// and port the client should choose; "" and -1 mean a direct connection.
struct ProxyCase {
    const char* proxy; // http_proxy, null: unset
    const char* noproxy; // http_noproxy, null: unset
    const char* host;
    const char* expectHost;
    int expectPort;
};

TEST_F(Proxy, ChoiceFromTheEnvironment)
{
    const ProxyCase cases[] = {
        {nullptr, nullptr, "cat.dmz", "", -1},
        {"http://proxy:3128", nullptr, "cat.dmz", "proxy", 3128},
        {"http://proxy:3128/", nullptr, "cat.dmz", "proxy", 3128},
        {"http://proxy", nullptr, "cat.dmz", "proxy", 80},
        {"http://proxy/", nullptr, "cat.dmz", "proxy", 80},
        {"proxy:3128", nullptr, "cat.dmz", "", -1},
        {"HTTP://proxy:3128", nullptr, "cat.dmz", "", -1},
        {"http://proxy:3128", "lan, dmz", "cat.dmz", "", -1},
        {"http://proxy:3128", "lan, dmz", "cat.lan", "", -1},
        {"http://proxy:3128", "lan,dmz", "cat.dmz", "", -1},
        {"http://proxy:3128", "lan, dmz", "dmz", "proxy", 3128},
        {"http://proxy:3128", "lan, dmz", "a.b.lan", "proxy", 3128},
        {"http://proxy:3128", "lan, dmz", "cat.DMZ", "proxy", 3128},
        {"http://proxy:3128", "dm", "cat.dmz", "proxy", 3128},
        {"http://proxy:3128", "", "cat.dmz", "proxy", 3128},
        // Empty words name no domain, not even that of a host ending in a dot.
        {"http://proxy:3128", "lan, ,dmz", "cat.", "proxy", 3128},
        {"http://proxy:3128", ",lan,,", "cat.", "proxy", 3128},
        {"http://proxy:3128", "lan, ,dmz", "cat.dmz", "", -1},
    };
    for (const ProxyCase& c : cases) {
        // Labels a failure with its row, writing (unset) for a null variable.
        SCOPED_TRACE(std::string(c.proxy ? c.proxy : "(unset)") + " / "
            + (c.noproxy ? c.noproxy : "(unset)") + " / " + c.host);
        // Both variables are set or cleared in every row, so no value from the row before reaches
        // this one.
        if (c.proxy != nullptr)
            setenv("http_proxy", c.proxy, 1);
        else
            unsetenv("http_proxy");
        if (c.noproxy != nullptr)
            setenv("http_noproxy", c.noproxy, 1);
        else
            unsetenv("http_noproxy");
        // A fresh client per row, so no choice made for an earlier row remains in it.
        HTTP http;
        http.checkProxy(c.host);
        EXPECT_STREQ(http.proxyHost(), c.expectHost);
        EXPECT_EQ(http.proxyPort(), c.expectPort);
    }
}

TEST_F(Proxy, TheWholeUrlGoesToTheProxy)
{
    // One reply for each of the two gets below.
    LoopbackServer proxy(LoopbackServer::replies({okReply("one\n"), okReply("two\n")}));
    // The proxy URL names the loopback server, so every request reaches it whatever host the URL
    // names; cat.dmz is never looked up directly.
    setenv("http_proxy", ("http://" + proxy.address()).c_str(), 1);

    HTTP http;
    int nlines = 0;
    ASSERT_NE(http.get("http://cat.dmz/cgi?a=1", nlines, 1), nullptr);
    // hostname and port still report the target of the URL, not the proxy; 80 when the URL gives
    // no port.
    EXPECT_STREQ(http.hostname(), "cat.dmz");
    EXPECT_EQ(http.port(), 80);
    ASSERT_NE(http.get("http://cat.dmz:8080/x y", nlines, 1), nullptr);
    EXPECT_EQ(http.port(), 8080);
    // Through a proxy the request line carries the whole URL, and the blank in "x y" goes as %20.
    EXPECT_EQ(proxy.requests(),
        (std::vector<std::string>{
            getRequest("http://cat.dmz/cgi?a=1"), getRequest("http://cat.dmz:8080/x%20y")}));
}

TEST_F(Proxy, ADomainOfHttpNoproxyGoesDirect)
{
    LoopbackServer server(LoopbackServer::replies({okReply("direct\n")}));
    // The proxy names a loopback port that the connection test below expects to be refused, so
    // getting the reply shows the proxy was not used.
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(closedLoopbackPort())).c_str(), 1);
    setenv("http_noproxy", "lan 0.0.1", 1); // the domain of host 127.0.0.1

    HTTP http;
    int nlines = 0;
    char* text = http.get(("http://" + server.address() + "/x").c_str(), nlines, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "direct\n");
    EXPECT_EQ(server.requests(), std::vector<std::string>{getRequest("/x")});
}

using Post = HttpTest;

// The exact bytes expected for a POST: an HTTP/1.0 request line, a text/plain type, the body's
// length in bytes, a blank line and the body with no line feed after it.
std::string postRequest(const std::string& target, const std::string& body)
{
    return "POST " + target + " HTTP/1.0\nContent-type: text/plain\nContent-length: "
        + std::to_string(body.size()) + "\n\n" + body;
}

TEST_F(Post, ExactBytesAndTheReplyCopied)
{
    std::string big(5000, 'q'); // beyond any fixed request buffer
    // The second reply holds a zero byte; the explicit length 7 keeps all of "bin\0ary" in the
    // std::string.
    LoopbackServer server(
        LoopbackServer::replies({okReply("first\n"), okReply(std::string("bin\0ary", 7))}));
    std::string url = "http://" + server.address() + "/cgi-bin/q";

    HTTP http;
    std::ostringstream out1;
    // post gives 0 on success and writes the reply body to the stream.
    EXPECT_EQ(http.post(url.c_str(), "a=1\nb=2", out1), 0);
    EXPECT_EQ(out1.str(), "first\n");
    std::ostringstream out2;
    EXPECT_EQ(http.post(url.c_str(), big.c_str(), out2), 0);
    // All seven bytes arrive, zero byte included, so the reply is copied by count and not as a C
    // string.
    EXPECT_EQ(out2.str(), std::string("bin\0ary", 7));
    EXPECT_EQ(server.requests(),
        (std::vector<std::string>{
            postRequest("/cgi-bin/q", "a=1\nb=2"), postRequest("/cgi-bin/q", big)}));
}

TEST_F(Post, ThroughAProxyBlanksInTheUrlGoAsPercent20)
{
    LoopbackServer proxy(LoopbackServer::replies({okReply("ok\n")}));
    setenv("http_proxy", ("http://" + proxy.address()).c_str(), 1);

    HTTP http;
    std::ostringstream out;
    // The blanks in the path are what must be encoded; the proxy sees the whole URL with %20 for
    // each.
    EXPECT_EQ(http.post("http://cat.dmz/q a b", "x=1", out), 0);
    EXPECT_EQ(out.str(), "ok\n");
    EXPECT_EQ(
        proxy.requests(), std::vector<std::string>{postRequest("http://cat.dmz/q%20a%20b", "x=1")});
}

TEST_F(Post, ARedirectPostsTheSameDataAndOnlyToHttp)
{
    LoopbackServer server;
    // The first POST to /a is redirected to /b on the same server, which answers; the second POST
    // to /a is redirected to a file: URL.
    server.script({LoopbackServer::Step{redirectTo("http://" + server.address() + "/b"), true},
        LoopbackServer::Step{okReply("ok\n"), true},
        LoopbackServer::Step{redirectTo("file:/etc/passwd"), true}});
    std::string url = "http://" + server.address() + "/a";

    ErrorRecorder rec;
    HTTP http;
    std::ostringstream out;
    EXPECT_EQ(http.post(url.c_str(), "x=1", out), 0);
    EXPECT_EQ(out.str(), "ok\n");
    // The overload without a stream; it gives 1 because the redirect target is not an http URL.
    EXPECT_EQ(http.post(url.c_str(), "x=2"), 1);
    EXPECT_EQ(rec.messages(),
        std::vector<std::string>{"redirect refused, not an http URL: file:/etc/passwd"});
    // The followed redirect posts the same x=1 to /b, and the refused one makes no request: three
    // in all.
    EXPECT_EQ(server.requests(),
        (std::vector<std::string>{
            postRequest("/a", "x=1"), postRequest("/b", "x=1"), postRequest("/a", "x=2")}));
}

TEST_F(Post, OnlyHttpUrlsWithoutControlCharacters)
{
    ErrorRecorder rec;
    HTTP http;
    // A URL that is not http is refused with a message that does not repeat it.
    EXPECT_EQ(http.post("file:/tmp/x", "a"), 1);
    // A line feed in the URL would start a new header line in the request; it is refused and shown
    // as %0A in the message.
    EXPECT_EQ(http.post("http://127.0.0.1:1/a\nX-Injected: 1", "a"), 1);
    // A host with no path after it is refused as a bad format.
    EXPECT_EQ(http.post("http://127.0.0.1", "a"), 1);
    EXPECT_EQ(rec.messages(),
        (std::vector<std::string>{"Invalid URL for HTTP POST method",
            "control character in URL: http://127.0.0.1:1/a%0AX-Injected: 1",
            "bad URL format: http://127.0.0.1"}));
}

using Connection = HttpTest;

TEST_F(Connection, RefusedPortIsReported)
{
    // A loopback port the test expects to refuse connections.
    int port = closedLoopbackPort();
    ErrorRecorder rec;
    HTTP http;
    int nlines = 0;
    EXPECT_EQ(
        http.get(("http://127.0.0.1:" + std::to_string(port) + "/x").c_str(), nlines, 1), nullptr);
    EXPECT_EQ(nlines, -1);
    EXPECT_EQ(rec.messages(),
        std::vector<std::string>{
            "Can't connect to HTTP server 127.0.0.1: " + std::string(std::strerror(ECONNREFUSED))});
    // last_error_code keeps the errno of the failed connect.
    EXPECT_EQ(last_error_code(), ECONNREFUSED);
}

TEST_F(Connection, ServerThatClosesBeforeReadingIsAFailureNotACrash)
{
    // A single step with no reply text; per the test name the server closes before reading the
    // request.
    LoopbackServer server({LoopbackServer::Step{"", false}});
    ErrorRecorder rec;
    HTTP http;
    int nlines = 0;
    EXPECT_EQ(http.get(("http://" + server.address() + "/x").c_str(), nlines, 1), nullptr);
    EXPECT_EQ(nlines, -1);
    ASSERT_EQ(rec.messages().size(), 1u);
    const std::string& m = rec.messages()[0];
    // Which message comes depends on where the client notices the close: at contact, at reading,
    // or after part of a header. Any one of the three passes, but exactly one must be reported.
    // The first form holds a line feed after the address.
    EXPECT_TRUE(m.rfind("could not contact http server on " + server.address() + "\n: ", 0) == 0
        || m.rfind("can't read reply from HTTP server 127.0.0.1: ", 0) == 0
        || m == "incomplete reply header from HTTP server 127.0.0.1")
        << m;
}

TEST_F(Connection, WritingToAResetConnectionIsAnErrorNotSigpipe)
{
    LoopbackServer server({LoopbackServer::Step{"", false}});
    HTTP http;
    // open only connects; 0 means the connection was made.
    ASSERT_EQ(http.open("127.0.0.1", server.port()), 0);
    server.requests(); // the server has reset the connection
    const char data[] = "GET / HTTP/1.0\n\n";
    int last = 0;
    // Three writes: after a reset the first write can still be taken by the kernel, and a later
    // one fails, so only the result of the last is checked.
    for (int i = 0; i < 3; ++i)
        last = http.writen(data, sizeof data - 1);
    EXPECT_EQ(last, -1);
    // The failure must be -1 with errno EPIPE, with the process still running.
    EXPECT_EQ(errno, EPIPE);
}

// A listener on 127.0.0.1 that takes no more connections: its queue is
// filled with connections never accepted, until one stays pending.
class FullListener {
public:
    FullListener()
    {
        // SOCK_CLOEXEC keeps the socket out of any child process.
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A zero-filled address has port 0, so bind lets the kernel choose a free port;
        // getsockname reads it back into addr.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Any failure returns with full_ false and port_ 0, which makes the test skip.
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0
            || listen(listener_, 0) != 0
            || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        // At most 16 fillers. Each is nonblocking, so connect returns at once and its result is
        // judged by poll instead.
        for (int i = 0; i < 16 && !full_; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            fillers_.push_back(fd);
            connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
            // A connect that completes makes the socket writable; poll giving 0 after 500 ms means
            // this one stays pending, so the queue is full and the loop stops.
            pollfd p = {fd, POLLOUT, 0};
            full_ = poll(&p, 1, 500) == 0;
        }
    }
    // Closing the fillers and the listener releases the port and every pending connection.
    ~FullListener()
    {
        for (int fd : fillers_)
            close(fd);
        close(listener_);
    }
    bool full() const { return full_; }
    int port() const { return port_; }

private:
    // -1 until socket succeeds.
    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    // Every filler is kept open, pending or connected, so the queue stays full until destruction.
    std::vector<int> fillers_;
};

TEST_F(Connection, ConnectGivesUpAfterTheTimeOut)
{
    FullListener server;
    if (!server.full())
        GTEST_SKIP() << "connections to a full listener are not left pending here";
    // The time-out is set on the class, so it is put back to 0 right after the open to keep 300 ms
    // from reaching later tests.
    HTTP::timeout(300);
    ErrorRecorder rec;
    HTTP http;
    // open gives 1 on failure; here the message carries ETIMEDOUT.
    EXPECT_EQ(http.open("127.0.0.1", server.port()), 1);
    HTTP::timeout(0);
    EXPECT_EQ(rec.messages(),
        std::vector<std::string>{
            "Can't connect to HTTP server 127.0.0.1: " + std::string(std::strerror(ETIMEDOUT))});
}

TEST_F(Connection, UrlsBeyondTheLimitsAreRefusedNotCut)
{
    ErrorRecorder rec;
    HTTP http;
    // A 1001-byte path alone passes the limit.
    std::string longPath = "http://127.0.0.1:1/" + std::string(1001, 'p');
    // A short path with a 1010-byte query: the whole URL is over the limit too.
    std::string longUrl = "http://127.0.0.1:1/?" + std::string(1010, 'q');
    // 19 bytes of prefix and 400 blanks are 419 bytes, but each blank grows to %20, giving 19 +
    // 1200 = 1219 bytes, so the encoded length is what counts.
    std::string manyBlanks = "http://127.0.0.1:1/" + std::string(400, ' ');
    for (const std::string& url : {longPath, longUrl, manyBlanks}) {
        // messages() gives a reference the test can clear, so each URL is checked against its own
        // single message.
        rec.messages().clear();
        // The one-argument get gives 1 on failure; the message must hold the whole URL, not a cut
        // one.
        EXPECT_EQ(http.get(url.c_str()), 1);
        EXPECT_EQ(rec.messages(), std::vector<std::string>{"URL too long: " + url});
    }
}

TEST_F(Connection, TraceTextsAndOneAddressLookupPerServer)
{
    // The first reply tells its length and the second does not, so only the first fetch writes a
    // "total length" line.
    LoopbackServer server(
        LoopbackServer::replies({"HTTP/1.0 200 OK\nContent-Length: 3\n\nab\n", okReply("cd\n")}));
    TextStream trace;
    ASSERT_NE(trace.stream(), nullptr);
    HTTP http;
    // Progress texts go to the trace stream from here on.
    http.feedback(trace.stream());
    int nlines = 0;
    std::string url = "http://" + server.address() + "/a";
    ASSERT_NE(http.get(url.c_str(), nlines, 1), nullptr);
    ASSERT_NE(http.get(url.c_str(), nlines, 1), nullptr);
    const std::string got = trace.text();

    const std::string a = server.address();
    // The second fetch of the same server writes no "opening connection" line; "done" counts lines
    // ending with a line feed, 1 for "ab\n" and "cd\n".
    EXPECT_EQ(got,
        "url: http://" + a
            + "/a\n"
              "opening connection to "
            + a
            + "...\n"
              "sending request to 127.0.0.1...\n"
              "waiting for result from 127.0.0.1...\n"
              "total length: 3 bytes\n"
              "read 3 bytes from 127.0.0.1\n"
              "done: read 1 lines from 127.0.0.1\n"
              "url: http://"
            + a
            + "/a\n"
              "sending request to 127.0.0.1...\n"
              "waiting for result from 127.0.0.1...\n"
              "read 3 bytes from 127.0.0.1\n"
              "done: read 1 lines from 127.0.0.1\n");
}

TEST_F(Connection, UserAgentSetting)
{
    LoopbackServer server(LoopbackServer::replies({okReply(""), okReply("")}));
    std::string url = "http://" + server.address() + "/";
    HTTP http;
    // The agent is set on the class; nullptr clears it, so the second request has no User-Agent
    // line.
    HTTP::userAgent("quiran-test/2");
    EXPECT_EQ(http.get(url.c_str()), 0);
    HTTP::userAgent(nullptr);
    EXPECT_EQ(http.get(url.c_str()), 0);
    // With an agent set, a User-Agent line goes between the request line and the blank line.
    EXPECT_EQ(server.requests(),
        (std::vector<std::string>{
            "GET / HTTP/1.0\nUser-Agent: quiran-test/2\n\n", getRequest("/")}));
}

using Body = HttpTest;

TEST_F(Body, BareGetLeavesTheBodyOnTheConnection)
{
    // 24 bytes with a zero byte among them, kept whole by the explicit length.
    std::string body("line one\nrest\0with zero\n", 24);
    LoopbackServer server(LoopbackServer::replies({okReply(body, "image/x-fits")}));
    HTTP http;
    // This get reads only the header and gives 0; the body stays on the connection for readline
    // and copy.
    ASSERT_EQ(http.get(("http://" + server.address() + "/img").c_str()), 0);
    EXPECT_STREQ(http.contentType(), "image/x-fits");
    char line[64];
    // readline gives the length of the line with its line feed: "line one\n" is 9.
    EXPECT_EQ(http.readline(line, sizeof line), 9);
    EXPECT_STREQ(line, "line one\n");
    std::ostringstream rest;
    EXPECT_EQ(http.copy(rest), 0);
    // copy passes on the other 15 of the 24 bytes, zero byte included.
    EXPECT_EQ(rest.str(), body.substr(9));
}

// The stream copy takes a body as the text reader does: to the end of the
// connection without a length, whole with one, and a failure when it is
// cut short or over the limit.
TEST_F(Body, TheStreamCopyChecksTheLengthAndTheLimit)
{
    // With no length the body runs to the close. A length of 1000 with 5 bytes sent fails after
    // those 5 are copied. A limit of 4 with a 5-byte body fails with nothing copied.
    const struct {
        const char* name;
        std::string reply;
        long limit; // -1: the build's
        int result;
        std::string copied;
        std::vector<std::string> messages;
    } cases[] = {
        {"no length", "HTTP/1.0 200 OK\n\nab\ncd", -1, 0, "ab\ncd", {}},
        {"whole", "HTTP/1.0 200 OK\nContent-Length: 5\n\nab\ncd", -1, 0, "ab\ncd", {}},
        {"cut short", "HTTP/1.0 200 OK\nContent-Length: 1000\n\nab\ncd", -1, 1, "ab\ncd",
            {"reply body cut short from HTTP server 127.0.0.1: 5 of 1000 bytes"}},
        {"over the limit", "HTTP/1.0 200 OK\n\nab\ncd", 4, 1, "",
            {"reply body over 4 bytes from HTTP server 127.0.0.1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(LoopbackServer::replies({c.reply}));
        // The limit is set on the class; it goes back to -1 at the end of each row.
        HTTP::bodyLimit(c.limit);
        ErrorRecorder rec;
        HTTP http;
        std::ostringstream out;
        // The stream overload gives 0 or 1 and writes the body to out.
        EXPECT_EQ(http.get(server.url("/img").c_str(), out), c.result);
        EXPECT_EQ(out.str(), c.copied);
        EXPECT_EQ(rec.messages(), c.messages);
        HTTP::bodyLimit(-1);
    }
}

// The length is a 64-bit count: one beyond the limit is refused before
// the body is read, one within it that the body does not reach is a body
// cut short. A length that is no count, or two that disagree, leave the
// end of the body unknown and refuse the reply.
TEST_F(Body, TheTextReaderTakesTheLengthWholeOrRefusesTheReply)
{
    // 34 bytes: 6 + 6 + 11 + 11.
    const std::string body = "id\tra\n--\t--\n1\t10:00:00\n2\t10:00:01\n";
    const long kBig = 1L << 33; // 8 GiB: every length below is within it
    // Two lines of 34 differing in case, blanks and a carriage return agree. 3000000000 is past
    // the int maximum 2147483647 and 4294967377 past 2^32 (wrapped to 32 bits it would be 81), yet
    // both are reported whole as cut short. Eleven digits are over the build's limit of
    // 1073741824; 23 digits overflow 64 bits and count as over the 8589934592 limit. A control
    // character in the value appears as %1B.
    const struct {
        const char* name;
        std::string lengthLines;
        long limit; // -1: the build's
        const char* text; // null: refused
        std::string message;
    } cases[] = {
        {"length of the body", "Content-Length: 34\n", -1,
            "id\tra\n--\t--\n1\t10:00:00\n2\t10:00:01\n", ""},
        {"same length twice", "Content-Length: 34\ncontent-length:  34 \r\n", -1,
            "id\tra\n--\t--\n1\t10:00:00\n2\t10:00:01\n", ""},
        {"beyond an int, over the limit", "Content-Length: 3000000000\n", 4096, nullptr,
            "reply body over 4096 bytes from HTTP server 127.0.0.1"},
        {"beyond an int, within the limit", "Content-Length: 3000000000\n", kBig, nullptr,
            "reply body cut short from HTTP server 127.0.0.1: 34 of 3000000000 bytes"},
        {"beyond 32 bits", "Content-Length: 4294967377\n", kBig, nullptr,
            "reply body cut short from HTTP server 127.0.0.1: 34 of 4294967377 bytes"},
        {"eleven digits", "Content-Length: 99999999999\n", -1, nullptr,
            "reply body over 1073741824 bytes from HTTP server 127.0.0.1"},
        {"beyond 64 bits", "Content-Length: 99999999999999999999999\n", kBig, nullptr,
            "reply body over 8589934592 bytes from HTTP server 127.0.0.1"},
        {"longer than the body", "Content-Length: 1000\n", -1, nullptr,
            "reply body cut short from HTTP server 127.0.0.1: 34 of 1000 bytes"},
        {"two that disagree", "Content-Length: 1000\nContent-Length: 10\n", -1, nullptr,
            "malformed reply header from HTTP server 127.0.0.1: Content-Length lines disagree: "
            "1000 and 10"},
        {"digits and letters", "Content-Length: 12abc\n", -1, nullptr,
            "malformed reply header from HTTP server 127.0.0.1: Content-Length is no length: "
            "12abc"},
        {"control characters", "Content-Length: 1\x1b[2J\n", -1, nullptr,
            "malformed reply header from HTTP server 127.0.0.1: Content-Length is no length: "
            "1%1B[2J"},
        {"negative", "Content-Length: -5\n", -1, nullptr,
            "malformed reply header from HTTP server 127.0.0.1: Content-Length is no length: -5"},
        {"empty", "Content-Length:\n", -1, nullptr,
            "malformed reply header from HTTP server 127.0.0.1: Content-Length is no length: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(
            LoopbackServer::replies({"HTTP/1.0 200 OK\n" + c.lengthLines + "\n" + body}));
        // The limit is put back right after the get, before any ASSERT can leave the test with it
        // still set.
        HTTP::bodyLimit(c.limit);
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        char* text = http.get(server.url("/cat").c_str(), nlines, 1);
        HTTP::bodyLimit(-1);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(nlines, -1);
            EXPECT_EQ(rec.messages(), std::vector<std::string>{c.message});
        } else {
            // On failure the last recorded message is printed.
            ASSERT_NE(text, nullptr) << rec.last();
            EXPECT_STREQ(text, c.text);
            EXPECT_TRUE(rec.messages().empty());
        }
    }
}

// A line the client takes a value from is read whole or not at all: one
// longer than the line buffer (1,023 bytes with its line feed) refuses the
// reply instead of giving the value of its first part. A line the client
// does not read may be any length.
TEST_F(Body, ALineTheClientReadsMustFitWhole)
{
    // 23 bytes: 6 + 6 + 11.
    const std::string body = "id\tra\n--\t--\n1\t10:00:00\n";
    const std::string fits(1022 - 14, 't'); // "Content-type: " and these: 1,022 bytes
    // One byte more than fits: 1,023 bytes before the line feed, 1,024 with it.
    const std::string over = fits + "u";
    const std::string malformed = "malformed reply header from HTTP server 127.0.0.1: ";
    // The Content-Length rows give 1100 zeros and then 23, the body's true length, so the value
    // read whole would be right; the line is refused for its size alone. The message names the
    // header in its usual spelling whatever case the reply uses, and "status" for an overlong
    // status line.
    const struct {
        const char* name;
        std::string header; // after the status line
        std::string statusLine;
        const char* message; // null: the body is taken
    } cases[] = {
        {"Content-Length", "Content-Length: " + std::string(1100, '0') + "23\n", "",
            "Content-Length"},
        {"Content-type", "Content-type: " + over + "\n", "", "Content-type"},
        {"Content-Encoding", "Content-Encoding: " + over + "\n", "", "Content-Encoding"},
        {"Transfer-Encoding", "Transfer-Encoding: " + over + "\n", "", "Transfer-Encoding"},
        {"Location", "Location: http://127.0.0.1:1/" + over + "\n", "", "Location"},
        {"a Basic challenge", "WWW-Authenticate: Basic realm=\"" + over + "\"\n", "",
            "WWW-Authenticate"},
        {"in any letter case", "content-LENGTH: " + std::string(1100, '0') + "23\n", "",
            "Content-Length"},
        {"the status line", "", "HTTP/1.0 200 " + over + over + "\n", "status"},
        {"a line that fits exactly", "Content-type: " + fits + "\n", "", nullptr},
        {"a line that is not read", "X-Pad: " + over + "\n", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string status = c.statusLine.empty() ? "HTTP/1.0 200 OK\n" : c.statusLine;
        LoopbackServer server(LoopbackServer::replies({status + c.header + "\n" + body}));
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        char* text = http.get(server.url("/cat").c_str(), nlines, 1);
        if (c.message != nullptr) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(nlines, -1);
            EXPECT_EQ(rec.messages(),
                std::vector<std::string>{malformed + c.message + " line over 1023 bytes"});
            // A refused length line leaves no partial value behind: contentLength stays 0.
            EXPECT_EQ(http.contentLength(), 0);
        } else {
            ASSERT_NE(text, nullptr) << rec.last();
            // The whole 23-byte body comes back when the long line fits or is not read.
            EXPECT_EQ(text, body);
            EXPECT_TRUE(rec.messages().empty());
        }
    }
}

// An HTTP/1.0 client knows no transfer coding but identity: a chunked body
// taken as it comes would put its framing among the rows. A body that goes
// on past its length is as wrong as one cut short. Both readers, the text
// and the stream copy, refuse them.
TEST_F(Body, FramingOtherThanTheLengthIsRefusedByBothReaders)
{
    const std::string table = "id\tra\n--\t--\n1\t10:00:00\n";
    const std::string chunked = "17\r\n" + table + "\r\n0\r\n\r\n"; // 0x17: 23 bytes
    // 23 bytes of table, told with a CRLF line ending like the rest of these replies.
    const std::string length = "Content-Length: " + std::to_string(table.size()) + "\r\n";
    const struct {
        const char* name;
        std::string reply;
        const char* message; // null: the table is taken
        // A bound, not an exact value, when the reply is refused: the copy may pass on any prefix
        // of it.
        std::string copied; // the most the stream copy may pass on before it stops
    } cases[] = {
        {"chunked", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n" + length + "\r\n" + chunked,
            "unsupported transfer encoding from HTTP server 127.0.0.1: chunked", ""},
        {"chunked after gzip",
            "HTTP/1.0 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunked,
            "unsupported transfer encoding from HTTP server 127.0.0.1: gzip, chunked", ""},
        {"identity", "HTTP/1.0 200 OK\r\nTransfer-Encoding: IDENTITY\r\n" + length + "\r\n" + table,
            nullptr, table},
        {"identity up to a zero byte",
            "HTTP/1.0 200 OK\r\nTransfer-Encoding: identity" + std::string(1, '\0')
                + "chunked\r\n\r\n" + chunked,
            "unsupported transfer encoding from HTTP server 127.0.0.1: identity%00chunked", ""},
        {"a length of 0 before a whole table",
            "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n" + table,
            "malformed reply from HTTP server 127.0.0.1: body longer than its Content-Length of 0 "
            "bytes",
            ""},
        {"one byte over the length", "HTTP/1.0 200 OK\r\nContent-Length: 22\r\n\r\n" + table,
            "malformed reply from HTTP server 127.0.0.1: body longer than its Content-Length of 22 "
            "bytes",
            table.substr(0, 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LoopbackServer server(LoopbackServer::replies({c.reply}));
            ErrorRecorder rec;
            HTTP http;
            int nlines = 0;
            char* text = http.get(server.url("/cat").c_str(), nlines, 1);
            if (c.message != nullptr) {
                EXPECT_EQ(text, nullptr);
                EXPECT_EQ(rec.messages(), std::vector<std::string>{c.message});
            } else {
                ASSERT_NE(text, nullptr) << rec.last();
                EXPECT_EQ(text, table);
            }
        }
        LoopbackServer server(LoopbackServer::replies({c.reply}));
        ErrorRecorder rec;
        HTTP http;
        std::ostringstream out;
        EXPECT_EQ(http.get(server.url("/img").c_str(), out), c.message != nullptr ? 1 : 0);
        // compare gives 0 only when out is a prefix of copied, no longer than it.
        if (c.message != nullptr)
            EXPECT_EQ(c.copied.compare(0, out.str().size(), out.str()), 0) << out.str();
        else
            EXPECT_EQ(out.str(), c.copied);
        EXPECT_EQ(rec.messages(),
            c.message != nullptr ? std::vector<std::string>{c.message}
                                 : std::vector<std::string>{});
    }
}

// Resident memory of this process, in bytes.
long residentBytes()
{
    long pages = 0;
    long resident = 0;
    // The first two numbers in statm are the total size and the resident set, both counted in
    // pages.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return -1;
    // A read that does not give both numbers makes the result -1.
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    // Pages times the page size gives bytes; -1 passes through.
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

// Room for a told length is taken at once, yet takes memory only as the
// body fills it: a server that tells the whole limit and then sends a few
// bytes and stalls costs next to nothing while the client waits on it.
TEST_F(Body, ALengthTheBodyDoesNotFillTakesNoMemory)
{
    // 1073741824, the limit in the eleven-digit message above.
    const long kTold = 1L << 30; // the build's limit
    // 64 MiB, a sixteenth of the told length, is the most growth allowed.
    const long kMost = 64L << 20;
    // The header tells 1 GiB and the body gives only the six bytes "id\tra\n".
    LoopbackServer server({LoopbackServer::Step{
        "HTTP/1.0 200 OK\nContent-Length: " + std::to_string(kTold) + "\n\nid\tra\n", true, true}});
    // 1.5 s lets the stalled read end with a time-out instead of waiting on the server.
    HTTP::timeout(1500);
    const long before = residentBytes();
    ASSERT_GT(before, 0);
    std::atomic<bool> reading{true};
    std::atomic<long> most{before};
    // Samples resident memory every 20 ms while the get runs and keeps the highest value seen.
    std::thread watcher([&] {
        while (reading) {
            most = std::max(most.load(), residentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ErrorRecorder rec;
    HTTP http;
    int nlines = 0;
    EXPECT_EQ(http.get(server.url("/cat").c_str(), nlines, 1), nullptr);
    // Cleared only after the get returns, and joined before most is read, so the peak covers the
    // whole wait.
    reading = false;
    watcher.join();
    HTTP::timeout(0);
    EXPECT_EQ(rec.messages(),
        std::vector<std::string>{"can't read HTTP server 127.0.0.1: Connection timed out"});
    // The growth over the peak sample must stay under 64 MiB although 1 GiB was told.
    EXPECT_LT(most - before, kMost) << "resident memory grew by " << (most - before) << " bytes";
}

TEST_F(Body, GetNextGivesTheLinesThatEndWithALineFeed)
{
    // "last" has no line feed.
    LoopbackServer server(LoopbackServer::replies({okReply("a\n\nbc\nlast")}));
    HTTP http;
    int nlines = 0;
    ASSERT_NE(http.get(("http://" + server.address() + "/t").c_str(), nlines, 1), nullptr);
    // Only a, the empty line and bc end with a line feed: 3.
    EXPECT_EQ(nlines, 3);
    std::vector<std::string> lines;
    // getNext gives each line without its line feed and null after the last.
    while (const char* l = http.getNext())
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "bc"}));
    // Still null when asked again past the end.
    EXPECT_EQ(http.getNext(), nullptr);
}

TEST_F(Body, TheCallerOwnsTheTextWithFreeFlagZero)
{
    LoopbackServer server(LoopbackServer::replies({okReply("mine\n"), okReply("next\n")}));
    std::string url = "http://" + server.address() + "/t";
    char* kept = nullptr;
    {
        HTTP http;
        int nlines = 0;
        // With free flag 0 the text belongs to the caller.
        kept = http.get(url.c_str(), nlines, 0);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(http.get(url.c_str(), nlines, 1), nullptr); // must not release kept
    }
    // kept is read after http is destroyed, so it outlives the object.
    EXPECT_STREQ(kept, "mine\n");
    // The caller releases the text with delete[].
    delete[] kept;
}

// TEST without a fixture: html_error is called on the class with no client object.
TEST(HtmlError, TagsAndCarriageReturnsAreDropped)
{
    // A tag runs from < to >; a lone > is dropped too ("a > b" gives "a  b"), an unclosed tag
    // drops the rest of the page, and carriage returns go. Even an empty page reports "HTTP error:
    // ".
    struct Case {
        const char* page;
        const char* reported;
    } cases[] = {
        {"<h1>Not Found</h1>\r\nNo such page\n", "HTTP error: Not Found\nNo such page\n"},
        {"a > b <i>c</i>", "HTTP error: a  b c"},
        {"before <unclosed tag", "HTTP error: before "},
        {"", "HTTP error: "},
    };
    for (const Case& c : cases) {
        ErrorRecorder rec;
        std::string page = c.page;
        // &page[0] gives a writable buffer; for the empty page it points at the terminating null.
        // Each page here gives 1.
        EXPECT_EQ(HTTP::html_error(&page[0]), 1);
        EXPECT_EQ(rec.messages(), std::vector<std::string>{c.reported});
    }
}

TEST(HtmlError, FromAStreamTheLastCharacterIsDropped)
{
    ErrorRecorder rec;
    std::istringstream empty("");
    // An empty stream gives 0 and reports nothing.
    EXPECT_EQ(HTTP::html_error(empty), 0);
    EXPECT_TRUE(rec.messages().empty());

    std::istringstream page("<p>Server busy</p>\n");
    // The line feed is the last character and is dropped, leaving "Server busy".
    EXPECT_EQ(HTTP::html_error(page), 1);
    std::istringstream longPage(std::string(3000, 'x'));
    // 3000 characters come back as 2047.
    EXPECT_EQ(HTTP::html_error(longPage), 1);
    EXPECT_EQ(rec.messages(),
        (std::vector<std::string>{
            "HTTP error: Server busy", "HTTP error: " + std::string(2047, 'x')}));
}

} // namespace
