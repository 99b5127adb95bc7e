// quiran_sel on a table whose output runs to megabytes: every row kept
// comes out, in table order, once every row has been read.
#include "programRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(SelectionLargeOutput, EveryKeptRowInTableOrder)
{
    ScratchDir dir;
    std::string table = "Many rows\nid\tra\tdec\tmag\tname\n--\t--\t---\t---\t----\n";
    std::string expected;
    const int rows = 40000; // about 2.5 MB of brace groups
    for (int i = 0; i < rows; ++i) {
        char ra[16], dec[16];
        std::snprintf(ra, sizeof ra, "10:%02d:%02d", i / 60 % 60, i % 60);
        std::snprintf(dec, sizeof dec, "-20:%02d:%02d", i / 3600 % 60, i / 60 % 60);
        const bool bright = i % 3 != 0;
        const std::string id = std::to_string(i + 1), name = "star" + std::to_string(i);
        table += id + "\t" + ra + "\t" + dec + "\t" + (bright ? "12" : "15") + "\t" + name + "\n";
        if (bright)
            expected += "{" + id + "  " + ra + ".00000 " + dec + ".00000 12 " + name + " } ";
    }
    writeText(dir / "field.tab", table);
    writeText(dir / "catalog.cfg",
        "serv_type: local\nlong_name: Large Field\nshort_name: field\nurl: " + dir / "field.tab"
            + "\n");
    setenv("CATLIB_CONFIG", ("file:" + dir / "catalog.cfg").c_str(), 1);
    unsetenv("LUMEXA_CONFIG");

    RunResult run = runProgram(programPath("quiran_sel"),
        {"field", "10:00:00", "-20:30:00", "0", "0", "0", "1", "mag", "10", "14"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == expected)
        << "output of " << run.out.size() << " bytes, expected " << expected.size();
}

} // namespace
