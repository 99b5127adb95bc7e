// The HTTP client's text reader against a scripted server, one exchange
// per case folder under http_cases/ (see the README there).
#include "HTTP.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

// Every subfolder that holds a url file is one case (see caseNames).
const std::string kCases = HTTP_CASES_DIR;

// What stands for the server in the files of a case.
struct Marks {
    std::string server; // "127.0.0.1:<port>"
    std::string port;
    std::string apply(std::string text) const
    {
        // Both marks are replaced everywhere in the text, so any case file can name the scripted
        // server's address.
        return replaceMarks(replaceMarks(std::move(text), "{server}", server), "{port}", port);
    }
};

// "key: value" lines of a case file, in order.
std::vector<std::pair<std::string, std::string>> keyValues(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A line without ": " becomes a key with an empty value, because substr(0, npos) takes the
        // whole line.
        size_t colon = line.find(": ");
        out.emplace_back(
            line.substr(0, colon), colon == std::string::npos ? "" : line.substr(colon + 2));
    }
    return out;
}

std::string orNone(const char* text)
{
    // "(none)" keeps a missing value apart from an empty text in the compared outcome.
    return text != nullptr ? text : "(none)";
}

// The outcome of an exchange, in one text that shows every difference.
std::string outcome(int nlines, const std::vector<std::string>& errors,
    const std::map<std::string, std::string>& fields, const std::string& text,
    const std::string& request)
{
    std::string out = "nlines: " + std::to_string(nlines) + "\n";
    for (const std::string& e : errors)
        out += "error: " + e + "\n";
    // The fixed key order lets two outcomes be compared as plain text. An omitted content-length
    // counts as "0", to match the number printed from contentLength(); the other keys count as
    // "(none)".
    for (const char* key : {"content-type", "content-encoding", "content-length", "realm"}) {
        auto it = fields.find(key);
        std::string none = std::string(key) == "content-length" ? "0" : "(none)";
        out += std::string(key) + ": " + (it != fields.end() ? it->second : none) + "\n";
    }
    return out + "--- text\n" + text + "\n--- request\n" + request + "\n";
}

// What the case's files say the outcome must be.
std::string expectedOutcome(const std::string& dir, const Marks& marks)
{
    int nlines = 0;
    std::vector<std::string> errors;
    std::map<std::string, std::string> fields;
    // Marks are replaced before parsing, so expected errors may contain the server's address.
    for (const auto& kv : keyValues(marks.apply(readText(dir + "/expect")))) {
        if (kv.first == "nlines")
            nlines = std::atoi(kv.second.c_str());
        else if (kv.first == "error")
            errors.push_back(kv.second);
        else
            fields[kv.first] = kv.second;
    }
    std::string text = fileExists(dir + "/text") ? marks.apply(readText(dir + "/text")) : "(none)";
    // The expected request is read only for cases whose server replies; otherwise "(none)", which
    // is what runExchange reports when no request arrived.
    std::string request
        = fileExists(dir + "/reply") ? marks.apply(readText(dir + "/request")) : "(none)";
    return outcome(nlines, errors, fields, text, request);
}

// Client settings of a case, set for one exchange.
class CaseSettings {
public:
    explicit CaseSettings(const std::string& dir)
    {
        if (!fileExists(dir + "/settings"))
            return;
        // Only timeout-ms and body-limit are recognised; any other key is ignored.
        for (const auto& kv : keyValues(readText(dir + "/settings"))) {
            if (kv.first == "timeout-ms")
                HTTP::timeout(std::atoi(kv.second.c_str()));
            else if (kv.first == "body-limit")
                HTTP::bodyLimit(std::atol(kv.second.c_str()));
        }
    }
    ~CaseSettings()
    {
        HTTP::timeout(timeout_);
        HTTP::bodyLimit(bodyLimit_);
    }

private:
    // Member initialisers run before the constructor body changes anything, so these hold the
    // settings in force before the case and the destructor restores them.
    int timeout_ = HTTP::timeout();
    long bodyLimit_ = HTTP::bodyLimit();
};

// Runs the exchange of the case in dir: its outcome and the expected one.
std::pair<std::string, std::string> runExchange(const std::string& dir)
{
    const bool connects = fileExists(dir + "/reply");
    LoopbackServer server;
    const Marks marks{server.address(), std::to_string(server.port())};
    std::vector<LoopbackServer::Step> script;
    // A case without a reply file gets an empty script.
    if (connects)
        script.push_back(LoopbackServer::Step{
            marks.apply(readText(dir + "/reply")), true, fileExists(dir + "/hold")});
    server.script(script);
    CaseSettings settings(dir);

    ErrorRecorder rec;
    // A value no exchange would give, so a get that leaves nlines untouched shows up as a
    // difference.
    int nlines = 12345;
    std::string text;
    std::map<std::string, std::string> fields;
    {
        // Closed before the server is asked for what it read.
        HTTP http;
        std::string url = marks.apply(readText(dir + "/url"));
        text = orNone(http.get(url.c_str(), nlines, 1));
        fields = {{"content-type", orNone(http.contentType())},
            {"content-encoding", orNone(http.contentEncoding())},
            {"content-length", std::to_string(http.contentLength())},
            {"realm", orNone(http.realm())}};
    }
    std::vector<std::string> requests = server.requests();
    std::string request = "(none)";
    // More than one connection is shown as a single marker, since each case expects at most one.
    if (!requests.empty())
        request = requests.size() == 1 ? requests[0] : "<several connections>";
    std::string got = outcome(nlines, rec.messages(), fields, text, request);
    return {got, expectedOutcome(dir, marks)};
}

bool writeSmallFile(const char* path, const std::string& text)
{
    // Opens without O_CREAT, so only existing files are written, and the text goes out in one
    // write call.
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

// Puts this process into namespaces of its own: a network with loopback
// only, so that nothing can reach beyond this machine, and hostsFile as
// /etc/hosts. Empty when done, else what failed.
std::string isolate(const std::string& hostsFile)
{
    // Read before unshare, because inside the new user namespace the ids are unmapped until the
    // maps below are written.
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0)
        return std::string("no private namespaces: ") + std::strerror(errno);
    // Linux requires setgroups to be denied before an unprivileged process may write gid_map; the
    // result is ignored.
    writeSmallFile("/proc/self/setgroups", "deny");
    if (!writeSmallFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")
        || !writeSmallFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        return "no user mapping";
    // Mounts are made private first so the bind mount over /etc/hosts does not propagate outside
    // the namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount(hostsFile.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
        return std::string("no private /etc/hosts: ") + std::strerror(errno);
    // The loopback interface of a new network namespace starts down, so its flags are read and
    // IFF_UP set.
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &ifr) == 0
        && (ifr.ifr_flags |= IFF_UP, ioctl(s, SIOCSIFFLAGS, &ifr) == 0);
    if (s >= 0)
        close(s);
    return up ? "" : "no loopback in the private network";
}

// runExchange in a child process isolated by isolate(); "skip: ..." as the
// outcome when the machine does not allow the isolation.
std::pair<std::string, std::string> runIsolated(const std::string& dir)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {"skip: no pipe", ""};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string why = isolate(dir + "/hosts");
        std::pair<std::string, std::string> r = {"skip: " + why, ""};
        if (why.empty())
            r = runExchange(dir);
        // Framing: the first string's length, a newline, then both strings. For example, "ab" and
        // "cd" are sent as "2\nabcd".
        std::string message = std::to_string(r.first.size()) + "\n" + r.first + r.second;
        ssize_t w = write(fds[1], message.data(), message.size());
        // A short write gives exit status 1, which the parent reports as an unfinished exchange.
        _exit(w == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string message;
    char buf[4096];
    ssize_t n;
    // Reads until end of file, retrying reads interrupted by a signal.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            message.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // A failed fork is caught here, after the read has returned end of file on the closed write
    // end.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0)
        return {"the isolated exchange did not finish", ""};
    size_t nl = message.find('\n');
    // strtoul stops at the newline, giving the length of the first string.
    size_t firstSize = std::strtoul(message.c_str(), nullptr, 10);
    return {message.substr(nl + 1, firstSize), message.substr(nl + 1 + firstSize)};
}

// HOME without an auth file, no proxy.
class Exchange : public HttpTest, public ::testing::WithParamInterface<std::string> { };

TEST_P(Exchange, BytesAndResultAsTheCaseSays)
{
    const std::string dir = kCases + "/" + GetParam();
    // A case with a hosts file needs its own /etc/hosts and runs isolated.
    std::pair<std::string, std::string> r
        = fileExists(dir + "/hosts") ? runIsolated(dir) : runExchange(dir);
    // rfind at position 0 tests for the "skip: " prefix.
    if (r.first.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << r.first;
    EXPECT_EQ(r.first, r.second);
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
    // The folder name becomes the test name, so it must use only letters, digits and underscores.
    return info.param;
}

INSTANTIATE_TEST_SUITE_P(Cases, Exchange, ::testing::ValuesIn(caseNames()), testName);

} // namespace
