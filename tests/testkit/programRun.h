// What the end-to-end tests share: scratch folders, whole-file text, and
// runs of a built program with its output collected.
#ifndef QUIRAN_TESTKIT_PROGRAM_RUN_H
#define QUIRAN_TESTKIT_PROGRAM_RUN_H

#include <string>
#include <vector>

#include "ScratchDir.h"

// Path of a program of the suite (e.g. "quiran_fit") in the folder the
// end-to-end tests run.
std::string programPath(const std::string& name);

struct RunResult {
    int status = -1; // exit status, -1 when the program did not exit normally
    std::string out; // standard output
    std::string err; // standard error
    bool timedOut = false; // killed when RunOptions::timeoutSeconds had passed
};

// How a program is run, and the faults injected into its run.
struct RunOptions {
    const char* quiran = nullptr; // QUIRAN; removed from the environment when null
    std::string cwd; // the test's own folder when empty
    std::string stdinPath; // /dev/null when empty
    std::string stdoutPath; // captured when empty; e.g. "/dev/full"
    long long fileSizeLimit = -1; // largest file the program may write, bytes; -1: no limit
    // Run as the unprivileged user "nobody" when the tests run as root, so
    // that folder permissions hold for the program.
    bool unprivileged = false;
    // Standard output is a pipe that the run reads (out), when stdoutPath is
    // empty.
    bool stdoutPipe = false;
    // stdoutPath is opened to append (as the shell's >>), not emptied.
    bool stdoutAppend = false;
    // 0, 1 or 2: that standard descriptor is closed when the program starts
    // (as the shell's <&-, >&-, 2>&-); -1: all three are open.
    int closedDescriptor = -1;
    // A further descriptor the program is given: number givenDescriptor
    // opened on givenPath to append (as the shell's N>>file); -1: none. The
    // program starts with no other descriptor than these.
    int givenDescriptor = -1;
    std::string givenPath;
    // Injected file faults (fileFaults.c): the readFaultAt-th read of the
    // file named readFaultFile (a path, or a name after its last '/') fails
    // once with EIO; renaming onto renameFaultFile fails with EIO.
    std::string readFaultFile;
    int readFaultAt = 0;
    std::string renameFaultFile;
    // The file at foreignFile is renamed onto the name of the first
    // temporary the program puts in place, just before it does.
    std::string foreignFile;
    // Signal signalAfterCreate reaches the program as soon as it has
    // created a file whose path begins with createdPrefix; the line
    // "created <path>" on standard error names the file.
    std::string createdPrefix;
    int signalAfterCreate = 0;
    // Started with SIGCHLD ignored, as by a parent that ignores it: no
    // child of the program is left for it to collect.
    bool ignoreChildren = false;
    // When above 0, the program is killed once that many seconds have
    // passed, so that a run that never ends fails (status -1, timedOut)
    // instead of blocking the test. A guard only, never a measure.
    int timeoutSeconds = 0;
    // When above 0, the program's address space is limited to that many
    // bytes (as by ulimit -v).
    long long addressSpaceLimit = -1;
};

RunResult runProgram(
    const std::string& program, const std::vector<std::string>& args, const RunOptions& options);

// Runs program with args. QUIRAN is set to quiran, or removed from the
// environment when quiran is null; the program runs in cwd (the test's own
// folder when empty) with standard input from stdinPath (/dev/null when empty).
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
    const char* quiran = nullptr, const std::string& cwd = std::string(),
    const std::string& stdinPath = std::string());

// Status 127 from a run with unprivileged set: the program could not be
// started as nobody (its folder is closed to other users).
const int kNotStarted = 127;

// Opens folder and everything below it to every user, then makes the
// folder readOnly (relative to it) readable and searchable but not
// writable; it is created when missing.
void shareWithReadOnly(const std::string& folder, const std::string& readOnly);

void writeText(const std::string& path, const std::string& text);
// The whole file, or the empty text when it cannot be read.
std::string readText(const std::string& path);
bool fileExists(const std::string& path);
// Names of the entries of folder, sorted; none when it cannot be read.
std::vector<std::string> listFolder(const std::string& folder);

#endif
