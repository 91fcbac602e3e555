// Start-up check of the project: the CStartup dialog and the first control and koordina.
#include "uitest.h"

#include "common/control.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/uistate.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
struct GridPoint {
    int i, j;
    double x, y;
    std::string bed;
};

std::vector<GridPoint> koordina_points() {
    std::vector<GridPoint> points;
    for (const std::string& line : lines_of(read_file("koordina"))) {
        std::istringstream in(line);
        GridPoint p;
        in >> p.i >> p.j >> p.x >> p.y >> p.bed;
        points.push_back(p);
    }
    return points;
}

struct Answers {
    std::map<int, std::string> texts; // edit fields typed over
    int button = IDOK;
};

// Plays the user: notes the labels and values shown, types the answers and presses a button.
struct StartupUser {
    std::map<int, std::string> shown;
    Answers answers;
    void operator()(CDialog& dialog) {
        for (const DialogControl& control : dialog.dialogtemplate().controls) {
            shown[control.id] = dialog.GetDlgItemText(control.id);
        }
        for (const auto& [id, text] : answers.texts) {
            dialog.SetDlgItemText(id, text);
        }
        dialog.pressbutton(answers.button);
    }
};

// Runs the check with the user; returns what the dialog showed (empty when none opened).
std::map<int, std::string> runcheck(ScriptedHost& host, const Answers& answers = {}) {
    auto user = std::make_shared<StartupUser>();
    user->answers = answers;
    host.user = [user](CDialog& dialog) { (*user)(dialog); };
    startupcheck();
    return user->shown;
}

const std::string firstcontrol = "T                                title field \n"
                                 "G 1 4 4 4 1     grid and array sizes\n"
                                 "G 3 0.000000 33.333333 66.666667 100.000000      vertical grid "
                                 "distribution\n"
                                 "W 1 50.000000 1.000000 1.000000\n"
                                 "W 2 3 1 2 4\n"
                                 "K 1 40000 60000\n"
                                 "K 2 0 1\n";
} // namespace

TEST(StartupCheck, CompleteProjectIsLeftAlone) {
    ProjectDir project;
    write_file("control", "kept\n");
    write_file("koordina", "kept too\n");
    write_file("geodata", "E 1 2 3\n");
    ScriptedHost host;
    startupcheck();
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_EQ(read_file("control"), "kept\n");
    EXPECT_EQ(read_file("koordina"), "kept too\n");
    EXPECT_EQ(controlfound, 1);
    EXPECT_EQ(koordinafound, 1);
    EXPECT_EQ(geodatafound, 1);
}

// An empty directory and the dialog's defaults: a 4 x 4 x 4 grid of a channel 10 m by 5 m
// with a flat bed at 0.
TEST(StartupCheck, EmptyDirectoryWithTheDefaults) {
    ProjectDir project;
    ScriptedHost host;
    std::map<int, std::string> shown = runcheck(host);
    EXPECT_EQ(host.dialogs,
              std::vector<std::string>{"Input files not found. Please give the missing data"});
    EXPECT_EQ(shown[IDC_STARTUP_LENGTHLABEL], "Length of initial channel (meters)");
    EXPECT_EQ(shown[IDC_STARTUP_WIDTHLABEL], "Width of initial channel (meters)");
    EXPECT_EQ(shown[IDC_STARTUP_DEPTHLABEL], "Water depth/level (meters)");
    EXPECT_EQ(shown[IDC_STARTUP_SECTIONSLABEL], "Number of cross-sections");
    EXPECT_EQ(shown[IDC_STARTUP_POINTSLABEL], "Number of points in cross-sections");
    EXPECT_EQ(shown[IDC_STARTUP_LENGTH], "10");
    EXPECT_EQ(shown[IDC_STARTUP_WIDTH], "5");
    EXPECT_EQ(shown[IDC_STARTUP_DEPTH], "1");
    EXPECT_EQ(shown[IDC_STARTUP_SECTIONS], "4");
    EXPECT_EQ(shown[IDC_STARTUP_POINTS], "4");

    EXPECT_EQ(read_file("control"), firstcontrol);
    std::vector<GridPoint> points = koordina_points();
    ASSERT_EQ(points.size(), 16u);
    for (std::size_t n = 0; n < points.size(); n++) {
        const GridPoint& p = points[n];
        EXPECT_EQ(p.i, static_cast<int>(n / 4) + 1);
        EXPECT_EQ(p.j, static_cast<int>(n % 4) + 1);
        EXPECT_NEAR(p.x, 10.0 * (p.i - 1) / 3.0, 1e-6); // six decimals in the file
        EXPECT_NEAR(p.y, 5.0 * (p.j - 1) / 3.0, 1e-6);
        EXPECT_EQ(p.bed, "0.0");
    }
    EXPECT_EQ(lines_of(read_file("koordina"))[1], "1 2 0.000000 1.666667 0.0");
}

// Fewer than four grid lines leave no interior cell between the ghost layers: small counts
// become 4; a depth of zero leaves a thin film of water.
TEST(StartupCheck, CountsAndDepthAreRaisedToTheirLeast) {
    struct Case {
        const char* sections;
        const char* points;
        const char* depth;
        int xnumber, ynumber;
        const char* wline;
    };
    const Case cases[] = {
        {"0", "3", "0", 4, 4, "W 1 50.000000 1.000000 0.000100"},
        {"4", "5", "2.5", 4, 5, "W 1 50.000000 1.000000 2.500000"},
        {"7", "-2", "-1", 7, 4, "W 1 50.000000 1.000000 0.000100"},
        {"5", "4", "1e-9", 5, 4, "W 1 50.000000 1.000000 0.000100"},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        ScriptedHost host;
        runcheck(host, {{{IDC_STARTUP_SECTIONS, c.sections},
                         {IDC_STARTUP_POINTS, c.points},
                         {IDC_STARTUP_DEPTH, c.depth}}});
        EXPECT_EQ(xnumber, c.xnumber);
        EXPECT_EQ(ynumber, c.ynumber);
        std::vector<std::string> lines = lines_of(read_file("control"));
        EXPECT_EQ(lines[3], c.wline) << c.depth;
        EXPECT_EQ(koordina_points().size(), static_cast<std::size_t>(c.xnumber * c.ynumber));
    }
}

// With koordina present only control is missing: the dialog labels the depth and the counts.
TEST(StartupCheck, MissingControlOnly) {
    ProjectDir project;
    write_file("koordina", "the grid of the user\n");
    ScriptedHost host;
    std::map<int, std::string> shown =
        runcheck(host, {{{IDC_STARTUP_SECTIONS, "6"}, {IDC_STARTUP_POINTS, "5"}}});
    EXPECT_EQ(shown[IDC_STARTUP_LENGTHLABEL], "");
    EXPECT_EQ(shown[IDC_STARTUP_WIDTHLABEL], "");
    EXPECT_EQ(shown[IDC_STARTUP_LENGTH], "0");
    EXPECT_EQ(shown[IDC_STARTUP_DEPTHLABEL], "Water depth/level (meters)");
    EXPECT_NE(read_file("control").find("G 1 6 5 4 1 "), std::string::npos);
    EXPECT_EQ(read_file("koordina"), "the grid of the user\n");
}

// With control present the grid sizes come from its G 1 record; the dialog labels only the
// channel length and width.
TEST(StartupCheck, MissingGridOnly) {
    ProjectDir project;
    write_file("control", "T Reach\nG 3 0 50 100\nG 1 6 5 4 2\n");
    ScriptedHost host;
    std::map<int, std::string> shown = runcheck(
        host,
        {{{IDC_STARTUP_LENGTH, "20"}, {IDC_STARTUP_WIDTH, "8"}, {IDC_STARTUP_SECTIONS, "9"}}});
    EXPECT_EQ(shown[IDC_STARTUP_DEPTHLABEL], "");
    EXPECT_EQ(shown[IDC_STARTUP_SECTIONSLABEL], "");
    EXPECT_EQ(shown[IDC_STARTUP_DEPTH], "0");
    EXPECT_EQ(shown[IDC_STARTUP_LENGTHLABEL], "Length of initial channel (meters)");
    EXPECT_EQ(read_file("control"), "T Reach\nG 3 0 50 100\nG 1 6 5 4 2\n");
    std::vector<GridPoint> points = koordina_points();
    ASSERT_EQ(points.size(), 30u);
    EXPECT_DOUBLE_EQ(points.back().x, 20.0);
    EXPECT_DOUBLE_EQ(points.back().y, 8.0);
    EXPECT_DOUBLE_EQ(points[1].y, 2.0);
}

// With terrain points the grid spans their extent; no row of the dialog is labelled.
TEST(StartupCheck, GridOverTheTerrainPoints) {
    ProjectDir project;
    write_file("control", "G 1 4 5 4 1\n");
    write_file("geodata", "E 100 50 3.0\nsome words\nE 400 250 2.0\nE 250 130 1.0\n");
    ScriptedHost host;
    std::map<int, std::string> shown = runcheck(host);
    for (int label : {IDC_STARTUP_LENGTHLABEL, IDC_STARTUP_WIDTHLABEL, IDC_STARTUP_DEPTHLABEL,
                      IDC_STARTUP_SECTIONSLABEL, IDC_STARTUP_POINTSLABEL}) {
        EXPECT_EQ(shown[label], "") << label;
    }
    for (int field : {IDC_STARTUP_LENGTH, IDC_STARTUP_WIDTH, IDC_STARTUP_DEPTH,
                      IDC_STARTUP_SECTIONS, IDC_STARTUP_POINTS}) {
        EXPECT_EQ(shown[field], "0") << field;
    }
    std::vector<GridPoint> points = koordina_points();
    ASSERT_EQ(points.size(), 20u);
    EXPECT_DOUBLE_EQ(points.front().x, 100.0);
    EXPECT_DOUBLE_EQ(points.front().y, 50.0);
    EXPECT_DOUBLE_EQ(points.back().x, 400.0);
    EXPECT_DOUBLE_EQ(points.back().y, 250.0);
    EXPECT_DOUBLE_EQ(points[1].y, 100.0);
    EXPECT_EQ(points[1].bed, "0.000000");
}

// Terrain points that span no area, and a channel without length or width, would give cells
// of zero size: the default channel (10 m by 5 m) is laid instead.
TEST(StartupCheck, GridWithoutAreaGetsTheDefaultChannel) {
    struct Case {
        const char* geodata; // nullptr: no file
        const char* length;
        const char* width;
    };
    const Case cases[] = {{"no records here\n", "0", "0"},
                          {"E 100 50 3.0\nE 400 50 2.0\n", "0", "0"},
                          {nullptr, "0", "5"},
                          {nullptr, "-3", "5"},
                          {nullptr, "10", "0"}};
    for (const Case& c : cases) {
        ProjectDir project;
        write_file("control", "G 1 4 4 4 1\n");
        if (c.geodata != nullptr) {
            write_file("geodata", c.geodata);
        }
        ScriptedHost host;
        runcheck(host, {{{IDC_STARTUP_LENGTH, c.length}, {IDC_STARTUP_WIDTH, c.width}}});
        std::vector<GridPoint> points = koordina_points();
        ASSERT_EQ(points.size(), 16u);
        EXPECT_DOUBLE_EQ(points.front().x, 0.0);
        EXPECT_DOUBLE_EQ(points.back().x, 10.0);
        EXPECT_DOUBLE_EQ(points.back().y, 5.0);
    }
}

// A control file whose first 6000 characters hold no G 1 gives no grid sizes: no grid is
// written, and the control-file reader reports the missing record.
TEST(StartupCheck, ControlWithoutGridSizes) {
    ProjectDir project;
    write_file("control", std::string(6000, ' ') + "G 1 4 4 4 1\n");
    xnumber = ynumber = znumber = nsizes = 0;
    ScriptedHost host;
    runcheck(host);
    EXPECT_FALSE(file_exists("koordina"));
}

TEST(StartupCheck, TextThatIsNoNumberKeepsTheDialogOpen) {
    ProjectDir project;
    ScriptedHost host;
    int presses = 0;
    host.user = [&presses](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_STARTUP_DEPTH, "deep");
        dialog.SetDlgItemText(IDC_STARTUP_SECTIONS, "6.5");
        dialog.pressbutton(IDOK);
        presses++;
        EXPECT_FALSE(dialog.ended());
        EXPECT_EQ(dialog.focus, IDC_STARTUP_DEPTH);
        dialog.SetDlgItemText(IDC_STARTUP_DEPTH, " 2 ");
        dialog.pressbutton(IDOK);
        EXPECT_FALSE(dialog.ended());
        EXPECT_EQ(dialog.focus, IDC_STARTUP_SECTIONS);
        dialog.SetDlgItemText(IDC_STARTUP_SECTIONS, "6");
        dialog.pressbutton(IDOK);
        EXPECT_TRUE(dialog.ended());
    };
    startupcheck();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(host.prompts,
              (std::vector<std::string>{"Please enter a number.", "Please enter an integer."}));
    EXPECT_EQ(xnumber, 6);
    EXPECT_EQ(waterlevel, 2.0);
}

// Cancel, or the dialog's close box (which sends Cancel), ends the program with -1 before
// anything is written.
TEST(StartupCheck, CancelEndsTheProgram) {
    ProjectDir project;
    ScriptedHost host;
    host.user = [](CDialog& dialog) { dialog.pressbutton(IDCANCEL); };
    EXPECT_EXIT(startupcheck(), testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                "");
    EXPECT_FALSE(file_exists("control"));
    EXPECT_FALSE(file_exists("koordina"));
}
