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
#include "httpTestFixture.h"
#include "programRun.h"
#include "support_test_helpers.h"
#include "textCompare.h"

namespace {

const std::string kCases = HTTP_CASES_DIR;
// Stands for the server's address in the files of a case.
const char kServerMark[] = "{server}";

struct Expect {
    int nlines = 0;
    std::vector<std::string> errors;
    std::map<std::string, std::string> fields;
};

Expect readExpect(const std::string& path, const std::string& server)
{
    Expect e;
    std::istringstream in(replaceMarks(readText(path), kServerMark, server));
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

// HOME without an auth file, no proxy.
class Exchange : public HttpTest, public ::testing::WithParamInterface<std::string> { };

TEST_P(Exchange, BytesAndResultAsTheCaseSays)
{
    const std::string dir = kCases + "/" + GetParam();
    const bool connects = fileExists(dir + "/reply");
    LoopbackServer server;
    const std::string address = server.address();
    std::vector<LoopbackServer::Step> script;
    if (connects)
        script.push_back(LoopbackServer::Step{
            replaceMarks(readText(dir + "/reply"), kServerMark, address), true});
    server.script(script);

    std::string url = replaceMarks(readText(dir + "/url"), kServerMark, address);
    Expect expect = readExpect(dir + "/expect", address);

    ErrorRecorder rec;
    HTTP http;
    int nlines = 12345;
    char* text = http.get(url.c_str(), nlines, 1);

    EXPECT_EQ(nlines, expect.nlines);
    if (fileExists(dir + "/text")) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), replaceMarks(readText(dir + "/text"), kServerMark, address));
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
        EXPECT_EQ(requests[0], replaceMarks(readText(dir + "/request"), kServerMark, address));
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
