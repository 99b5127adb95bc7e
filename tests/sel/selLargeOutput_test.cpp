// quiran_sel on a table whose output runs to megabytes: every row kept
// comes out, in table order, once every row has been read; the held output
// costs about its own size in address space; and a write that fails names
// its reason, as it does for a small output.
#include "programRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A tab table of rows rows named "field" by a configuration of its own, and
// the brace groups of its rows: all of them, and those with magnitude 12
// (all but every third).
struct LargeTable {
    LargeTable(const ScratchDir& dir, int rows)
    {
        std::string table = "Many rows\nid\tra\tdec\tmag\tname\n--\t--\t---\t---\t----\n";
        for (int i = 0; i < rows; ++i) {
            char ra[16], dec[16];
            std::snprintf(ra, sizeof ra, "10:%02d:%02d", i / 60 % 60, i % 60);
            std::snprintf(dec, sizeof dec, "-20:%02d:%02d", i / 3600 % 60, i / 60 % 60);
            const bool bright = i % 3 != 0;
            const std::string id = std::to_string(i + 1), name = "star" + std::to_string(i);
            table
                += id + "\t" + ra + "\t" + dec + "\t" + (bright ? "12" : "15") + "\t" + name + "\n";
            const std::string group = "{" + id + "  " + ra + ".00000 " + dec + ".00000 "
                + (bright ? "12 " : "15 ") + name + " } ";
            if (bright)
                brightRows += group;
            allRows += group;
        }
        size = table.size();
        writeText(dir / "field.tab", table);
        writeText(dir / "catalog.cfg",
            "serv_type: local\nlong_name: Large Field\nshort_name: field\nurl: " + dir / "field.tab"
                + "\n");
        setenv("CATLIB_CONFIG", ("file:" + dir / "catalog.cfg").c_str(), 1);
        unsetenv("LUMEXA_CONFIG");
    }

    size_t size = 0; // bytes of the table file
    std::string allRows;
    std::string brightRows;
};

const std::vector<std::string> kBrightRows
    = {"field", "10:00:00", "-20:30:00", "0", "0", "0", "1", "mag", "10", "14"};

TEST(SelectionLargeOutput, EveryKeptRowInTableOrder)
{
    ScratchDir dir;
    const LargeTable table(dir, 40000); // about 2.5 MB of brace groups
    RunResult run = runProgram(programPath("quiran_sel"), kBrightRows);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == table.brightRows)
        << "output of " << run.out.size() << " bytes, expected " << table.brightRows.size();
}

// Megabytes of output reach the device in large writes; the first that
// fails gives the reason.
TEST(SelectionLargeOutput, AFullDeviceIsNamedAsTheReason)
{
    ScratchDir dir;
    const LargeTable table(dir, 40000);
    RunOptions options;
    options.stdoutPath = "/dev/full";
    for (const char* program : {"quiran_sel", "quiran_sel2"}) {
        const RunResult run = runProgram(programPath(program), kBrightRows, options);
        EXPECT_EQ(run.status, 1) << program;
        EXPECT_EQ(run.err,
            std::string(program) + ": cannot write standard output: No space left on device\n");
    }
}

// Held in blocks of 2 MiB that each took twice their size in address space,
// an output of 1.3 times the table ran out of memory under a limit of four
// times the table. The sanitizers' shadow memory cannot live under such a
// limit at all.
TEST(SelectionLargeOutput, RunsUnderAnAddressSpaceLimitOfFourTimesTheTable)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build cannot run under an address space limit";
#else
    ScratchDir dir;
    const LargeTable table(dir, 1500000);
    RunOptions options;
    options.addressSpaceLimit = static_cast<long long>(4 * table.size);
    std::vector<std::string> everyRow = kBrightRows;
    everyRow.back() = "16"; // magnitudes 12 and 15
    const RunResult run = runProgram(programPath("quiran_sel"), everyRow, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == table.allRows)
        << "output of " << run.out.size() << " bytes, expected " << table.allRows.size();
#endif
}

} // namespace
