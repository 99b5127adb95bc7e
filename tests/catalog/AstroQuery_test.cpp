// Query parameters: every setter's check with its message and code, the
// centre of two positions, conditions and the ownership of name arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "AstroQuery.h"
#include "ErrorRecorder.h"
#include "caseName.h"
#include "util.h"

namespace {

// Three column names used by the cases that copy their arrays (last argument 0), so the string
// literals are never released by the query; the casts only fit the setters' char** parameters.
char* names3[] = {const_cast<char*>("ra"), const_cast<char*>("dec"), const_cast<char*>("mag")};
// Two slots of which the second is null; given with a count of 2, it makes the setters that walk
// every slot fail on slot 1.
char* withNull[] = {const_cast<char*>("ra"), nullptr};

// One row of the failure table: a label for the case, the setter call to run on a prepared query
// (returning that setter's status), and the message text and last_error_code() value the call must
// leave behind.
struct SetterFailure {
    const char* what;
    std::function<int(AstroQuery&)> call;
    const char* message;
    int code;
};

class AstroQueryFailures : public ::testing::TestWithParam<SetterFailure> { };

// A failing setter reports once and leaves the query as it was.
TEST_P(AstroQueryFailures, ReportsAndKeepsTheQuery)
{
    // Every field below is given a value other than its default, so that a setter which changed
    // anything before failing would show up in the checks after the call.
    const SetterFailure& c = GetParam();
    AstroQuery q;
    q.maxRows(7);
    q.radius(1.0, 2.0);
    q.dim(3.0, 4.0);
    // Last argument 0: the query keeps its own copy of the names, so names3 stays with the test.
    q.colNames(3, names3, 0);

    // The recorder is made after the setup calls, so the single message expected below belongs to
    // the failing call alone.
    ErrorRecorder errors;
    // Every setter in the table reports failure by returning 1.
    EXPECT_EQ(c.call(q), 1);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0], c.message);
    EXPECT_EQ(last_error_code(), c.code);

    // The same values as set above, field by field; the sort and search counts and both magnitudes
    // were never set and must still read 0.
    EXPECT_EQ(q.maxRows(), 7);
    EXPECT_EQ(q.radius1(), 1.0);
    EXPECT_EQ(q.radius2(), 2.0);
    EXPECT_EQ(q.width(), 3.0);
    EXPECT_EQ(q.height(), 4.0);
    EXPECT_EQ(q.numCols(), 3);
    EXPECT_STREQ(q.colName(2), "mag");
    EXPECT_EQ(q.numSortCols(), 0);
    EXPECT_EQ(q.numSearchCols(), 0);
    EXPECT_EQ(q.mag1(), 0.0);
    EXPECT_EQ(q.mag2(), 0.0);
}

// Most cases expect code 22; the two with code 0 (a radius with no centre, a negative row limit)
// leave a message but that code.
INSTANTIATE_TEST_SUITE_P(Setters, AstroQueryFailures,
    ::testing::Values(
        SetterFailure{"negative inner radius", [](AstroQuery& q) { return q.radius(-1.0, 2.0); },
            "negative radius argument", 22},
        SetterFailure{"negative outer radius", [](AstroQuery& q) { return q.radius(1.0, -2.0); },
            "negative radius argument", 22},
        SetterFailure{
            "negative radius", [](AstroQuery& q) { return q.radius(-1.0); }, "negative radius", 22},
        SetterFailure{"radius with no centre", [](AstroQuery& q) { return q.radius(5.0); },
            "radius for catalog query set with no center position", 0},
        SetterFailure{"negative width", [](AstroQuery& q) { return q.dim(-1.0, 1.0); },
            "negative width or height for query", 22},
        SetterFailure{"negative height", [](AstroQuery& q) { return q.dim(1.0, -1.0); },
            "negative width or height for query", 22},
        SetterFailure{"column count without array",
            [](AstroQuery& q) { return q.colNames(2, nullptr, 0); },
            "invalid column name arguments", 22},
        SetterFailure{"array with no count", [](AstroQuery& q) { return q.colNames(0, names3, 0); },
            "invalid column name arguments", 22},
        SetterFailure{"negative column count",
            [](AstroQuery& q) { return q.colNames(-1, names3, 0); },
            "invalid column name arguments", 22},
        SetterFailure{"null column name", [](AstroQuery& q) { return q.colNames(2, withNull, 0); },
            "incomplete column name array", 22},
        SetterFailure{"null sort column", [](AstroQuery& q) { return q.sort(2, withNull, 0); },
            "incomplete column name array", 22},
        SetterFailure{"negative sort count", [](AstroQuery& q) { return q.sort(-2, names3, 0); },
            "invalid column name arguments", 22},
        SetterFailure{"conditions without columns",
            [](AstroQuery& q) { return q.condition(1, nullptr, names3, names3, 0); },
            "invalid search condition arguments", 22},
        SetterFailure{"conditions without bounds",
            [](AstroQuery& q) { return q.condition(1, names3, nullptr, nullptr, 0); },
            "invalid search condition arguments", 22},
        SetterFailure{"no conditions but an array",
            [](AstroQuery& q) { return q.condition(0, nullptr, names3, nullptr, 0); },
            "invalid search condition arguments", 22},
        SetterFailure{"negative condition count",
            [](AstroQuery& q) { return q.condition(-1, names3, names3, names3, 0); },
            "invalid search condition arguments", 22},
        SetterFailure{"null bound",
            [](AstroQuery& q) { return q.condition(2, names3, names3, withNull, 0); },
            "incomplete search condition arguments", 22},
        SetterFailure{"mag condition before a null column",
            [](AstroQuery& q) {
                // The first column is a magnitude with valid bounds 10 and 12, the second is null;
                // the fixture's check that mag1() and mag2() stay 0 shows that the magnitude range
                // is not taken from column 0 before the null in column 1 fails the call.
                char* cols[] = {const_cast<char*>("mag"), nullptr};
                char* lo[] = {const_cast<char*>("10"), const_cast<char*>("1")};
                char* hi[] = {const_cast<char*>("12"), const_cast<char*>("2")};
                return q.condition(2, cols, lo, hi, 0);
            },
            "incomplete search condition arguments", 22},
        SetterFailure{"negative row limit", [](AstroQuery& q) { return q.maxRows(-1); },
            "negative value set for max number of rows", 0}),
    caseName<SetterFailure>);

// Two-value setters accept bounds in either order: radius(5, 2) stores 2 then 5, mag(15, 10)
// stores 10 then 15. A single magnitude becomes the range 0 to that value, so mag(12.5) gives 0
// and 12.5, and a row limit of 0 is accepted.
TEST(AstroQuery, RangesAreStoredSmallerFirst)
{
    AstroQuery q;
    EXPECT_EQ(q.radius(5.0, 2.0), 0);
    EXPECT_EQ(q.radius1(), 2.0);
    EXPECT_EQ(q.radius2(), 5.0);
    EXPECT_EQ(q.mag(15.0, 10.0), 0);
    EXPECT_EQ(q.mag1(), 10.0);
    EXPECT_EQ(q.mag2(), 15.0);
    EXPECT_EQ(q.mag(12.5), 0);
    EXPECT_EQ(q.mag1(), 0.0);
    EXPECT_EQ(q.mag2(), 12.5);
    EXPECT_EQ(q.maxRows(0), 0);
    EXPECT_EQ(q.maxRows(), 0);
}

// Once a world centre is set, radius(5) replaces the earlier 1 to 2 range with 0 to 5; an image
// centre counts as a centre as well.
TEST(AstroQuery, RadiusAfterACentreIsARangeFromZero)
{
    AstroQuery q;
    q.radius(1.0, 2.0);
    EXPECT_EQ(q.pos(WorldOrImageCoords(WorldCoords(10.0, 20.0))), 0);
    EXPECT_EQ(q.radius(5.0), 0);
    EXPECT_EQ(q.radius1(), 0.0);
    EXPECT_EQ(q.radius2(), 5.0);

    AstroQuery image;
    image.pos(WorldOrImageCoords(ImageCoords(100.0, 200.0)));
    EXPECT_EQ(image.radius(3.0), 0);
}

// The box from (0, 0) to (6, 8) has its centre at (3, 4), width 6 and height 8; the radius runs
// from 0 to half the diagonal, sqrt(36 + 64) / 2 = 5.
TEST(AstroQuery, CentreOfTwoImagePositionsOrOfAWorldAndAnImagePosition)
{
    AstroQuery q;
    q.radius(1.0, 2.0);
    EXPECT_EQ(q.pos(ImageCoords(0.0, 0.0), ImageCoords(6.0, 8.0)), 0);
    EXPECT_FALSE(q.pos().isWcs());
    EXPECT_EQ(q.pos().ic().x(), 3.0);
    EXPECT_EQ(q.pos().ic().y(), 4.0);
    EXPECT_EQ(q.radius1(), 0.0);
    EXPECT_EQ(q.radius2(), 5.0);
    EXPECT_EQ(q.width(), 6.0);
    EXPECT_EQ(q.height(), 8.0);

    // A world and an image position: the image positions of both would
    // count, and the world one has none: refused, the query kept.
    ErrorRecorder errors;
    // The refused call returns 1 and leaves the centre, radius and width from the call above
    // unchanged.
    EXPECT_EQ(q.pos(WorldCoords(10.0, 20.0), ImageCoords(6.0, 8.0)), 1);
    EXPECT_EQ(errors.last(),
        "invalid position argument: world and image positions mixed, and an image position is "
        "unset");
    EXPECT_EQ(last_error_code(), 22);
    EXPECT_EQ(q.pos().ic().x(), 3.0);
    EXPECT_EQ(q.radius2(), 5.0);
    EXPECT_EQ(q.width(), 6.0);
}

// Values that are not numbers would pass every range test and keep every
// row; they are refused like negative ones.
TEST(AstroQuery, NotANumberIsRefused)
{
    // A world centre is set first so that the one-argument radius(nan) reaches its number check
    // rather than the no-centre refusal.
    const double nan = std::nan("");
    AstroQuery q;
    q.pos(WorldCoords(10.0, 20.0));
    ASSERT_EQ(q.radius(1.0, 2.0), 0);
    ASSERT_EQ(q.mag(10.0, 12.0), 0);
    ErrorRecorder errors;
    EXPECT_EQ(q.radius(nan, 2.0), 1);
    EXPECT_EQ(errors.last(), "radius argument is not a number");
    EXPECT_EQ(q.radius(nan), 1);
    EXPECT_EQ(q.mag(10.0, nan), 1);
    EXPECT_EQ(errors.last(), "magnitude argument is not a number");
    EXPECT_EQ(q.mag(nan), 1);
    EXPECT_EQ(q.dim(nan, 1.0), 1);
    // Five refusals above: two radius calls, two magnitude calls and one dim call, each adding one
    // message.
    EXPECT_EQ(errors.messages().size(), 5u);
    EXPECT_EQ(q.radius1(), 1.0);
    EXPECT_EQ(q.radius2(), 2.0);
    EXPECT_EQ(q.mag1(), 10.0);
    EXPECT_EQ(q.mag2(), 12.0);

    // A magnitude condition whose bounds read as NaN stays a condition only.
    errors.messages().clear();
    // The bound text "nan" makes no message, and mag1() keeps the 10 set earlier.
    char* cols[] = {const_cast<char*>("mag")};
    char* lo[] = {const_cast<char*>("nan")};
    char* hi[] = {const_cast<char*>("12")};
    EXPECT_EQ(q.condition(1, cols, lo, hi, 0), 0);
    EXPECT_TRUE(errors.messages().empty());
    EXPECT_EQ(q.mag1(), 10.0);
}

// Two world positions one degree apart in Dec: the centre is at Dec 20.5. ra().val() is multiplied
// by 15 to compare with the 10 given, so it reads in hours. The height is 60 arcminutes, and the
// outer radius is half of it, 30.
TEST(AstroQuery, CentreOfTwoWorldPositions)
{
    AstroQuery q;
    EXPECT_EQ(q.pos(WorldCoords(10.0, 20.0), WorldCoords(10.0, 21.0)), 0);
    ASSERT_TRUE(q.pos().isWcs());
    EXPECT_NEAR(q.pos().wc().ra().val() * 15.0, 10.0, 1e-9);
    EXPECT_NEAR(q.pos().wc().dec().val(), 20.5, 1e-9);
    EXPECT_NEAR(q.radius2(), 30.0, 1e-6);
    EXPECT_NEAR(q.height(), 60.0, 1e-6);
}

// Two corners span the shorter way round in RA: across RA 0 when they lie
// on either side of it. Centre RA in degrees; width and radius in
// arcminutes along the equator.
TEST(AstroQuery, CentreOfTwoCornersTakesTheShorterWayRound)
{
    // Each case traced: 359 and 1 lie 2 degrees apart across RA 0, giving centre 0 and width 120
    // arcminutes. 350 and 20 are 30 degrees apart that way, giving centre 5 and width 1800. 100
    // and 300 are 200 degrees apart directly but 160 the other way, so the centre is 300 + 80 =
    // 380, reduced to 20, with width 9600. 0 and 180 are equal either way, and the centre 90 is
    // the direct one.
    struct Case {
        double ra1, ra2; // degrees, both at Dec 0
        double centre; // degrees
        double width; // arcminutes
    };
    const Case cases[] = {
        {359.0, 1.0, 0.0, 120.0},
        {1.0, 359.0, 0.0, 120.0},
        {350.0, 20.0, 5.0, 1800.0},
        {340.0, 358.0, 349.0, 1080.0},
        {10.0, 20.0, 15.0, 600.0},
        {0.0, 180.0, 90.0, 10800.0},
        {100.0, 300.0, 20.0, 9600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ra1) + " to " + std::to_string(c.ra2));
        AstroQuery q;
        ASSERT_EQ(q.pos(WorldCoords(c.ra1, 0.0), WorldCoords(c.ra2, 0.0)), 0);
        ASSERT_TRUE(q.pos().isWcs());
        EXPECT_NEAR(q.pos().wc().ra().val() * 15.0, c.centre, 1e-9);
        EXPECT_NEAR(q.pos().wc().dec().val(), 0.0, 1e-9);
        EXPECT_NEAR(q.width(), c.width, 1e-6);
        // The outer radius is half the width at Dec 0, for example 60 for the width of 120.
        EXPECT_NEAR(q.radius2(), c.width / 2.0, 1e-6);
    }
}

// Dec 95 is past the pole, so the constructor itself sets a non-zero status and an error text;
// pos() must then refuse, and its message is "invalid position argument" followed directly by that
// earlier text, with nothing set on the query.
TEST(AstroQuery, InvalidPositionNamesThePreviousError)
{
    ErrorRecorder errors;
    WorldCoords bad(10.0, 95.0);
    ASSERT_NE(bad.status(), 0);
    std::string previous = last_error();
    ASSERT_FALSE(previous.empty());

    AstroQuery q;
    EXPECT_EQ(q.pos(WorldCoords(10.0, 20.0), bad), 1);
    EXPECT_EQ(std::string(last_error()), "invalid position argument" + previous);
    EXPECT_EQ(last_error_code(), 22);
    EXPECT_TRUE(q.pos().isNull());
}

// The column "MAG" in capitals still counts as a magnitude; its bounds "12" and "10" are stored
// the smaller first, 10 then 12. A magnitude column whose bounds are not numbers ("bright") is
// kept as a condition but sets no range, and a null upper-bound array is accepted, leaving
// maxValues() null and mag2() at 0.
TEST(AstroQuery, MagConditionAlsoSetsTheMagnitudeRange)
{
    char* cols[] = {const_cast<char*>("B"), const_cast<char*>("MAG")};
    char* lo[] = {const_cast<char*>("a"), const_cast<char*>("12")};
    char* hi[] = {const_cast<char*>("c"), const_cast<char*>("10")};
    AstroQuery q;
    EXPECT_EQ(q.condition(2, cols, lo, hi, 0), 0);
    EXPECT_EQ(q.numSearchCols(), 2);
    EXPECT_STREQ(q.searchCols()[1], "MAG");
    EXPECT_EQ(q.mag1(), 10.0);
    EXPECT_EQ(q.mag2(), 12.0);

    char* words[] = {const_cast<char*>("bright")};
    AstroQuery text;
    // cols + 1 and lo + 1 pick the "MAG" column and its "12" bound as one-element arrays.
    EXPECT_EQ(text.condition(1, cols + 1, words, words, 0), 0);
    EXPECT_EQ(text.numSearchCols(), 1);
    EXPECT_EQ(text.mag1(), 0.0);
    EXPECT_EQ(text.mag2(), 0.0);

    AstroQuery open;
    EXPECT_EQ(open.condition(1, cols + 1, lo + 1, nullptr, 0), 0);
    EXPECT_EQ(open.maxValues(), nullptr);
    EXPECT_EQ(open.mag2(), 0.0);
}

// A count of 0 with all three arrays null is the one empty form accepted; it drops the earlier
// condition and leaves searchCols() null.
TEST(AstroQuery, NoConditionsClearTheConditions)
{
    AstroQuery q;
    EXPECT_EQ(q.condition(1, names3, names3, names3, 0), 0);
    EXPECT_EQ(q.condition(0, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(q.numSearchCols(), 0);
    EXPECT_EQ(q.searchCols(), nullptr);
}

// The names are writable arrays, so changing a[0] after the setters shows that each stored array
// holds its own copy of the text.
TEST(AstroQuery, StoredArraysAreCopiesOrTakenOver)
{
    char a[] = "ra";
    char b[] = "dec";
    char* cols[] = {a, b};
    AstroQuery q;
    q.colNames(2, cols, 0);
    q.sort(1, cols, 0);
    q.condition(2, cols, cols, cols, 0);
    a[0] = 'X';
    EXPECT_STREQ(q.colName(0), "ra");
    EXPECT_STREQ(q.sortCols()[0], "ra");
    EXPECT_STREQ(q.minValues()[0], "ra");
    // With two names stored, index 2 and index -1 both fall outside and give null.
    EXPECT_EQ(q.colName(-1), nullptr);
    EXPECT_EQ(q.colName(2), nullptr);

    // Taken over: the query releases the blocks (the sanitizer checks that
    // nothing is released twice or leaked), one block given twice included.
    const char* texts[] = {"id", "mag"};
    // Last argument 1: the query takes over the block from copyArray and releases it itself.
    EXPECT_EQ(q.colNames(2, copyArray(2, texts), 1), 0);
    EXPECT_EQ(q.sort(2, copyArray(2, texts), 1), 0);
    // The same bounds block is passed as both the minimum and maximum array.
    char** bounds = copyArray(2, texts);
    EXPECT_EQ(q.condition(2, copyArray(2, texts), bounds, bounds, 1), 0);
    EXPECT_STREQ(q.maxValues()[1], "mag");
    // A count of 0 with a null array and the take-over flag clears the column names.
    EXPECT_EQ(q.colNames(0, nullptr, 1), 0);
    EXPECT_EQ(q.colNames(), nullptr);

    // On failure the block stays with the caller.
    char** mine = copyArray(2, texts);
    // Slot 1 is nulled so that sort() fails its slot check.
    mine[1] = nullptr;
    ErrorRecorder errors;
    EXPECT_EQ(q.sort(2, mine, 1), 1);
    delete[] mine;
}

// The original lives on the heap and is deleted before anything is read, so the copy and the
// assigned query can only pass if neither shares an array or text with it.
TEST(AstroQuery, ACopyHasItsOwnArrays)
{
    AstroQuery* q = new AstroQuery;
    q->id("NGC 1");
    q->colNames(3, names3, 0);
    q->sort(1, names3, 0);
    q->condition(1, names3, names3, names3, 0);
    q->maxRows(9);
    q->pos(ImageCoords(1.0, 2.0));
    AstroQuery copy(*q);
    AstroQuery assigned;
    assigned = *q;
    delete q;
    for (const AstroQuery* c : {&copy, &assigned}) {
        EXPECT_STREQ(c->id(), "NGC 1");
        EXPECT_STREQ(c->colName(2), "mag");
        EXPECT_STREQ(c->sortCols()[0], "ra");
        EXPECT_STREQ(c->maxValues()[0], "ra");
        EXPECT_EQ(c->maxRows(), 9);
        EXPECT_EQ(c->pos().ic().y(), 2.0);
        // The sort order was never given, so both the copy and the assigned query read 0.
        EXPECT_EQ(c->sortOrder(), 0);
    }
}

} // namespace
