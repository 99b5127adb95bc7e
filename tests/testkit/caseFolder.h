// End-to-end cases kept as data, one folder per case, read by one runner:
//
//   <case>/args             the arguments, one per line
//   <case>/input/           copied into a fresh run folder before the run
//   <case>/folders          optional: empty folders to make in the run folder
//   <case>/quiran           optional: present, QUIRAN names the run folder
//   <case>/stdin            optional: standard input (else /dev/null)
//   <case>/expected/status  exit status (absent: 0)
//   <case>/expected/stdout  standard output (absent: none)
//   <case>/expected/stderr  standard error (absent: none)
//   <case>/expected/files/  each file compared with the file of the same
//                           path in the run folder after the run
//   <case>/expected/listing optional: every file of the run folder after the
//                           run, one path per line, sorted
//
// The program runs in the run folder. "@ROOT@" in arguments and expected
// text stands for the run folder; expected text may hold the placeholders
// of textCompare.h.
#ifndef QUIRAN_TESTKIT_CASE_FOLDER_H
#define QUIRAN_TESTKIT_CASE_FOLDER_H

#include <functional>
#include <string>
#include <vector>

// The case folders under casesDir, sorted by name.
std::vector<std::string> caseNames(const std::string& casesDir);

// Adds to the run folder what a case cannot hold as text (after input/ is
// copied). The test kit's own does nothing; a program's case runner may be
// linked with one of its own.
void prepareCase(const std::string& caseDir, const std::string& runDir);

// Runs one case and checks every expectation of its folder. prepare, when
// given, adds to the run folder what a case cannot hold as text.
void runCaseFolder(const std::string& program, const std::string& caseDir,
    const std::function<void(const std::string& caseDir, const std::string& runDir)>& prepare = {});

#endif
