// Every program run on the example field with its standard input, output or
// error closed, compared with a run that has all three open; outputs named
// by /dev/stdout and its kin, written through the descriptor they stand
// for; and names of descriptors the program was not given, refused, also
// in a pid namespace that kept its parent's /proc.
#include "crossFixture.h"
#include "environment.h"
#include "programRun.h"
#include "textCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kExamples = QUIRAN_EXAMPLES;
const std::string kCrossInput
    = std::string(QUIRAN_CROSS_CASES) + "/one_fit_on_the_field_matches/input";

// One program's run in a copy of the prepared field.
struct Step {
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> outputs; // files the run writes, relative to the field
    std::string folder = "."; // where it runs, relative to the field
    // The last line on standard error when standard output is closed; empty
    // for a program that prints nothing there.
    std::string closedOutputReport = "";
};

// The example installation with everything each program reads: the road's
// earlier products are made by normal runs, so each step below finds its
// inputs. data/big.sex is the object list four times over, so that the
// output of quiran_dim passes any buffer.
class Field {
public:
    Field()
    {
        fs::copy(kExamples + "/field", dir_.path(), fs::copy_options::recursive);
        fs::copy(kExamples + "/catalog", dir_ / "catalog", fs::copy_options::recursive);
        fs::copy(kCrossInput, dir_ / "cross", fs::copy_options::recursive);
        writeFits(dir_ / "cross/field.fits", FitsLayout());
        fs::create_directories(dir_ / "LOGS");
        fs::create_directories(dir_ / "masks");
        const std::string list = readText(dir_ / "data/field.sex");
        writeText(dir_ / "data/big.sex", list + list + list + list);
        for (const Step& step : {kDim, kFoV, kTromba}) {
            const RunResult r
                = runProgram(programPath(step.program), step.args, options(root(), step.folder));
            if (r.status != 0)
                throw std::runtime_error(std::string(step.program) + " failed: " + r.err);
        }
    }
    const std::string& root() const { return dir_.path(); }

    // A fresh copy of the field, in which a step runs.
    void copyTo(const std::string& to) const
    {
        fs::copy(root(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // QUIRAN names the copy root, which must outlive the run.
    static RunOptions options(const std::string& root, const std::string& folder = ".")
    {
        RunOptions o;
        o.cwd = root + "/" + folder;
        o.quiran = root.c_str();
        return o;
    }

    static const Step kDim, kFoV, kTromba;

private:
    ScratchDir dir_{0755};
};

const std::string kBadOutput = "cannot write standard output: Bad file descriptor\n";

const Step Field::kDim{"quiran_dim", {"data/field.sex", "data/field.arc", "data/field.deg"},
    {"data/field.deg"}, ".", "quiran_dim: " + kBadOutput};
const Step Field::kFoV{"quiran_FoV", {"data/field.deg", "data/field.q1", "1"}, {"data/field.q1"},
    ".", "quiran_FoV: " + kBadOutput};
const Step Field::kTromba{"quiran_tromba",
    {"data/field.q1", "masks/field", "5", "600", "0", "0", "8", "3", "1", "M"},
    {"masks/fieldM1Q1.dat", "masks/fieldM2Q1.dat", "masks/fieldM3Q1.dat"}, ".",
    "quiran_tromba: " + kBadOutput};

// Every step of the suite, each program at least once.
const std::vector<Step>& steps()
{
    static const std::vector<Step> all = {
        {"quiran_dim", {"data/big.sex", "data/field.arc", "data/big.deg"}, {"data/big.deg"}, ".",
            "quiran_dim: " + kBadOutput},
        Field::kDim,
        Field::kFoV,
        {"quiran_fit", {"data/arc501.pts"}, {}, ".", "quiran_fit: " + kBadOutput},
        Field::kTromba,
        {"quiran_tromba2paf", {"data/field", "masks/field", "3", "LR_blue", "600", "8"},
            {"masks/fieldM1Q1.adp", "masks/fieldM2Q1.adp", "masks/fieldM3Q1.adp",
                "LOGS/quiran_tromba2paf.log"}},
        {"quiran_cross",
            {"cross/astro.cat", "cross/teluna.cat", "cross/field.fits", "cross/out", "2", "3", "3",
                "1", "4", "1"},
            {"cross/out", "cross/out_first", "cross/out_last"}, ".", "Error-Cross: " + kBadOutput},
        {"quiran_sel", {"field", "10:00:00", "-20:30:00", "0", "2", "0", "1", "mag", "16", "20"},
            {}, "catalog", "quiran_sel: " + kBadOutput},
        {"quiran_sel2", {"field.tab", "0", "0", "0", "0", "4"}, {}, "catalog",
            "quiran_sel2: " + kBadOutput},
    };
    return all;
}

// The text with its times (creation times and log stamps) made alike.
std::string withoutTimes(const std::string& text)
{
    static const std::regex times(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d|\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)");
    return std::regex_replace(text, times, "<time>");
}

// The first line where two texts differ, or the empty text.
std::string firstDifference(const std::string& got, const std::string& want)
{
    if (got == want)
        return "";
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    const size_t line = want.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    return "got [" + got.substr(from, got.find('\n', from) - from) + "], expected ["
        + want.substr(from, want.find('\n', from) - from) + "]";
}

struct Outcome {
    RunResult result;
    std::vector<std::string> outputs;
};

Outcome runStep(const Field& field, const Step& step, int closed)
{
    ScratchDir run(0755);
    field.copyTo(run.path());
    RunOptions options = Field::options(run.path(), step.folder);
    options.closedDescriptor = closed;
    Outcome o{runProgram(programPath(step.program), step.args, options), {}};
    for (const std::string& output : step.outputs)
        o.outputs.push_back(fileExists(run / output)
                ? replaceMarks(withoutTimes(readText(run / output)), run.path(), "<root>")
                : "<absent>");
    // Nothing but the outputs is left beside them.
    for (const char* folder : {"data", "masks", "cross", "LOGS"})
        for (const std::string& name : listFolder(run / folder))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << folder << "/" << name;
    return o;
}

// A closed standard descriptor is occupied so that using it fails: no file
// of the program takes its number, so the outputs and the other two
// streams are those of a normal run. A program that prints to a closed
// standard output fails with status 1 and says so, as with 1</dev/null; one
// that prints nothing there, or loses only messages to a closed standard
// error, keeps its status.
TEST(StandardDescriptors, ClosedOnesChangeNothingButTheirOwnStream)
{
    const Field field;
    EnvSetting catalogues(
        "CATLIB_CONFIG", ("file:" + field.root() + "/catalog/catalog.cfg").c_str());
    for (const Step& step : steps()) {
        const Outcome normal = runStep(field, step, -1);
        ASSERT_EQ(normal.result.status, 0) << step.program << ": " << normal.result.err;
        ASSERT_EQ(normal.result.out.empty(), step.closedOutputReport.empty()) << step.program;
        for (int closed : {0, 1, 2}) {
            SCOPED_TRACE(std::string(step.program) + " " + step.args.back() + ", descriptor "
                + std::to_string(closed) + " closed");
            const Outcome o = runStep(field, step, closed);
            const bool fails = closed == 1 && !step.closedOutputReport.empty();
            EXPECT_EQ(o.result.status, fails ? 1 : normal.result.status) << o.result.err;
            for (size_t i = 0; i < step.outputs.size(); ++i)
                EXPECT_EQ(firstDifference(o.outputs[i], normal.outputs[i]), "") << step.outputs[i];
            if (closed != 1) {
                EXPECT_EQ(o.result.out, normal.result.out);
            }
            if (closed != 2) {
                EXPECT_EQ(withoutTimes(o.result.err),
                    withoutTimes(normal.result.err) + (fails ? step.closedOutputReport : ""));
            }
        }
    }
}

// An output named by a name that stands for standard output gets what a
// pipe would: the file behind the descriptor keeps what it held and gains
// the program's lines and the output, in the order they were written.
TEST(StandardDescriptors, NamesOfStandardOutputWriteThroughIt)
{
    const Field field;
    const std::vector<Step> programs = {
        {"quiran_dim", {"data/field.sex", "data/field.arc", "@OUT@"}, {}},
        {"quiran_FoV", {"data/field.deg", "@OUT@", "1"}, {}},
    };
    const std::vector<std::string> names
        = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "out-link"};
    for (const Step& step : programs) {
        for (const std::string& name : names) {
            for (bool append : {true, false}) {
                SCOPED_TRACE(std::string(step.program) + " writing " + name
                    + (append ? ", appended to a file" : ", into an emptied file"));
                ScratchDir run(0755);
                field.copyTo(run.path());
                symlink("/dev/stdout", (run / "out-link").c_str());
                std::vector<std::string> args = step.args;
                for (std::string& a : args)
                    if (a == "@OUT@")
                        a = name;

                RunOptions piped = Field::options(run.path());
                piped.stdoutPipe = true;
                const RunResult throughPipe = runProgram(programPath(step.program), args, piped);
                ASSERT_EQ(throughPipe.status, 0) << throughPipe.err;
                ASSERT_FALSE(throughPipe.out.empty());

                const std::string log = run / "log";
                const std::string before = append ? "previous line\n" : "";
                writeText(log, before);
                RunOptions toFile = Field::options(run.path());
                toFile.stdoutPath = log;
                toFile.stdoutAppend = append;
                const RunResult r = runProgram(programPath(step.program), args, toFile);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(readText(log), before + throughPipe.out);
            }
        }
    }
}

} // namespace

namespace {

// What a run of quiran_dim on the field writes to its output.
std::string normalDimOutput(const Field& field)
{
    ScratchDir run(0755);
    field.copyTo(run.path());
    const RunResult r = runProgram(programPath("quiran_dim"),
        {"data/field.sex", "data/field.arc", "out.deg"}, Field::options(run.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    return readText(run / "out.deg");
}

// A folder path below root and a short name in it, together exactly length
// bytes: the folder leaves no room for a temporary's name.
std::string longPath(const std::string& root, size_t length)
{
    std::string path = root;
    while (length - path.size() > 12) {
        path += "/" + std::string(std::min<size_t>(200, length - path.size() - 12), 'd');
        fs::create_directory(path);
    }
    return path + "/" + std::string(length - path.size() - 1, 'n');
}

// A name that leads to a descriptor the program did not get from its
// caller (one it opened itself, or one spelt as the system never spells
// it) is refused, as the caller's own open of it would be: nothing is
// written through it and the outputs that were there stay as they were.
TEST(StandardDescriptors, NamesOfDescriptorsNotGivenAreRefused)
{
    const Field field;
    struct Case {
        const char* what;
        Step step;
        std::string link; // made a link to /proc/self/fd/3 first, relative to the field
        std::string report; // the refusal, on standard error or in the log
        int status;
        std::vector<std::string> untouched; // outputs that hold "earlier\n" before and after
    };
    const std::vector<Case> table = {
        {"quiran_cross, the last list a link to the program's descriptor 3",
            {"quiran_cross",
                {"cross/astro.cat", "cross/teluna.cat", "cross/field.fits", "cross/out", "2", "3",
                    "3", "1", "4", "0"},
                {}},
            "cross/out_last", "cross/out_last: No such file or directory", 1,
            {"cross/out", "cross/out_first"}},
        {"quiran_tromba2paf, the mask-2 definition a link to the program's descriptor 3",
            {"quiran_tromba2paf", {"data/field", "masks/field", "3", "LR_blue", "600", "8"}, {}},
            "masks/fieldM2Q1.adp", "ERROR: Could not open the masks/fieldM2Q1.adp file", 255,
            {"masks/fieldM3Q1.adp"}},
        {"quiran_dim, /dev/fd/01 for standard output",
            {"quiran_dim", {"data/field.sex", "data/field.arc", "/dev/fd/01"}, {}}, "",
            "quiran_dim: cannot create /dev/fd/01: No such file or directory", 1, {}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        ScratchDir run(0755);
        field.copyTo(run.path());
        for (const std::string& output : c.untouched)
            writeText(run / output, "earlier\n");
        if (!c.link.empty()) {
            ASSERT_EQ(symlink("/proc/self/fd/3", (run / c.link).c_str()), 0);
        }
        const RunResult r
            = runProgram(programPath(c.step.program), c.step.args, Field::options(run.path()));
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string log = readText(run / "LOGS/quiran_tromba2paf.log");
        EXPECT_NE((r.err + log).find(c.report), std::string::npos) << r.err;
        EXPECT_EQ(log.find("PAF.HDR.START"), std::string::npos) << "a definition in the log";
        for (const std::string& output : c.untouched)
            EXPECT_EQ(readText(run / output), "earlier\n") << output;
    }
}

// A descriptor the caller gives (5>>file) is written through by its name,
// appending; one of another process on a file without a name (deleted, or
// in memory) is refused and no file is made from its link's text; a name
// just under the system's path limit is written like any other.
TEST(StandardDescriptors, GivenForeignAndLongNames)
{
    const Field field;
    const std::string normal = normalDimOutput(field);
    ASSERT_FALSE(normal.empty());
    ScratchDir run(0755);
    field.copyTo(run.path());
    const std::vector<std::string> dimArgs = {"data/field.sex", "data/field.arc"};
    auto dim = [&](const std::string& output, const RunOptions& options) {
        std::vector<std::string> args = dimArgs;
        args.push_back(output);
        return runProgram(programPath("quiran_dim"), args, options);
    };
    {
        SCOPED_TRACE("5>>given.log, named /dev/fd/5");
        writeText(run / "given.log", "previous line\n");
        RunOptions options = Field::options(run.path());
        options.givenDescriptor = 5;
        options.givenPath = run / "given.log";
        const RunResult r = dim("/dev/fd/5", options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readText(run / "given.log"), "previous line\n" + normal);
    }
    const int deleted = open((run / "victim.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(deleted, 0);
    ASSERT_EQ(unlink((run / "victim.txt").c_str()), 0);
    const std::string memoryName = "quiran-victim-" + std::to_string(getpid());
    const int memory = memfd_create(memoryName.c_str(), MFD_CLOEXEC);
    ASSERT_GE(memory, 0);
    const std::vector<std::string> before = listFolder(run.path());
    for (const int fd : {deleted, memory}) {
        const std::string name = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
        SCOPED_TRACE("another process's descriptor " + name);
        const RunResult r = dim(name, Field::options(run.path()));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quiran_dim: cannot create " + name + ": No such file or directory\n");
        struct stat held;
        ASSERT_EQ(fstat(fd, &held), 0);
        EXPECT_EQ(held.st_size, 0);
    }
    EXPECT_EQ(listFolder(run.path()), before);
    EXPECT_FALSE(fileExists("/memfd:" + memoryName + " (deleted)"));
    close(deleted);
    close(memory);
    {
        const std::string name = longPath(run.path(), PATH_MAX - 6);
        SCOPED_TRACE("a name of " + std::to_string(name.size()) + " bytes");
        const RunResult r = dim(name, Field::options(run.path()));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readText(name), normal);
        EXPECT_EQ(listFolder(name.substr(0, name.rfind('/'))).size(), 1u);
    }
}

} // namespace

namespace {

const std::string kUnshare = "/usr/bin/unshare";

// The options of unshare that start a program in a pid namespace of its
// own, keeping this one's /proc: as root, or where only a user namespace
// lets this user make one, in a user namespace too. None, with the reason
// in why, when the system refuses both.
std::vector<std::string> pidNamespaceOptions(std::string& why)
{
    if (access(kUnshare.c_str(), X_OK) != 0) {
        why = kUnshare + " is missing";
        return {};
    }
    for (std::vector<std::string> options :
        {std::vector<std::string>{"-p", "-f"}, std::vector<std::string>{"-r", "-p", "-f"}}) {
        std::vector<std::string> probe = options;
        probe.push_back("/bin/true");
        const RunResult r = runProgram(kUnshare, probe, RunOptions());
        if (r.status == 0)
            return options;
        why = "the system refuses a pid namespace: " + r.err;
    }
    return {};
}

// Runs program under unshare with options: /proc knows it by another
// number than the one it has for itself.
RunResult runInPidNamespace(const std::vector<std::string>& unshareOptions,
    const std::string& program, const std::vector<std::string>& args, const RunOptions& options)
{
    std::vector<std::string> wrapped = unshareOptions;
    wrapped.push_back(programPath(program));
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return runProgram(kUnshare, wrapped, options);
}

// In a pid namespace that kept its parent's /proc, the program's own
// descriptor folder is still told from another process's: a given
// descriptor is written through (appending, as outside), and a name of the
// tromba2paf log's own descriptor is refused, the log left whole.
TEST(StandardDescriptors, InAPidNamespaceThatKeptTheParentsProc)
{
    std::string why;
    const std::vector<std::string> unshareOptions = pidNamespaceOptions(why);
    if (unshareOptions.empty())
        GTEST_SKIP() << why;
    const Field field;
    const std::string normal = normalDimOutput(field);
    ASSERT_FALSE(normal.empty());
    const std::vector<std::string> dimArgs = {"data/field.sex", "data/field.arc"};
    {
        SCOPED_TRACE("/dev/stdout, standard output appended to a file (>>)");
        ScratchDir run(0755);
        field.copyTo(run.path());
        std::vector<std::string> args = dimArgs;
        args.push_back("/dev/stdout");
        RunOptions piped = Field::options(run.path());
        piped.stdoutPipe = true;
        const RunResult throughPipe = runProgram(programPath("quiran_dim"), args, piped);
        ASSERT_EQ(throughPipe.status, 0) << throughPipe.err;
        writeText(run / "app.txt", "KEEP\n");
        RunOptions toFile = Field::options(run.path());
        toFile.stdoutPath = run / "app.txt";
        toFile.stdoutAppend = true;
        const RunResult r = runInPidNamespace(unshareOptions, "quiran_dim", args, toFile);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readText(run / "app.txt"), "KEEP\n" + throughPipe.out);
    }
    {
        SCOPED_TRACE("5>>given.log, named /dev/fd/5");
        ScratchDir run(0755);
        field.copyTo(run.path());
        writeText(run / "given.log", "previous line\n");
        RunOptions options = Field::options(run.path());
        options.givenDescriptor = 5;
        options.givenPath = run / "given.log";
        std::vector<std::string> args = dimArgs;
        args.push_back("/dev/fd/5");
        const RunResult r = runInPidNamespace(unshareOptions, "quiran_dim", args, options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readText(run / "given.log"), "previous line\n" + normal);
    }
    {
        SCOPED_TRACE("quiran_tromba2paf, the mask-2 definition a link to /dev/fd/3, its log");
        ScratchDir run(0755);
        field.copyTo(run.path());
        writeText(run / "masks/fieldM3Q1.adp", "earlier\n");
        ASSERT_EQ(symlink("/dev/fd/3", (run / "masks/fieldM2Q1.adp").c_str()), 0);
        const RunResult r = runInPidNamespace(unshareOptions, "quiran_tromba2paf",
            {"data/field", "masks/field", "3", "LR_blue", "600", "8"}, Field::options(run.path()));
        EXPECT_EQ(r.status, 255) << r.err;
        const std::string log = readText(run / "LOGS/quiran_tromba2paf.log");
        EXPECT_NE(log.find("ERROR: Could not open the masks/fieldM2Q1.adp file"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("PAF.HDR.START"), std::string::npos) << "a definition in the log";
        EXPECT_EQ(readText(run / "masks/fieldM3Q1.adp"), "earlier\n");
    }
}

} // namespace
