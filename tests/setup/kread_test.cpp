// The control-file reader's frame: passes, character scanning, limits and exit codes.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

namespace {
const std::string sizes = "G 1 5 6 7 2\n";

// The control text with a grid file of its grid: kread ends with the grid.
void read_control(const std::string& text) {
    read_control_project(text, 5, 6);
}
} // namespace

TEST(ControlFile, ReadsSizesAndStepsAndLogsTheFrame) {
    ProjectDir project;
    read_control("T  a small test\n" + sizes + "F 2 WM\nF 20 2\n");
    EXPECT_EQ(xnumber, 5);
    EXPECT_EQ(ynumber, 6);
    EXPECT_EQ(znumber, 7);
    EXPECT_EQ(nsizes, 2);
    EXPECT_EQ(std::string(runletters, 4), " WM\n");
    EXPECT_EQ(runrounds, 2);
    EXPECT_STREQ(title + 1, "  a small test ");
    EXPECT_EQ(get_statustext(), " Have read data file    ");
    std::string log = read_file("boogie");
    EXPECT_EQ(log.rfind(" Multi-block version of NORUK \n In kread \n\n", 0), 0u);
    EXPECT_NE(log.find("In osiio1: IONo = 0\nTurbulenceModel = 0\nNumber of threads: 0 (F 206)\n"),
              std::string::npos);
    // The arrays are allocated and the grid is read last.
    EXPECT_NE(log.find(" In initial - arrays \n\n"), std::string::npos);
    ASSERT_NE(xc, nullptr);
    EXPECT_EQ(xc[5][6], 10.0);
    EXPECT_EQ(yc[5][6], 6.0);
}

TEST(ControlFile, SyntaxCases) {
    struct Case {
        const char* name;
        std::string text;
        int rounds;
        const char* title;
    };
    const Case cases[] = {
        // A capital T in a lower-case comment takes the characters behind it as the title.
        {"title in a comment", sizes + "a comment wiTh a capital\n", 1, "h a capital "},
        // A number without a data set starts nothing; what follows is free text.
        {"unknown number", sizes + "F 29 7 8\nF 20 3\n", 3, ""},
        // A data set of single values read again overwrites the earlier value.
        {"repeated data set", sizes + "F 20 2\nF 20 4\n", 4, ""},
        // A key capital without a readable number is free text, never the previous data set.
        {"key without number", sizes + "Grid of a channel\nF 20 3\nFlow to the right\n", 3, ""},
        // Values in any form of a formatted read.
        {"value forms", "G 1 5 6 7 2 F 20 +2", 2, ""},
        // Letters outside the keys stand anywhere.
        {"free capitals", sizes + "A B C D E J M O R U V X Y Z\nF 20 2\n", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        read_control(c.text);
        EXPECT_EQ(runrounds, c.rounds);
        std::string stored = title + 1;
        EXPECT_EQ(stored, c.title);
    }
}

// Characters taken one at a time count towards the limit; values read by a data set do not
// (of the G 1 line only the key and the line end count).
TEST(ControlFile, CharactersBeyondTheScanLimitAreIgnoredInBothPasses) {
    ProjectDir project;
    std::string padding(300000 - 2, 'x');
    read_control(sizes + padding + "F 20 3\nB 0 1 2 3 4\n");
    EXPECT_EQ(runrounds, 1);
    EXPECT_EQ(BSedDistrib[1][2][2], 0.0); // the B data set was not read
}

TEST(ControlFile, DataSetJustInsideTheScanLimitIsRead) {
    ProjectDir project;
    std::string padding(300000 - 3, 'x');
    read_control(sizes + padding + "F 20 3\n");
    EXPECT_EQ(runrounds, 3);
}

// A project written with "\r\n" line ends loads as the same project with "\n": the character
// data sets (title, step and option letters, a letter on the next line), numbers, the second
// pass and the grid file; and an error names the same line.
TEST(ControlFile, WindowsLineEndsReadLikeUnixLineEnds) {
    const std::string unix = "T my channel\n" + sizes +
                             "F 2 WMW\nF 20 2\nF 7 N\nK 9\nN\nK 3 0.7 0.7 0.7 0.3 0.5 0.5\n"
                             "W 1 40 1.5 1.0\nW 5 1 3 20\nB 0 1 2 3 4\n";
    std::string grid;
    for (int i = 1; i <= 5; i++) {
        for (int j = 1; j <= 6; j++) {
            grid += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(2 * i) +
                    " " + std::to_string(j) + " " + std::to_string(0.01 * i) + "\n";
        }
    }
    auto windows = [](const std::string& text) {
        std::string converted;
        for (char c : text) {
            converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        return converted;
    };
    struct Loaded {
        std::string letters, options, title;
        int rounds = 0;
        char k9 = 0;
        double relaxu = 0.0, manning3 = 0.0, bed = 0.0, x = 0.0, y = 0.0, z = 0.0;
    };
    Loaded loaded[2];
    for (int n = 0; n < 2; n++) {
        ProjectDir project;
        write_file("control", n == 0 ? unix : windows(unix));
        write_file("koordina", n == 0 ? grid : windows(grid));
        clearpointers(); // a fresh project: the arrays of the first read are not reused
        kread();
        loaded[n] = {std::string(runletters, RUNLETTERS_SIZE),
                     std::string(runoptions + 1, 8),
                     title + 1,
                     runrounds,
                     K9letter,
                     relax[EQ_U],
                     manning[3],
                     BSedDistrib[1][2][2],
                     xc[4][5],
                     yc[4][5],
                     zc[4][5][1]};
    }
    EXPECT_EQ(loaded[0].letters, loaded[1].letters);
    EXPECT_EQ(loaded[1].letters.substr(0, 5), " WMW\n");
    EXPECT_EQ(loaded[0].options, loaded[1].options);
    EXPECT_EQ(loaded[0].title, loaded[1].title);
    EXPECT_EQ(loaded[0].rounds, loaded[1].rounds);
    EXPECT_EQ(loaded[1].k9, 'N');
    EXPECT_EQ(loaded[0].k9, loaded[1].k9);
    EXPECT_EQ(loaded[1].relaxu, 0.7);
    EXPECT_EQ(loaded[1].manning3, 20.0);
    EXPECT_EQ(loaded[1].bed, 1.0);
    EXPECT_EQ(loaded[0].x, loaded[1].x);
    EXPECT_EQ(loaded[0].y, loaded[1].y);
    EXPECT_EQ(loaded[1].z, 0.04);

    ProjectDir project;
    write_file("control", windows(sizes + "\nF 20 0\n"));
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Error for F 20 in control\n.*line 3");
}

// The second pass skips what the first pass took as step letters and title. B 0 gives the
// whole bed composition 0 (size 1 only), which the zero-filled bed arrays show. (One kread per
// test: the arrays of a process are allocated once and keep their values.)
TEST(ControlFile, SecondPassReadsTheDataSetAfterShortStepLetters) {
    ProjectDir project;
    read_control(sizes + "F 2 W\nB 0 1 2 3 4\n");
    EXPECT_EQ(BSedDistrib[1][2][2], 1.0);
}

TEST(ControlFile, SecondPassSkipsStepLettersElevenToTwenty) {
    ProjectDir project;
    // Letters 11..20 hold "B 0 1 2 3 ": they never start a data set.
    read_control(sizes + "F 2 WWWWWWWWWB 0 1 2 3 4\n");
    EXPECT_EQ(BSedDistrib[1][2][2], 0.0);
}

TEST(ControlFile, SecondPassSkipsTheTitle) {
    ProjectDir project;
    read_control(sizes + "T Bank With W 5 1 3 20\nB 0 1 2 3 4\n");
    EXPECT_EQ(BSedDistrib[1][2][2], 1.0);
    EXPECT_EQ(manning[3], 50.0); // the W 5 in the title is not read
}

TEST(ControlFileExits, LogThatCannotBeCreated) {
    ProjectDir project;
    write_file("control", sizes);
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "status: cannot open file 'boogie' ");
}

TEST(ControlFileExits, MissingControlFile) {
    ProjectDir project;
    EXPECT_EXIT({ kread(); }, ::testing::ExitedWithCode(shell_status(ExitStatus::project_file)),
                "Error, cannot open file 'control'");
}

TEST(ControlFileExits, ControlFileGoneBeforeTheSecondPass) {
    ProjectDir project;
    write_file("control", sizes);
    kread_before_second_pass = [] { std::remove("control"); };
    EXPECT_EXIT({ kread(); }, ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "status: cannot open file 'control' ");
}

TEST(ControlFileExits, AllocationFailure) {
    ProjectDir project;
    write_file("control", sizes);
    allocation_fail_at = 0;
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "Could not allocate enough memory");
}

TEST(ControlFileExits, MissingGridSizes) {
    ProjectDir project;
    write_file("control", "F 20 2\n");
    xnumber = ynumber = znumber = nsizes = 0;
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Input error for G 1 in control");
}

TEST(ControlFileExits, ErrorNamesTheLineOfTheControlFile) {
    ProjectDir project;
    write_file("control", sizes + "\nF 20 0\n");
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Error for F 20 in control\n.*line 3");
}

// A key capital whose number cannot be read is free text. Each text follows a data set of the
// same key, so that taking the capital for that data set again would show: F 206 and K 3
// would be refused for their missing values, P 4 would take the next letter, W 6 would add a
// point and G 1 would be refused.
TEST(ControlFile, KeyCapitalWithoutNumberIsFreeText) {
    const StoredText cases[] = {
        {"F 206 0\nFast flow\n",
         [] {
             EXPECT_EQ(NumChunks, 0);
             EXPECT_EQ(debugmode, 'N');
         }},
        {"Grid of a straight channel\n", [] { EXPECT_EQ(xnumber, 5); }},
        {"K 3 0.7 0.8 0.8 0.2 0.5 0.5\nKeep the relaxation\n", [] { EXPECT_EQ(relax[EQ_U], 0.7); }},
        {"P 4 v\nPlan view\n", [] { EXPECT_EQ(plotvar, 'v'); }},
        {"W 6 2 2\nWest bank\n", [] { EXPECT_EQ(nnomove, 1); }},
    };
    expect_stored(cases, std::size(cases));
}

// Parameters that no data set sets get their values from kread itself, whatever an earlier
// state of the process left in them.
TEST(ControlFile, ParametersOfNoDataSetAreReset) {
    ProjectDir project;
    rho = 1.0;
    viscosity = 1.0;
    rhosqrtcmu = 1.0;
    bedconcpar1 = bedconcpar2 = 1.0;
    fluxinit = printflag = porosityread = ntimei = ntimeo = 1;
    abortflag = 1;
    bedfrac[0][1] = 0.5;
    bedfrac[0][2] = 0.5;
    read_control(sizes);
    EXPECT_EQ(rho, 1000.0);
    EXPECT_EQ(viscosity, 1e-6);
    EXPECT_EQ(rhosqrtcmu, 300.0); // 1000 sqrt(0.09)
    EXPECT_EQ(bedconcpar1, 2.0);
    EXPECT_EQ(bedconcpar2, 0.01);
    EXPECT_EQ(fluxinit + printflag + porosityread + ntimei + ntimeo, 0);
    EXPECT_EQ(abortflag, 0);
    EXPECT_EQ(bedfrac[0][1], 1.0); // bed composition 0: uniform sediment of size 1
    EXPECT_EQ(bedfrac[0][2], 0.0);
}

// A depth-averaged run has one level: the views start there, whatever P 3 asked.
TEST(ControlFile, DepthAveragedRunShowsLevelZero) {
    ProjectDir project;
    read_control(sizes + "P 3 2 2 5 1\nF 44 1\n");
    EXPECT_EQ(plotlevel, 0);
    EXPECT_EQ(plotsection, 2);
}

// One reading rule for the values of every data set. A value ends at white space: a number that
// runs into a character that no number of its kind has is refused with the data set's message,
// the text and its line, since reading the number in front of it would give another value than
// the one written (the decimal comma of "1,5" read 1 m3/s as the discharge). A data set that
// ends before all the values it reads is refused too, unless its own rule gives the missing
// ones (the optional values of F 174, F 199, F 207 and G 18).
TEST(ControlValues, ValueThatCannotBeTakenWholeIsRefused) {
    const RefusedText cases[] = {
        // A decimal comma, in each position and in data sets of every kind of reader.
        {"W 1 40.0 1,5 1.0", "Input error for W 1 in control\n  number runs into ',', which no "
                             "number has"},
        {"W 1 40,5 1.5 1.0", "Input error for W 1 in control\n  number runs into ','"},
        {"K 3 0,9 0.9 0.9 0.2 0.9 0.7", "Input error for K 3 in control\n  number runs into ','"},
        {"F 33 2,0 10", "Error for F 33 in control\n  number runs into ','"},
        {"F 211 0,001", "Error for F 211 in control\n  number runs into ','"},
        {"G 3 0 25 50 75 100,0", "Input error for G 3 in control\n  number runs into ','"},
        {"S 1 0.001 0,01", "Input error for S in control\n  number runs into ','"},
        {"F 50 1\nQ 2 0 0 -0,01", "Input error for Q in control\n  number runs into ','"},
        {"F 199 1,5", "Error for F 199 in control\n  number runs into ','"},
        {"F 174 1,0", "Error for F 174 in control\n  number runs into ','"},
        // A second point, a letter, a unit glued to the number.
        {"F 33 2.0.5 10", "Error for F 33 in control\n  number runs into '.'"},
        {"F 20 2x", "Error for F 20 in control\n  number runs into 'x'"},
        {"W 1 40.0 1.5m 1.0", "Input error for W 1 in control\n  number runs into 'm'"},
        {"N 0 1 1e", "Input error for N in control\n  number runs into 'e'"},
        // A real where a whole number stands.
        {"G 9 2.5", "Error for G 9 in control\n  number runs into '.', which this value cannot "
                    "hold"},
        {"K 1 4e4 5e4", "Input error for K 1 in control\n  number runs into 'e', which this value"},
        {"F 20 .5", "Error for F 20 in control\n  number runs into '.'"},
        // The second pass.
        {"B 0 1 2,5 1 2", "Input error for B in control\n  number runs into ','"},
        {"W 5 1 2 40,0", "Input error for W 5 in control\n  number runs into ','"},
        // Fewer values than the data set reads, at the end of the file or before the next key.
        {"W 1 40.0 2.5", "Input error for W 1 in control\n  values missing: W 1 reads 3 values "
                         "here, 2 stand before its end"},
        {"W 1 40.0 2.5\nF 20 2", "Input error for W 1 in control\n  values missing: W 1 reads 3"},
        {"F 33 2.0", "Error for F 33 in control\n  values missing: F 33 reads 2 values here, 1"},
        {"F 4 0.5 500\nF 20 2", "Error for F 4 in control\n  values missing: F 4 reads 3"},
        {"K 4 1 1 1 2 1", "Input error for K 4 in control\n  values missing: K 4 reads 6"},
        {"P 3 2 2 2", "Input error for P 3 in control\n  values missing: P 3 reads 4"},
        {"G 3 0 20 50 100", "Input error for G 3 in control\n  values missing: G 3 reads 5"},
        {"G 7 0 1 2 5 2 5 0 0 1.5", "Input error for G 7 in control\n  values missing: G 7 "
                                    "reads 12 values here, 9"},
        {"G 13 0 2 3 2 3 2", "Input error for G 13 in control\n  values missing: G 13 reads 7"},
        {"I 1", "Input error for I in control\n  values missing: I reads 2"},
        {"N 1 1", "Input error for N in control\n  values missing: N reads 3"},
        {"L 2 0.1", "Input error for L in control\n  values missing: L reads 3"},
        {"H 1 1 0.5 1", "Input error for H in control\n  values missing: H reads 5"},
        {"W 2 3 1 3", "Input error for W 2 in control\n  values missing: W 2 reads 4"},
        {"B 0 1 2", "Input error for B in control\n  values missing: B reads 5 values here, 3"},
        {"W 5 2 1 40 2", "Input error for W 5 in control\n  values missing: W 5 reads 5"},
    };
    expect_refused(cases, std::size(cases));
}

// The line named is the data set's own: for a value that cannot be taken whole the line where
// it stands, for missing values the line of the key, not that of the next data set.
TEST(ControlValues, RefusalNamesTheLineOfTheDataSet) {
    ProjectDir project;
    write_file("control", sizes + "F 20 2\nW 1 40.0 2.5\n\nF 24 0\n");
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Input error for W 1 in control\n  values missing.*\n  \\(control, line 3\\)");
    write_file("control", sizes + "F 20 2\nG 3 0 10 20\n  30 40 50,5 100\n");
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Input error for G 3 in control\n  number runs into.*: 50,5\n  \\(control, "
                "line 4\\)");
}

// Comments behind the values, separated by a blank, stay comments, whatever they begin with;
// a data set whose own rule makes its last values optional ends at a word, and "inflow" or
// "nano" are words, not the reals "inf" and "nan" with letters behind them.
TEST(ControlValues, CommentsBehindTheValuesStayComments) {
    const StoredText cases[] = {
        {"W 1 40.0 1.5 1.0    manning-strickler, discharge m3/s, level m\n",
         [] {
             EXPECT_EQ(manningall, 40.0);
             EXPECT_EQ(discharge, 1.5);
             EXPECT_EQ(waterlevel, 1.0);
         }},
        {"F 20 3 2nd try, 1,5 times (not a value)\n", [] { EXPECT_EQ(runrounds, 3); }},
        {"K 1 500 10000 (iterations), 1.5e4 would do\n",
         [] {
             EXPECT_EQ(MaxIter, 500);
             EXPECT_EQ(surfaceinterval, 10000);
         }},
        {"F 174 1 inflow repeated\n",
         [] {
             EXPECT_EQ(F174a, 1);
             EXPECT_EQ(F174b, 0);
         }},
        {"F 174 2 3 nano\n",
         [] {
             EXPECT_EQ(F174a, 2);
             EXPECT_EQ(F174b, 3);
             EXPECT_EQ(F174c, 0);
         }},
        {"F 199 2.0 coarse sizes only\n", [] { EXPECT_DOUBLE_EQ(invschmidt[1], 0.5); }},
        {"G 18 2 3 2 3 2 3 0 1.0 20.0 a spill from 20 s on\nF 50 1\n",
         [] {
             EXPECT_EQ(Wqsource[0].starttime, 20.0);
             EXPECT_EQ(Wqsource[0].endtime, 1e20);
         }},
        // Values in every form a formatted read takes, ending at a line end or a blank.
        {"W 1 +4e1 .5 -1.\nF 20 +2\n",
         [] {
             EXPECT_EQ(manningall, 40.0);
             EXPECT_EQ(discharge, 0.5);
             EXPECT_EQ(waterlevel, -1.0);
             EXPECT_EQ(runrounds, 2);
         }},
    };
    expect_stored(cases, std::size(cases), 2);
}
