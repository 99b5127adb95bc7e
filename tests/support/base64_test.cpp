/*
 * Checks a Base64 encoder and decoder that return newly allocated strings. It tests them against
 * tables of plain and coded text, a round trip over every nonzero byte value, and the single-group
 * routines, which return 1 for a converted group and 0 for an invalid one.
 */
#include "base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Text = std::unique_ptr<char, void (*)(void*)>;

// Owning the result with std::free releases the string even when an ASSERT leaves the test early.
Text encoded(const char* text)
{
    return Text(encode_base64(text), std::free);
}

Text decoded(const char* text)
{
    return Text(decode_base64(text), std::free);
}

struct Case {
    const char* plain;
    const char* coded;
};

const Case kEncodeCases[] = {
    {"user:pass", "dXNlcjpwYXNz"},
    {"", ""},
    {"A", "QQ=="},
    {"AB", "QUI="},
    {"ABC", "QUJD"},
    {"Hello, World!", "SGVsbG8sIFdvcmxkIQ=="}, // 13 bytes: 20 characters
    {"Hello World!", "SGVsbG8gV29ybGQh"}, // 12 bytes: 16 characters
    {"\xff\xfe\xfd", "//79"}, // high bytes are not sign-extended
    {"\xfb\xef", "++8="},
};

TEST(Base64, Encodes)
{
    for (const Case& c : kEncodeCases) {
        SCOPED_TRACE(c.coded);
        Text out = encoded(c.plain);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out.get(), c.coded);
    }
    EXPECT_EQ(encode_base64(nullptr), nullptr);
}

const Case kDecodeCases[] = {
    {"ABC", "QUJD"}, {"ABC", "QUJDRA"}, // leftover characters are dropped
    {"A", "QQ=="}, // padding decodes as zero bytes
    {"AB", "QUI="}, {"ABC!xyzABC", "QUJD!xyzQUJD"}, // an invalid group passes through
    {"user:pass", "dXNlcjpwYXNz"}, {"", ""}, {"", "abc"}, {"\xff\xfe\xfd", "//79"}, {"a b", "YSBi"},
    {"", "QQ="}, // too short for a group
};

TEST(Base64, Decodes)
{
    for (const Case& c : kDecodeCases) {
        SCOPED_TRACE(c.coded);
        Text out = decoded(c.coded);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out.get(), c.plain);
    }
    EXPECT_EQ(decode_base64(nullptr), nullptr);
}

TEST(Base64, RoundTripOfEveryByteValue)
{
    std::string all;
    // Starts at 1, because a zero byte would end the C string before it is encoded.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    for (size_t len : {1, 2, 3, 253, 254, 255}) {
        // Takes the last len bytes, so the 255 case holds every value from 1 to 255 once, high
        // bytes included.
        std::string text = all.substr(255 - len);
        Text out = encoded(text.c_str());
        Text back = decoded(out.get());
        EXPECT_EQ(std::string(back.get()), text) << len;
        // Each started group of three bytes gives four characters: 254 bytes give (254 + 2) / 3 *
        // 4 = 340.
        EXPECT_EQ(std::strlen(out.get()), (text.size() + 2) / 3 * 4);
    }
}

TEST(Base64, SingleGroups)
{
    // The '#' fill and the terminator already at index 4 show that all four characters were
    // overwritten.
    char four[5] = "####";
    EXPECT_EQ(encode_base64_("Man", four), 1);
    EXPECT_STREQ(four, "TWFu");

    char three[4] = "###";
    EXPECT_EQ(decode_base64_("TWFu", three), 1);
    EXPECT_STREQ(three, "Man");

    char untouched[4] = "###";
    // '-' is not a Base64 character, so the whole group is rejected and none of the three bytes is
    // written.
    EXPECT_EQ(decode_base64_("TW-u", untouched), 0);
    EXPECT_STREQ(untouched, "###");
}

} // namespace
