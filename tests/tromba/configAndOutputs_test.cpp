// quiran_tromba's configuration values and its slit lists as files: lengths
// that make no mask are refused, keys read as 0 are said, objects that would
// leave with a reference are said, and a slit list is written to the file
// its name points to, never half and never leaving a temporary behind; a
// list that cannot be written says why.
#include "programRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class TrombaFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir((dir / "config").c_str(), 0777), 0);
        ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
        configure("REFDIM \"5\"\nDSLIT \"4\"\nDSPECT \"10\"\n");
    }

    void configure(const std::string& text) { writeText(dir / "config/quiran.cfg", text); }

    // One mask, algorithm M, quadrant 1, root out/field.
    RunResult run(const std::string& objects, const RunOptions& options = RunOptions())
    {
        writeText(dir / "objects.txt", objects);
        RunOptions o = options;
        o.quiran = dir.path().c_str();
        o.cwd = dir.path();
        return runProgram(programPath("quiran_tromba"),
            {"objects.txt", "out/field", "1", "500", "0", "0", "5", "1", "1", "M"}, o);
    }

    std::string cfg() const { return dir / "config/quiran.cfg"; }

    ScratchDir dir;
};

const char* const kObjects = "1 150 -2 500 1000 5 R\n2 150 -2 900 1200 4 o\n";
// The box of 2 REFDIM; the object's strip is 2 (d 4 + sky int(5 + 0.5 + 2))
// = 22 pixels wide from 889, its slit 22 - DSLIT = 18 long.
const char* const kSlitList = "1\t150\t-2\t500\t1000\t500\t1000\t10\t   10.00\t    5.00\tR\n"
                              "2\t150\t-2\t900\t1200\t900\t1200\t18\t    1.00\t    4.00\to\n";

// REFDIM -30 placed objects twice, DSLIT -4000 wrote 4001-pixel slits.
TEST_F(TrombaFiles, NegativeLengthsAreRefusedByName)
{
    struct Case {
        std::string config;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"REFDIM \"-30\"\nDSLIT \"4\"\nDSPECT \"10\"\n", "REFDIM", "-30"},
        {"REFDIM \"5\"\nDSLIT \"-4000\"\nDSPECT \"10\"\n", "DSLIT", "-4000"},
        {"REFDIM \"5\"\nDSLIT \"4\"\nDSPECT \"-1\"\n", "DSPECT", "-1"},
        {"REFDIM \"-100000\"\nDSLIT \"-4\"\nDSPECT \"10\"\n", "REFDIM", "-100000"},
    };
    for (const Case& c : cases) {
        configure(c.config);
        const RunResult r = run(kObjects);
        EXPECT_EQ(r.status, 1) << c.key;
        EXPECT_EQ(r.out, "") << c.key;
        EXPECT_EQ(r.err,
            "quiran_tromba: " + c.key + " in " + cfg() + " is " + c.value
                + "; it must be 0 or more\n");
        EXPECT_TRUE(listFolder(dir / "out").empty()) << c.key;
    }
}

// The value 0 stands in, as it always did, but not without a word.
TEST_F(TrombaFiles, KeysReadAsZeroAreSaid)
{
    configure("REFDIM \"5\"\nDSLIT \"four\"\n; DSPECT is not here\n");
    const RunResult r = run("1 150 -2 500 1000 5 R\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
        "quiran_tromba: warning: DSLIT in " + cfg()
            + " is not a number: 0 is used\n"
              "quiran_tromba: warning: DSPECT is missing from "
            + cfg() + ": 0 is used\n");
    EXPECT_EQ(readText(dir / "out/fieldM1Q1.dat"),
        "1\t150\t-2\t500\t1000\t500\t1000\t10\t   10.00\t    5.00\tR\n");
}

// Placed objects leave the list by identifier: an object that shares its
// identifier with a reference (placed on every mask) or a curved object
// leaves with it and may never be placed.
TEST_F(TrombaFiles, ObjectsSharingAReferenceOrCurvedIdentifierAreSaid)
{
    const RunResult r = run("7 150 -2 500 1000 5 R\n"
                            "8 150 -2 1500 1000 20 A\n"
                            "7 150 -2 900 1200 4 o\n"
                            "8 150 -2 300 1200 4 C\n"
                            "7 150 -2 950 600 4 o\n"
                            "9 150 -2 950 1800 4 o\n");
    EXPECT_EQ(r.status, 0);
    const std::string tail = " shares its identifier with a reference or curved object: it "
                             "leaves the list with that object and may never be placed\n";
    // In the order of the list, each identifier once.
    EXPECT_EQ(r.err,
        "quiran_tromba: warning: object 7" + tail + "quiran_tromba: warning: object 8" + tail);
}

// A slit list linked into a delivery area, and one with a second hard
// link: the link stays a link and its target gets the new list with its
// mode; the name given gets the new list and the other hard link keeps the
// old one.
TEST_F(TrombaFiles, ASlitListIsWrittenToTheFileItsNameNames)
{
    ASSERT_EQ(mkdir((dir / "delivery").c_str(), 0777), 0);
    writeText(dir / "delivery/mask1.dat", "old mask\n");
    ASSERT_EQ(chmod((dir / "delivery/mask1.dat").c_str(), 0640), 0);
    ASSERT_EQ(symlink("../delivery/mask1.dat", (dir / "out/fieldM1Q1.dat").c_str()), 0);
    ASSERT_EQ(run(kObjects).status, 0);
    struct stat st;
    ASSERT_EQ(lstat((dir / "out/fieldM1Q1.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readText(dir / "delivery/mask1.dat"), kSlitList);
    ASSERT_EQ(stat((dir / "delivery/mask1.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(unlink((dir / "out/fieldM1Q1.dat").c_str()), 0);
    writeText(dir / "out/fieldM1Q1.dat", "old mask\n");
    ASSERT_EQ(link((dir / "out/fieldM1Q1.dat").c_str(), (dir / "delivery/copy.dat").c_str()), 0);
    ASSERT_EQ(run(kObjects).status, 0);
    EXPECT_EQ(readText(dir / "out/fieldM1Q1.dat"), kSlitList);
    EXPECT_EQ(readText(dir / "delivery/copy.dat"), "old mask\n");
    ASSERT_EQ(stat((dir / "out/fieldM1Q1.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{"fieldM1Q1.dat"});
}

// Run as another user, a write-protected file in a folder open to all is
// refused as opening it would be, and left as it was.
TEST_F(TrombaFiles, AFileTheUserCannotWriteIsNotReplaced)
{
    writeText(dir / "objects.txt", kObjects); // before sharing: readable whatever the umask
    shareWithReadOnly(dir.path(), "ro");
    ASSERT_EQ(chmod((dir / "out").c_str(), 0777), 0);
    writeText(dir / "out/fieldM1Q1.dat", "protected mask\n");
    ASSERT_EQ(chmod((dir / "out/fieldM1Q1.dat").c_str(), 0444), 0);
    RunOptions options;
    options.unprivileged = true;
    const RunResult r = run(kObjects, options);
    if (r.status == kNotStarted)
        GTEST_SKIP() << "the program cannot be run as an unprivileged user";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err, "quiran_tromba: cannot write slit list out/fieldM1Q1.dat: Permission denied\n");
    EXPECT_EQ(readText(dir / "out/fieldM1Q1.dat"), "protected mask\n");
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{"fieldM1Q1.dat"});
}

// An object list of n objects spread over the quadrant.
std::string crowdedObjects(int n)
{
    std::string objects;
    unsigned seed = 12345;
    for (int id = 1; id <= n; ++id) {
        seed = seed * 1103515245u + 12345u;
        const int x = 20 + static_cast<int>(seed % 2020);
        seed = seed * 1103515245u + 12345u;
        const int y = 5 + static_cast<int>(seed % 2430);
        objects += std::to_string(id) + " 150 -2 " + std::to_string(x) + " " + std::to_string(y)
            + " " + std::to_string(2 + id % 7) + " o\n";
    }
    return objects;
}

// A list shorter than a stream buffer fails when it is flushed, a longer one
// in the write itself: both say why.
TEST_F(TrombaFiles, AListOnAFullDeviceSaysWhy)
{
    for (const std::string& objects : {std::string(kObjects), crowdedObjects(3000)}) {
        ASSERT_EQ(symlink("/dev/full", (dir / "out/fieldM1Q1.dat").c_str()), 0);
        const RunResult r = run(objects);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
            "quiran_tromba: cannot write slit list out/fieldM1Q1.dat: No space left on device\n")
            << objects.size() << " bytes of objects";
        ASSERT_EQ(unlink((dir / "out/fieldM1Q1.dat").c_str()), 0);
    }
}

// Starts quiran_tromba on many masks of a crowded quadrant, waits until the
// first slit list is in place (the second is then being written), and ends
// it with signal. Returns the wait status.
int interruptedRun(const ScratchDir& dir, int signal)
{
    writeText(dir / "objects.txt", crowdedObjects(9000));
    const std::string program = programPath("quiran_tromba");
    const pid_t child = fork();
    if (child == 0) {
        setenv("QUIRAN", dir.path().c_str(), 1);
        if (chdir(dir.path().c_str()) != 0)
            _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(program.c_str(), program.c_str(), "objects.txt", "out/field", "1", "100", "0", "0",
            "2", "1000", "1", "M", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return -1;
    // The first list takes long under the sanitizers on a busy machine.
    int status = 0;
    for (int wait = 0; wait < 60000 && !fileExists(dir / "out/fieldM1Q1.dat"); ++wait) {
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        usleep(10000);
    }
    kill(child, signal);
    waitpid(child, &status, 0);
    return status;
}

TEST_F(TrombaFiles, AnInterruptedRunLeavesNoTemporary)
{
    for (int signal : {SIGTERM, SIGINT}) {
        for (const std::string& name : listFolder(dir / "out"))
            std::remove((dir / ("out/" + name)).c_str());
        const int status = interruptedRun(dir, signal);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal: " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        // The finished mask stays; the one being written leaves nothing.
        for (const std::string& name : listFolder(dir / "out"))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_TRUE(fileExists(dir / "out/fieldM1Q1.dat"));
    }
}

} // namespace
