// quiran_tromba: places reference boxes, curved slits and strips of straight
// slits on successive masks of one quadrant and writes one slit list per mask.
#include "maskRun.h"
#include "objectTables.h"
#include "runParams.h"
#include "trombaError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

int runTromba(int argc, char** argv)
{
    RunParams run;
    readConfiguration(std::getenv("QUIRAN"), run);
    if (argc != kTrombaArguments + 1) {
        writeUsage(stdout);
        return 0;
    }
    readArguments(argv, run);
    requireSlitPitch(run);
    std::fputs("TROMBA: SLIT POSITIONING OPTIMIZATION CODE\n", stdout);
    writeDashes(stdout);

    ObjectTables tables = readObjectList(argv[1]);
    for (int mask = 1; mask <= run.nExp; ++mask) runMask(mask, tables, run, argv[2], stdout);
    return 0;
}

// A report that could not be written is a failed run too.
int checkedStandardOutput(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quiran_tromba: %s\n",
                     withSystemReason("cannot write standard output", errno).c_str());
        return 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    int status;
    try {
        status = runTromba(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "quiran_tromba: %s\n", e.what());
        return 1;
    }
    return checkedStandardOutput(status);
}
