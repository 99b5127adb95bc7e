// Runs quiran_tromba with algorithms M and N on small object lists in a
// scratch installation and compares slit lists and reports byte for byte
// with what the gap algorithms must lay, worked out by hand.
// Configuration REFDIM 10, DSLIT 4, DSPECT 10; slit width 8, spectra 682,
// no losses, sky 3: ySlit 700, both losses 828, sky 5 (3 + 0.5 + 2).
#include "programRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kDashes = "----------------------------------------------------\n";

class AlgorithmRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir_ / "config");
        configure(4, "3");
    }

    void configure(int dslit, const std::string& skyArgument)
    {
        writeText(dir_ / "config/quiran.cfg", "REFDIM \"10\"\nDSLIT \"" + std::to_string(dslit) +
                                                   "\"\nDSPECT \"10\"\n");
        sky_ = skyArgument;
    }

    // Runs one mask with the letter; gives back standard output.
    std::string run(const std::string& objects, const std::string& letter)
    {
        writeText(dir_ / "objects.txt", objects);
        const RunResult r = runProgram(programPath("quiran_tromba"),
                                       {"objects.txt", "field", "8", "682", "0", "0", sky_, "1",
                                        "1", letter},
                                       dir_.path().c_str(), dir_.path());
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    std::string slitList() { return readText(dir_ / "fieldM1Q1.dat"); }

    ScratchDir dir_;
    std::string sky_;
};

std::string report(int input, int refs, int comp, int placed, int placedRefs, int placedComp)
{
    return "TROMBA: SLIT POSITIONING OPTIMIZATION CODE\n" + kDashes +
           "### fieldM1Q1.dat ###\n"
           "total input objects: " + std::to_string(input) + "\n" +
           "reference objects: " + std::to_string(refs) + "\n" +
           "compulsory objects: " + std::to_string(comp) + "\n" +
           "curved objects: 0\n"
           "total placed slits: " + std::to_string(placed) + "\n" +
           "placed reference slits: " + std::to_string(placedRefs) + "\n" +
           "placed compulsory slits: " + std::to_string(placedComp) + "\n" +
           "placed curved slits: 0\n" + kDashes;
}

// The F record moves the left edge to 480: one gap 480..2048.
const std::string kSingle = "1 150.251 -2.501 500 1000 5 o\n99 150 -2 480 100 0 F\n";

// M: the strip 490..510 (every class from 1 on is worth as much; the lowest
// is kept), its slit DSLIT shorter.
TEST_F(AlgorithmRun, SingleObjectWithM)
{
    EXPECT_EQ(run(kSingle, "M"), report(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n");
}

// N: the first width holding it ends at 510, nothing behind: stretched to 630.
TEST_F(AlgorithmRun, SingleObjectWithN)
{
    EXPECT_EQ(run(kSingle, "n"), report(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t500\t1000\t555\t1000\t148\t    8.00\t    5.00\to\n");
}

// Whatever DSLIT is, N's slits are 2 pixels shorter than their strip.
TEST_F(AlgorithmRun, NIgnoresDslit)
{
    configure(10, "0");  // sky 0 + 0.5 + 5 = 5 still
    run(kSingle, "N");
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t500\t1000\t555\t1000\t148\t    8.00\t    5.00\to\n");
}

// A reference at 572 ends the first gap at 560.
TEST_F(AlgorithmRun, GapEndingAt560)
{
    const std::string objects = kSingle + "50 150.3 -2.3 572 1200 3 R\n";
    const std::string ref = "50\t150.3\t-2.3\t572\t1200\t572\t1200\t20\t   20.00\t    3.00\tR\n";
    EXPECT_EQ(run(objects, "N"), report(2, 1, 0, 2, 1, 0));
    EXPECT_EQ(slitList(), ref + "1\t150.251\t-2.501\t500\t1000\t520\t1000\t78\t    8.00\t    5.00\to\n");
    run(objects, "m");
    EXPECT_EQ(slitList(), ref + "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n");
}

TEST_F(AlgorithmRun, SecondObjectWithM)
{
    run("1 150.251 -2.501 500 1000 5 o\n2 150.252 -2.502 530 1800 5 o\n99 150 -2 480 100 0 F\n", "M");
    EXPECT_EQ(slitList(),
              "1\t150.251\t-2.501\t500\t1000\t500\t1000\t16\t    8.00\t    5.00\to\n"
              "2\t150.252\t-2.502\t530\t1800\t530\t1800\t16\t    8.00\t    5.00\to\n");
}

// One strip 480..525 holds the object and the compulsory one (value 100002).
TEST_F(AlgorithmRun, CompulsoryStripWithM)
{
    EXPECT_EQ(run("1 150.251 -2.501 500 500 5 o\n2 150.252 -2.502 515 2000 5 C\n"
                  "99 150 -2 480 100 0 F\n",
                  "M"),
              report(2, 0, 1, 2, 0, 1));
    EXPECT_EQ(slitList(),
              "1\t150.251\t-2.501\t500\t500\t502.5\t500\t41\t    8.00\t    5.00\to\n"
              "2\t150.252\t-2.502\t515\t2000\t502.5\t2000\t41\t    8.00\t    5.00\tC\n");
}

TEST_F(AlgorithmRun, StripOfFortyFrom200WithM)
{
    run("1 150.251 -2.501 220 1000 15 o\n99 150 -2 200 100 0 F\n", "M");
    EXPECT_EQ(slitList(), "1\t150.251\t-2.501\t220\t1000\t220\t1000\t36\t    8.00\t   15.00\to\n");
}

// Gap 493..2048 (the F record). Margins: A (31) 493..507, B (32) 540..550,
// C (33) 550..560; B and C stack (y 2200 and 100), A with neither.
// Class: A needs a 14-pixel strip, so class 0 places at most B and C, 10
// over groups of 3 to 7; class 1 (up to 20 pixels) places all three at
// every group size, 15, which no class can beat.
// Class 1 strips: 493: (14, 1); 507: none, skip 33 to B's margin; 540:
// (10, 1) B, (20, 2) B and C; 550: (10, 1) C; 560: none, skip 0.
// Groups of 3: A, skip, B (2 over 57 pixels) is beaten by A, skip, B and C
// (3 over 67). Groups of 4 to 10: A, skip, B, C (3 over 67) comes first
// and A, skip, B and C, empty skips only ties. Nothing lies beyond 560.
// Every size places 3 slits; the smallest is laid, so B and C share the
// strip 540..560 (groups of 4 would give them 545/6 and 555/6).
TEST_F(AlgorithmRun, ChainsOfThreeAndFourTieAndThreeIsLaid)
{
    EXPECT_EQ(run("31 150.031 -2.031 500 500 2 o\n"
                  "32 150.032 -2.032 545 2200 0 o\n"
                  "33 150.033 -2.033 555 100 0 o\n"
                  "99 150 -2 493 100 0 F\n",
                  "M"),
              report(3, 0, 0, 3, 0, 0));
    EXPECT_EQ(slitList(),
              "31\t150.031\t-2.031\t500\t500\t500\t500\t10\t    8.00\t    2.00\to\n"
              "33\t150.033\t-2.033\t555\t100\t550\t100\t16\t    8.00\t    0.00\to\n"
              "32\t150.032\t-2.032\t545\t2200\t550\t2200\t16\t    8.00\t    0.00\to\n");
}

// References at 1000 and 1034 leave the gap 1012..1022 = XEND - 2 sky: M
// lays nothing there, N one strip of 10 pixels.
TEST_F(AlgorithmRun, GapStartingAtItsEndLessTwoSky)
{
    const std::string objects =
        "50 150.3 -2.3 1000 1200 3 R\n51 150.4 -2.4 1034 1300 3 R\n7 150.7 -2.7 1017 1000 0 o\n";
    const std::string refs = "50\t150.3\t-2.3\t1000\t1200\t1000\t1200\t20\t   20.00\t    3.00\tR\n"
                             "51\t150.4\t-2.4\t1034\t1300\t1034\t1300\t20\t   20.00\t    3.00\tR\n";
    EXPECT_EQ(run(objects, "M"), report(3, 2, 0, 2, 2, 0));
    EXPECT_EQ(slitList(), refs);
    run(objects, "N");
    EXPECT_EQ(slitList(), refs + "7\t150.7\t-2.7\t1017\t1000\t1017\t1000\t8\t    8.00\t    0.00\to\n");
}

// N from 100: four ordinary objects fit from 15 pixels on, the compulsory
// one from 60; its strip (value 100003: two ordinary slits beside it) wins
// and ends at its right margin, 160, as an object lies behind. That one
// gets a stretched strip 160..310.
TEST_F(AlgorithmRun, CompulsoryStripAtSixtyWithN)
{
    const std::string objects = "11 150.011 -2.011 110 100 0 o\n"
                                "12 150.012 -2.012 110 800 0 o\n"
                                "13 150.013 -2.013 110 1500 0 o\n"
                                "14 150.014 -2.014 110 2200 0 o\n"
                                "15 150.015 -2.015 130 1200 25 C\n"
                                "16 150.016 -2.016 200 1000 0 o\n"
                                "99 150 -2 100 100 0 F\n";
    EXPECT_EQ(run(objects, "N"), report(6, 0, 1, 4, 0, 1));
    EXPECT_EQ(slitList(),
              "11\t150.011\t-2.011\t110\t100\t130\t100\t58\t    8.00\t    0.00\to\n"
              "15\t150.015\t-2.015\t130\t1200\t130\t1200\t58\t    8.00\t   25.00\tC\n"
              "14\t150.014\t-2.014\t110\t2200\t130\t2200\t58\t    8.00\t    0.00\to\n"
              "16\t150.016\t-2.016\t200\t1000\t235\t1000\t148\t    8.00\t    0.00\to\n");
}

// No sky margin (DSLIT 0, sky argument 0) and point objects: both
// algorithms end, and no object is written twice.
TEST_F(AlgorithmRun, PointObjectsWithoutSky)
{
    configure(0, "0");
    std::string objects;
    for (int i = 0; i < 40; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%d 150 -2 %g %d 0 o\n", i + 1, 100 + 9.5 * i, 50 + 60 * i);
        objects += line;
    }
    for (const char* letter : {"M", "N"}) {
        run(objects, letter);
        std::istringstream in(slitList());
        std::vector<int> ids;
        std::string line;
        while (std::getline(in, line)) ids.push_back(std::stoi(line));
        EXPECT_FALSE(ids.empty()) << letter;
        std::vector<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << letter;
    }
}

}  // namespace
