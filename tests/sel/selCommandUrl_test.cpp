// The selection tools on a catalogue served by a local command: a command
// cut short by a file-size limit is a failed run, not a shorter listing,
// a parent that ignores SIGCHLD neither fails a command nor lets a failed
// one pass, and a signal that ends the run leaves no output file of a
// command behind.
#include "programRun.h"
#include "statusTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// A command that writes 40,000 rows with the shell's own printf, which
// carries on past failed writes when the file-size signal is ignored.
void writeInputs(const std::string& dir)
{
    writeText(dir + "/rows.sh",
        "printf 'Rows\\nid\\tra\\tdec\\tmag\\n--\\t--\\t---\\t---\\n'\n"
        "i=0\n"
        "while [ $i -lt 40000 ]; do\n"
        "    printf '%d\\t10:00:00\\t-20:30:00\\t12\\n' $i\n"
        "    i=$((i+1))\n"
        "done\n");
    writeText(dir + "/catalog.cfg",
        "serv_type: catalog\nlong_name: Command Field\nshort_name: cmd\n"
        "url: sh rows.sh %ra %dec\n");
    setenv("CATLIB_CONFIG", ("file:" + dir + "/catalog.cfg").c_str(), 1);
    unsetenv("LUMEXA_CONFIG");
}

TEST(SelectionTools, CommandCutShortByAFileSizeLimitFails)
{
    const std::vector<std::string> search{"cmd", "10:00:00", "-20:30:00", "0", "5", "0", "0"};
    const std::string cutShort = "File size limit exceeded\n"
                                 "error executing command: sh rows.sh '00:00:00.000' "
                                 "'+00:00:00.00'\n"
                                 "couldn't get catalog info\n";
    for (const char* program : {"quiran_sel", "quiran_sel2"}) {
        SCOPED_TRACE(program);
        expectStatusTable(programPath(program), writeInputs,
            {
                {"whole output", Fault::None, nullptr, search, 0, ""},
                {"output cut by a file-size limit", Fault::FileSizeLimit, nullptr, search, 1,
                    cutShort, {}, 65536},
            });
    }
}

// Ignoring SIGCHLD survives exec: no status of the command is left to
// collect, and its output still makes the listing.
TEST(SelectionTools, CommandWorksUnderAParentIgnoringChildren)
{
    ScratchDir dir;
    writeText(dir / "rows.sh",
        "printf 'Rows\\nid\\tra\\tdec\\tmag\\n--\\t--\\t---\\t---\\n'\n"
        "printf '1\\t10:00:00\\t-20:30:00\\t12\\n2\\t10:00:01\\t-20:30:00\\t13\\n'\n");
    writeText(dir / "catalog.cfg",
        "serv_type: catalog\nlong_name: Command Field\nshort_name: cmd\n"
        "url: sh rows.sh %ra %dec\n");
    setenv("CATLIB_CONFIG", ("file:" + (dir / "catalog.cfg")).c_str(), 1);
    unsetenv("LUMEXA_CONFIG");
    const struct {
        const char* program;
        const char* out;
    } cases[] = {
        {"quiran_sel",
            "{1  10:00:00.00000 -20:30:00.00000 12 } {2  10:00:01.00000 -20:30:00.00000 13 } "},
        {"quiran_sel2", "{1 10:00:00 -20:30:00 12 } {2 10:00:01 -20:30:00 13 } "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        RunOptions options;
        options.cwd = dir.path();
        options.ignoreChildren = true;
        RunResult r = runProgram(
            programPath(c.program), {"cmd", "10:00:00", "-20:30:00", "0", "5", "0", "0"}, options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

// How a command ended is known whether the parent left SIGCHLD at its
// default or ignored it: only a command that exits with 0 and prints its
// table gives rows.
TEST(SelectionTools, ACommandsFailureIsAFailureUnderEitherDisposition)
{
    ScratchDir dir;
    writeText(dir / "t.tab",
        "Two rows\nid\tra\tdec\tmag\n--\t--\t---\t---\n1\t10:00:00\t-20:30:00\t12\n"
        "2\t10:00:01\t-20:30:00\t13\n");
    const struct {
        const char* name;
        std::string url;
        int status;
        const char* out;
        std::string err;
    } cases[] = {
        {"succeeds", "cat t.tab #%ra%dec", 0,
            "{1 10:00:00 -20:30:00 12 } {2 10:00:01 -20:30:00 13 } ", ""},
        {"exits 3 after its first row", "head -4 t.tab; exit 3 #%ra%dec", 1, "",
            "error executing command: head -4 t.tab; exit 3 #00:00:00.000+00:00:00.00\n"
            "couldn't get catalog info\n"},
        {"killed after its first row", "head -4 t.tab; kill -9 $$ #%ra%dec", 1, "",
            "error executing command: head -4 t.tab; kill -9 $$ #00:00:00.000+00:00:00.00\n"
            "couldn't get catalog info\n"},
        {"prints nothing", "true #%ra%dec", 1, "",
            "catalog 'Command Field' has no column heading\ncouldn't get catalog info\n"},
    };
    for (const auto& c : cases) {
        writeText(dir / "catalog.cfg",
            "serv_type: catalog\nlong_name: Command Field\nshort_name: cmd\nurl: " + c.url + "\n");
        setenv("CATLIB_CONFIG", ("file:" + (dir / "catalog.cfg")).c_str(), 1);
        unsetenv("LUMEXA_CONFIG");
        for (bool ignore : {false, true}) {
            SCOPED_TRACE(
                std::string(c.name) + (ignore ? ", SIGCHLD ignored" : ", SIGCHLD default"));
            RunOptions options;
            options.cwd = dir.path();
            options.ignoreChildren = ignore;
            RunResult r = runProgram(programPath("quiran_sel2"),
                {"cmd", "10:00:00", "-20:30:00", "0", "5", "0", "0"}, options);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
        }
    }
}

// A signal that ends the run right after a command's output file is made
// takes the file with it.
TEST(SelectionTools, ASignalRightAfterTheOutputFileIsMadeLeavesNoFile)
{
    ScratchDir dir;
    writeText(dir / "catalog.cfg",
        "serv_type: catalog\nlong_name: Command Field\nshort_name: cmd\nurl: true #%ra\n");
    setenv("CATLIB_CONFIG", ("file:" + (dir / "catalog.cfg")).c_str(), 1);
    unsetenv("LUMEXA_CONFIG");
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1}) {
        SCOPED_TRACE(signal);
        RunOptions options;
        options.cwd = dir.path();
        options.createdPrefix = "/tmp/http";
        options.signalAfterCreate = signal;
        RunResult r = runProgram(programPath("quiran_sel2"),
            {"cmd", "10:00:00", "-20:30:00", "0", "5", "0", "0"}, options);
        EXPECT_EQ(r.status, -1); // ended by the signal
        ASSERT_EQ(r.err.rfind("created /tmp/http", 0), 0u) << r.err;
        const std::string made = r.err.substr(8, r.err.find('\n') - 8);
        EXPECT_FALSE(fileExists(made)) << made;
        unlink(made.c_str());
    }
}

} // namespace
