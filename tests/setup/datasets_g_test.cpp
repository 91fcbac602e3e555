// Data sets G read by kread in a project directory: defaults, values at the edge of their
// range (stored) and just beyond it (the data set's message and exit code), record tables
// up to their limits, and the test of the inflow and outflow surfaces after the first pass.
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Every case starts from a 5 x 5 x 5 grid with one sediment size: interior cells 2..5,
// ghost cells 1 and 6.
const std::string GRID = "G 1 5 5 5 1\n";

// Every body is read behind the G 1 line in GRID, so a body that needs another grid adds its own G
// 1 line, and that later line replaces the sizes (see G3FourLevels and the GridNarrowedLater case
// below).
void read_control(const std::string& body) {
    read_control_project(GRID + body);
}

// Reads nothing but the grid line, so every G value checked here must still hold its start value:
// zero indices and record counts, relaxation 1.0, residual 0.01 and G15value 1.0.
TEST(GDataSets, DefaultsWithOnlyTheGridSizes) {
    ProjectDir project;
    read_control("");
    // The G 1 values after the 1 go to xnumber, ynumber, znumber and nsizes in that order, as the
    // later G 1 lines in the surface cases show (4 5 5 shortens x, 5 4 5 narrows y, 5 5 4 lowers
    // z).
    EXPECT_EQ(xnumber, 5);
    EXPECT_EQ(nsizes, 1);
    // Each group is checked through its sum, which the defaults keep at 0.
    EXPECT_EQ(dryi1 + dryi2 + dryj1 + dryj2, 0);
    EXPECT_EQ(bedinitmode + bedinitmode2 + bedinitA + bedinitB + bedinitC + bedinitD, 0);
    EXPECT_EQ(bedinitfrac[1], 0.0);
    EXPECT_EQ(surfaceint1 + surfaceint2 + surfaceint3, 0);
    EXPECT_EQ(surfacerelax, 1.0);
    EXPECT_EQ(surfaceres, 0.01);
    EXPECT_EQ(energysection, 0);
    EXPECT_EQ(G15value, 1.0);
    EXPECT_EQ(PlotpointNo, 0);
    EXPECT_EQ(G40No, 0);
    // G 50 fills intlist from index 0, so every entry up to INTLIST_SIZE - 1 must start at 0.
    for (int n = 0; n < INTLIST_SIZE; n++) {
        EXPECT_EQ(intlist[n], 0);
    }
    // These are the record counts of the G record tables; with no record lines, each must be 0.
    int counts[] = {IONo,         G8No,       G10No, inflowfracNo, OutblockNo,    DebugpointNo,
                    ColumndistNo, WqsourceNo, G19No, ConcinitNo,   FluxsurfaceNo, CellvalueNo};
    for (int count : counts) {
        EXPECT_EQ(count, 0);
    }
}

// ---- Values that are stored ----

class GAccepts : public ::testing::TestWithParam<StoredCase> {};

// Hands the grid line and the case to expect_stored; the case's lambda holds the checks of what
// its body stored.
TEST_P(GAccepts, StoresTheValues) {
    expect_stored(GRID, GetParam());
}

// Builds count levels evenly spaced from 0 to 100, each after a blank, with the newline the line
// needs; count 5 gives 0, 25, 50, 75, 100 (std::to_string writes six decimals). k = count gives
// exactly 100.0, because 100.0 * (count - 1) is an exact whole number divided by itself. count
// must be at least 2, since count 1 divides 0 by 0.
std::string levels(int count) {
    std::string text;
    for (int k = 1; k <= count; k++) {
        text += ' ';
        text += std::to_string(100.0 * (k - 1) / (count - 1));
    }
    return text + "\n";
}

// Each entry holds a test name, the lines read behind GRID, and a lambda run after reading, mostly
// with values at the edge of their range.
const StoredCase accepted[] = {
    {"G2InteriorEdges", "G 2 2 5 2 5\n",
     [] {
         // The G 2 values go to dryi1, dryi2, dryj1, dryj2 in order; 2 and 5 are the first and
         // last interior cells, and the refused cases show that 1 and 6 end the run.
         EXPECT_EQ(dryi1, 2);
         EXPECT_EQ(dryi2, 5);
         EXPECT_EQ(dryj1, 2);
         EXPECT_EQ(dryj2, 5);
     }},
    {"G3RisingLevels", "G 3 0 30 60 90 100\n",
     [] {
         // G 3 takes one level per grid level into zdistribution from index 1, so with znumber 5
         // the fifth value, 100, is zdistribution[5]; the values must rise from 0 and end at 100.
         EXPECT_EQ(zdistribution[2], 30.0);
         EXPECT_EQ(zdistribution[5], 100.0);
     }},
    {"G3FourLevels", "G 1 5 5 4 1\nG 3 0 30 60 100\n", [] { EXPECT_EQ(zdistribution[3], 60.0); }},
    {"G4GhostCell", "G 4 6 6 6 0.5\n",
     [] {
         // All three indices are 6, the ghost cell, so this shows only that 6 is accepted for each
         // one, not which value lands in which field.
         EXPECT_EQ(bedinitmode, 6);
         EXPECT_EQ(bedinitA, 6);
         EXPECT_EQ(bedinitB, 6);
         EXPECT_EQ(bedinitfrac[1], 0.5);
     }},
    {"G4CellZero", "G 4 0 0 0 0.25\n", [] { EXPECT_EQ(bedinitfrac[1], 0.25); }},
    {"G5WholeExtent", "G 5 0 6 0 6 0 6 0.3\n",
     [] {
         // G 5 takes its indices in lower/upper pairs: 0 6 goes to bedinitmode/bedinitmode2, the
         // next pair to bedinitA/bedinitC, the third to bedinitB/bedinitD, and then the fraction.
         EXPECT_EQ(bedinitmode, 0);
         EXPECT_EQ(bedinitmode2, 6);
         EXPECT_EQ(bedinitA, 0);
         EXPECT_EQ(bedinitC, 6);
         EXPECT_EQ(bedinitB, 0);
         EXPECT_EQ(bedinitD, 6);
         EXPECT_EQ(bedinitfrac[1], 0.3);
     }},
    {"G6UpperEdges", "G 6 6 6 6 10 10000\n",
     [] {
         // G 6 puts its three point indices in surfaceint1..3 and then reads relaxation and
         // residual; 6 for each point, relaxation 10 and residual 10000 are the upper edges, while
         // 7, 0 and a relaxation of 10.5 are refused.
         EXPECT_EQ(surfaceint1, 6);
         EXPECT_EQ(surfaceint3, 6);
         EXPECT_EQ(surfacerelax, 10.0);
         EXPECT_EQ(surfaceres, 10000.0);
     }},
    {"G6LowerEdges", "G 6 1 1 1 1e-5 1e-10\n", [] { EXPECT_EQ(surfacerelax, 1e-5); }},
    {"G7InflowRecordFromOne", "G 7 0 1 2 5 2 5 2 1 1.5 0.6 0.8 0\n",
     [] {
         // G 7 fields in order are type, side, a1, a2, b1, b2, paralell, update, Q and three
         // direction components, and ey is the second of these. With paralell 2, the direction
         // 0.6, 0.8, 0 has squares summing to 1.0, so the record passes the unit-vector test.
         ASSERT_EQ(IONo, 1);
         EXPECT_EQ(IO[0].side, 0); // record 0 stays empty
         EXPECT_EQ(IO[1].type, 0);
         EXPECT_EQ(IO[1].side, 1);
         EXPECT_EQ(IO[1].a2, 5);
         EXPECT_EQ(IO[1].b2, 5);
         EXPECT_EQ(IO[1].paralell, 2);
         EXPECT_EQ(IO[1].update, 1);
         EXPECT_EQ(IO[1].Q, 1.5);
         EXPECT_EQ(IO[1].ey, 0.8);
     }},
    {"G7TwoRecords", "G 7 0 1 2 5 2 5 0 0 1 0 0 0\nG 7 1 -3 2 5 2 5 0 0 1 0 0 0\n",
     [] {
         // The second G 7 line lands in IO[2]; side -3 is the lowest side accepted.
         ASSERT_EQ(IONo, 2);
         EXPECT_EQ(IO[2].side, -3);
     }},
    // A direction component above 1 counts as 0 in the unit-vector test.
    {"G7ComponentAboveOneCountsZero", "G 7 0 2 2 5 2 5 2 0 1 2.0 1.0 0\n",
     [] { EXPECT_EQ(IONo, 1); }},
    {"G7SideOnBlockJoint", "W 3 1 2 2\nG 7 0 11 2 5 2 5 0 0 1 0 0 0\n",
     [] {
         // W 3 1 2 2 gives one block joint, so side 11 (joint 1) is accepted; without W 3 the same
         // record fails the surface test (BlockJointMissing).
         ASSERT_EQ(IONo, 1);
         EXPECT_EQ(IO[1].side, 11);
     }},
    {"G8NineteenRecords", repeat("G 8 2 3 2 3 2 3 0.1 0.2 0.3\n", 19),
     [] {
         // The expected count is 19, the table's limit, and the 19th record sits at G8rec[19]
         // because G8rec[0] is left empty; w takes the last of the three values.
         EXPECT_EQ(G8No, 19);
         EXPECT_EQ(G8rec[19].w, 0.3);
         EXPECT_EQ(G8rec[0].i1, 0);
     }},
    {"G9LastCrossSection", "G 9 5\n", [] { EXPECT_EQ(energysection, 5); }},
    {"G10SecondValueTwo", "G 10 2 6 2 6 2 6 3.5\n",
     [] {
         // G 10 reads one value into c1 and sets c2 to 2.0, while G 11 reads both c1 and c2. The
         // two share G10rec and G10No, so 10 G 10 records followed by 90 G 11 records fill indices
         // 1..100.
         ASSERT_EQ(G10No, 1);
         EXPECT_EQ(G10rec[1].k2, 6);
         EXPECT_EQ(G10rec[1].c1, 3.5);
         EXPECT_EQ(G10rec[1].c2, 2.0);
     }},
    {"G10AndG11ShareHundredRecords",
     repeat("G 10 2 3 2 3 2 3 1\n", 10) + repeat("G 11 2 3 2 3 2 3 4 5\n", 90),
     [] {
         EXPECT_EQ(G10No, 100);
         EXPECT_EQ(G10rec[10].c2, 2.0);
         EXPECT_EQ(G10rec[100].c2, 5.0);
     }},
    {"G12FractionOne", "G 12 9 1.0\n",
     [] {
         // After the first value, n (9 is accepted, 10 refused), G 12 reads one fraction per
         // sediment size into fraction[1..nsizes]; a concentration of 1.0 is the upper edge.
         ASSERT_EQ(inflowfracNo, 1);
         EXPECT_EQ(inflowfrac[1].n, 9);
         EXPECT_EQ(inflowfrac[1].fraction[1], 1.0);
     }},
    {"G13GhostEdges", "G 13 3 2 6 2 6 2 6\n",
     [] {
         // G 13 type 3 is the highest (4 is refused), and the index pairs may reach the ghost cell
         // 6 but may not start on cell 1.
         ASSERT_EQ(OutblockNo, 1);
         EXPECT_EQ(Outblock[1].type, 3);
         EXPECT_EQ(Outblock[1].k2, 6);
     }},
    {"G14LastEquation", "G 14 6 6 6 6\n",
     [] {
         // Equation 6 is the last accepted; the three cell indices may be 6 but not 1.
         ASSERT_EQ(DebugpointNo, 1);
         EXPECT_EQ(Debugpoint[1].equation, 6);
     }},
    {"G15AboveFiveHeld", "G 15 10\n", [] { EXPECT_EQ(G15value, 5.0); }},
    {"G15BelowHalfHeld", "G 15 0.1\n", [] { EXPECT_EQ(G15value, 0.5); }},
    {"G16WholeGrid", "G 16 1 5 1 5 0 25 50 75 100\n",
     [] {
         // Unlike IO and G8rec, Columndist fills from index 0; the column range here is 1..5 (0
         // and 6 are refused), and level[] holds the znumber levels from index 1, so 25 is
         // level[2].
         ASSERT_EQ(ColumndistNo, 1);
         EXPECT_EQ(Columndist[0].j2, 5);
         EXPECT_EQ(Columndist[0].level[2], 25.0);
     }},
    {"G16HundredTwentyLevels", "G 1 5 5 120 1\nG 16 1 5 1 5" + levels(120),
     [] { EXPECT_EQ(Columndist[0].level[120], 100.0); }},
    {"G17ActsAlways", "G 17 1 6 1 6 1 6 2 0.5\n",
     [] {
         // G 17 has no time window: starttime 0 and endtime 1e20 let the source act over the whole
         // run.
         ASSERT_EQ(WqsourceNo, 1);
         EXPECT_EQ(Wqsource[0].component, 2);
         EXPECT_EQ(Wqsource[0].value, 0.5);
         EXPECT_EQ(Wqsource[0].starttime, 0.0);
         EXPECT_EQ(Wqsource[0].endtime, 1e20);
     }},
    {"G18StartAndEnd", "G 18 1 6 1 6 1 6 2 0.5 10 20\n",
     [] {
         // G 18 adds start and end times to the G 17 fields.
         EXPECT_EQ(Wqsource[0].starttime, 10.0);
         EXPECT_EQ(Wqsource[0].endtime, 20.0);
     }},
    {"G18EndBeforeStartIgnored", "G 18 1 6 1 6 1 6 2 0.5 10 5\n",
     [] {
         // An end before the start drops only the end, which keeps 1e20, while the start of 10 is
         // still stored.
         EXPECT_EQ(Wqsource[0].starttime, 10.0);
         EXPECT_EQ(Wqsource[0].endtime, 1e20);
     }},
    {"G18WithoutTimes", "G 18 1 6 1 6 1 6 2 0.5\nG 9 3\n",
     [] {
         // With the times left out, the defaults stay, and the next line is still read as G 9
         // rather than taken as the missing times.
         EXPECT_EQ(Wqsource[0].starttime, 0.0);
         EXPECT_EQ(Wqsource[0].endtime, 1e20);
         EXPECT_EQ(energysection, 3);
     }},
    {"G17AndG18ShareNinetyNine",
     repeat("G 17 1 2 1 2 1 2 0 1\n", 50) + repeat("G 18 1 2 1 2 1 2 0 1 0 5\n", 49),
     [] { EXPECT_EQ(WqsourceNo, 99); }},
    {"G19SideOneEdges", "G 19 6 1 1 5 1 5 7 8\n",
     [] {
         // G 19 reads position, side, the two ranges and two extra values; position 6 is accepted
         // with side 1, while position 7 and sides 0 and 4 are refused.
         ASSERT_EQ(G19No, 1);
         EXPECT_EQ(G19rec[0].position, 6);
         EXPECT_EQ(G19rec[0].extra2, 8);
     }},
    {"G20WholeExtent", "G 20 0 6 0 6 0 6 1 0.0\n",
     [] {
         // G 20 takes lower/upper index pairs as G 5 does, then a sediment size from 1..nsizes and
         // a value of at least 0.
         ASSERT_EQ(ConcinitNo, 1);
         EXPECT_EQ(Concinit[0].i2, 6);
         EXPECT_EQ(Concinit[0].size, 1);
     }},
    {"G20FortyNine", repeat("G 20 2 3 2 3 2 3 1 0.1\n", 49), [] { EXPECT_EQ(ConcinitNo, 49); }},
    {"G21TwentyRecords", repeat("G 21 -3 6 1 5 1 5\n", 20),
     [] {
         // Fluxsurface fills from index 0, so the 20th record is at 19; side comes first and
         // position second.
         EXPECT_EQ(FluxsurfaceNo, 20);
         EXPECT_EQ(Fluxsurface[19].side, -3);
     }},
    {"G23TopLevel", "G 23 1 5 1 5 5\n",
     [] {
         // The level must lie in 1..znumber: 5 is accepted, while 0 and 6 are refused.
         ASSERT_EQ(CellvalueNo, 1);
         EXPECT_EQ(Cellvalue[0].value, 5);
     }},
    {"G23FiveHundredOne", repeat("G 23 1 2 1 2 3\n", 501), [] { EXPECT_EQ(CellvalueNo, 501); }},
    {"G24LettersAfterBlanks", "G 24 2 u 5 1   v 0 0\n",
     [] {
         // G 24 gives a point count and then a letter, level and size for each point; the extra
         // blanks before v are skipped, and level 0 and size 0 are stored.
         ASSERT_EQ(PlotpointNo, 2);
         EXPECT_EQ(Plotpoint[0].letter, 'u');
         EXPECT_EQ(Plotpoint[0].level, 5);
         EXPECT_EQ(Plotpoint[1].letter, 'v');
         EXPECT_EQ(Plotpoint[1].size, 0);
     }},
    // A water-quality component beyond the sediment sizes (one size here).
    {"G24ComponentBeyondSizes", "F 50 4\nG 24 1 q 2 3\n",
     [] {
         // For the letter q, the last value counts water-quality components from F 50 (here 4, so
         // 0..3) rather than sediment sizes.
         ASSERT_EQ(PlotpointNo, 1);
         EXPECT_EQ(Plotpoint[0].size, 3);
     }},
    {"G40TwoPairs", "G 40 2 0.0 10.0 1.5 12.0\n",
     [] {
         // G 40 gives a pair count (1..49) and then level/temperature pairs into G40pair from
         // index 0, so the second pair is G40pair[1].
         ASSERT_EQ(G40No, 2);
         EXPECT_EQ(G40pair[1].level, 1.5);
         EXPECT_EQ(G40pair[1].temperature, 12.0);
     }},
    {"G40FortyNinePairs", "G 40 49" + repeat(" 1 2", 49) + "\n", [] { EXPECT_EQ(G40No, 49); }},
    // A G number without a data set starts nothing; its values are free text.
    {"G22StartsNothing", "G 22 7 7\nG 9 4\n", [] { EXPECT_EQ(energysection, 4); }},
};

// The test name comes from the case name, so each name must be unique and made only of letters,
// digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(G, GAccepts, ::testing::ValuesIn(accepted),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Values that end the run ----

class GRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Each refused case gives its body, the exit code it expects and a message; expect_refused takes
// these together with GRID.
TEST_P(GRefuses, EndsWithTheMessage) {
    expect_refused(GRID, GetParam());
}

// Only the 20th G 7 line ends the run, so this message marks the limit of 19 records.
const char* const G7_LIMIT = "Input error for G 7 in control\nData sets must not exceed 19\n";

// Most cases end with code 1; the 20th G 8 record ends with 254 and asks for a larger array
// instead.
const RefusedCase refused[] = {
    {"G2FirstColumnOnWall", "G 2 1 5 2 5\n", 1, "Input error for G 2 in control"},
    {"G2BeyondLastColumn", "G 2 2 6 2 5\n", 1, "Input error for G 2 in control"},
    {"G2Reversed", "G 2 3 2 2 5\n", 1, "Input error for G 2 in control"},
    {"G2BeyondLastPoint", "G 2 2 5 2 6\n", 1, "Input error for G 2 in control"},
    {"G3Falling", "G 1 5 5 4 1\nG 3 0 60 30 100\n", 1, "Input error for G 3 in control"},
    {"G3AboveHundred", "G 3 0 30 60 90 100.5\n", 1, "Input error for G 3 in control"},
    {"G3BelowZero", "G 3 -1 30 60 90 100\n", 1, "Input error for G 3 in control"},
    {"G3LastNotHundred", "G 1 5 5 4 1\nG 3 0 30 60 99\n", 1,
     "Input error for G 3 in control - last number must be 100.0"},
    // A value that is not a number lies in no range.
    {"G3NotANumber", "G 3 0 30 nan 90 100\n", 1, "Input error for G 3 in control"},
    // The distribution holds grid lines 1..1000.
    {"G3LineThousandOne", "G 1 5 5 1001 1\nG 3" + levels(1001), 1,
     "Input error for G 3 in control"},
    {"G4BeyondGhostI", "G 4 7 6 6 0.5\n", 1, "Input error for G 4 in control"},
    {"G4BeyondGhostJ", "G 4 6 7 6 0.5\n", 1, "Input error for G 4 in control"},
    {"G4BeyondGhostK", "G 4 6 6 7 0.5\n", 1, "Input error for G 4 in control"},
    {"G4Negative", "G 4 -1 0 0 0.5\n", 1, "Input error for G 4 in control"},
    {"G5FirstBeyondGhost", "G 5 0 6 0 6 7 7 0.3\n", 1,
     "Input error for G 5 in control\nWrong first indexes"},
    {"G5SecondBeyondGhost", "G 5 0 7 0 6 0 6 0.3\n", 1,
     "Input error for G 5 in control\nWrong second indexes"},
    {"G5Reversed", "G 5 3 2 0 6 0 6 0.3\n", 1,
     "Input error for G 5 in control\nWrong match beween indexes"},
    {"G6PointBeyondGhost", "G 6 7 1 1 1 0.01\n", 1, "Input error for G 6 in control\n"},
    {"G6PointZero", "G 6 0 1 1 1 0.01\n", 1, "Input error for G 6 in control\n"},
    {"G6RelaxationTooLarge", "G 6 1 1 1 10.5 0.01\n", 1, "Input error for G 6 in control\n"},
    {"G6ResidualTooSmall", "G 6 1 1 1 1 1e-11\n", 1, "Input error for G 6 in control\n"},
    {"G6RelaxationNotANumber", "G 6 1 1 1 nan 0.01\n", 1, "Input error for G 6 in control\n"},
    {"G7TypeTwo", "G 7 2 1 2 5 2 5 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7SideFour", "G 7 0 4 2 5 2 5 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7SideTen", "G 7 0 10 2 5 2 5 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7SideTwenty", "G 7 0 20 2 5 2 5 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7NegativeJointSide", "W 3 1 2 2\nG 7 0 -11 2 5 2 5 0 0 1 0 0 0\n", 1,
     "Input error for G 7 in control"},
    {"G7SideOneTooWide", "G 7 0 1 2 6 2 5 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7JointSideTooHigh", "G 7 0 12 2 5 2 6 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7SideTwoTooLong", "G 7 0 -2 2 6 2 5 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7SideThreeTooWide", "G 7 0 3 2 5 2 6 0 0 1 0 0 0\n", 1, "Input error for G 7 in control"},
    {"G7Twentieth", repeat("G 7 0 1 2 5 2 5 0 0 1 0 0 0\n", 20), 1, G7_LIMIT},
    {"G8Twentieth", repeat("G 8 2 3 2 3 2 3 0.1 0.2 0.3\n", 20), 254,
     "Increase array for G 8 and recompile\n"},
    {"G9BeyondGrid", "G 9 6\n", 1, "Error for G 9 in control"},
    {"G9Zero", "G 9 0\n", 1, "Error for G 9 in control"},
    {"G10FirstOnWall", "G 10 1 6 2 6 2 6 1\n", 1, "Input error for G 10 in control"},
    {"G10BeyondGhost", "G 10 2 7 2 6 2 6 1\n", 1, "Input error for G 10 in control"},
    {"G11BeyondGhost", "G 11 2 6 2 6 2 7 1 1\n", 1, "Input error for G 11 in control"},
    {"G11HundredFirst", repeat("G 10 2 3 2 3 2 3 1\n", 10) + repeat("G 11 2 3 2 3 2 3 4 5\n", 91),
     1, "Input error for G 11 in control\nNumber of data sets must not exceed 100\n"},
    {"G10AfterNineteen", repeat("G 11 2 3 2 3 2 3 4 5\n", 19) + "G 10 2 3 2 3 2 3 1\n", 1,
     "Input error for G 10 in control\nData sets must not exceed 19\n"},
    {"G12FirstParameter", "G 12 10 0.5\n", 1, "Input error for G 12, first parameter, in control"},
    {"G12Concentration", "G 12 1 1.1\n", 1, "Input error for G 12, concentration, in control"},
    {"G12ConcentrationNotANumber", "G 12 1 nan\n", 1,
     "Input error for G 12, concentration, in control"},
    {"G12Twentieth", repeat("G 12 1 1\n", 20), 1,
     "Input error for G 12 in control\nData sets must not exceed 19\n"},
    {"G13TypeFour", "G 13 4 2 6 2 6 2 6\n", 1, "Input error for G 13 in control"},
    {"G13OnWall", "G 13 0 1 6 2 6 2 6\n", 1, "Input error for G 13 in control"},
    {"G13BeyondGhost", "G 13 0 2 6 2 6 2 7\n", 1, "Input error for G 13 in control"},
    {"G13Reversed", "G 13 0 3 2 2 6 2 6\n", 1, "Input error for G 13 in control"},
    {"G13Fiftieth", repeat("G 13 0 2 3 2 3 2 3\n", 50), 1,
     "Input error for G 13 in control\nNumber of data sets must not exceed 49\n"},
    {"G14EquationSeven", "G 14 7 2 2 2\n", 1, "Input error for G 14 in control"},
    {"G14OnWall", "G 14 1 1 2 2\n", 1, "Input error for G 14 in control"},
    {"G14BeyondGhost", "G 14 1 2 2 7\n", 1, "Input error for G 14 in control"},
    {"G14Thirtieth", repeat("G 14 1 2 2 2\n", 30), 1,
     "Input error for G 14 in control\nNumber of data sets must not exceed 29\n"},
    {"G16ColumnZero", "G 16 0 5 1 5 0 25 50 75 100\n", 1, "Input error for G 16 in control"},
    {"G16BeyondGrid", "G 16 1 6 1 5 0 25 50 75 100\n", 1, "Input error for G 16 in control"},
    {"G16Falling", "G 16 1 5 1 5 0 50 25 75 100\n", 1, "Input error for G 16 in control"},
    {"G16LastNotHundred", "G 16 1 5 1 5 0 25 50 75 99\n", 1, "Input error for G 16 in control"},
    {"G16NotANumber", "G 16 1 5 1 5 0 nan 50 75 100\n", 1, "Input error for G 16 in control"},
    {"G16MoreLevelsThanRecordHolds", "G 1 5 5 121 1\nG 16 1 5 1 5" + levels(121), 1,
     "Input error for G 16 in control"},
    {"G16FiveHundredFirst", repeat("G 16 1 5 1 5 0 25 50 75 100\n", 501), 1,
     "Input error for G 16 in control: too many G 16 data sets"},
    {"G17FirstZero", "G 17 0 6 1 6 1 6 2 0.5\n", 1, "Input error for G 17 in control"},
    {"G17BeyondGhost", "G 17 1 6 1 6 1 7 2 0.5\n", 1, "Input error for G 17 in control"},
    {"G18BeyondGhost", "G 18 1 7 1 6 1 6 2 0.5 0 1\n", 1, "Input error for G 18 in control"},
    {"G18HundredthShared", repeat("G 17 1 2 1 2 1 2 0 1\n", 99) + "G 18 1 2 1 2 1 2 0 1 0 5\n", 1,
     "Input error for G 18 in control\nNumber of data sets must not exceed 99\n"},
    {"G19SideZero", "G 19 2 0 1 5 1 5 0 0\n", 1, "Input error for G 19 in control"},
    {"G19SideFour", "G 19 2 4 1 5 1 5 0 0\n", 1, "Input error for G 19 in control"},
    {"G19StartZero", "G 19 2 1 0 5 1 5 0 0\n", 1, "Input error for G 19 in control"},
    {"G19PositionBeyondGhost", "G 19 7 1 1 5 1 5 0 0\n", 1, "Input error for G 19 in control"},
    {"G19SideThreeTooWide", "G 19 6 3 1 5 1 6 0 0\n", 1, "Input error for G 19 in control"},
    {"G19Fiftieth", repeat("G 19 2 1 1 5 1 5 0 0\n", 50), 1,
     "Input error for G 19 in control\nNumber of data sets must not exceed 49\n"},
    {"G20FirstBeyondGhost", "G 20 7 7 0 6 0 6 1 0.1\n", 1,
     "Input error for G 20 in control\nWrong first indexes"},
    {"G20SecondBeyondGhost", "G 20 0 6 0 6 0 7 1 0.1\n", 1,
     "Input error for G 20 in control\nWrong second indexes"},
    {"G20Reversed", "G 20 0 6 3 2 0 6 1 0.1\n", 1,
     "Input error for G 20 in control\nWrong match beween indexes"},
    {"G20SizeBeyondSizes", "G 20 0 6 0 6 0 6 2 0.1\n", 1,
     "Input error for G 20 in control\nError in one of two last numbers"},
    {"G20NegativeValue", "G 20 0 6 0 6 0 6 1 -0.1\n", 1,
     "Input error for G 20 in control\nError in one of two last numbers"},
    {"G20ValueNotANumber", "G 20 0 6 0 6 0 6 1 nan\n", 1,
     "Input error for G 20 in control\nError in one of two last numbers"},
    {"G20Fiftieth", repeat("G 20 2 3 2 3 2 3 1 0.1\n", 50), 1,
     "Input error for G 20 in control\nToo many G 20 data sets"},
    {"G21SideZero", "G 21 0 6 1 5 1 5\n", 1, "Input error for G 21 in control"},
    {"G21SideFour", "G 21 4 6 1 5 1 5\n", 1, "Input error for G 21 in control"},
    {"G21PositionZero", "G 21 1 0 1 5 1 5\n", 1, "Input error for G 21 in control"},
    {"G21PositionBeyondGhost", "G 21 -1 7 1 5 1 5\n", 1, "Input error for G 21 in control"},
    {"G21TwentyFirst", repeat("G 21 -3 6 1 5 1 5\n", 21), 1,
     "Input error for G 21 in control\nData sets must not exceed 19\n"},
    {"G23LevelZero", "G 23 1 5 1 5 0\n", 1, "Input error for G 23 in control"},
    {"G23LevelAboveTop", "G 23 1 5 1 5 6\n", 1, "Input error for G 23 in control"},
    {"G23BeyondGrid", "G 23 1 6 1 5 3\n", 1, "Input error for G 23 in control"},
    {"G23Reversed", "G 23 1 5 4 3 3\n", 1, "Input error for G 23 in control"},
    {"G23FiveHundredSecond", repeat("G 23 1 2 1 2 3\n", 502), 1,
     "Input error for G 23 in control\nData sets must not exceed 500\n"},
    {"G24ThreeHundredPoints", "G 24 300\n", 1, "Too many points in G 24 data set\n"},
    {"G24LevelAboveTop", "G 24 1 u 6 1\n", 1, "Error in G 24 data set \n"},
    {"G24SizeBeyondSizes", "G 24 1 u 2 2\n", 1, "Error in G 24 data set \n"},
    // The letter q takes a water-quality component, 0..F 50 - 1.
    {"G24ComponentBeyondComponents", "F 50 3\nG 24 1 q 2 3\n", 1, "Error in G 24 data set \n"},
    {"G40NoPairs", "G 40 0\n", 1, "Input error for G 40 in control"},
    {"G40FiftyPairs", "G 40 50\n", 1, "Input error for G 40 in control"},
};

// Refused and accepted cases share the prefix G, but googletest keeps them apart by their suites,
// GRefuses and GAccepts.
INSTANTIATE_TEST_SUITE_P(G, GRefuses, ::testing::ValuesIn(refused),
                         [](const auto& info) { return std::string(info.param.name); });

// The message names the line of the control file that holds the faulty data set.
TEST(GDataSets, ErrorNamesTheControlLine) {
    ProjectDir project;
    write_control_project(GRID + "G 9 3\n\nG 9 0\n");
    // EXPECT_EXIT runs kread in a child process, so the exit it expects does not end the test
    // program.
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                message_pattern("Error for G 9 in control\n  (control, line 4)"));
}

// G 50: a wrong switch is reported and kept; reading goes on.
TEST(GDataSets, G50WrongSwitchIsLoggedAndKept) {
    // Switch 2 is the fourth G 50 value and lands in intlist[3]; it is logged but kept, and the G
    // 9 line after it is still read.
    ProjectDir project;
    read_control("G 50 0 0 0 2 0 0 0 0 0 1\nG 9 2\n");
    EXPECT_EQ(intlist[3], 2);
    EXPECT_EQ(intlist[9], 1);
    EXPECT_EQ(energysection, 2);
    // The run writes its log to the file boogie in the project directory.
    std::string log = read_file("boogie");
    EXPECT_NE(log.find("Error for G 50 data set in control file\nInteger no. 3 = 2\n"),
              std::string::npos);
}

// G 12 read before G 1 with a sediment count above 50 (possible only from the start-up scan)
// keeps 50 fractions and warns.
TEST(GDataSets, G12WarnsBeyondFiftySizes) {
    ProjectDir project;
    // nsizes is set by hand because G 12 comes before the G 1 line, so the reader sees 60 sizes
    // when it reads G 12.
    nsizes = 60;
    read_control_project("G 12 1" + repeat(" 0.02", 50) + "\nG 1 5 5 5 1\n");
    EXPECT_EQ(inflowfracNo, 1);
    // Only fraction[1..50] are filled, so fraction[50] is the last value stored.
    EXPECT_EQ(inflowfrac[1].fraction[50], 0.02);
    EXPECT_NE(read_file("boogie").find("Warning, only the first 50 sediment sizes\nare read on "
                                       "G 12 data sets\nTo avvoid this, recompiliation is "
                                       "necessary\n\n"),
              std::string::npos);
}

// ---- The test of the inflow and outflow surfaces after the first pass ----

struct SurfaceCase {
    const char* name;
    std::string body;
    // The lines the failing record is expected to leave in the log, searched for as one block.
    const char* loglines; // what the test writes for the failing record
};

// googletest finds this overload through the argument's namespace and prints only the case name
// when a parameterised test fails.
void PrintTo(const SurfaceCase& item, std::ostream* out) {
    *out << item.name;
}

class CheckInOut : public ::testing::TestWithParam<SurfaceCase> {};

// A failed test logs its lines, marks the table with IONo = -10, and the reader ends with -1.
TEST_P(CheckInOut, RefusesTheSurface) {
    // These cases pass the reading of G 7 itself; only the test run after the first pass refuses
    // them.
    ProjectDir project;
    write_control_project(GRID + GetParam().body);
    // The reader exits with the project_data status, and "Error = -10" comes from the table having
    // been marked with IONo = -10.
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                message_pattern("Error = -10\n"));
    std::string log = read_file("boogie");
    EXPECT_NE(log.find(GetParam().loglines), std::string::npos) << log;
    EXPECT_NE(log.find("Input error for G 7 in control\nError = -10\n"), std::string::npos);
}

// The wall number in each message counts records from 1, and each case breaks one rule of that
// test.
const SurfaceCase surfacecases[] = {
    {"SideZero", "G 7 0 0 2 5 2 5 0 0 1 0 0 0\n",
     "Error in G 7: for wall no: 1\nside have to range from -3 to +3, but not zero\nside: 0\n"},
    {"StartOnWall", "G 7 0 1 1 5 2 5 0 0 1 0 0 0\n",
     "Error in G 7: for wall no: 1\na1 and b1 have to b greater than 1\na1, b1: 1, 2\n"},
    {"AReversed", "G 7 0 1 4 3 2 5 0 0 1 0 0 0\n",
     "Error in G 7: for wall no: 1\na2 have to be greater than a1\n"},
    {"BReversed", "G 7 0 1 2 5 4 3 0 0 1 0 0 0\n",
     "Error in G 7: for wall no: 1\nb2 have to be greater than b1\n"},
    {"ParalellThree", "G 7 0 1 2 5 2 5 3 0 1 0 0 0\n",
     "Error in G 7: for wall no: 1\nparalell must be 0,1 or 2\nparalell: 3\n"},
    {"UpdateMinusOne", "G 7 0 1 2 5 2 5 0 -1 1 0 0 0\n",
     "Error in G 7: for wall no: 1\nupdate must be 0, 1 or 2\nupdate: -1\n"},
    {"NotAUnitVector", "G 7 0 1 2 5 2 5 2 0 1 0.6 0.6 0\n",
     "Error in G 7: for wall no: 1\nIncorrect components for paralell equal 2\n"
     "Incorrect Unit = 7.200000e-01\n"},
    // A G 1 behind the G 7 narrows the grid under it.
    {"GridNarrowedLater", "G 7 0 1 2 5 2 5 0 0 1 0 0 0\nG 1 5 4 5 1\n",
     "Error in G 7: for wall no: 1\na2(5) larger than ynumber(4)\na2, b2: 5, 5\n"},
    {"GridLoweredLater", "G 7 0 -2 2 5 2 5 0 0 1 0 0 0\nG 1 5 5 4 1\n",
     "Error in G 7: for wall no: 1\nb2 (5) larger than znumber (4) \na2, b2: 5, 5\n"},
    {"GridShortenedLater", "G 7 0 3 2 5 2 5 0 0 1 0 0 0\nG 1 4 5 5 1\n",
     "Error in G 7: for wall no: 1\na2(5) larger than xnumber(4)\na2, b2: 5, 5\n"},
    {"BlockJointMissing", "G 7 0 11 2 5 2 5 0 0 1 0 0 0\n",
     "Error in G 7: for wall no: 1\nside 11 lies on block joint 1, but W 3 gives 0 joints\n"},
    {"SecondRecordFails", "G 7 0 1 2 5 2 5 0 0 1 0 0 0\nG 7 1 -1 2 5 2 5 0 7 1 0 0 0\n",
     "Error in G 7: for wall no: 2\nupdate must be 0, 1 or 2\nupdate: 7\n"},
};

INSTANTIATE_TEST_SUITE_P(G7, CheckInOut, ::testing::ValuesIn(surfacecases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every failed test of a record is reported, not only the first.
TEST(CheckInOutAll, ReportsEveryFailure) {
    // One record breaks three rules at once: side 0, a1 on the wall and paralell 3.
    ProjectDir project;
    write_control_project(GRID + "G 7 0 0 1 5 2 5 3 0 1 0 0 0\n");
    // The empty pattern accepts any message; only the log is checked.
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)), "");
    std::string log = read_file("boogie");
    EXPECT_NE(log.find("side: 0\n"), std::string::npos);
    EXPECT_NE(log.find("a1, b1: 1, 2\n"), std::string::npos);
    EXPECT_NE(log.find("paralell: 3\n"), std::string::npos);
}

// The unit vector within 0.01 of 1 passes, and a valid table keeps its count.
TEST(CheckInOutAll, UnitDirectionPasses) {
    // 0.6 squared plus 0.8 squared is 1.0, which lies within 0.01 of 1.
    ProjectDir project;
    read_control("G 7 0 1 2 5 2 5 2 0 1 0.6 0.8 0\n");
    EXPECT_EQ(IONo, 1);
    // The log line shows that the test ran and kept the count at 1 rather than -10.
    EXPECT_NE(read_file("boogie").find("In osiio1: IONo = 1\n"), std::string::npos);
}

} // namespace

// Records on the side of one block joint that share faces: the side keeps one value per face,
// the last record's, so the reading names both records' lines and the common faces and goes on.
// Records side by side on the joint, and records on an end, are not said to overlap.
TEST(CheckInOutOverlap, RecordsOverTheSameJointFacesAreNamed) {
    // Each case gives a name, the lines read after the grid and W 3, and the warning expected in
    // the log.
    struct Case {
        const char* name;
        std::string body; // behind the grid (line 1) and W 3 (line 2)
        const char* said; // empty: no warning of overlapping records
    };
    const Case cases[] = {
        {"overlapping on the joint", "G 7 0 11 2 5 2 5 0 0 1 0 0 0\nG 7 0 11 3 4 3 5 0 0 0 0 0 0\n",
         "Warning: G 7 in control (lines 3 and 4): the surfaces on side 11 (the side of block "
         "joint 1) overlap at the faces j = 3..4, k = 3..5; these faces pass the discharge of "
         "the record laid last (line 4) alone, and of the 1 m3/s that line 3 declares only the "
         "share of its other faces passes"},
        {"third record over the first",
         "G 7 0 11 2 3 2 5 0 0 1 0 0 0\nG 7 1 -1 2 5 2 5 0 0 1 0 0 0\n"
         "G 7 0 11 3 5 4 4 0 0 0.5 0 0 0\n",
         "Warning: G 7 in control (lines 3 and 5): the surfaces on side 11 (the side of block "
         "joint 1) overlap at the faces j = 3..3, k = 4..4;"},
        {"side by side on the joint",
         "G 7 0 11 2 3 2 5 0 0 1 0 0 0\nG 7 0 11 4 5 2 5 0 0 1 0 0 0\n", ""},
        {"overlapping on the upstream end",
         "G 7 0 1 2 5 2 5 0 0 1 0 0 0\nG 7 0 1 3 4 3 5 0 0 0 0 0 0\n", ""},
    };
    // All cases run in one test, so SCOPED_TRACE names the case in any failure; the ProjectDir is
    // made inside the loop, so each case gets its own and drops it at the end of the iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        read_control_project(GRID + "W 3 1 2 2\n" + c.body);
        // A table failing the surface test would be marked with IONo = -10, so this confirms each
        // case passed that test before the log is read.
        ASSERT_GT(IONo, 0);
        const std::string log = read_file("boogie");
        // An empty said string means the log may hold no G 7 warning at all, as for the records
        // side by side and the records on side 1.
        if (*c.said == '\0') {
            EXPECT_EQ(log.find("Warning: G 7"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find(c.said), std::string::npos) << log;
        }
    }
}
