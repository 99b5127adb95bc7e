// Table files read as streams: the text as written, a failed read turns the
// stream bad, and no program started meanwhile holds the file.
#include "inputFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScratchDir.h"
#include "programRun.h"

namespace {

std::string lines(int count, size_t width)
{
    std::string text;
    // Each line is its number, width x characters and a line feed; lines(20000, 30) gives about
    // 700 KB.
    for (int i = 0; i < count; ++i)
        text += std::to_string(i) + std::string(width, 'x') + "\n";
    return text;
}

TEST(InputFile, ReadsTheTextAsWritten)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no final line feed", "a\tb\n1\t2"},
        {"lines across many buffers", lines(20000, 30)},
        {"one line longer than a buffer", std::string(200000, 'l') + "\nend\n"},
        {"NUL bytes", std::string("a\0b\n", 4)},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("t.tab", c.text);
        InputFile in;
        ASSERT_EQ(openInputFile(path.c_str(), in), 0);
        std::string read, line;
        while (std::getline(in, line))
            read += line + (in.eof() ? "" : "\n");
        EXPECT_TRUE(read == c.text);
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad());
    }
}

TEST(InputFile, AFailedReadMakesTheStreamBad)
{
    ScratchDir dir;
    // The folder opens, but reading it fails, which sets badbit and not just failbit.
    InputFile in(dir.path()); // a folder opens, but cannot be read
    ASSERT_TRUE(in.is_open());
    std::string line;
    EXPECT_FALSE(std::getline(in, line));
    EXPECT_TRUE(in.bad());
}

TEST(InputFile, AMissingFileFailsTheStream)
{
    ScratchDir dir;
    InputFile in(dir / "missing");
    EXPECT_FALSE(in.is_open());
    EXPECT_TRUE(in.fail());
}

TEST(InputFile, AProgramStartedMeanwhileDoesNotHoldTheFile)
{
    ScratchDir dir, listing;
    const std::string path = dir.write("t.tab", "a\tb\n");
    InputFile in(path);
    ASSERT_TRUE(in.is_open());
    const std::string fds = listing / "fds";
    // In the started shell $$ is its own pid, so the listing shows the descriptors it inherited.
    ASSERT_EQ(std::system(("ls -l /proc/$$/fd >" + fds).c_str()), 0);
    const std::string text = readText(fds);
    // The listing must show links at all, so the absence checked next means something.
    EXPECT_NE(text.find(" -> "), std::string::npos) << text;
    EXPECT_EQ(text.find(dir.path()), std::string::npos) << text;
}

} // namespace
