/*
 * Checks a program against a table of fault cases. expectStatusTable runs each StatusCase in its
 * own fresh scratch folder: writeInputs fills it, the case's prepare hook edits it, and the case's
 * Fault is turned into RunOptions. After the run it compares the exit status, standard error and
 * optionally standard output, with "@DIR@" replaced by the folder. It then requires the listed
 * paths and every ".tmp" entry to be gone. The helper constructors fill the fault fields that the
 * plain StatusCase constructor leaves at their defaults.
 */
#include "statusTable.h"

#include "textCompare.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Walks the whole tree below dir, not only its top level, and collects any entry with ".tmp"
// anywhere in its name. Order follows the iterator and is not sorted, which is fine because
// callers compare the result only against an empty list.
std::vector<std::string> temporariesUnder(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

} // namespace

StatusCase readErrorCase(std::string name, std::string file, int faultAt,
    std::vector<std::string> args, int status, std::string err, std::vector<std::string> absent)
{
    // The nullptr is the prepare hook, so these cases change nothing in the inputs before the run.
    StatusCase c(std::move(name), Fault::ReadError, nullptr, std::move(args), status,
        std::move(err), std::move(absent));
    c.faultFile = std::move(file);
    c.faultAt = faultAt;
    return c;
}

StatusCase renameErrorCase(std::string name, std::string file, std::vector<std::string> args,
    int status, std::string err, std::vector<std::string> absent)
{
    StatusCase c(std::move(name), Fault::RenameError, nullptr, std::move(args), status,
        std::move(err), std::move(absent));
    c.faultFile = std::move(file);
    return c;
}

StatusCase pipedOutputCase(std::string name, std::vector<std::string> args, std::string out)
{
    // A piped-output case expects exit status 0 and an empty standard error.
    StatusCase c(std::move(name), Fault::StandardOutputPipe, nullptr, std::move(args), 0, "");
    c.out = std::move(out);
    return c;
}

void expectStatusTable(const std::string& program,
    const std::function<void(const std::string& dir)>& writeInputs,
    const std::vector<StatusCase>& cases)
{
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps files one case leaves from affecting the next.
        ScratchDir dir;
        writeInputs(dir.path());
        if (c.prepare)
            c.prepare(dir.path());
        RunOptions options;
        // An empty text keeps QUIRAN set but empty; a null pointer would remove it from the
        // environment.
        options.quiran = c.quiranEmpty ? "" : dir.path().c_str();
        options.cwd = dir.path();
        if (c.fault == Fault::StandardOutputFull)
            options.stdoutPath = "/dev/full";
        if (c.fault == Fault::FileSizeLimit)
            options.fileSizeLimit = c.fileSizeLimit;
        options.stdoutPipe = c.fault == Fault::StandardOutputPipe;
        if (c.fault == Fault::ReadError) {
            options.readFaultFile = c.faultFile;
            options.readFaultAt = c.faultAt;
        }
        if (c.fault == Fault::RenameError)
            options.renameFaultFile = c.faultFile;
        if (c.fault == Fault::ReadOnlyFolder) {
            // The run must be as nobody for the read-only folder to refuse writes even when the
            // tests run as root.
            shareWithReadOnly(dir.path(), "ro");
            options.unprivileged = true;
        }
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(replaceMarks(a, "@DIR@", dir.path()));
        const RunResult r = runProgram(program, args, options);
        // Only this fault runs unprivileged, so only here does 127 mean the program never started;
        // the case is reported and its checks skipped.
        if (c.fault == Fault::ReadOnlyFolder && r.status == kNotStarted) {
            std::printf(
                "%s: skipped, the program cannot be run as an unprivileged user\n", c.name.c_str());
            continue;
        }
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, replaceMarks(c.err, "@DIR@", dir.path()));
        if (c.out) {
            EXPECT_EQ(r.out, replaceMarks(*c.out, "@DIR@", dir.path()));
        }
        for (const std::string& path : c.absent)
            EXPECT_FALSE(fileExists(dir / path)) << path << " was left behind";
        // Applies to every case, successful runs included.
        EXPECT_EQ(temporariesUnder(dir.path()), std::vector<std::string>());
        if (c.verify)
            c.verify(dir.path());
    }
}
