// Data makers, oracle runs and conversion helpers shared by the
// compression library tests.
#ifndef QUIRAN_TESTS_COMPRESS_TEST_KIT_H
#define QUIRAN_TESTS_COMPRESS_TEST_KIT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "programRun.h"

// Deterministic inputs.
std::string textData(size_t n);
std::string randomData(size_t n, uint32_t seed = 1);
std::string bytes(std::initializer_list<int> values);

// A named input for tables of cases.
struct Sample {
    const char* name;
    std::string data;
};
// Empty, one byte, text, zeros and random; the large ones `large` bytes.
std::vector<Sample> standardSamples(size_t large);

// Full path of a tool on PATH, or "" when there is none.
std::string toolPath(const std::string& name);

// Runs tool (found on PATH) with args and `input` on its standard input.
RunResult runTool(
    const std::string& tool, const std::vector<std::string>& args, const std::string& input);

// Skips the current test when the tool is missing.
#define REQUIRE_TOOL(name)                                                                         \
    do {                                                                                           \
        if (toolPath(name).empty())                                                                \
            GTEST_SKIP() << name << " is not installed (scripts/install-deps.sh)";                 \
    } while (0)

// A conversion's code and output.
struct Converted {
    int code;
    std::string data;
};
// Memory to memory, and through the dispatchers with our own callbacks (the
// output is kept even when the call fails).
Converted pressMemory(const char* type, const std::string& in, int hint = 0);
Converted unpressMemory(const char* type, const std::string& in, int hint = 0);
Converted pressStream(const char* type, const std::string& in);
Converted unpressStream(const char* type, const std::string& in);
// As pressStream and unpressStream, through a reader that gives at most what
// is left of the current `segment`-byte piece of `in`, as a socket hands
// out what each packet brought.
Converted pressSegmented(const char* type, const std::string& in, size_t segment);
Converted unpressSegmented(const char* type, const std::string& in, size_t segment);

// Texts collected by the library since the fixture emptied them.
std::string messages();

// Empties the library's collected texts before each test.
class CompressTest : public ::testing::Test {
protected:
    void SetUp() override;
};

#endif
