// The HTTP client against a real server: Debian's python3 http.server,
// started on 127.0.0.1 by the test on a port the system chooses.
#include "HTTP.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "httpTestFixture.h"
#include "support_test_helpers.h"

extern char** environ;

namespace {

const char* const kPython = "/usr/bin/python3";

// python3 -m http.server serving dir; port() is 0 when it did not start.
class PythonHttpServer {
public:
    explicit PythonHttpServer(const std::string& dir)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {
            "python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", dir, "0"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (pid_ > 0)
            port_ = readPort(out[0]);
        close(out[0]);
    }

    ~PythonHttpServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    // From "Serving HTTP on 127.0.0.1 port N (...)".
    static int readPort(int fd)
    {
        std::string said;
        char c;
        while (said.find('\n') == std::string::npos) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0 || read(fd, &c, 1) != 1)
                return 0;
            said += c;
        }
        size_t at = said.find(" port ");
        return at == std::string::npos ? 0 : std::atoi(said.c_str() + at + 6);
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

class Interop : public HttpTest {
protected:
    void SetUp() override
    {
        HttpTest::SetUp();
        if (access(kPython, X_OK) != 0)
            GTEST_SKIP() << kPython << " missing (scripts/install-deps.sh installs it)";
        docs_ = home_ / "docs";
        mkdir(docs_.c_str(), 0755);
        mkdir((docs_ + "/sub").c_str(), 0755);
        writeText(docs_ + "/table.txt", "ra\tdec\n--\t---\n1\t2\n[EOD]\nafter\n");
        writeText(docs_ + "/a b.txt", "blank\n");
        image_.resize(100000);
        unsigned x = 12345;
        for (char& c : image_) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        writeText(docs_ + "/image.bin", image_);
    }

    std::string docs_;
    std::string image_;
};

TEST_F(Interop, TextImageErrorPageAndRedirect)
{
    PythonHttpServer server(docs_);
    ASSERT_GT(server.port(), 0);

    ErrorRecorder rec;
    HTTP http;
    int nlines = 0;
    char* text = http.get(server.url("/table.txt").c_str(), nlines, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ra\tdec\n--\t---\n1\t2\n");
    EXPECT_EQ(nlines, 3);
    EXPECT_STREQ(http.contentType(), "text/plain");
    EXPECT_EQ(http.contentLength(), 30);

    text = http.get(server.url("/a b.txt").c_str(), nlines, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "blank\n");

    std::ostringstream image;
    EXPECT_EQ(http.get(server.url("/image.bin").c_str(), image), 0);
    EXPECT_EQ(image.str(), image_);
    EXPECT_EQ(http.contentLength(), 100000);
    EXPECT_TRUE(rec.messages().empty());

    // An error page comes back as a body; its caller reports it.
    text = http.get(server.url("/none.txt").c_str(), nlines, 1);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(http.contentType(), nullptr);
    EXPECT_EQ(std::string(http.contentType()).rfind("text/html", 0), 0u);
    EXPECT_EQ(HTTP::html_error(text), 1);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].rfind("HTTP error: ", 0), 0u);
    EXPECT_NE(rec.messages()[0].find("404"), std::string::npos);
    EXPECT_EQ(rec.messages()[0].find('<'), std::string::npos);

    // The server redirects a folder to a relative location: refused.
    rec.messages().clear();
    EXPECT_EQ(http.get(server.url("/sub").c_str(), nlines, 1), nullptr);
    EXPECT_EQ(rec.messages(), std::vector<std::string>{"redirect refused, not an http URL: /sub/"});
}

} // namespace
