/*
 * Tests ImageCoords parsing from text, printing to a stream and to char buffers, and its distance,
 * box and center helpers. A failed parse leaves HUGE_VAL in the coordinate, sets status 1 and
 * makes exactly one report, which the tests read back through the recorder.
 */
#include "ImageCoords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support_test_helpers.h"

namespace {

struct TextCase {
    const char* x;
    const char* y;
    double xVal, yVal;
    int status;
    const char* message;
};

// Leading blanks and trailing text are accepted (" -3e2" gives -300, "7px" gives 7). A bad x
// leaves y at HUGE_VAL too, while a bad y keeps the parsed x.
const TextCase kTextCases[] = {
    {"10.5", "20", 10.5, 20, 0, ""},
    {" -3e2", "7px", -300, 7, 0, ""},
    {"10.5", "abc", 10.5, HUGE_VAL, 1, "bad image coords: (10.5, abc)"},
    {"abc", "20", HUGE_VAL, HUGE_VAL, 1, "bad image coords: (abc, 20)"},
    {"", "", HUGE_VAL, HUGE_VAL, 1, "bad image coords: (, )"},
};

TEST(ImageCoordsText, ParsesOrReports)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        ErrorRecorder rec;
        ImageCoords pos(c.x, c.y);
        EXPECT_EQ(pos.x(), c.xVal);
        EXPECT_EQ(pos.y(), c.yVal);
        EXPECT_EQ(pos.status(), c.status);
        if (*c.message == '\0') {
            EXPECT_TRUE(rec.messages().empty());
        } else {
            ASSERT_EQ(rec.messages().size(), 1u);
            EXPECT_EQ(rec.messages()[0], c.message);
            EXPECT_EQ(last_error_code(), 0);
        }
    }
}

TEST(ImageCoordsPrint, StreamAndBuffers)
{
    std::ostringstream os;
    // A default position and one with a HUGE_VAL coordinate both print as an empty quoted string.
    // A full position prints x, a space, then y.
    os << ImageCoords() << '|' << ImageCoords(1.0, 2.0) << '|';
    ImageCoords(10.5, HUGE_VAL).print(os);
    EXPECT_EQ(os.str(), "\"\"|1 2|\"\"");

    char x[16], y[16];
    ImageCoords(10.5, 2048.0).print(x, y);
    EXPECT_STREQ(x, "10.5");
    EXPECT_STREQ(y, "2048");

    double gx, gy;
    ImageCoords(3.25, -4.0).get(gx, gy);
    EXPECT_EQ(gx, 3.25);
    EXPECT_EQ(gy, -4);
}

TEST(ImageCoordsGeometry, DistanceAndBox)
{
    EXPECT_EQ(ImageCoords(0.0, 0.0).dist(ImageCoords(3.0, 4.0)), 5.0);
    EXPECT_EQ(ImageCoords::dist(1, 1, 4, 5), 5.0);

    ImageCoords c1, c2;
    // Each corner lies 10/√2 ≈ 7.07 from the center on both axes, so 100 − 7.07 = 92.93 and 100 +
    // 7.07 = 107.07.
    EXPECT_EQ(ImageCoords(100.0, 100.0).box(10, c1, c2), 0);
    EXPECT_NEAR(c1.x(), 92.93, 0.005);
    EXPECT_NEAR(c1.y(), 92.93, 0.005);
    EXPECT_NEAR(c2.x(), 107.07, 0.005);
    EXPECT_NEAR(c2.y(), 107.07, 0.005);
    EXPECT_EQ(c1.status(), 0);
    EXPECT_NEAR(c1.dist(c2), 20.0, 1e-12); // the radius is half the diagonal
}

TEST(ImageCoordsGeometry, Center)
{
    double radius = -1, width = -1, height = -1;
    // Corners (0,0) and (30,40) give center (15,20), width 30, height 40 and radius 25, which is
    // half of the 50-long diagonal.
    ImageCoords c = ImageCoords::center(
        ImageCoords(0.0, 0.0), ImageCoords(30.0, 40.0), radius, width, height);
    EXPECT_EQ(c.x(), 15);
    EXPECT_EQ(c.y(), 20);
    EXPECT_EQ(c.status(), 0);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(radius, 25);
}

TEST(ImageCoordsGeometry, CenterOfAnInvalidPositionIsReportedOnce)
{
    ErrorRecorder rec;
    ImageCoords bad("x", "1");
    // Clears the report the bad constructor made, so only the report from center is counted.
    rec.messages().clear();
    double radius = 1, width = 2, height = 3;
    ImageCoords c = ImageCoords::center(ImageCoords(0.0, 0.0), bad, radius, width, height);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "invalid image position argument");
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(c.status(), 0);
    EXPECT_EQ(radius, 1);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
}

} // namespace
