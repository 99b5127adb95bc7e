/*
 * Runs one end-to-end case kept as files. A fresh ScratchDir becomes the run folder and is filled
 * from the case's input, folders and prepare hook. The program then runs there with arguments,
 * QUIRAN and standard input taken from the case. Its status, output, error, written files and
 * listing are compared with the expected folder. "@ROOT@" is replaced by the run folder's path,
 * which differs on every run.
 */
#include "caseFolder.h"

#include "programRun.h"
#include "textCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    // readText gives empty text for a missing file, so a missing file gives no lines.
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every file (not folder) under dir, relative to it, sorted.
std::vector<std::string> filesUnder(const std::string& dir)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string expectedText(const std::string& path, const std::string& root)
{
    // A missing expected file stands for empty output.
    return fileExists(path) ? replaceMarks(readText(path), "@ROOT@", root) : std::string();
}

} // namespace

// Weak, so that a case runner linked with its own prepareCase uses that one instead.
__attribute__((weak)) void prepareCase(const std::string&, const std::string&) { }

std::vector<std::string> caseNames(const std::string& casesDir)
{
    std::vector<std::string> names;
    for (const std::string& name : listFolder(casesDir))
        if (fs::is_directory(casesDir + "/" + name))
            names.push_back(name);
    return names;
}

void runCaseFolder(const std::string& program, const std::string& caseDir,
    const std::function<void(const std::string&, const std::string&)>& prepare)
{
    ScratchDir run;
    const std::string root = run.path();
    // The recursive copy puts the contents of input into root, not a folder named input.
    if (fileExists(caseDir + "/input"))
        fs::copy(caseDir + "/input", root, fs::copy_options::recursive);
    for (const std::string& folder : linesOf(caseDir + "/folders"))
        fs::create_directories(root + "/" + folder);
    if (prepare)
        prepare(caseDir, root);

    std::vector<std::string> args;
    for (const std::string& arg : linesOf(caseDir + "/args"))
        args.push_back(replaceMarks(arg, "@ROOT@", root));
    RunOptions options;
    options.cwd = root;
    // Only the presence of the case file counts. root lives until the end of this function, so the
    // pointer stays valid through the run.
    if (fileExists(caseDir + "/quiran"))
        options.quiran = root.c_str();
    if (fileExists(caseDir + "/stdin"))
        options.stdinPath = caseDir + "/stdin";
    const RunResult r = runProgram(program, args, options);

    const std::string expected = caseDir + "/expected";
    const std::string status = readText(expected + "/status");
    // An empty or missing status file means 0. Any other text goes through std::stoi, which throws
    // if it is not a number.
    EXPECT_EQ(r.status, status.empty() ? 0 : std::stoi(status)) << r.err;
    EXPECT_EQ(differences(r.out, expectedText(expected + "/stdout", root)), "")
        << "standard output";
    EXPECT_EQ(differences(r.err, expectedText(expected + "/stderr", root)), "") << "standard error";
    if (fileExists(expected + "/files")) {
        // Only files under expected/files are compared. Other files the run writes are caught only
        // by a listing.
        for (const std::string& file : filesUnder(expected + "/files")) {
            const std::string actual = root + "/" + file;
            EXPECT_TRUE(fileExists(actual)) << file << " was not written";
            EXPECT_EQ(
                differences(readText(actual), expectedText(expected + "/files/" + file, root)), "")
                << file;
        }
    }
    if (fileExists(expected + "/listing")) {
        // The listing covers every file in the run folder, including the copied input.
        EXPECT_EQ(filesUnder(root), linesOf(expected + "/listing"));
    }
}
