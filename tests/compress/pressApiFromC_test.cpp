// The compression interface as a C program sees it (pressApiFromC.c).
#include <gtest/gtest.h>

extern "C" int cPressRoundTrip(const char* text);

namespace {

TEST(PressApiFromC, GzipRoundTrip)
{
    EXPECT_EQ(cPressRoundTrip("a line of text, a line of text, a line of text\n"), 1);
}

} // namespace
