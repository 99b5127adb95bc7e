// The search centre, in degrees, from the command line's sexagesimal texts.
// Values worked out by hand; the centre is single precision, so those that
// a float cannot hold are given as the float they round to.
#include "searchCentre.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CentreCase {
    const char* text;
    float degrees;
};

void PrintTo(const CentreCase& c, std::ostream* os)
{
    *os << "'" << c.text << "'";
}

class RaCentre : public ::testing::TestWithParam<CentreCase> { };

TEST_P(RaCentre, Degrees)
{
    EXPECT_EQ(raTextToDegrees(GetParam().text), GetParam().degrees);
}

INSTANTIATE_TEST_SUITE_P(Texts, RaCentre,
    ::testing::Values(CentreCase{"10:00:00", 150.0f},
        CentreCase{"10.5:0:0", 150.0f}, // the fraction of the hours goes
        CentreCase{"12:30", 187.5f}, // no seconds
        CentreCase{"-10:30:00", -157.5f},
        CentreCase{" -10:00:00", 150.0f}, // only a first '-' gives the sign
        CentreCase{"", 0.0f}, CentreCase{"abc", 0.0f},
        CentreCase{"1:2:3:4", 15.5125f}, // a fourth part is not read
        // 345.0000416... degrees: the nearest float is one step (2^-15) above 345.
        CentreCase{"23:00:00.01", 345.000030517578125f}));

class DecCentre : public ::testing::TestWithParam<CentreCase> { };

TEST_P(DecCentre, Degrees)
{
    EXPECT_EQ(decTextToDegrees(GetParam().text), GetParam().degrees);
}

INSTANTIATE_TEST_SUITE_P(Texts, DecCentre,
    ::testing::Values(CentreCase{"-20:30:00", -20.5f},
        CentreCase{"-0:30:0", -0.5f}, // the sign of a zero degree part counts
        CentreCase{"0:-30:0", -0.5f}, // the minutes keep their own sign
        CentreCase{"-00:00:36", -0.01f}, CentreCase{"45", 45.0f}, CentreCase{"", 0.0f},
        // 20.50002777... degrees: 15 float steps (2^-19) above 20.5 is nearer than 14.
        CentreCase{"-20:30:00.1", -20.500028610229492f}));

TEST(SearchCentre, HugeWholePartsNeedNoIntegerConversion)
{
    EXPECT_EQ(raTextToDegrees("1e30:0:0"), 1.5e31f);
    EXPECT_TRUE(std::isinf(raTextToDegrees("1e38")));
    EXPECT_EQ(decTextToDegrees("-1e20"), -1e20f);
}

} // namespace
