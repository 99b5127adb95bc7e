/*
 * Checks how the press entry points pick a method from its type name. Every file and memory entry
 * point is wrapped into a callable that takes only the name, so each refusal can be tried against
 * all of them. /dev/null serves as empty input and discarding output for the descriptor-based
 * calls. The tests also cover NONE copying, press_setopt writing its values into the shared
 * local_press, and the result code that reaches the caller.
 */
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "compressTestKit.h"
#include "press.h"

namespace {

class PressDispatch : public CompressTest { };

// Every entry point with a method name; each returns the call's code.
struct EntryPoint {
    const char* name;
    // The call wraps one entry point so that it needs only the type name and returns that entry
    // point's code.
    int (*call)(const char* type);
};

// Opens /dev/null for reading and for writing, runs body with the two descriptors, and closes both
// before returning body's result.
int withNull(int (*body)(int in, int out, const char* type), const char* type)
{
    int in = open("/dev/null", O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    int result = body(in, out, type);
    close(in);
    close(out);
    return result;
}

// sizeof counts the terminating zero, so the memory entry points receive 11 bytes.
const char kSome[] = "some input";

// The lambdas capture nothing, so they convert to the plain function pointers that EntryPoint and
// withNull take. Each inner lambda ignores the descriptor its entry point has no use for.
const EntryPoint kCompressing[] = {
    {"press_f2f", [](const char* t) { return withNull(press_f2f, t); }},
    {"press_f2m",
        [](const char* t) {
            return withNull(
                [](int in, int, const char* type) {
                    char* out = nullptr;
                    int size = 0;
                    return press_f2m(in, &out, &size, type);
                },
                t);
        }},
    {"press_m2f",
        [](const char* t) {
            return withNull(
                [](int, int out, const char* type) {
                    return press_m2f(kSome, sizeof kSome, out, type);
                },
                t);
        }},
    {"press_m2m", [](const char* t) { return pressMemory(t, kSome).code; }},
};

const EntryPoint kDecompressing[] = {
    {"unpress_f2f", [](const char* t) { return withNull(unpress_f2f, t); }},
    {"unpress_f2m",
        [](const char* t) {
            return withNull(
                [](int in, int, const char* type) {
                    char* out = nullptr;
                    int size = 0;
                    return unpress_f2m(in, &out, &size, type);
                },
                t);
        }},
    {"unpress_m2f",
        [](const char* t) {
            return withNull(
                [](int, int out, const char* type) {
                    return unpress_m2f(kSome, sizeof kSome, out, type);
                },
                t);
        }},
    {"unpress_m2m", [](const char* t) { return unpressMemory(t, kSome).code; }},
    {"unpress_msize",
        [](const char* t) {
            int size = 0;
            return unpress_msize(kSome, sizeof kSome, &size, t);
        }},
};

TEST_F(PressDispatch, NamesMatchExactlyAndCaseSensitively)
{
    // Lower case, a leading or trailing blank, a tab, an empty name and an unknown name are all
    // refused. Only the compressing entry points are also checked for the message text.
    const char* const refused[] = {"ucmp", "UCMP ", " GZIP", "gzip", "", "ZIP", "NONE\t"};
    for (const char* type : refused) {
        for (const EntryPoint& e : kCompressing) {
            SCOPED_TRACE(std::string(e.name) + " '" + type + "'");
            msg_clear(pr_msg);
            EXPECT_EQ(e.call(type), -22);
            EXPECT_EQ(messages(),
                "(pr-22)  Compression type '" + std::string(type) + "' is not supported.");
        }
        for (const EntryPoint& e : kDecompressing) {
            SCOPED_TRACE(std::string(e.name) + " '" + type + "'");
            msg_clear(pr_msg);
            EXPECT_EQ(e.call(type), -22);
        }
    }
}

// ULDA is refused for every compressing entry point with the same -22 text as an unknown name.
TEST_F(PressDispatch, UldaIsRefusedForCompression)
{
    for (const EntryPoint& e : kCompressing) {
        SCOPED_TRACE(e.name);
        msg_clear(pr_msg);
        EXPECT_EQ(e.call("ULDA"), -22);
        EXPECT_EQ(messages(), "(pr-22)  Compression type 'ULDA' is not supported.");
    }
}

TEST_F(PressDispatch, NoneCopiesAndAnEmptyInputGivesAnEmptyOutput)
{
    // The empty input shows that NONE returns an empty result with code 0 in both directions.
    for (const char* data : {"", "x", "plain text"}) {
        Converted c = pressMemory("NONE", data);
        EXPECT_EQ(c.code, 0);
        EXPECT_EQ(c.data, data);
        Converted u = unpressMemory("NONE", data);
        EXPECT_EQ(u.code, 0);
        EXPECT_EQ(u.data, data);
    }
}

TEST_F(PressDispatch, SetoptStoresOptionsByType)
{
    // local_press is shared by all tests, so it is saved here and restored at the end.
    PressState saved = local_press;

    EXPECT_EQ(press_setopt("HCMP", 1, 2, 25, "raw", 100, 200), 0);
    EXPECT_EQ(local_press.verbose, 1);
    EXPECT_EQ(local_press.smooth, 2);
    EXPECT_EQ(local_press.scale, 25);
    EXPECT_STREQ(local_press.format, "raw");
    EXPECT_EQ(local_press.nx, 100);
    EXPECT_EQ(local_press.ny, 200);

    // The second GZIP value lands in the hcompress scale.
    EXPECT_EQ(press_setopt("GZIP", 0, 3), 0);
    EXPECT_EQ(local_press.verbose, 0);
    EXPECT_EQ(local_press.scale, 3);

    EXPECT_EQ(press_setopt("UCMP", 0x101), 0);
    EXPECT_EQ(local_press.verbose, 1);
    // NONE resets verbose but leaves the scale set through GZIP at 3.
    EXPECT_EQ(press_setopt("NONE", 0), 0);
    EXPECT_EQ(local_press.verbose, 0);
    EXPECT_EQ(local_press.scale, 3);

    // A refused type returns -22 and adds its own message line, in call order.
    EXPECT_EQ(press_setopt("ULDA"), -22);
    EXPECT_EQ(press_setopt("hcmp"), -22);
    EXPECT_EQ(messages(),
        "(pr-22)  Compression type 'ULDA' is not supported.\n"
        "(pr-22)  Compression type 'hcmp' is not supported.");

    local_press = saved;
}

// pressStream sends the input through the dispatcher's callbacks. The check is that the copy
// arrives whole and the returned code is exactly 0.
TEST_F(PressDispatch, NonNegativeMethodResultsBecomeZero)
{
    // Our own callbacks through the dispatcher: NONE of a short text.
    Converted c = pressStream("NONE", "abc");
    EXPECT_EQ(c.code, 0);
    EXPECT_EQ(c.data, "abc");
}

} // namespace
