// Data sets H, I, K, L, N, P, Q, S, T and W of the first pass, read by kread in a project
// directory: defaults, values at the edge of their range (stored), values just beyond it
// (message and exit code), record tables up to their limits, and the tests after the first
// pass that need the whole file (bed compositions, grain diameters).
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A 5 x 5 x 5 grid with one sediment size: interior cells 2..5, ghost cells 1 and 6.
const std::string GRID = "G 1 5 5 5 1\n";

// Each body is read behind the same G 1 line, so every case sees the grid sizes 5, 5, 5 and one
// sediment size; an empty body therefore tests the defaults alone.
void read_control(const std::string& body) {
    read_control_project(GRID + body);
}

// With only G 1 read, every key variable must hold its start value, which is also what a missing
// data set leaves behind in the other tests.
TEST(KeyDataSets, DefaultsWithOnlyTheGridSizes) {
    ProjectDir project;
    read_control("");
    EXPECT_EQ(MaxIter, 40000);
    EXPECT_EQ(surfaceinterval, 50000);
    EXPECT_EQ(K2first, 0);
    EXPECT_EQ(koordinaformat, 1);
    const double relaxation[] = {0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
    // Entry e - 1 of relaxation holds the default of equation e, so the six defaults run 0.8, 0.8,
    // 0.8, 0.2, 0.5, 0.5 in equation order; of the sweep counts only EQ_PCORR starts at 5, every
    // other equation at 1.
    for (int e = EQ_U; e <= EQ_EPSILON; e++) {
        EXPECT_EQ(relax[e], relaxation[e - 1]) << e;
        EXPECT_EQ(nsweeps[e], e == EQ_PCORR ? 5 : 1) << e;
        EXPECT_EQ(blockcorr[e], 0) << e;
        EXPECT_EQ(scheme[e], 0) << e;
    }
    EXPECT_EQ(K8letter, 'N');
    EXPECT_EQ(K9letter, 'Y');
    EXPECT_EQ(pointsolver, 'Y');
    EXPECT_EQ(contourmode, 0);
    EXPECT_EQ(P2a, 1.0);
    EXPECT_EQ(P2d, 0.0);
    EXPECT_EQ(P2e, 0.25);
    EXPECT_EQ(plotsection, 2);
    EXPECT_EQ(plotprofile, 2);
    EXPECT_EQ(plotlevel, 2);
    EXPECT_EQ(plotsize, 1);
    EXPECT_EQ(plotvar, 'g');
    EXPECT_EQ(resultnumbering, 0);
    EXPECT_EQ(manningall, 50.0);
    EXPECT_EQ(MBNo, 0);
    // The four record counts are summed so that one check shows no W 4, W 6, W 7 or Q record was
    // stored.
    EXPECT_EQ(MWallNo + nnomove + nattract + WqdataNo, 0);
    EXPECT_EQ(wqname[0][0], '\0');
    EXPECT_EQ(inflowconc[1], 0.0);
    EXPECT_EQ(diameter[1], 0.0);
    EXPECT_EQ(diametersread, 0);
    // Bed composition 0: uniform sediment of size 1.
    EXPECT_EQ(bedfrac[0][1], 1.0);
    EXPECT_EQ(bedfrac[0][2], 0.0);
    EXPECT_EQ(bedfracNo, 0);
    EXPECT_EQ(Hcount[0], 0);
    // The title is kept from index 1 on, as the T cases below show, so a zero there means no title
    // was read.
    EXPECT_EQ(title[1], '\0');
    EXPECT_EQ(P7letter, '\0');
}

// The discharge and water level of W 1 and the list of W 2 keep what the start-up gave them
// when the control file holds neither data set.
TEST(KeyDataSets, W1FlowValuesAndW2ListAreNotReset) {
    ProjectDir project;
    // The globals are set before kread runs; an empty body must leave them as they are, so the
    // first pass gives no default to the W 1 discharge and level or to the W 2 list.
    discharge = 7.5;
    waterlevel = 2.5;
    W2No = 2;
    W2list[1] = 1;
    W2list[2] = 5;
    read_control("");
    EXPECT_EQ(discharge, 7.5);
    EXPECT_EQ(waterlevel, 2.5);
    EXPECT_EQ(W2No, 2);
    EXPECT_EQ(W2list[2], 5);
}

// ---- Values that are stored ----

class KeyAccepts : public ::testing::TestWithParam<StoredCase> {};

// expect_stored reads the case body behind GRID, then runs the case's check lambda on the globals
// the body should have set.
TEST_P(KeyAccepts, StoresTheValues) {
    expect_stored(GRID, GetParam());
}

// Each entry holds a test name, a control body and a check. The edge values here are the last ones
// taken; the refused table holds the first values past them, e.g. an H integer of 16 here and 17
// there.
const StoredCase accepted[] = {
    {"HSetZero", "H 0 2 1.5 0 16 2.5 16 0\n",
     [] {
         // H 0 2 reads two points of a float and two integers each: (1.5, 0, 16) and (2.5, 16, 0).
         // Points count from 0, so the second float is Hvalue[0][1] = 2.5, and 16 is the largest
         // integer taken.
         EXPECT_EQ(Hcount[0], 2);
         EXPECT_EQ(Hvalue[0][1], 2.5);
         EXPECT_EQ(Hint1[0][1], 16);
         EXPECT_EQ(Hint2[0][0], 16);
     }},
    {"HSetFourteenTwentyPoints", "H 14 20" + repeat(" 1.0 3 4", 20) + "\n",
     [] { EXPECT_EQ(Hcount[14], 20); }},
    // A set number beyond 14 starts nothing; what follows is free text.
    {"HSetFifteenIgnored", "H 15 30 1.0 99 99\nG 9 2\n",
     [] {
         // Set 15 stores nothing in any of the H_SETS sets, yet the G 9 2 on the next line is
         // still read as a data set and sets energysection to 2.
         for (int h = 0; h < H_SETS; h++) {
             EXPECT_EQ(Hcount[h], 0);
         }
         EXPECT_EQ(energysection, 2);
     }},
    {"ISizeOne", "I 1 0.5\n", [] { EXPECT_EQ(inflowconc[1], 0.5); }},
    {"ISizeZero", "I 0 0.2\n", [] { EXPECT_EQ(inflowconc[0], 0.2); }},
    {"K1Zeros", "K 1 0 0\n",
     [] {
         // K 1 takes MaxIter then surfaceinterval; 0 is the lowest value of both and -1 is
         // refused. In K1Large, 3000000000 lies above the largest 32-bit int, so the check passes
         // only if MaxIter keeps it whole.
         EXPECT_EQ(MaxIter, 0);
         EXPECT_EQ(surfaceinterval, 0);
     }},
    {"K1Large", "K 1 3000000000 7\n", [] { EXPECT_EQ(MaxIter, 3000000000L); }},
    {"K2UpperEdges", "K 2 5 1\n",
     [] {
         // K 2 takes a first value of 0..5 and a format of 0..1; 6 and 2 are refused, and format 0
         // is tested on its own further down.
         EXPECT_EQ(K2first, 5);
         EXPECT_EQ(koordinaformat, 1);
     }},
    {"K3Edges", "K 3 0 5 0.5 0.5 0.5 0.5\n",
     [] {
         // K 3 gives relax for equations 1..6 in order, each within 0..5 inclusive: 0 and 5 pass,
         // 5.1 and -0.1 are refused, and five values followed by a G line are refused rather than
         // reading past the line.
         EXPECT_EQ(relax[1], 0.0);
         EXPECT_EQ(relax[2], 5.0);
         EXPECT_EQ(relax[7], 1.0); // no value of its own: not under-relaxed
     }},
    {"K4Edges", "K 4 0 20 1 1 1 1\n",
     [] {
         // K 4 takes sweep counts of 0..20, one per equation in order; K 5 takes block corrections
         // of 0..10 and K 6 schemes of 0..20 in the same way.
         EXPECT_EQ(nsweeps[1], 0);
         EXPECT_EQ(nsweeps[2], 20);
     }},
    {"K5Edges", "K 5 0 10 1 4 0 0\n", [] { EXPECT_EQ(blockcorr[2], 10); }},
    {"K6Edges", "K 6 3 20 0 0 1 2\n",
     [] {
         // scheme[6] = 2 comes from the sixth value of K 6, so the values fill indices 1..6, as
         // relax, nsweeps and blockcorr do.
         EXPECT_EQ(scheme[1], 3);
         EXPECT_EQ(scheme[2], 20);
         EXPECT_EQ(scheme[6], 2);
     }},
    {"K8Letter", "K 8 Y\n", [] { EXPECT_EQ(K8letter, 'Y'); }},
    {"K9Letter", "K 9 N\n", [] { EXPECT_EQ(K9letter, 'N'); }},
    {"K10BlankThenLetter", "K 10 N\n", [] { EXPECT_EQ(pointsolver, 'N'); }},
    // The letter is the next visible character, even the key of the next data set, whose
    // number and values then are free text.
    {"K9LetterOnNextLine", "K 9\nG 9 3\n",
     [] {
         // The G is taken as the K 9 letter, so the 9 3 after it is skipped and energysection
         // keeps its default 0, not 3.
         EXPECT_EQ(K9letter, 'G');
         EXPECT_EQ(energysection, 0);
     }},
    {"LTwentyValues", "L 20" + repeat(" 2.5", 20) + "\n",
     [] {
         // L stores its count in contourmode and its values from index 0, so the twentieth value
         // lands in contourvalue[19]; 20 values are the most, 21 are refused.
         EXPECT_EQ(contourmode, 20);
         EXPECT_EQ(contourvalue[19], 2.5);
     }},
    {"NSetOne", "N 1 1 1.0\nN 1 49 19\n",
     [] {
         // N gives set, size and fraction, with sizes up to 49 and fractions up to 19. Size 49
         // lies beyond the one size in use, so its 19 is left out of the sum check after the pass
         // and set 1 still sums to 1.0; bedfracNo keeps the highest set given. A sum of 0.99995
         // passes that check while 0.99 ends the run.
         EXPECT_EQ(bedfrac[1][1], 1.0);
         EXPECT_EQ(bedfrac[1][49], 19.0);
         EXPECT_EQ(bedfracNo, 1);
     }},
    {"NSumWithinTolerance", "N 0 1 0.99995\n", [] { EXPECT_EQ(bedfrac[0][1], 0.99995); }},
    {"P2Values", "P 2 1 2 3 4 5\n",
     [] {
         // P 2 fills P2a to P2e in order from its five values.
         EXPECT_EQ(P2a, 1.0);
         EXPECT_EQ(P2e, 5.0);
     }},
    {"P3UpperEdges", "P 3 6 6 6 1\n",
     [] {
         // P 3 gives section, profile and level, each 1..6 so up to the ghost cell 6, then a size
         // from 0 to the one size of GRID; 7, 0 and a size of 2 are refused.
         EXPECT_EQ(plotsection, 6);
         EXPECT_EQ(plotprofile, 6);
         EXPECT_EQ(plotlevel, 6);
         EXPECT_EQ(plotsize, 1);
     }},
    {"P3LowerEdges", "P 3 1 1 1 0\n", [] { EXPECT_EQ(plotsize, 0); }},
    {"P4Letter", "P 4 v\n", [] { EXPECT_EQ(plotvar, 'v'); }},
    {"P7Letter", "P 7 x\n", [] { EXPECT_EQ(P7letter, 'x'); }},
    {"P10Interval", "P 10 50\n", [] { EXPECT_EQ(resultnumbering, 50); }},
    {"QName", "Q 0 3 oxygen\n",
     [] {
         // Q 0 only names a component: the name goes into wqname at the given index and no record
         // is counted. Names of up to 39 characters at indices up to 39 are taken; 40 in either is
         // refused.
         EXPECT_STREQ(wqname[3], "oxygen");
         EXPECT_EQ(WqdataNo, 0);
     }},
    {"QNameOfThirtyNine", "Q 0 39 " + std::string(39, 'n') + "\n",
     [] { EXPECT_EQ(std::strlen(wqname[39]), 39u); }},
    {"QTypeSevenReadsNothing", "Q 7 1\nG 9 2\n",
     [] {
         // Type 7 reads no values, so the G 9 2 on the next line is still read as its own data
         // set.
         EXPECT_EQ(WqdataNo, 0);
         EXPECT_EQ(energysection, 2);
     }},
    {"QRecordsByType", "F 50 2\nQ 1 100 2.0\nQ 2 3 0 1.5\nQ 3 4 0 1 2.5\nQ 1004 5 1 0 3.5 4.5\n",
     [] {
         // F 50 2 makes components 0 and 1. Type 1 reads component and q1, type 2 adds a before
         // q1, type 3 adds a and b, and type 1004 reads a, b, q1 and q2. a and b must be below the
         // F 50 count given earlier, so b = 2 is refused with two components, while the component
         // of type 1 may go up to 100 (101 is refused).
         ASSERT_EQ(WqdataNo, 4);
         EXPECT_EQ(Wqdata[0].component, 100);
         EXPECT_EQ(Wqdata[0].q1, 2.0);
         EXPECT_EQ(Wqdata[1].type, 2);
         EXPECT_EQ(Wqdata[1].q1, 1.5);
         EXPECT_EQ(Wqdata[2].b, 1);
         EXPECT_EQ(Wqdata[2].q1, 2.5);
         EXPECT_EQ(Wqdata[3].a, 1);
         EXPECT_EQ(Wqdata[3].q2, 4.5);
     }},
    // The vertical difference of component a (type 5) reads a and q1; the surface exchange
    // towards a saturation value (type 1002) reads q1 and q2: the fields the loop uses.
    {"QVerticalAndSurfaceExchange", "F 50 2\nQ 5 0 1 0.01\nQ 1002 1 0.2 9.0\nG 9 2\n",
     [] {
         // Type 1002 leaves a at 0. The a of type 5 is also checked against the F 50 count: with F
         // 50 1, index 1 is refused.
         ASSERT_EQ(WqdataNo, 2);
         EXPECT_EQ(Wqdata[0].a, 1);
         EXPECT_EQ(Wqdata[0].q1, 0.01);
         EXPECT_EQ(Wqdata[1].a, 0);
         EXPECT_EQ(Wqdata[1].q1, 0.2);
         EXPECT_EQ(Wqdata[1].q2, 9.0);
         EXPECT_EQ(energysection, 2);
     }},
    // A record without component indices needs no component.
    {"QZeroOrderWithoutComponents", "Q 1001 0 0.5\n", [] { EXPECT_EQ(WqdataNo, 1); }},
    {"QTwoHundredRecords", repeat("Q 1 1 0.5\n", 200), [] { EXPECT_EQ(WqdataNo, 200); }},
    // Sizes one beyond the sediment count are accepted.
    {"SSizeBeyondCount", "S 1 0.001 0.05\nS 2 0.0005 0.01\n",
     [] {
         // S gives size, diameter and fall velocity. With one size in use, size 2 is still taken
         // but sizes 0 and 3 are refused, and the diameters must fall from size to size, here
         // 0.001 then 0.0005; diametersread ends at 1.
         EXPECT_EQ(diameter[1], 0.001);
         EXPECT_EQ(fallvelocity[2], 0.01);
         EXPECT_EQ(diametersread, 1);
     }},
    {"W1UpperEdges", "W 1 180 1e15 10000\n",
     [] {
         // W 1 takes Manning 1..180, a discharge from -1e-11 to 1e15 (-1 and 2e15 are refused) and
         // a level up to 10000 and at least down to -5; a value that is not a number is refused in
         // each of the three.
         EXPECT_EQ(manningall, 180.0);
         EXPECT_EQ(discharge, 1e15);
         EXPECT_EQ(waterlevel, 10000.0);
     }},
    {"W1LowerEdges", "W 1 1 -1e-11 -5\n", [] { EXPECT_EQ(manningall, 1.0); }},
    {"W2NonFalling", "W 2 3 1 1 5\n",
     [] {
         // W 2 gives a count and then that many section numbers, each 1..5, which may repeat but
         // must not fall; the count runs from 0 to 5000.
         EXPECT_EQ(W2No, 3);
         EXPECT_EQ(W2list[3], 5);
     }},
    {"W2Empty", "W 2 0\n", [] { EXPECT_EQ(W2No, 0); }},
    {"W3RightSide", "W 3 1 4 2\n",
     [] {
         // W 3 gives a count of 1..9 and then a pair per joint; the cases name a positive second
         // number the right side and a negative one the left.
         EXPECT_EQ(MBNo, 1);
         // MBfirst and MBsecond are filled from index 1, one entry per pair.
         EXPECT_EQ(MBfirst[1], 4);
         EXPECT_EQ(MBsecond[1], 2);
     }},
    {"W3LeftSide", "W 3 2 1 -2 2 2\n",
     [] {
         EXPECT_EQ(MBNo, 2);
         EXPECT_EQ(MBsecond[1], -2);
         EXPECT_EQ(MBfirst[2], 2);
     }},
    {"W4UpperEdges", "W 4 1 -1 5 1 5 1 5\nW 4 3 1 5 1 5 1 5\n",
     [] {
         // W 4 reads dir, posneg and five integers; dir runs 1..3, posneg -1 and 0 pass and 2 is
         // refused, nodes go up to 5, and at most 299 records are stored, the three hundredth
         // ending the run.
         ASSERT_EQ(MWallNo, 2);
         EXPECT_EQ(MWall[1].dir, 1);
         EXPECT_EQ(MWall[1].posneg, -1);
         EXPECT_EQ(MWall[2].B2, 5);
     }},
    {"W4TwoHundredNinetyNine", repeat("W 4 2 0 2 1 2 1 2\n", 299), [] { EXPECT_EQ(MWallNo, 299); }},
    {"W6Edges", "W 6 0 0\nW 6 5 5\n",
     [] {
         // W 6 reads i and j, each within 0..5, into nomovei and nomovej from index 1; 19999 pairs
         // are the most, and the refusing message names the failing record by its number.
         ASSERT_EQ(nnomove, 2);
         EXPECT_EQ(nomovei[2], 5);
         EXPECT_EQ(nomovej[2], 5);
     }},
    {"W6NineteenThousandNineHundredNinetyNine", repeat("W 6 1 1\n", 19999),
     [] { EXPECT_EQ(nnomove, 19999); }},
    {"W7TypeIJ", "W 7 3 5 4 0.5 1.5\n",
     [] {
         // W 7 reads type, i, j and two floats, the second into c2; types run 0..3, an i of 6 and
         // a j of -1 are refused, and 1999 records are the most.
         ASSERT_EQ(nattract, 1);
         EXPECT_EQ(Attract[1].type, 3);
         EXPECT_EQ(Attract[1].i, 5);
         EXPECT_EQ(Attract[1].j, 4);
         EXPECT_EQ(Attract[1].c2, 1.5);
     }},
    {"W7OneThousandNineHundredNinetyNine", repeat("W 7 0 1 1 0 0\n", 1999),
     [] { EXPECT_EQ(nattract, 1999); }},
    // W 5 is read in the second pass only; the first pass takes its values as free text.
    {"W5NotReadInFirstPass", "W 5 1 3 30\nG 9 2\n", [] { EXPECT_EQ(energysection, 2); }},
    // The title: the up to 28 printable characters behind the T, the blank first.
    {"TFortyCharacters", "T " + std::string(40, 'a') + "\n",
     [] {
         // After the blank at index 1 come 27 of the 40 a's, filling indices 2..28, and index 29
         // holds a blank behind the text, as the trailing blank of " rex " in the next case shows.
         EXPECT_EQ(title[0], '\0');
         EXPECT_EQ(title[1], ' ');
         EXPECT_EQ(std::string(title + 2, 27), std::string(27, 'a'));
         EXPECT_EQ(title[29], ' ');
     }},
    {"TInLowerCaseComment", "here a T rex\n", [] { EXPECT_STREQ(title + 1, " rex "); }},
};

// The name function gives each instance its case name, so the names in the table must be distinct
// and made of letters, digits and underscores only, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Keys, KeyAccepts, ::testing::ValuesIn(accepted),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Values that end the run ----

class KeyRefuses : public ::testing::TestWithParam<RefusedCase> {};

// expect_refused reads the body behind GRID and checks the exit code and message given in the
// case.
TEST_P(KeyRefuses, EndsWithTheMessage) {
    expect_refused(GRID, GetParam());
}

// Exit code 1 comes from a value refused while reading, 252 and 251 from the checks after the
// first pass. For example, N 19 1 1.0 raises bedfracNo to 19; set 0 keeps its default 1.0, but set
// 1 was never given and sums to 0.000000e+00. With one size, N 0 1 0.6 and N 0 2 0.4 sum to 0.6,
// because size 2 is not counted.
const RefusedCase refused[] = {
    {"HTwentyOnePoints", "H 1 21\n", 1,
     "Input error for H 1 in control\nData points must not exceed 20\n"},
    {"HIntegerAboveSixteen", "H 1 1 1.0 17 0\n", 1, "Input error for H 1 in control\n"},
    {"HIntegerNegative", "H 2 1 1.0 0 -1\n", 1, "Input error for H 2 in control\n"},
    {"ISizeBeyondCount", "I 2 0.5\n", 1, "Input error for I in control"},
    {"ISizeNegative", "I -1 0.5\n", 1, "Input error for I in control"},
    {"K1Negative", "K 1 -1 5\n", 1, "Input error for K 1 in control"},
    {"K1OneValue", "K 1 5\nG 9 2\n", 1, "Input error for K 1 in control"},
    {"K2FirstSix", "K 2 6 1\n", 1, "Input error for K 2 in control"},
    {"K2FormatTwo", "K 2 0 2\n", 1, "Input error for K 2 in control"},
    {"K3AboveFive", "K 3 0.5 0.5 0.5 0.5 5.1 0.5\n", 1, "Input error for K 3 in control"},
    {"K3Negative", "K 3 -0.1 0.5 0.5 0.5 0.5 0.5\n", 1, "Input error for K 3 in control"},
    {"K3FiveValues", "K 3 .5 .5 .5 .5 .5\nG 9 2\n", 1, "Input error for K 3 in control"},
    // A value that is not a number lies in no range.
    {"K3NotANumber", "K 3 0.5 nan 0.5 0.5 0.5 0.5\n", 1, "Input error for K 3 in control"},
    {"K4TwentyOne", "K 4 1 1 1 21 1 1\n", 1, "Input error for K 4 in control"},
    {"K4Negative", "K 4 -1 1 1 1 1 1\n", 1, "Input error for K 4 in control"},
    {"K5Eleven", "K 5 0 0 0 11 0 0\n", 1, "Input error for K 5 in control"},
    {"K5FiveValues", "K 5 0 0 0 0 0\nG 9 2\n", 1, "Input error for K 5 in control"},
    {"K6TwentyOne", "K 6 0 0 0 0 0 21\n", 1, "Input error for K 6 in control"},
    {"K6Negative", "K 6 -1 0 0 0 0 0\n", 1, "Input error for K 6 in control"},
    {"LTwentyOneValues", "L 21" + repeat(" 1", 21) + "\n", 1, "Input error for L in control"},
    {"NSetTwenty", "N 20 1 0.5\n", 1, "Input error for N in control"},
    {"NSizeFifty", "N 0 50 0.5\n", 1, "Input error for N in control"},
    {"NValueAboveNineteen", "N 0 1 19.5\n", 1, "Input error for N in control"},
    {"NValueNegative", "N 0 1 -0.1\n", 1, "Input error for N in control"},
    {"NValueNotANumber", "N 0 1 nan\n", 1, "Input error for N in control"},
    // After the first pass every set 0..bedfracNo must add up to 1 over the sizes in use.
    {"NSumShort", "N 0 1 0.99\n", 252, "Error, N - data sets : Sum of fractions = 9.900000e-01\n"},
    {"NSetsBelowHighestTested", "N 19 1 1.0\n", 252,
     "Error, N - data sets : Sum of fractions = 0.000000e+00\n"},
    {"NFractionOfUnusedSize", "G 1 5 5 5 2\nN 1 2 0.5\nN 1 3 0.5\n", 252,
     "Error, N - data sets : Sum of fractions = 5.000000e-01\n  N 1 3 gives a fraction of size 3, "
     "but G 1 in control gives 2 sizes: raise the fourth number of G 1\n"},
    {"NSecondSizeOfOne", "S 1 0.02 0.5\nS 2 0.0005 0.07\nN 0 1 0.6\nN 0 2 0.4\n", 252,
     "Error, N - data sets : Sum of fractions = 6.000000e-01\n  N 0 2 gives a fraction of size 2, "
     "but G 1 in control gives 1 size: raise the fourth number of G 1\n"},
    {"P3SectionBeyondGhost", "P 3 7 1 1 1\n", 1, "Input error for P 3 in control"},
    {"P3SectionZero", "P 3 0 1 1 1\n", 1, "Input error for P 3 in control"},
    {"P3LevelBeyondGhost", "P 3 1 1 7 1\n", 1, "Input error for P 3 in control"},
    {"P3SizeBeyondCount", "P 3 1 1 1 2\n", 1, "Input error for P 3 in control"},
    {"QTypeBeyondRange", "Q 10001 0\n", 1, "Input error for Q in control\n"},
    {"QComponentBeyondRange", "Q 1 101 1.0\n", 1, "Input error for Q in control\n"},
    {"QIndexBeyondComponents", "Q 2 1 1 1.5\n", 1, "Input error for Q 2 1 in control\n"},
    // Components are numbered 0..F 50 - 1, and F 50 must stand before the record.
    {"QIndexOfTheComponentCount", "F 50 2\nQ 3 1 0 2 1.5\n", 1,
     "Input error for Q 3 1 in control\n"},
    {"QVerticalIndexBeyondComponents", "F 50 1\nQ 5 0 1 0.01\n", 1,
     "Input error for Q 5 0 in control\n"},
    {"QRecordBeforeTheComponentCount", "Q 2 0 0 1.5\nF 50 1\n", 1,
     "Input error for Q 2 0 in control\n"},
    {"QValueNotRead", "Q 3 1 0\nG 9 2\n", 1, "Input error for Q 3 1 in control\n"},
    // The second value of the limited kinds is the largest rate of a consumption.
    {"QLimitedNegativeRate", "F 50 2\nQ 4 1 0 1 -0.001 -0.5\n", 1,
     "Input error for Q 4 1 in control\n  the largest rate of the consumption, q2 = -0.5 (1/s), "
     "must be 0 or more\n"},
    {"QSurfaceLimitedNotANumber", "F 50 2\nQ 1004 1 0 1 -0.001 nan\n", 1,
     "Input error for Q 1004 1 in control\n"},
    {"QBedLimitedNegativeRate", "F 50 2\nQ 2004 0 1 0 -0.001 -1e-9\n", 1,
     "Input error for Q 2004 0 in control\n"},
    {"QNameOfComponentForty", "Q 0 40 salt\n", 1, "Input error for Q 0 40 in control\n"},
    {"QNameOfForty", "Q 0 1 " + std::string(40, 'n') + "\n", 1,
     "Input error for Q 0 1 in control\n"},
    {"QTwoHundredFirst", repeat("Q 1 1 0.5\n", 201), 1, "Input error for Q 1 1 in control\n"},
    {"SSizeZero", "S 0 0.001 0.1\n", 1, "Input error for S in control: incorrect first integer\n"},
    {"SSizeTwoBeyondCount", "S 3 0.001 0.1\n", 1,
     "Input error for S in control: incorrect first integer\n"},
    {"SNegativeDiameter", "S 1 -0.1 0.1\n", 1,
     "Input error for S in control in second or third float for i=1\n"},
    {"SFallVelocityTooLarge", "S 1 0.1 2e6\n", 1,
     "Input error for S in control in second or third float for i=1\n"},
    {"SOneValue", "S 1 0.1\nG 9 2\n", 1,
     "Input error for S in control in second or third float for i=1\n"},
    {"SDiameterNotANumber", "S 1 nan 0.1\n", 1,
     "Input error for S in control in second or third float for i=1\n"},
    {"SFallVelocityNotANumber", "S 1 0.1 nan\n", 1,
     "Input error for S in control in second or third float for i=1\n"},
    {"SFinerFirst", "G 1 5 5 5 2\nS 1 0.001 0.1\nS 2 0.002 0.1\n", 1,
     "Input error for S in control file: The coarsest sediment sizes have to be given first, "
     "with the lowest integer.\n"},
    // After the first pass every size in use needs its diameter.
    {"SSecondSizeMissing", "G 1 5 5 5 2\nS 1 0.002 0.1\n", 251, "Error for S data set no. 2\n"},
    {"W1ManningTooLarge", "W 1 180.5 1 1\n", 1, "Input error for W 1 in control"},
    {"W1ManningTooSmall", "W 1 0.5 1 1\n", 1, "Input error for W 1 in control"},
    {"W1DischargeTooLarge", "W 1 50 2e15 1\n", 1, "Input error for W 1 in control"},
    {"W1DischargeNegative", "W 1 50 -1 1\n", 1, "Input error for W 1 in control"},
    {"W1LevelTooHigh", "W 1 50 1 10001\n", 1, "Input error for W 1 in control"},
    {"W1ManningNotANumber", "W 1 nan 1 1\n", 1, "Input error for W 1 in control"},
    {"W1DischargeNotANumber", "W 1 50 nan 1\n", 1, "Input error for W 1 in control"},
    {"W1LevelNotANumber", "W 1 50 1 nan\n", 1, "Input error for W 1 in control"},
    {"W2Falling", "W 2 2 3 2\n", 1, "Input error for W 2 in control"},
    {"W2BeyondGrid", "W 2 1 6\n", 1, "Input error for W 2 in control"},
    {"W2Zero", "W 2 1 0\n", 1, "Input error for W 2 in control"},
    {"W2NegativeCount", "W 2 -1\n", 1, "Input error for W 2 in control"},
    {"W2CountBeyondTable", "W 2 5001\n", 1, "Input error for W 2 in control"},
    {"W3NoJoint", "W 3 0\n", 1, "Input error for W 3 in control"},
    {"W3TenJoints", "W 3 10\n", 1, "Input error for W 3 in control"},
    {"W3FirstAtLastSection", "W 3 1 5 2\n", 1, "Input error for W 3 in control"},
    {"W3FirstZero", "W 3 1 0 2\n", 1, "Input error for W 3 in control"},
    {"W3SecondOnInflow", "W 3 1 3 1\n", 1, "Input error for W 3 in control"},
    {"W3SecondRunsBeyondGrid", "W 3 1 3 3\n", 1, "Input error for W 3 in control"},
    {"W3LeftSideRunsBeyondGrid", "W 3 1 3 -3\n", 1, "Input error for W 3 in control"},
    {"W3SecondBeyondGrid", "W 3 1 3 -6\n", 1, "Input error for W 3 in control"},
    {"W4DirZero", "W 4 0 0 1 1 1 1 1\n", 1, "Input error for W 4 in control\nMWall(1).dir = 0\n"},
    {"W4PosnegTwo", "W 4 1 2 1 1 1 1 1\n", 1,
     "Input error for W 4 in control\nMWall(1).posneg = 2\n"},
    {"W4StartZero", "W 4 1 0 1 0 1 1 1\n", 1, "Input error for W 4 in control\nA-MWall(1)\n"},
    {"W4Reversed", "W 4 1 0 1 1 1 3 2\n", 1, "Input error for W 4 in control\nA-MWall(1)\n"},
    {"W4NodeBeyondGrid", "W 4 3 0 6 1 1 1 1\n", 1,
     "Input error for W 4 in control\nA-MWall(1).node = 6\n"},
    {"W4SecondRecordTooWide", "W 4 1 0 1 1 1 1 1\nW 4 3 0 1 1 5 1 6\n", 1,
     "Input error for W 4 in control\nB-MWall(2)\n"},
    {"W4ThreeHundredth", repeat("W 4 2 0 2 1 2 1 2\n", 300), 1,
     "Input error for W 4 in control\nMWallNo = 300, too large\n"},
    {"W6BeyondGrid", "W 6 6 0\n", 1, "Error, for data set W 6, 1\n"},
    {"W6Negative", "W 6 1 1\nW 6 1 -1\n", 1, "Error, for data set W 6, 2\n"},
    {"W6TwentyThousandth", repeat("W 6 1 1\n", 20000), 1, "Error, too many W 6 data sets\n"},
    {"W7TypeFour", "W 7 4 1 1 0 0\n", 1, "Error, for data set W 7, 1\n"},
    {"W7BeyondGrid", "W 7 0 6 1 0 0\n", 1, "Error, for data set W 7, 1\n"},
    {"W7Negative", "W 7 0 1 -1 0 0\n", 1, "Error, for data set W 7, 1\n"},
    {"W7TwoThousandth", repeat("W 7 0 1 1 0 0\n", 2000), 1, "Error, too many W 7 data sets\n"},
};

// Built the same way as the accepted suite; both use the prefix Keys but differ in fixture, so
// their names do not clash.
INSTANTIATE_TEST_SUITE_P(Keys, KeyRefuses, ::testing::ValuesIn(refused),
                         [](const auto& info) { return std::string(info.param.name); });

// K 2 with the second value 0: koordina gives bed and water-surface levels.
TEST(KeyDataSets, K2GridWithSurfaceLevels) {
    ProjectDir project;
    // Instead of read_control, the project is written with write_control_project and its three
    // further arguments, and kread is called directly; 0 and 0 are the lowest values K 2 takes.
    write_control_project(GRID + "K 2 0 0\n", 5, 5, true);
    kread();
    EXPECT_EQ(K2first, 0);
    EXPECT_EQ(koordinaformat, 0);
}

// No S data set at all: no diameter is required.
TEST(KeyDataSets, NoSDataSetNoDiameterTest) {
    ProjectDir project;
    // Two sizes and no S end without code 251, although one S for two sizes ends with it, so the
    // diameter check after the pass is not applied here.
    read_control("G 1 5 5 5 2\n");
    EXPECT_EQ(nsizes, 2);
    EXPECT_EQ(diametersread, 0);
}

// Single-value data sets read twice keep the second value; list data sets refill their list.
TEST(KeyDataSets, LaterDataSetsOverwrite) {
    ProjectDir project;
    // The second W 1 replaces Manning 30 by 40; W 2 1 4 leaves a list of one entry, and L 1 5 a
    // count of 1 with 5 at index 0, so the longer earlier lists no longer count.
    read_control("W 1 30 1 1\nW 1 40 2 2\nW 2 3 1 2 3\nW 2 1 4\nL 2 1 2\nL 1 5\n");
    EXPECT_EQ(manningall, 40.0);
    EXPECT_EQ(W2No, 1);
    EXPECT_EQ(W2list[1], 4);
    EXPECT_EQ(contourmode, 1);
    EXPECT_EQ(contourvalue[0], 5.0);
}

} // namespace
