// What kread does with the field arrays once they exist: the column levels of G 23, the
// Manning-Strickler numbers of W 1 and W 5, the block-joint flags of W 3, the bed compositions
// of the B data sets and the bed shear marked as not yet computed.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 5 x 5 x 5 grid with two sediment sizes and three bed compositions: set 0 (size 1 only,
// the default), set 1 (0.6, 0.4) and set 2 (0.25, 0.75). Bed columns run 0..6.
const std::string BED = "G 1 5 5 5 2\nN 1 1 0.6\nN 1 2 0.4\nN 2 1 0.25\nN 2 2 0.75\n";

void read_control(const std::string& body) {
    read_control_project(BED + body);
}

// Fractions of sizes 1 and 2 of a column in one bed layer.
struct Layer {
    double size1;
    double size2;
};
Layer active(int i, int j) {
    return {BSedDistrib[1][i][j], BSedDistrib[2][i][j]};
}
Layer inactive(int i, int j) {
    return {InactiveDistrib[1][i][j], InactiveDistrib[2][i][j]};
}

void expect_layer(Layer layer, double size1, double size2, const char* where) {
    EXPECT_EQ(layer.size1, size1) << where;
    EXPECT_EQ(layer.size2, size2) << where;
}

TEST(BedComposition, SetZeroCoversTheWholeBedWhateverColumnsAreNamed) {
    ProjectDir project;
    read_control("B 0 9 9 9 9\n");
    for (int i = 1; i <= 6; i++) {
        for (int j = 1; j <= 6; j++) {
            expect_layer(active(i, j), 1.0, 0.0, "active");
            expect_layer(inactive(i, j), 1.0, 0.0, "inactive");
        }
    }
    // The column beyond the inflow ghost is not part of the bed.
    expect_layer(active(0, 3), 0.0, 0.0, "column 0");
}

TEST(BedComposition, PositiveSetFillsBothLayersAndMarksTheColumns) {
    ProjectDir project;
    read_control("B 2 1 5 2 4\n");
    expect_layer(active(1, 2), 0.25, 0.75, "corner 1,2");
    expect_layer(inactive(5, 4), 0.25, 0.75, "corner 5,4");
    EXPECT_EQ(bedtype[3][3], 2);
    // Outside the box nothing changes.
    expect_layer(active(1, 5), 0.0, 0.0, "beyond j2");
    expect_layer(active(6, 3), 0.0, 0.0, "beyond i2");
    EXPECT_EQ(bedtype[6][3], 0);
}

// A negative set gives only the layer below the bed surface the composition.
TEST(BedComposition, NegativeSetFillsOnlyTheInactiveLayer) {
    ProjectDir project;
    read_control("B 1 1 6 1 6\nB -2 1 5 2 4\n");
    expect_layer(inactive(3, 3), 0.25, 0.75, "inactive");
    expect_layer(active(3, 3), 0.6, 0.4, "active keeps set 1");
    EXPECT_EQ(bedtype[3][3], 1);
}

TEST(BedComposition, LaterDataSetOverwritesEarlierColumns) {
    ProjectDir project;
    read_control("B 1 1 6 1 6\nB 2 3 3 3 3\n");
    expect_layer(active(3, 3), 0.25, 0.75, "overlap");
    expect_layer(active(2, 2), 0.6, 0.4, "first only");
    EXPECT_EQ(bedtype[3][3], 2);
    EXPECT_EQ(bedtype[2][2], 1);
}

// A capital B without a number (the capital of a word) starts nothing; one that begins a data
// set must give its five numbers (refused below).
TEST(BedComposition, CapitalWithoutNumberIsSkipped) {
    ProjectDir project;
    read_control("Bank of the river\nG 9 2\n");
    expect_layer(active(2, 2), 0.0, 0.0, "untouched");
    EXPECT_EQ(energysection, 2);
}

class SecondPassRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SecondPassRefuses, EndsWithTheMessage) {
    expect_refused(BED, GetParam());
}

const char* const B_ERROR = "Input error for B in control";
const char* const W5_INDEX = "Input error for W 5 in control, wrong integer index";

const RefusedCase refused[] = {
    {"BSetTwenty", "B 20 1 2 2 3\n", 1, B_ERROR},
    {"BWithThreeNumbers", "B 1 2 3\nG 9 2\n", 1,
     "Input error for B in control\n  values missing: B reads 5 values here, 3 stand before its "
     "end\n"},
    {"BSetMinusTwenty", "B -20 1 2 2 3\n", 1, B_ERROR},
    {"BFirstBeyondGhost", "B 1 7 7 2 3\n", 1, B_ERROR},
    {"BLastBelowOne", "B 1 0 0 2 3\n", 1, B_ERROR},
    {"BFirstPointBeyondGrid", "B 1 1 2 6 6\n", 1, B_ERROR},
    {"BLastPointOnWall", "B 1 1 2 1 1\n", 1, B_ERROR},
    {"BPointsReversed", "B 1 1 2 4 3\n", 1, B_ERROR},
    {"BSectionsReversed", "B 1 3 2 2 3\n", 1, B_ERROR},
    // Columns outside the bed arrays are refused before anything is written.
    {"BFirstNegative", "B 1 -1 2 2 3\n", 1, B_ERROR},
    {"BLastBeyondGhost", "B 1 1 7 2 3\n", 1, B_ERROR},
    {"BFirstPointNegative", "B 1 1 2 -1 3\n", 1, B_ERROR},
    {"BLastPointBeyondGhost", "B 1 1 2 2 7\n", 1, B_ERROR},
    {"W5BeyondGhost", "W 5 1 7 40\n", 1, W5_INDEX},
    {"W5Negative", "W 5 1 -1 40\n", 1, W5_INDEX},
    {"W5NegativeCount", "W 5 -1\n", 1, W5_INDEX},
    {"W5SecondPairTooRough", "W 5 2 3 40 5 200\n", 1,
     "Input error for W 5 in control, i=2\nManning's factor outside allowable range\n"},
    {"W5BelowOne", "W 5 1 3 0.5\n", 1,
     "Input error for W 5 in control, i=1\nManning's factor outside allowable range\n"},
    // A value that is not a number lies in no range.
    {"W5NotANumber", "W 5 1 3 nan\n", 1,
     "Input error for W 5 in control, i=1\nManning's factor outside allowable range\n"},
};

INSTANTIATE_TEST_SUITE_P(Pass2, SecondPassRefuses, ::testing::ValuesIn(refused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManningNumbers, W1InEveryCrossSectionW5OverridesSingleOnes) {
    ProjectDir project;
    read_control("W 1 40 1 1\nW 5 2 3 25 5 60\n");
    EXPECT_EQ(manning[3], 25.0);
    EXPECT_EQ(manning[5], 60.0);
    for (int i : {0, 1, 2, 4, 6}) {
        EXPECT_EQ(manning[i], 40.0) << i;
    }
}

TEST(ManningNumbers, W5ReachesBothGhostSections) {
    ProjectDir project;
    read_control("W 5 2 0 1 6 180\n");
    EXPECT_EQ(manning[0], 1.0);
    EXPECT_EQ(manning[6], 180.0);
    EXPECT_EQ(manning[3], 50.0);
}

TEST(ColumnLevels, LaterG23WinsInTheOverlapOthersReachTheTop) {
    ProjectDir project;
    read_control("G 23 1 3 1 3 2\nG 23 2 5 2 5 4\n");
    EXPECT_EQ(levelgrid[1][1], 2);
    EXPECT_EQ(levelgrid[2][2], 4);
    EXPECT_EQ(levelgrid[3][3], 4);
    EXPECT_EQ(levelgrid[5][5], 4);
    EXPECT_EQ(levelgrid[1][5], 5);
    EXPECT_EQ(levelgrid[4][1], 5);
}

TEST(ColumnLevels, WithoutG23NothingIsSet) {
    ProjectDir project;
    read_control("");
    EXPECT_EQ(levelgrid[3][3], 0);
}

TEST(BlockJoints, SectionFlagsAtTheFirstSectionOfEachJoint) {
    ProjectDir project;
    read_control("W 3 2 2 2 3 -2\n");
    for (int i = 0; i <= 5; i++) {
        EXPECT_EQ(mbsectionflag[i], (i == 2 || i == 3) ? 1 : 0) << i;
    }
}

TEST(BedShear, MarkedNotComputedOverTheBed) {
    ProjectDir project;
    read_control("");
    for (int i = 1; i <= 6; i++) {
        for (int j = 1; j <= 6; j++) {
            EXPECT_EQ(bedshear[i][j], -2.0);
        }
    }
    EXPECT_EQ(bedshear[0][0], 0.0);
}

// The second pass skips the characters that the first pass took as step letters, option
// letters and title, so a data set behind a short F 2, F 7 or T line is read, and a B or W
// inside the step letters or the title never starts one; behind the 28 characters of a long
// title the text is free in both passes. (One kread per test: the arrays of a process are
// allocated once and keep their values.)
class SecondPassSkip : public ::testing::TestWithParam<StoredCase> {};

TEST_P(SecondPassSkip, ReadsWhatTheFirstPassRead) {
    expect_stored(BED, GetParam());
}

const StoredCase skipped[] = {
    {"DataSetAfterShortStepLettersIsRead", "F 2 W\nB 2 1 6 1 6\n",
     [] { EXPECT_EQ(bedtype[3][3], 2); }},
    {"DataSetAfterTitleIsRead", "T Bank With Weir\nB 2 1 6 1 6\n",
     [] { EXPECT_EQ(bedtype[3][3], 2); }},
    // Behind the number: a blank, nine step letters, then "B 2 1 6 1 " as letters 11..20.
    {"LettersElevenToTwentyOfStepLettersStartNothing", "F 2 WWWWWWWWWB 2 1 6 1 6\n",
     [] { EXPECT_EQ(bedtype[3][3], 0); }},
    {"W5InsideTheTitleStartsNothing", "T W 5 1 3 20\n", [] { EXPECT_EQ(manning[3], 50.0); }},
    {"W5AfterShortStepLettersIsRead", "F 2 W\nW 5 1 3 20\n", [] { EXPECT_EQ(manning[3], 20.0); }},
    {"DataSetAfterShortOptionLettersIsRead", "F 7 N\nB 2 1 6 1 6\n",
     [] { EXPECT_EQ(bedtype[3][3], 2); }},
    {"W5AfterShortOptionLettersIsRead", "F 7 N\nW 5 1 3 20\n", [] { EXPECT_EQ(manning[3], 20.0); }},
    {"W5AfterShortTitleIsRead", "T short\nW 5 1 3 20\n", [] { EXPECT_EQ(manning[3], 20.0); }},
    // Letters 11..20 are "W 5 1 3 20".
    {"W5AsLettersElevenToTwentyStartsNothing", "F 2 WWWWWWWWWW 5 1 3 20\n",
     [] { EXPECT_EQ(manning[3], 50.0); }},
    // The title takes a blank and 27 characters; the W 5 right behind them is free text.
    {"W5BehindALongTitleIsRead", "T abcdefghijklmnopqrstuvwxyz0W 5 1 3 20\n",
     [] {
         EXPECT_STREQ(title + 1, " abcdefghijklmnopqrstuvwxyz0 ");
         EXPECT_EQ(manning[3], 20.0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Pass2, SecondPassSkip, ::testing::ValuesIn(skipped),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
