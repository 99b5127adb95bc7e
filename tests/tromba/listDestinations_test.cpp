// quiran_tromba with slit lists that go elsewhere than to a plain file: a
// device, or its own standard output as a pipe or as a file it appends to.
// What a mask places is taken from the list it wrote, so the reports and
// the later lists are those of a run on plain files, and no run waits on
// its own output.
#include "programRun.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A crowded quadrant: two references, two curved objects, compulsory
// objects, two objects sharing an identifier, and one that shares its
// identifier with a reference (it leaves with it).
std::string crowdedQuadrant()
{
    std::string objects = "9001 150.5 -2.25 400 1200 8 R\n"
                          "9002 150.5 -2.25 1400 900 8 R\n"
                          "9003 150.123456789012 -2.5 900 1500 12 A\n"
                          "9004 150.123456789012 -2.5 1800 600 10 A\n"
                          "9001 150.5 -2.25 700 300 3 o\n"
                          "77 150.25 -2.75 300 2000 4 o\n"
                          "77 150.25 -2.75 1600 400 4 o\n";
    unsigned seed = 4711;
    for (int id = 1; id <= 280; ++id) {
        seed = seed * 1103515245u + 12345u;
        const int x = 20 + static_cast<int>(seed % 2020);
        seed = seed * 1103515245u + 12345u;
        const int y = 5 + static_cast<int>(seed % 2430);
        objects += std::to_string(id) + " 150." + std::to_string(id) + " -2." + std::to_string(id)
            + " " + std::to_string(x) + ".25 " + std::to_string(y) + " "
            + std::to_string(2 + id % 7) + (id % 10 == 0 ? " C\n" : " o\n");
    }
    return objects;
}

class TrombaListDestinations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir((dir / "config").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
        writeText(dir / "config/quiran.cfg", "REFDIM \"5\"\nDSLIT \"4\"\nDSPECT \"10\"\n");
        writeText(dir / "objects.txt", crowdedQuadrant());
    }

    // Three masks, algorithm M, quadrant 1, root out/field.
    RunResult run(RunOptions options)
    {
        options.quiran = dir.path().c_str();
        options.cwd = dir.path();
        // Only a guard against a run that waits forever on its own output.
        options.timeoutSeconds = 120;
        return runProgram(programPath("quiran_tromba"),
            {"objects.txt", "out/field", "1", "500", "0", "0", "5", "3", "1", "M"}, options);
    }

    std::string list(int mask) const
    {
        return dir / ("out/fieldM" + std::to_string(mask) + "Q1.dat");
    }

    ScratchDir dir;
};

// The text without the first occurrence of part; empty when part is not in it.
std::string without(const std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return std::string();
    return text.substr(0, at) + text.substr(at + part.size());
}

// The "total input objects" of each mask's report.
std::vector<int> inputTotals(const std::string& report)
{
    const std::string key = "total input objects: ";
    std::vector<int> totals;
    for (size_t at = report.find(key); at != std::string::npos; at = report.find(key, at + 1))
        totals.push_back(std::stoi(report.substr(at + key.size())));
    return totals;
}

TEST_F(TrombaListDestinations, PlaceAsOnPlainFiles)
{
    const RunResult plain = run(RunOptions());
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> plainLists;
    for (int mask = 1; mask <= 3; ++mask)
        plainLists.push_back(readText(list(mask)));
    // Crowded enough for each mask to place objects and leave some to the next.
    const std::vector<int> totals = inputTotals(plain.out);
    ASSERT_EQ(totals.size(), 3u) << plain.out;
    ASSERT_GT(totals[0], totals[1]);
    ASSERT_GT(totals[1], totals[2]);
    ASSERT_FALSE(plainLists[2].empty());

    const std::string earlier = "an earlier line\n";
    struct Case {
        const char* name;
        const char* target; // what the lists of the masks linked are links to
        int linkedMasks; // masks 1 to linkedMasks
        bool pipe; // standard output a pipe
        bool append; // standard output a file holding a line, opened to append
    };
    const Case cases[] = {
        {"mask 1 on /dev/null", "/dev/null", 1, false, false},
        {"every mask on /dev/null", "/dev/null", 3, false, false},
        {"mask 1 on standard output, a pipe", "/dev/stdout", 1, true, false},
        {"mask 1 on standard output, appended to", "/dev/stdout", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int mask = 1; mask <= 3; ++mask) {
            unlink(list(mask).c_str());
            if (mask <= c.linkedMasks) {
                ASSERT_EQ(symlink(c.target, list(mask).c_str()), 0);
            }
        }
        RunOptions options;
        options.stdoutPipe = c.pipe;
        if (c.append) {
            writeText(dir / "log", earlier);
            options.stdoutPath = dir / "log";
            options.stdoutAppend = true;
        }
        RunResult r = run(options);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, plain.err);
        if (c.append)
            r.out = readText(dir / "log");
        std::string report = r.out;
        if (c.pipe || c.append)
            report = without(r.out, plainLists[0]);
        if (c.append)
            report = without(report, earlier);
        EXPECT_EQ(report, plain.out) << r.out;
        for (int mask = c.linkedMasks + 1; mask <= 3; ++mask)
            EXPECT_EQ(readText(list(mask)), plainLists[mask - 1]) << "mask " << mask;
    }
}

} // namespace
