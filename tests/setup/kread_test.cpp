// The control-file reader's frame: passes, character scanning, limits and exit codes.
#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "setup/setup.h"
#include "support/controlproject.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

TEST(ControlFile, WindowsLineEndsReadLikeUnixLineEnds) {
    const std::string unix = "T my channel\n" + sizes + "F 2 WMW\nF 20 2\n";
    std::string windows;
    for (char c : unix) {
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    std::string letters[2];
    std::string titles[2];
    int rounds[2] = {0, 0};
    const std::string* texts[2] = {&unix, &windows};
    for (int n = 0; n < 2; n++) {
        ProjectDir project;
        read_control(*texts[n]);
        letters[n] = std::string(runletters, RUNLETTERS_SIZE);
        titles[n] = title + 1;
        rounds[n] = runrounds;
    }
    EXPECT_EQ(letters[0], letters[1]);
    EXPECT_EQ(titles[0], titles[1]);
    EXPECT_EQ(rounds[0], rounds[1]);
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
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(253), "");
}

TEST(ControlFileExits, MissingControlFile) {
    ProjectDir project;
    EXPECT_EXIT(
        {
            kread();
        },
        ::testing::ExitedWithCode(252), "Error, cannot open file 'control'");
}

TEST(ControlFileExits, ControlFileGoneBeforeTheSecondPass) {
    ProjectDir project;
    write_file("control", sizes);
    kread_before_second_pass = [] { std::remove("control"); };
    EXPECT_EXIT(
        {
            kread();
        },
        ::testing::ExitedWithCode(253), "");
}

TEST(ControlFileExits, AllocationFailure) {
    ProjectDir project;
    write_file("control", sizes);
    allocation_fail_at = 0;
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(253), "Could not allocate enough memory");
}

TEST(ControlFileExits, MissingGridSizes) {
    ProjectDir project;
    write_file("control", "F 20 2\n");
    xnumber = ynumber = znumber = nsizes = 0;
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(1), "Input error for G 1 in control");
}

TEST(ControlFileExits, ErrorNamesTheLineOfTheControlFile) {
    ProjectDir project;
    write_file("control", sizes + "\nF 20 0\n");
    EXPECT_EXIT(kread(), ::testing::ExitedWithCode(1), "Error for F 20 in control\n.*line 3");
}
