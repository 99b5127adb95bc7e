// The HTTP client's text reader against a scripted server, one exchange
// per case folder under http_cases/ (see the README there).
#include "HTTP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "programRun.h"
#include "support_test_helpers.h"

namespace {

const std::string kCases = HTTP_CASES_DIR;

std::string withServer(std::string text, const std::string& server)
{
    const std::string mark = "{server}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), server), at += server.size();
    return text;
}

struct Expect {
    int nlines = 0;
    std::vector<std::string> errors;
    std::map<std::string, std::string> fields;
};

Expect readExpect(const std::string& path, const std::string& server)
{
    Expect e;
    std::istringstream in(withServer(readText(path), server));
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(": ");
        std::string key = line.substr(0, colon);
        std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
        if (key == "nlines")
            e.nlines = std::atoi(value.c_str());
        else if (key == "error")
            e.errors.push_back(value);
        else
            e.fields[key] = value;
    }
    return e;
}

std::string orNone(const char* text)
{
    return text != nullptr ? text : "(none)";
}

std::string field(const Expect& e, const std::string& key)
{
    auto it = e.fields.find(key);
    return it != e.fields.end() ? it->second : "(none)";
}

class Exchange : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        unsetenv("http_proxy");
        unsetenv("http_noproxy");
        setenv("HOME", home_.path().c_str(), 1);
        HTTP::authFile("~/.http_auth");
    }

    ScratchDir home_; // no auth file in it
};

TEST_P(Exchange, BytesAndResultAsTheCaseSays)
{
    const std::string dir = kCases + "/" + GetParam();
    const bool connects = fileExists(dir + "/reply");
    LoopbackServer server;
    const std::string address = server.address();
    std::vector<LoopbackServer::Step> script;
    if (connects)
        script.push_back(LoopbackServer::Step{withServer(readText(dir + "/reply"), address), true});
    server.script(script);

    std::string url = withServer(readText(dir + "/url"), address);
    Expect expect = readExpect(dir + "/expect", address);

    ErrorRecorder rec;
    HTTP http;
    int nlines = 12345;
    char* text = http.get(url.c_str(), nlines, 1);

    EXPECT_EQ(nlines, expect.nlines);
    if (fileExists(dir + "/text")) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), withServer(readText(dir + "/text"), address));
    } else {
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(rec.messages(), expect.errors);
    EXPECT_EQ(orNone(http.contentType()), field(expect, "content-type"));
    EXPECT_EQ(orNone(http.contentEncoding()), field(expect, "content-encoding"));
    EXPECT_EQ(std::to_string(http.contentLength()),
        expect.fields.count("content-length") ? expect.fields["content-length"] : "0");
    EXPECT_EQ(orNone(http.realm()), field(expect, "realm"));

    std::vector<std::string> requests = server.requests();
    if (connects) {
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], withServer(readText(dir + "/request"), address));
    } else {
        EXPECT_TRUE(requests.empty());
    }
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const std::string& name : listFolder(kCases))
        if (fileExists(kCases + "/" + name + "/url"))
            names.push_back(name);
    return names;
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    return info.param;
}

INSTANTIATE_TEST_SUITE_P(Cases, Exchange, ::testing::ValuesIn(caseNames()), testName);

} // namespace
