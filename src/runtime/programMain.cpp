#include "programMain.h"

#include "givenDescriptors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

// Runs the body; a failure is handed back instead of the status.
int runBody(const ProgramBody& body, int argc, char** argv, const ProgramFailure*& failed,
    ProgramFailure& failure)
{
    try {
        return body(argc, argv);
    } catch (const ProgramFailure& f) {
        failure = f;
    } catch (const std::bad_alloc&) {
        failure = ProgramFailure(1, "out of memory");
    }
    failed = &failure;
    return failure.status();
}

// False (errno set) when anything written to standard output was lost.
bool closeStandardOutput()
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    const int flushErrno = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (!flushed)
        errno = flushErrno;
    return flushed && closed;
}

// Occupies each of descriptors 0, 1 and 2 that is closed, so that no file
// the program opens takes their numbers (an output's temporary taking 1
// would receive what the program prints). /dev/null is opened the other way
// round (0 for writing, 1 and 2 for reading), so that any read or write on
// them fails: a program whose output goes nowhere must not report success.
// False when one cannot be occupied.
bool occupyClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened != fd) {
            if (opened >= 0) {
                close(opened);
                errno = EBADF;
            }
            return false;
        }
    }
    return true;
}

} // namespace

int programMain(const char* program, const ProgramBody& body, int argc, char** argv,
    const FailureReport& report)
{
    takeGivenDescriptors();
    if (!occupyClosedStandardDescriptors()) {
        const int saved = errno;
        if (fcntl(STDERR_FILENO, F_GETFD) != -1)
            std::fprintf(stderr, "%s: %s\n", program,
                withSystemReason("cannot open /dev/null for a closed standard descriptor", saved)
                    .c_str());
        return 1;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    ProgramFailure failure(0, "");
    const ProgramFailure* failed = nullptr;
    int status = runBody(body, argc, argv, failed, failure);

    if (failed != nullptr) {
        std::fflush(stdout); // what the program wrote comes before the report
    } else if (!closeStandardOutput()) {
        failure = ProgramFailure(1, withSystemReason("cannot write standard output", errno));
        failed = &failure;
        status = 1;
    }
    if (failed != nullptr && failed->what()[0] != '\0') {
        if (report)
            report(*failed);
        else
            std::fprintf(stderr, "%s: %s\n", program, failed->what());
    }
    return status;
}
