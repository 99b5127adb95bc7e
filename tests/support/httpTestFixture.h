// What every HTTP client test starts from: no proxy settings from the
// machine, HOME in a scratch folder with no auth file, and the auth file
// path taken from that HOME.
#ifndef QUIRAN_TESTS_HTTP_TEST_FIXTURE_H
#define QUIRAN_TESTS_HTTP_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HTTP.h"
#include "environment.h"
#include "programRun.h"

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearProxySettings();
        setenv("HOME", home_.path().c_str(), 1);
        HTTP::authFile("~/.http_auth");
        HTTP::authorize(nullptr, nullptr); // for no server: none left from an earlier test
        HTTP::allowUrlExec_ = 0;
    }

    void TearDown() override { HTTP::allowUrlExec_ = 0; }

    std::string authFilePath() const { return home_ / ".http_auth"; }

    ScratchDir home_;
};

// Replies of the scripted server.
inline std::string okReply(const std::string& body, const std::string& type = "text/plain")
{
    return "HTTP/1.0 200 OK\nContent-type: " + type + "\n\n" + body;
}

inline std::string getRequest(const std::string& target, const std::string& extra = "")
{
    return "GET " + target + " HTTP/1.0\nUser-Agent: Lumexa/1.0\n" + extra + "\n";
}

#endif
