// String and file helpers, and the unbuffered descriptor reads and writes.
#include "util.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "programRun.h"
#include "support_test_helpers.h"

namespace {

// copyArray returns a single new[] block: the pointers first, then every text packed after them.
// One delete[] frees it all.
TEST(CopyArray, OneBlockOfPointersThenTexts)
{
    const char* texts[] = {"ab", "c"};
    char** block = copyArray(2, texts);
    ASSERT_NE(block, nullptr);
    // The texts begin just past the 2 pointers. "ab" takes 3 bytes with its terminator, so "c"
    // starts at first + 3.
    char* first = reinterpret_cast<char*>(block + 2);
    EXPECT_EQ(block[0], first);
    EXPECT_EQ(block[1], first + 3);
    EXPECT_EQ(std::memcmp(first, "ab\0c\0", 5), 0);
    // The block holds copies, not the caller's pointers.
    EXPECT_NE(block[0], texts[0]);
    delete[] block;

    // A count of zero with a null array still yields a non-null block that must be deleted.
    char** empty = copyArray(0, nullptr);
    EXPECT_NE(empty, nullptr);
    delete[] empty;

    // A null entry is copied as an empty string.
    const char* withNull[] = {"x", nullptr, "yz"};
    char** copied = copyArray(3, withNull);
    EXPECT_STREQ(copied[0], "x");
    EXPECT_STREQ(copied[1], "");
    EXPECT_STREQ(copied[2], "yz");
    delete[] copied;
}

TEST(StripWhiteSpace, TrimsBothEndsInPlace)
{
    // "  value \r\n" skips two leading spaces, so the result is text + 2. Bytes 7 to 9 (space, CR,
    // LF) are each overwritten with a zero, not just the first.
    char text[] = "  value \r\n";
    char* v = stripWhiteSpace(text);
    EXPECT_EQ(v, text + 2);
    EXPECT_STREQ(v, "value");
    EXPECT_EQ(std::memcmp(text + 7, "\0\0\0", 3), 0);

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"   ", ""}, {"", ""}, {"x", "x"}, {"\tab c\t", "ab c"}, {"\n\v\f", ""}};
    for (const Case& c : cases) {
        // stripWhiteSpace writes into its argument, so each literal is copied into a writable
        // string first.
        std::string buf = c.in;
        EXPECT_STREQ(stripWhiteSpace(&buf[0]), c.out) << c.in;
    }
}

// The C locale's white space, whatever locale a caller has set: the
// catalogue's tables and configuration must read the same everywhere.
TEST(IsBlank, TheSixCharactersOfTheCLocale)
{
    // Every char value is tried, including the negative ones where char is signed. strchr also
    // finds the terminator, which is why '\0' is excluded.
    for (int c = -128; c < 128; ++c) {
        const char ch = static_cast<char>(c);
        EXPECT_EQ(isBlank(ch), std::strchr(" \t\n\v\f\r", ch) != nullptr && ch != '\0') << c;
    }
}

// The match is case-sensitive and needs the whole prefix. An empty prefix matches any text, even
// an empty one.
TEST(StartsWith, WholePrefixOnly)
{
    struct Case {
        const char* text;
        const char* prefix;
        bool starts;
    } cases[] = {
        {"http://host/", "http:", true},
        {"http:", "http:", true},
        {"http", "http:", false},
        {"HTTP:", "http:", false},
        {"", "", true},
        {"file:", "", true},
        {"", "x", false},
        {" http:", "http:", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startsWith(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
}

// Bytes from a zero byte up to the next newline are dropped and the newline is kept. For example,
// "ab\0\0c\0\nd\0" becomes "ab" + "\n" + "d", and the trailing zero drops to the end.
TEST(EndLinesAtZeroBytes, AZeroByteEndsOnlyItsOwnLine)
{
    using std::string_literals::operator""s;
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"ab\ncd\n"s, "ab\ncd\n"s},
        {"ab\ncd\0ef\ngh\n"s, "ab\ncd\ngh\n"s},
        {"\0ab\ncd\n"s, "\ncd\n"s},
        {"ab\0\0c\0\nd\0"s, "ab\nd"s},
        {"ab\n\0"s, "ab\n"s},
        {""s, ""s},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        // The text is compacted in place and the new length is returned; resize drops the leftover
        // tail.
        text.resize(endLinesAtZeroBytes(&text[0], text.size()));
        EXPECT_EQ(text, c.out);
    }
}

// The suffix starts after the first dot of the basename, so the dot in "cat.d" is ignored and
// ".hidden" yields "hidden". A trailing slash gives an empty basename and an empty suffix.
TEST(PathParts, SuffixAndBasename)
{
    struct Case {
        const char* path;
        const char* suffix;
        const char* base;
    } cases[] = {
        {"cat.d/table.tab.gz", "tab.gz", "table.tab.gz"},
        {"cat.d/table", "", "table"},
        {"/a/b/c.tab", "tab", "c.tab"},
        {"c.tab", "tab", "c.tab"},
        {"dir/", "", ""},
        {".hidden", "hidden", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* suffix = fileSuffix(c.path);
        const char* base = fileBasename(c.path);
        EXPECT_STREQ(suffix, c.suffix);
        EXPECT_STREQ(base, c.base);
        // An empty suffix may point at the terminator, which is why the upper bound is path +
        // strlen, inclusive.
        EXPECT_GE(suffix, c.path); // pointers into the path
        EXPECT_LE(suffix, c.path + std::strlen(c.path));
        EXPECT_GE(base, c.path);
    }
}

TEST(FileSize, SizeOrOneReport)
{
    ScratchDir dir;
    writeText(dir / "five", "12345");
    EXPECT_EQ(fileSize((dir / "five").c_str()), 5);

    ErrorRecorder rec;
    std::string missing = dir / "missing";
    EXPECT_EQ(fileSize(missing.c_str()), -1);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "can't stat " + missing + ": " + std::strerror(ENOENT));
    EXPECT_EQ(last_error_code(), ENOENT);
}

// A link yields its target text as stored, unresolved. Any other path is returned as given.
TEST(FileRealname, LinkTargetOrThePath)
{
    ScratchDir dir;
    std::string target = "some/where/table.tab";
    std::string link = dir / "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    writeText(dir / "plain", "x");

    char buf[64];
    EXPECT_STREQ(fileRealname(link.c_str(), buf, sizeof buf), target.c_str());

    std::string plain = dir / "plain";
    // The pointer itself is compared, so the caller's path pointer is returned rather than a copy
    // in buf.
    EXPECT_EQ(fileRealname(plain.c_str(), buf, sizeof buf), plain.c_str());

    // A target that does not fit is not cut: the link's own path names it.
    char small[8];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(fileRealname(link.c_str(), small, sizeof small), link.c_str());
    // Though the path is returned, the buffer still ends up holding a terminator within its 8
    // bytes.
    EXPECT_NE(std::memchr(small, '\0', sizeof small), nullptr);

    // Exactly size - 1 characters fit.
    char exact[21];
    // "some/where/table.tab" is 20 characters, so 21 bytes hold it with its terminator. With 20
    // bytes the call falls back to the link's path.
    EXPECT_STREQ(fileRealname(link.c_str(), exact, sizeof exact), target.c_str());
    char oneShort[20];
    EXPECT_EQ(fileRealname(link.c_str(), oneShort, sizeof oneShort), link.c_str());
}

// An absolute path leaves buf untouched and changed at 0. A relative one is joined to the current
// directory with changed set to 1. The return is 0 on success and 1 on failure.
TEST(FileAbsPath, RelativePathsJoinTheCurrentDirectory)
{
    char buf[4096];
    std::memset(buf, '#', sizeof buf);
    int changed = -1;
    EXPECT_EQ(fileAbsPath("/etc/x", buf, sizeof buf, changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(buf[0], '#');

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(fileAbsPath("x", buf, sizeof buf, changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(std::string(buf), std::string(cwd) + "/x");

    // Too small for the joined path: a report, never an overrun.
    ErrorRecorder rec;
    size_t need = std::strlen(cwd) + 3; // cwd, '/', 'x' and the terminator
    std::string tight(need - 1, '#');
    changed = -1;
    EXPECT_EQ(fileAbsPath("x", &tight[0], static_cast<int>(tight.size()), changed), 1);
    // On failure changed is reset to 0, even though it was preset to -1.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(rec.messages().size(), 1u);
    std::string fits(need, '#');
    EXPECT_EQ(fileAbsPath("x", &fits[0], static_cast<int>(fits.size()), changed), 0);
    EXPECT_EQ(fits.c_str(), std::string(cwd) + "/x");

    // Two bytes cannot hold the current directory, so getcwd itself fails and the report is
    // prefixed "getcwd: ".
    char tiny[2];
    EXPECT_EQ(fileAbsPath("x", tiny, sizeof tiny, changed), 1);
    EXPECT_EQ(rec.messages().back().rfind("getcwd: ", 0), 0u);

    // No room at all: the reason is the buffer, whatever errno held before.
    errno = 0;
    EXPECT_EQ(fileAbsPath("x", tiny, 0, changed), 1);
    EXPECT_EQ(rec.messages().back(), std::string("getcwd: ") + std::strerror(ERANGE));
    EXPECT_EQ(last_error_code(), ERANGE);
}

// Reads lines from a file holding content.
struct LineCase {
    // The content is written to a file and read back with size as the buffer size; result is the
    // expected return.
    const char* content;
    int size;
    int result;
    const char* stored; // null: buffer untouched
};

// Read together, the cases show that a newline is counted in the return value. At end of file
// without one, the return is one more than the characters stored. When the limit is hit, size - 1
// characters are stored and size is returned.
const LineCase kLineCases[] = {
    {"ab\n", 16, 3, "ab\n"},
    {"ab", 16, 3, "ab"}, // end of file: one more than stored
    {"", 16, 0, nullptr},
    {"abcdef\n", 4, 4, "abc"}, // size limit: size - 1 stored
    {"abc\n", 5, 4, "abc\n"},
    {"\n", 16, 1, "\n"},
    {"x", 1, 1, ""},
};

TEST(ReadUnbufferedLine, CountsAndTexts)
{
    ScratchDir dir;
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.content);
        std::string path = dir / "line";
        writeText(path, c.content);
        int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char buf[16];
        // The '#' fill tells an untouched buffer apart from one holding an empty string.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(readUnbufferedLine(fd, buf, c.size), c.result);
        if (c.stored != nullptr)
            EXPECT_STREQ(buf, c.stored);
        else
            EXPECT_EQ(buf[0], '#');
        close(fd);
    }
    char buf[4];
    EXPECT_EQ(readUnbufferedLine(-1, buf, sizeof buf), -1);
}

// Each call consumes one line only, so the next call starts at the following line. "end" at end of
// file returns 3 + 1 = 4, and the call after that returns 0.
TEST(ReadUnbufferedLine, SuccessiveLines)
{
    ScratchDir dir;
    writeText(dir / "lines", "one\ntwo\nend");
    int fd = open((dir / "lines").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[32];
    EXPECT_EQ(readUnbufferedLine(fd, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "one\n");
    EXPECT_EQ(readUnbufferedLine(fd, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "two\n");
    EXPECT_EQ(readUnbufferedLine(fd, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "end");
    EXPECT_EQ(readUnbufferedLine(fd, buf, sizeof buf), 0);
    close(fd);
}

TEST(WriteUnbuffered, BytesAndLines)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(writeUnbufferedLine(p[1], "ab"), 3);
    std::string data(300, 'z');
    EXPECT_EQ(writeUnbufferedBytes(p[1], data.c_str(), 300), 300);
    close(p[1]);
    char buf[400];
    // Once the writer is closed, the 400-byte request stops at end of file with the 3 + 300 bytes
    // written.
    EXPECT_EQ(readUnbufferedBytes(p[0], buf, sizeof buf), 303); // short at end of file
    EXPECT_EQ(std::string(buf, 3), "ab\n");
    EXPECT_EQ(std::string(buf + 3, 300), data);
    close(p[0]);

    EXPECT_LT(writeUnbufferedLine(-1, "ab"), 0);
    EXPECT_LT(readUnbufferedBytes(-1, buf, 4), 0);
}

// Interrupting a blocked read: the main thread blocks on an empty pipe, a
// helper signals it once it sleeps, then supplies the rest of the data.
std::atomic<int> signalsSeen{0};
// The handler only counts. The counter is atomic because the helper thread polls it.
void onSignal(int)
{
    ++signalsSeen;
}

// The state letter follows ") " after the command name. rfind is used because the name in
// parentheses may itself contain ')'. 'S' is an interruptible sleep.
bool isSleeping(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'S';
}

// The constructor records the calling thread as the target and starts the helper. The destructor
// joins the helper and restores the old handler, so the object must be made on the thread that
// will block, just before its read.
class Interrupter {
public:
    Interrupter(int fd, std::string rest)
        : fd_(fd)
        , rest_(std::move(rest))
    {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = onSignal; // no SA_RESTART: the read fails with EINTR
        sigaction(SIGUSR1, &sa, &old_);
        signalsSeen = 0;
        // Two ids are kept: the pthread id for pthread_kill, and the kernel thread id for the
        // /proc path.
        target_ = pthread_self();
        tid_ = static_cast<pid_t>(syscall(SYS_gettid));
        thread_ = std::thread([this] { run(); });
    }
    ~Interrupter()
    {
        thread_.join();
        sigaction(SIGUSR1, &old_, nullptr);
    }

private:
    void run()
    {
        // The target may be sleeping for another reason, hence the extra wait before signalling.
        while (!isSleeping(tid_))
            usleep(1000);
        usleep(20000); // let the read settle into its wait
        // pthread_kill sends the signal to that one thread, not to whichever thread the process
        // picks.
        pthread_kill(target_, SIGUSR1);
        // The rest is written only after the handler has run, so the read first fails with EINTR
        // and then has to resume.
        while (signalsSeen == 0)
            usleep(1000);
        usleep(20000);
        if (write(fd_, rest_.data(), rest_.size()) < 0)
            return;
    }

    int fd_;
    std::string rest_;
    struct sigaction old_;
    pthread_t target_;
    pid_t tid_;
    std::thread thread_;
};

// Only 100 bytes are available at first. The 300 bytes must come back in order across the short
// read and the interruption.
TEST(ReadUnbufferedBytes, InterruptedReadContinuesInOrder)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::string data;
    // A repeating A to Z pattern makes any lost or reordered byte visible.
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>('A' + i % 26);
    ASSERT_EQ(write(p[1], data.data(), 100), 100);

    char buf[300];
    {
        // The inner scope ends before the checks, so the helper is joined and the handler restored
        // first.
        Interrupter later(p[1], data.substr(100));
        EXPECT_EQ(readUnbufferedBytes(p[0], buf, 300), 300);
    }
    EXPECT_EQ(signalsSeen, 1);
    EXPECT_EQ(std::string(buf, 300), data);
    close(p[0]);
    close(p[1]);
}

TEST(ReadUnbufferedLine, InterruptedReadDoesNotShortenTheLine)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], "ab", 2), 2);
    char buf[8]; // room for exactly "abcdef\n"
    {
        Interrupter later(p[1], "cdef\n");
        // 7 is the 2 bytes present before the signal plus the 5 written after it.
        EXPECT_EQ(readUnbufferedLine(p[0], buf, sizeof buf), 7);
    }
    EXPECT_EQ(signalsSeen, 1);
    EXPECT_STREQ(buf, "abcdef\n");
    close(p[0]);
    close(p[1]);
}

// With O_NONBLOCK, each read of the empty pipe fails with EAGAIN. Such a failure is retried and
// leaves the count unchanged, so the full 7 come back.
TEST(ReadUnbufferedLine, WouldBlockIsRetriedWithoutCounting)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(fcntl(p[0], F_SETFL, O_NONBLOCK), 0);
    ASSERT_EQ(write(p[1], "ab", 2), 2);
    std::thread late([&] {
        usleep(50000); // the reader meanwhile meets an empty pipe many times
        if (write(p[1], "cdef\n", 5) < 0)
            return;
    });
    char buf[8];
    EXPECT_EQ(readUnbufferedLine(p[0], buf, sizeof buf), 7);
    late.join();
    EXPECT_STREQ(buf, "abcdef\n");
    close(p[0]);
    close(p[1]);
}

} // namespace
