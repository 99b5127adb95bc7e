/*
 * Unit tests for filing records into the reference, curved, compulsory and object tables, the
 * frame check and left edge kept while filing, sorting those tables, and reading a whole object
 * list from a file, including the file:line messages its failures carry.
 */
#include "ProgramFailure.h"
#include "objectTables.h"
#include "testRecords.h"

#include "programRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Ids = std::vector<int>;

TEST(FileRecord, ByLetterCaseMatters)
{
    ObjectTables t;
    fileRecord(t, rec(1, 100, 1000, 1, 'R'));
    fileRecord(t, rec(2, 100, 1000, 1, 'A'));
    fileRecord(t, rec(3, 100, 1000, 1, 'C'));
    fileRecord(t, rec(4, 100, 1000, 1, 'F'));
    fileRecord(t, rec(5, 100, 1000, 1, 'r'));
    fileRecord(t, rec(6, 100, 1000, 1, 'a'));
    fileRecord(t, rec(7, 100, 1000, 1, 'c'));
    fileRecord(t, rec(8, 100, 1000, 1, 'x'));
    EXPECT_EQ(idsOf(t.ref), (Ids{1}));
    EXPECT_EQ(idsOf(t.arc), (Ids{2}));
    EXPECT_EQ(idsOf(t.comp), (Ids{3}));
    EXPECT_EQ(idsOf(t.obj), (Ids{3, 5, 6, 7, 8}));
}

TEST(FileRecord, FrameBoundsAreInclusiveAndEveryRecordMovesTheLeftEdge)
{
    ObjectTables t;
    EXPECT_EQ(t.XLEFT, 2048);
    // Records are kept only with x in 1..2048 and y in 1..2440, ends included, and never with NaN.
    // Yet XLEFT, starting at 2048, drops to the least x of any record, kept or not, while a NaN x
    // leaves it unchanged.
    fileRecord(t, rec(1, 1, 1, 0, 'o'));
    fileRecord(t, rec(2, 2048, 2440, 0, 'o'));
    fileRecord(t, rec(3, 0.999f, 100, 0, 'R'));
    fileRecord(t, rec(4, 2048.5f, 100, 0, 'o'));
    fileRecord(t, rec(5, 500, 0.5f, 0, 'A'));
    fileRecord(t, rec(6, 500, 2440.5f, 0, 'C'));
    fileRecord(t, rec(7, std::nanf(""), 100, 0, 'o'));
    fileRecord(t, rec(8, 500, std::nanf(""), 0, 'o'));
    EXPECT_EQ(idsOf(t.obj), (Ids{1, 2}));
    EXPECT_EQ(count(t.ref) + count(t.arc) + count(t.comp), 0);
    EXPECT_EQ(t.XLEFT, 0.999f);
    fileRecord(t, rec(9, -3, 1000, 0, 'F'));
    EXPECT_EQ(t.XLEFT, -3);
}

TEST(SortTables, ObjectsByYObstaclesByX)
{
    ObjectTables t;
    fileRecord(t, rec(1, 300, 900, 1, 'o'));
    fileRecord(t, rec(2, 200, 100, 1, 'C'));
    fileRecord(t, rec(3, 100, 500, 1, 'C'));
    fileRecord(t, rec(4, 900, 1, 1, 'R'));
    fileRecord(t, rec(5, 800, 2, 1, 'R'));
    fileRecord(t, rec(6, 700, 3, 1, 'A'));
    fileRecord(t, rec(7, 600, 4, 1, 'A'));
    sortTables(t);
    // Objects and compulsory records come out in increasing y, references and curved objects in
    // increasing x.
    EXPECT_EQ(idsOf(t.obj), (Ids{2, 3, 1}));
    EXPECT_EQ(idsOf(t.comp), (Ids{2, 3}));
    EXPECT_EQ(idsOf(t.ref), (Ids{5, 4}));
    EXPECT_EQ(idsOf(t.arc), (Ids{7, 6}));
}

TEST(ReadObjectList, ReadsEveryRecordUpToTheEnd)
{
    ScratchDir dir;
    // Record 2's letter sits on the next line and the last record has no newline: fields are read
    // across line breaks up to the end.
    writeText(dir / "list",
        "1 10.5 -20.25 100 200 5 R\n"
        "2 11 -21 300 400 6\nC\n"
        "3 12 -22 30 600 7 F\n"
        "4 12 -22 500 600 7 o");
    const ObjectTables t = readObjectList(dir / "list");
    EXPECT_EQ(idsOf(t.ref), (Ids{1}));
    EXPECT_EQ(idsOf(t.comp), (Ids{2}));
    EXPECT_EQ(idsOf(t.obj), (Ids{2, 4}));
    EXPECT_EQ(t.XLEFT, 30);
    // Tables are filled from slot 1.
    EXPECT_EQ(t.ref[1].ra, 10.5);
    EXPECT_EQ(t.ref[1].dec, -20.25);
}

TEST(ReadObjectList, FailuresNameFileAndLine)
{
    ScratchDir dir;
    const std::string path = dir / "list";
    writeText(path, "1 10.5 -20.25 100 200 5 R\n\n2 11 -21 x 400 6 C\n");
    try {
        readObjectList(path);
        FAIL() << "a malformed record was accepted";
    } catch (const ProgramFailure& e) {
        EXPECT_EQ(std::string(e.what()), path + ":3: malformed record");
    }
    writeText(path, "1 10.5 -20.25 100 200 5 R\n2 11\n-21\n\n");
    try {
        readObjectList(path);
        FAIL() << "a record cut short was accepted";
    } catch (const ProgramFailure& e) {
        // A record cut short is reported at the line it began on, not where the file ended.
        EXPECT_EQ(std::string(e.what()), path + ":2: record cut short by the end of the file");
    }
}

} // namespace
