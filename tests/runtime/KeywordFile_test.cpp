// A keyword file read key by key: the reader starts every key at the top of
// the file, which clears the stream's error flag, so a read that failed
// must be kept by the file, not lost at the next key.
#include "KeywordFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/types.h>

namespace {

// A stream over text whose read number failAt (from 1) fails with EIO.
struct FailingText {
    std::string text;
    size_t at = 0;
    int reads = 0;
    int failAt = 0;
};

ssize_t readFailing(void* cookie, char* buf, size_t size)
{
    FailingText& t = *static_cast<FailingText*>(cookie);
    if (++t.reads == t.failAt) {
        errno = EIO;
        return -1;
    }
    const size_t n = std::min(size, t.text.size() - t.at);
    std::memcpy(buf, t.text.data() + t.at, n);
    t.at += n;
    return static_cast<ssize_t>(n);
}

int seekFailing(void* cookie, off64_t* offset, int whence)
{
    FailingText& t = *static_cast<FailingText*>(cookie);
    if (whence != SEEK_SET || *offset < 0)
        return -1;
    t.at = std::min(static_cast<size_t>(*offset), t.text.size());
    return 0;
}

std::FILE* openFailing(FailingText& t)
{
    return fopencookie(&t, "r", {readFailing, nullptr, seekFailing, nullptr});
}

const char* const kKeys = "REFDIM \"5\"\nNAME \"field 7\"\nSLOPE \"1.5\"\n";

TEST(KeywordFile, ReadsEveryForm)
{
    FailingText t{kKeys};
    KeywordFile file(openFailing(t), "quiran.cfg");
    EXPECT_EQ(file.integer("REFDIM"), 5);
    EXPECT_EQ(file.text("NAME"), "field 7");
    EXPECT_EQ(file.single("SLOPE"), 1.5f);
    EXPECT_EQ(file.number("SLOPE"), 1.5);
    EXPECT_EQ(file.reading("NAME", true), KeyReading::NotNumber);
    EXPECT_EQ(file.reading("DSLIT", true), KeyReading::Missing);
    EXPECT_FALSE(file.readFailed());
    EXPECT_EQ(file.path(), "quiran.cfg");
}

// The failed read gives what a missing key gives; the keys read after it
// succeed, and the failure stays.
TEST(KeywordFile, KeepsAFailedReadPastTheNextKey)
{
    FailingText t{kKeys, 0, 0, 1};
    KeywordFile file(openFailing(t), "quiran.cfg");
    EXPECT_EQ(file.integer("REFDIM"), 0);
    EXPECT_EQ(file.text("NAME"), "field 7");
    EXPECT_TRUE(file.readFailed());
    EXPECT_EQ(file.readErrno(), EIO);
}

TEST(KeywordFile, AFileThatCannotBeOpenedIsSaid)
{
    KeywordFile file;
    EXPECT_FALSE(file.open("/nonexistent/quiran.cfg"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(file.integer("REFDIM"), 0);
    EXPECT_FALSE(file.readFailed());
}

} // namespace
