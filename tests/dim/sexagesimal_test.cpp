// Sexagesimal position tokens of quiran_dim's lists to degrees.
#include "sexagesimal.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TokenCase {
    const char* token;
    double ra; // degrees
    double dec; // degrees
};

void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << '"' << c.token << '"';
}

class SexagesimalTokens : public ::testing::TestWithParam<TokenCase> { };

TEST_P(SexagesimalTokens, ConvertToDegrees)
{
    EXPECT_DOUBLE_EQ(raTokenToDegrees(GetParam().token), GetParam().ra);
    EXPECT_DOUBLE_EQ(decTokenToDegrees(GetParam().token), GetParam().dec);
}

INSTANTIATE_TEST_SUITE_P(Tokens, SexagesimalTokens,
    ::testing::Values(TokenCase{"12:30:00", 187.5, 12.5},
        TokenCase{"00:00:01", 1.0 / 240, 1.0 / 3600},
        TokenCase{"12.9:00:00", 180, 12}, // fraction of the first part dropped
        TokenCase{"-45:30:00", -682.5, -45.5},
        TokenCase{"-00:30:00", -7.5, -0.5}, // sign from the character
        TokenCase{"+10:15:00", 153.75, 10.25}, TokenCase{"-00:15:00", -3.75, -0.25},
        TokenCase{"12:30", 187.5, 12.5}, // missing parts count as 0
        TokenCase{"", 0, 0}));

} // namespace
