// The runner of the case folders of one program: every folder under
// QUIRAN_CASES is a test that runs QUIRAN_CASE_PROGRAM (see caseFolder.h).
#include "caseFolder.h"
#include "programRun.h"

#include <gtest/gtest.h>

namespace {

class CaseFolder : public ::testing::TestWithParam<std::string> { };

TEST_P(CaseFolder, RunMatchesTheFolder)
{
    runCaseFolder(programPath(QUIRAN_CASE_PROGRAM), std::string(QUIRAN_CASES) + "/" + GetParam(),
        prepareCase);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFolder, ::testing::ValuesIn(caseNames(QUIRAN_CASES)),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
