// "file:" URLs and command URLs read through the HTTP client.
#include "HTTP.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Mem.h"
#include "httpTestFixture.h"
#include "support_test_helpers.h"

namespace {

using FileUrl = HttpTest;

TEST_F(FileUrl, TheFileIsTheBody)
{
    std::string path = home_ / "cat.cfg";
    writeText(path, "serv_type: catalog\nurl: x\n[EOD]\nignored\n");
    for (const std::string& url :
        {"file:" + path, "file:  " + path + " and more", "file://" + path}) {
        SCOPED_TRACE(url);
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        char* text = http.get(url.c_str(), nlines, 1);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "serv_type: catalog\nurl: x\n");
        EXPECT_EQ(nlines, 2);
        EXPECT_EQ(http.contentType(), nullptr);
        EXPECT_TRUE(rec.messages().empty());
    }
}

TEST_F(FileUrl, FailuresAreReported)
{
    std::string missing = home_ / "missing.cfg";
    std::string fifo = home_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string url;
        std::string message;
    } cases[] = {
        {"file:", "can't parse URL: file:"},
        {"file:   ", "can't parse URL: file:   "},
        {"file:" + missing, "can't open file: " + missing + ": No such file or directory"},
        {"file:" + home_.path(), "not a regular file: " + home_.path()},
        // Refused without waiting for a writer.
        {"file:" + fifo, "not a regular file: " + fifo},
        {"file:" + std::string(1024, 'f'),
            "file name too long in URL: file:" + std::string(1024, 'f')},
    };
    for (const Case& c : cases) {
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        EXPECT_EQ(http.get(c.url.c_str(), nlines, 1), nullptr);
        EXPECT_EQ(nlines, -1);
        EXPECT_EQ(rec.messages(), std::vector<std::string>{c.message});
    }
}

using CommandUrl = HttpTest;

// Names of /tmp/http* entries.
std::set<std::string> tmpHttpFiles()
{
    std::set<std::string> names;
    for (const std::string& name : listFolder("/tmp"))
        if (name.rfind("http", 0) == 0 && name.size() == 10)
            names.insert(name);
    return names;
}

// Names of /tmp/http* entries not in before that stay: other processes
// running meanwhile hold such names for a moment only.
std::set<std::string> lastingNewHttpFiles(const std::set<std::string>& before)
{
    std::set<std::string> added;
    for (int tries = 0; tries < 1000; ++tries) {
        added.clear();
        for (const std::string& name : tmpHttpFiles())
            if (before.count(name) == 0)
                added.insert(name);
        if (added.empty())
            break;
        usleep(10000);
    }
    return added;
}

TEST_F(CommandUrl, RefusedWhileCommandUrlsAreOff)
{
    std::string mark = home_ / "ran";
    std::string command = "touch " + mark;
    ErrorRecorder rec;
    HTTP http;
    int nlines = 0;
    EXPECT_EQ(http.get(command.c_str(), nlines, 1), nullptr);
    EXPECT_EQ(rec.messages(), std::vector<std::string>{"invalid HTTP URL: " + command});
    EXPECT_FALSE(fileExists(mark));
}

struct SniffCase {
    const char* name;
    std::string output; // what the command prints
    std::string body;
    int nlines;
    const char* type;
    const char* encoding;
    int length;
};

TEST_F(CommandUrl, HeaderTakenFromTheFirstLinesOfTheOutput)
{
    const std::string l79 = "Content-type: " + std::string(65, 't'); // 79 characters
    const std::string l80 = l79 + "u";
    const SniffCase cases[] = {
        {"type, empty line, data", "Content-type: text/plain\n\nl1\nl2\n", "l1\nl2\n", 2,
            "text/plain", nullptr, 0},
        {"no header", "data\nContent-type: x\n", "data\nContent-type: x\n", 2, nullptr, nullptr, 0},
        {"an other line inside the header is skipped but not counted",
            "Content-Length: 6\nX-Other: 1\n\ndata\n", "\ndata\n", 2, nullptr, nullptr, 6},
        {"five header lines and no empty line",
            "Content-type: a\nContent-Encoding: b\nContent-Length: 5\ncontent-TYPE: "
            "c\nContent-type:  d \nbody\n",
            "body\n", 1, "d", "b", 5},
        {"a short first line: no header", "\r\nContent-type: x\n", "\r\nContent-type: x\n", 2,
            nullptr, nullptr, 0},
        {"carriage returns", "Content-type: text/plain\r\n\r\nbody\r\n", "body\r\n", 1,
            "text/plain", nullptr, 0},
        {"a header line of 79 characters is skipped whole", l79 + "\n\nbody\n", "body\n", 1,
            l79.c_str() + 14, nullptr, 0},
        {"a line of 80 characters ends the scan", l80 + "\n\nbody\n", l80 + "\n\nbody\n", 3,
            nullptr, nullptr, 0},
        {"no output", "", "", 0, nullptr, nullptr, 0},
        {"header only", "Content-type: image/x-fits\n", "", 0, "image/x-fits", nullptr, 0},
    };
    HTTP::allowUrlExec_ = 1;
    for (const SniffCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = home_ / "out";
        writeText(file, c.output);
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        char* text = http.get(("cat " + file).c_str(), nlines, 1);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.body);
        EXPECT_EQ(nlines, c.nlines);
        EXPECT_STREQ(http.contentType(), c.type);
        EXPECT_STREQ(http.contentEncoding(), c.encoding);
        EXPECT_EQ(http.contentLength(), c.length);
        EXPECT_TRUE(rec.messages().empty());
    }
}

TEST_F(CommandUrl, OutputCopiedByteForByte)
{
    HTTP::allowUrlExec_ = 1;
    HTTP http;
    std::ostringstream out;
    EXPECT_EQ(http.get("printf 'Content-type: image/x-fits\\n\\nA\\000B\\377'", out), 0);
    EXPECT_EQ(out.str(), std::string("A\0B\377", 4));
    EXPECT_STREQ(http.contentType(), "image/x-fits");
}

// The command holds no descriptor of the caller's memory areas: neither of
// a mapped file nor of the folder an owned file is kept in.
TEST_F(CommandUrl, TheCommandHoldsNoDescriptorOfTheCallersAreas)
{
    ScratchDir data;
    const std::string mapped = data.write("mapped.dat", "mapped data");
    Mem area(mapped.c_str(), 0);
    Mem owned(4096, (data / "owned.dat").c_str(), 1, 0);
    ASSERT_EQ(area.status(), 0);
    ASSERT_EQ(owned.status(), 0);
    HTTP::allowUrlExec_ = 1;
    HTTP http;
    std::ostringstream out;
    ASSERT_EQ(http.get("echo listing; ls -l /proc/$$/fd", out), 0);
    EXPECT_NE(out.str().find(" -> "), std::string::npos) << out.str(); // the listing is there
    EXPECT_EQ(out.str().find(data.path()), std::string::npos) << out.str();
}

TEST_F(FileUrl, AStreamThatStopsTakingDataIsAFailure)
{
    std::string path = home_ / "image.fits";
    writeText(path, std::string(20000, 'i'));
    std::ostringstream out;
    out.setstate(std::ios::badbit); // as a file stream on a full disk
    ErrorRecorder rec;
    HTTP http;
    EXPECT_EQ(http.get(("file:" + path).c_str(), out), 1);
    EXPECT_EQ(
        rec.messages(), std::vector<std::string>{"can't write out the data read from " + path});
}

TEST_F(CommandUrl, FailingCommandLeavesNoTemporaryFile)
{
    HTTP::allowUrlExec_ = 1;
    std::set<std::string> before = tmpHttpFiles();
    for (const char* command : {"false", "kill -9 $$", "exit 3"}) {
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        EXPECT_EQ(http.get(command, nlines, 1), nullptr);
        EXPECT_EQ(nlines, -1);
        EXPECT_EQ(rec.messages(),
            std::vector<std::string>{std::string("error executing command: ") + command});
    }
    EXPECT_EQ(lastingNewHttpFiles(before), std::set<std::string>());
}

// The command starts with default signal actions and no blocked signal,
// whatever this process ignores or blocks, so that a signal ends it and
// its run fails instead of passing with a short output.
TEST_F(CommandUrl, ACommandEndedByASignalFails)
{
    HTTP::allowUrlExec_ = 1;
    struct sigaction ignore {
    }, oldXfsz{}, oldPipe{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldXfsz);
    sigaction(SIGPIPE, &ignore, &oldPipe);
    sigset_t term, oldMask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &oldMask);

    for (const char* command : {"kill -XFSZ $$; echo carried on", "kill -PIPE $$; echo carried on",
             "kill -TERM $$; echo carried on",
             // Builtin writes that fail would leave the loop running.
             "ulimit -f 1; i=0; while [ $i -lt 2000 ]; do echo line $i; i=$((i+1)); done"}) {
        SCOPED_TRACE(command);
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        EXPECT_EQ(http.get(command, nlines, 1), nullptr);
        EXPECT_EQ(rec.messages(),
            std::vector<std::string>{std::string("error executing command: ") + command});
    }

    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGXFSZ, &oldXfsz, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
}

// The header of a command output file, read by name: the file is only
// read, and what is no regular file has no header.
TEST_F(CommandUrl, CheckCommandOutputByFileName)
{
    const struct {
        const char* name;
        std::string output;
        int count;
        const char* type;
        int length;
    } cases[] = {
        {"type, empty line, two data lines", "Content-type: text/plain\n\nl1\nl2\n", 2,
            "text/plain", 0},
        {"a data line first: no header", "data\nContent-type: x\n", 0, nullptr, 0},
        {"an other line inside the header is not counted",
            "Content-Length: 12\nX-Other: 1\n\ndata\n", 2, nullptr, 12},
        {"five header lines without an empty line",
            "Content-type: a\nContent-Encoding: b\nContent-Length: 3\ncontent-TYPE: "
            "c\nContent-type:  d \nbody\n",
            5, "d", 3},
        {"a first line of at most two characters: no header", "\r\nContent-type: x\n", 0, nullptr,
            0},
    };
    std::string file = home_ / "out";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(file, c.output);
        HTTP http;
        EXPECT_EQ(http.checkCommandOutput(file.c_str()), c.count);
        EXPECT_STREQ(http.contentType(), c.type);
        EXPECT_EQ(http.contentLength(), c.length);
        EXPECT_EQ(readText(file), c.output);
    }
    std::string fifo = home_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    HTTP http;
    EXPECT_EQ(http.checkCommandOutput(fifo.c_str()), 0);
    EXPECT_EQ(http.checkCommandOutput((home_ / "missing").c_str()), 0);
}

// A command's output header is held to the lengths a server's is.
TEST_F(CommandUrl, OutputHeaderLengthsAreCheckedAsAServerReplys)
{
    HTTP::allowUrlExec_ = 1;
    const struct {
        const char* name;
        std::string command;
        const char* text; // null: refused
        std::string message;
    } cases[] = {
        {"length of the body", "printf 'Content-Length: 5\\n\\ndata\\n'", "data\n", ""},
        {"shorter than the body", "printf 'Content-Length: 4\\n\\ndata\\n'", nullptr,
            "malformed reply from the output of printf 'Content-Length: 4\\n\\ndata\\n': body "
            "longer than its Content-Length of 4 bytes"},
        {"beyond 32 bits", "printf 'Content-Length: 4294967377\\n\\ndata\\n'", nullptr,
            "reply body cut short from the output of printf 'Content-Length: "
            "4294967377\\n\\ndata\\n': 5 of 4294967377 bytes"},
        {"digits and letters", "printf 'Content-Length: 12abc\\n\\ndata\\n'", nullptr,
            "malformed output header from command printf 'Content-Length: 12abc\\n\\ndata\\n': "
            "Content-Length is no length: 12abc"},
        {"a zero byte inside", "printf 'Content-Length: 5\\0009\\n\\ndata\\n'", nullptr,
            "malformed output header from command printf 'Content-Length: 5\\0009\\n\\ndata\\n': "
            "Content-Length is no length: 5%009"},
        {"two that disagree", "printf 'Content-Length: 5\\nContent-Length: 6\\n\\ndata\\n'",
            nullptr,
            "malformed output header from command printf 'Content-Length: 5\\nContent-Length: "
            "6\\n\\ndata\\n': Content-Length lines disagree: 5 and 6"},
    };
    HTTP::bodyLimit(1L << 33);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorRecorder rec;
        HTTP http;
        int nlines = 0;
        char* text = http.get(c.command.c_str(), nlines, 1);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(rec.messages(), std::vector<std::string>{c.message});
        } else {
            ASSERT_NE(text, nullptr) << rec.last();
            EXPECT_STREQ(text, c.text);
        }
    }
    HTTP::bodyLimit(-1);
}

TEST_F(CommandUrl, OutputGoesToAFileWithoutAName)
{
    HTTP::allowUrlExec_ = 1;
    HTTP http;
    int nlines = 0;
    char* text = http.get("readlink /proc/self/fd/1", nlines, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(std::regex_match(text, std::regex("/tmp/http[A-Za-z0-9]{6} \\(deleted\\)\n")))
        << text;
}

TEST_F(CommandUrl, ATooLongCommandIsRefusedNotCut)
{
    HTTP::allowUrlExec_ = 1;
    std::string mark = home_ / "ran";
    std::string fits = "touch " + mark + std::string(2047 - 6 - mark.size(), ' ');
    std::string tooLong = fits + " ";
    ErrorRecorder rec;
    HTTP http;
    EXPECT_EQ(http.get(tooLong.c_str()), 1);
    EXPECT_EQ(rec.messages(), std::vector<std::string>{"command too long: " + tooLong});
    EXPECT_FALSE(fileExists(mark));
    EXPECT_EQ(http.get(fits.c_str()), 0);
    EXPECT_TRUE(fileExists(mark));
}

} // namespace
