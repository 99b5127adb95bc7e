// Proxies and URLs that carry a password, against a server and a proxy on
// 127.0.0.1: a proxy that cannot be used fails the request, which never
// goes straight to the server instead, and no report or trace text shows a
// password.
#include "HTTP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "httpTestFixture.h"
#include "support_test_helpers.h"

namespace {

// Fails the test when what was said holds any part of the password.
void expectNoPassword(const std::vector<std::string>& messages, const std::string& trace)
{
    for (const char* part : {"Pr0x", "yPass", "Secr", "r3t"}) {
        for (const std::string& m : messages)
            EXPECT_EQ(m.find(part), std::string::npos) << m;
        EXPECT_EQ(trace.find(part), std::string::npos) << trace;
    }
}

LoopbackServer::Handler answering(const std::string& body)
{
    return [body](const std::string&) { return okReply(body); };
}

using ProxySetting = HttpTest;

// Each value is tried by GET and by POST. The refused ones reach neither
// the proxy nor the server; the usable ones reach the proxy only.
TEST_F(ProxySetting, OneThatCannotBeUsedFailsAndNothingIsSent)
{
    LoopbackServer server(answering("direct\n"));
    LoopbackServer proxy(answering("proxied\n"));
    const std::string p = std::to_string(proxy.port());
    const std::string url = server.url("/q");
    const std::string userInfo = "proxy user information not supported in http_proxy: ";
    const std::string badPort = "bad proxy port in http_proxy: ";
    const std::string badHost = "bad proxy host in http_proxy: ";
    const struct {
        std::string value;
        std::string message; // empty: the proxy is used
    } cases[] = {
        {"http://proxyuser:Pr0xyPass@127.0.0.1:" + p,
            userInfo + "http://proxyuser:***@127.0.0.1:" + p},
        {"http://proxyuser:Pr0xyPass@127.0.0.1:" + p + "/",
            userInfo + "http://proxyuser:***@127.0.0.1:" + p + "/"},
        {"http://proxyuser:Pr0x/yPass@127.0.0.1:" + p,
            userInfo + "http://proxyuser:***@127.0.0.1:" + p},
        {"http://proxyuser:Pr0x@yPass@127.0.0.1:" + p,
            userInfo + "http://proxyuser:***@127.0.0.1:" + p},
        {"http://proxyuser:Pr0x:yPass@127.0.0.1", userInfo + "http://proxyuser:***@127.0.0.1"},
        {"http://proxyuser@127.0.0.1:" + p, userInfo + "http://proxyuser@127.0.0.1:" + p},
        {"http://127.0.0.1:0", badPort + "http://127.0.0.1:0"},
        {"http://127.0.0.1:65536", badPort + "http://127.0.0.1:65536"},
        {"http://127.0.0.1:70000", badPort + "http://127.0.0.1:70000"},
        {"http://127.0.0.1:-5", badPort + "http://127.0.0.1:-5"},
        {"http://127.0.0.1:" + std::to_string(4294967296LL + proxy.port()),
            badPort + "http://127.0.0.1:" + std::to_string(4294967296LL + proxy.port())},
        {"http://127.0.0.1:", badPort + "http://127.0.0.1:"},
        {"http://127.0.0.1:" + p + "x/", badPort + "http://127.0.0.1:" + p + "x/"},
        {"http://127.0.0.1:\x1b" + p, badPort + "http://127.0.0.1:%1B" + p},
        {"http://:" + p, badHost + "http://:" + p},
        {"http://127.0.0.1\r\n:" + p, badHost + "http://127.0.0.1%0D%0A:" + p},
        {"http://" + std::string(32, 'h') + ":" + p,
            badHost + "http://" + std::string(32, 'h') + ":" + p},
        {"http://127.0.0.1:" + p, ""},
        {"http://127.0.0.1:0" + p + "/", ""},
    };
    size_t used = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("http_proxy", c.value.c_str(), 1);
        ErrorRecorder rec;
        TextStream trace;
        HTTP http;
        http.feedback(trace.stream());
        int nlines = 0;
        char* text = http.get(url.c_str(), nlines, 1);
        int posted = http.post(url.c_str(), "x=1");
        if (c.message.empty()) {
            ASSERT_NE(text, nullptr) << rec.last();
            EXPECT_STREQ(text, "proxied\n");
            EXPECT_EQ(posted, 0);
            EXPECT_TRUE(rec.messages().empty());
            used += 2;
        } else {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(nlines, -1);
            EXPECT_EQ(posted, 1);
            EXPECT_EQ(rec.messages(), (std::vector<std::string>{c.message, c.message}));
        }
        expectNoPassword(rec.messages(), trace.text());
    }
    EXPECT_TRUE(server.requests().empty());
    const std::vector<std::string> targets = proxy.targets();
    EXPECT_EQ(targets.size(), used);
    for (const std::string& target : targets)
        EXPECT_EQ(target, url);
}

using UserInformation = HttpTest;

// A URL with a user name or password is not taken (neither is sent), and
// every report of such a URL hides the password; so does one of a
// redirect's target.
TEST_F(UserInformation, RefusedAndShownWithoutThePassword)
{
    LoopbackServer server([](const std::string& request) {
        const char* to = request.find("GET /moved-bare") == 0 ? "ftp:mover:Secr3t@127.0.0.1/f"
                                                              : "ftp://mover:Secr3t@127.0.0.1/f";
        return std::string("HTTP/1.0 302 Found\nLocation: ") + to + "\n\n";
    });
    const std::string a = server.address();
    const std::string longPath = "/" + std::string(1100, 'q');
    const struct {
        std::string url;
        std::string message;
    } cases[] = {
        {"http://user:Secr3t@" + a + "/q", "bad URL format: http://user:***@" + a + "/q"},
        {"http://user:Secr3t@127.0.0.1", "bad URL format: http://user:***@127.0.0.1"},
        {"http://user:Se/cr3t@" + a + "/q", "bad URL format: http://user:***@" + a + "/q"},
        {"http://user:Se@cr3t@" + a + "/q", "bad URL format: http://user:***@" + a + "/q"},
        {"http://user:Secr3t@" + a + "/a b", "bad URL format: http://user:***@" + a + "/a%20b"},
        {"http://user@" + a + "/q", "bad URL format: http://user@" + a + "/q"},
        {"http://user:Secr3t@" + a + "/q\x01",
            "control character in URL: http://user:***@" + a + "/q%01"},
        {"http://user:Secr3t@" + a + longPath, "URL too long: http://user:***@" + a + longPath},
        {"ftp://user:Secr3t@" + a + "/q", "invalid HTTP URL: ftp://user:***@" + a + "/q"},
        {server.url("/moved"), "redirect refused, not an http URL: ftp://mover:***@127.0.0.1/f"},
        // Spellings without "//" carry user information too.
        {"http:user:Secr3t@" + a + "/q", "bad URL format: http:user:***@" + a + "/q"},
        {"http:/user:Secr3t@" + a + "/q", "bad URL format: http:/user:***@" + a + "/q"},
        {"http:///user:Secr3t@" + a + "/q", "bad URL format: http:///user:***@" + a + "/q"},
        {"http:user:Se/cr3t@" + a + "/q", "bad URL format: http:user:***@" + a + "/q"},
        {"http:user:Se@cr3t@" + a + "/q", "bad URL format: http:user:***@" + a + "/q"},
        {"http:user:Secr3t@" + a + "/q\x01",
            "control character in URL: http:user:***@" + a + "/q%01"},
        {"http:user:Secr3t@" + a + longPath, "URL too long: http:user:***@" + a + longPath},
        {"HTTP:user:Secr3t@" + a + "/q", "invalid HTTP URL: HTTP:user:***@" + a + "/q"},
        {"ftp:user:Secr3t@" + a + "/q", "invalid HTTP URL: ftp:user:***@" + a + "/q"},
        {server.url("/moved-bare"), "redirect refused, not an http URL: ftp:mover:***@127.0.0.1/f"},
        // Nothing of a URL without a password is hidden.
        {"http:" + a + "/q", "bad URL format: http:" + a + "/q"},
        {"http:user@" + a + "/q", "bad URL format: http:user@" + a + "/q"},
        {"http:127.0.0.1/a@b", "bad URL format: http:127.0.0.1/a@b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ErrorRecorder rec;
        TextStream trace;
        HTTP http;
        http.feedback(trace.stream());
        int nlines = 0;
        EXPECT_EQ(http.get(c.url.c_str(), nlines, 1), nullptr);
        EXPECT_EQ(rec.messages(), std::vector<std::string>{c.message});
        expectNoPassword(rec.messages(), trace.text());
    }
    ErrorRecorder rec;
    HTTP http;
    EXPECT_EQ(http.post(("http://user:Secr3t@" + a + "/q").c_str(), "x=1"), 1);
    EXPECT_EQ(
        rec.messages(), std::vector<std::string>{"bad URL format: http://user:***@" + a + "/q"});
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/moved", "/moved-bare"}));
}

// A command URL may name one too, among other words, none of which is
// hidden.
TEST_F(UserInformation, CommandShownWithoutThePassword)
{
    HTTP::allowUrlExec_ = 1;
    const struct {
        const char* command;
        const char* shown;
    } cases[] = {
        {"false http://user:Secr3t@127.0.0.1/q", "false http://user:***@127.0.0.1/q"},
        {"false http:user:Secr3t@127.0.0.1/q", "false http:user:***@127.0.0.1/q"},
        {"false -o a:b http:/user:Secr3t@127.0.0.1/q", "false -o a:b http:/user:***@127.0.0.1/q"},
        {"false 'http:user:Se/cr3t@127.0.0.1/q'", "false 'http:user:***@127.0.0.1/q'"},
        {"false http://127.0.0.1/q http:user:Secr3t@127.0.0.1/q",
            "false http://127.0.0.1/q http:user:***@127.0.0.1/q"},
        {"false a:b http://127.0.0.1/q@r", "false a:b http://127.0.0.1/q@r"},
        {"false http://127.0.0.1:80/q x:y@z", "false http://127.0.0.1:80/q x:y@z"},
        // A password holding a blank: hidden from its URL on, not shown.
        {"false http://user:Sec r3t@127.0.0.1/q", "false http://user:***@127.0.0.1/q"},
        {"false a:b w@h", "false a:b w@h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ErrorRecorder rec;
        HTTP http;
        EXPECT_EQ(http.get(c.command), 1);
        EXPECT_EQ(rec.messages(),
            std::vector<std::string>{std::string("error executing command: ") + c.shown});
        expectNoPassword(rec.messages(), "");
    }
}

} // namespace
