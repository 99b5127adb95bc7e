// quiran_FoV writing a large list, ended by SIGKILL or SIGTERM at random
// moments: the output is always wholly old or wholly new, another hard link
// to it keeps the old list, and after SIGTERM no temporary is left.
#include "programRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kConfig = "M \"1\"\n"
                            "XLEFT1 \"0\"\nXRIGHT1 \"2000\"\nYDOWN1 \"0\"\nYUP1 \"2440\"\n"
                            "YCORNLEFT1 \"2300\"\nYCORNRIGHT1 \"2300\"\n";
const std::string kOld = "1 10 20 100 100 1 a\n";
const int kRunsPerSignal = 30;

// Objects spread over quadrant 1, every one kept.
std::string largeList()
{
    std::string list;
    for (int i = 1; i <= 40000; ++i)
        list += std::to_string(i) + " 150." + std::to_string(100000 + i) + " -2.5 "
            + std::to_string(10 + i % 1900) + " " + std::to_string(100 + i % 2000) + " 1.25 a\n";
    return list;
}

// Starts quiran_FoV on in.lst and out.lst of the installation folder.
pid_t start(const ScratchDir& dir)
{
    const std::string program = programPath("quiran_FoV");
    const std::string in = dir / "in.lst", out = dir / "out.lst";
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        setenv("QUIRAN", dir.path().c_str(), 1);
        execl(program.c_str(), program.c_str(), in.c_str(), out.c_str(), "1",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int finish(pid_t child)
{
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

TEST(QuiranFoVKilled, OutputsAreWhollyOldOrWhollyNew)
{
    ScratchDir dir;
    mkdir((dir / "config").c_str(), 0755);
    writeText(dir / "config/quiran.cfg", kConfig);
    writeText(dir / "in.lst", largeList());

    // One run to the end gives the new list and how long a run takes.
    const auto begin = std::chrono::steady_clock::now();
    const int status = finish(start(dir));
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - begin);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string fresh = readText(dir / "out.lst");
    ASSERT_GT(fresh.size(), 1000000u);

    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> moment(0, full.count() + full.count() / 10);
    for (int signal : {SIGKILL, SIGTERM}) {
        for (int run = 0; run < kRunsPerSignal; ++run) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", run " + std::to_string(run));
            for (const std::string& name : dir.entries())
                if (name.compare(0, 8, ".quiran-") == 0)
                    unlink((dir / name).c_str()); // left by SIGKILL
            std::remove((dir / "other.lst").c_str());
            writeText(dir / "out.lst", kOld);
            const bool linked = run % 3 == 0;
            if (linked) {
                ASSERT_EQ(link((dir / "out.lst").c_str(), (dir / "other.lst").c_str()), 0);
            }

            const pid_t child = start(dir);
            usleep(static_cast<useconds_t>(moment(random)));
            kill(child, signal);
            finish(child);

            const std::string out = readText(dir / "out.lst");
            EXPECT_TRUE(out == kOld || out == fresh) << out.size() << " bytes";
            if (linked) {
                EXPECT_EQ(readText(dir / "other.lst"), kOld);
            }
            if (signal == SIGTERM) {
                std::vector<std::string> expected = {"config", "in.lst", "out.lst"};
                if (linked)
                    expected.insert(expected.begin() + 2, "other.lst");
                EXPECT_EQ(dir.entries(), expected);
            }
        }
    }
}

} // namespace
