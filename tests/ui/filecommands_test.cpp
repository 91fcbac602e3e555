// The document's File, Generate and Define commands: Generate > Implementation on the example
// channel, the bed interpolations, the results, control, porosity and exchange files, the
// removal of the last grid-definition entries, and the refusal of every command that reads or
// changes the fields or the grid before the grid exists or while a calculation runs.
#include "gridproject.h"
#include "uitest.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/uistate.h"
#include "common/worker.h"
#include "flow3d/flow3d.h"
#include "results/results.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/channelflow.h"
#include "support/fixture.h"
#include "support/project.h"
#include "support/recorders.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {
std::set<std::string> directoryfiles() {
    std::set<std::string> names;
    DIR* dir = opendir(".");
    while (dirent* entry = readdir(dir)) {
        names.insert(entry->d_name);
    }
    closedir(dir);
    return names;
}

// Water carried through cross-section i by the streamwise velocities of its cells, m3/s: the
// cell faces taken as the mean of the two i faces of each cell. (The face fluxes are laid only
// by the flow computation.)
double sectiondischarge(int i) {
    double discharge = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            discharge += 0.5 * (areai[i - 1][j][k] + areai[i][j][k]) * xvel[i][j][k];
        }
    }
    return discharge;
}

double sectionplanarea(int i) {
    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        area += planarea[i][j];
    }
    return area;
}

// The numbers of one line of a text file.
std::vector<double> numbersof(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> numbers;
    double number = 0.0;
    while (in >> number) {
        numbers.push_back(number);
    }
    return numbers;
}

struct ProjectWindow {
    ProjectWindow() {
        copyexamplechannel();
        setupproject();
    }
    ProjectDir project;
    ScriptedHost host;
    MainWindow window;
};
} // namespace

// koordina takes the plan grid in the layout of K 2 (five numbers a line for 1, six for any
// other value), i outer and j inner; the columns get their grid lines from G 3 between bed and
// surface, and every point of a column the plan position of its grid line.
TEST(Implementation, WritesKoordinaAndLaysTheGridLines) {
    struct Case {
        int format;
        std::size_t numbers;
    };
    for (const Case c : {Case{1, 5}, Case{2, 6}, Case{0, 6}}) {
        SCOPED_TRACE(c.format);
        ProjectWindow w;
        koordinaformat = c.format;
        xc[5][3] += 0.1;
        zc[5][3][1] -= 0.05;
        // What koordina must carry: the grid as it stands before the initial flow moves levels.
        std::vector<std::vector<double>> written;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                written.push_back(
                    {double(i), double(j), xc[i][j], yc[i][j], zc[i][j][1], zc[i][j][znumber]});
            }
        }
        const int requests = w.window.view.invalidations;
        w.window.command(ID_GENERATE_IMPLEMENTATION);
        EXPECT_EQ(w.window.view.invalidations, requests + 1);
        EXPECT_TRUE(w.host.dialogs.empty());
        EXPECT_EQ(gridready, 1);

        const std::vector<std::string> lines = lines_of(read_file("koordina"));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(xnumber * ynumber));
        for (std::size_t line = 0; line < lines.size(); line++) {
            const std::vector<double> numbers = numbersof(lines[line]);
            ASSERT_EQ(numbers.size(), c.numbers) << lines[line];
            for (std::size_t n = 0; n < c.numbers; n++) {
                EXPECT_NEAR(numbers[n], written[line][n], 1e-6) << lines[line];
            }
        }

        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double bed = zc[i][j][1];
                const double depth = zc[i][j][znumber] - bed;
                EXPECT_EQ(zc[i][j][0], zc[i][j][1]);
                for (int k = 2; k < znumber; k++) {
                    EXPECT_NEAR(zc[i][j][k], bed + 0.01 * zdistribution[k] * depth, 1e-9);
                }
                for (int k = 0; k <= znumber; k++) {
                    EXPECT_EQ(xc3d[i][j][k], xc[i][j]);
                    EXPECT_EQ(yc3d[i][j][k], yc[i][j]);
                }
            }
        }
    }
}

// The grid made twice as wide: the metric follows the new grid, and the new initial flow
// carries the discharge of W 1 (1.5 m3/s) through every cross-section at lower velocities.
TEST(Implementation, LaysANewInitialFlowOnTheNewGrid) {
    ProjectWindow w;
    constexpr double DISCHARGE = 1.5;
    const double narrowarea = sectionplanarea(11);
    const double narrowspeed = xvel[11][4][znumber];
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            yc[i][j] *= 2.0;
        }
    }
    w.window.command(ID_GENERATE_IMPLEMENTATION);
    EXPECT_NEAR(sectionplanarea(11), 2.0 * narrowarea, 1e-9 * narrowarea);
    for (int i = 2; i <= xnumber; i++) {
        EXPECT_NEAR(sectiondischarge(i), DISCHARGE, 0.01 * DISCHARGE) << "i=" << i;
    }
    EXPECT_LT(xvel[11][4][znumber], 0.75 * narrowspeed);
    EXPECT_GT(xvel[11][4][znumber], 0.0);
}

// koordina that cannot be written (here a directory stands in its place): the warning names
// it, and neither the grid nor the flow changes, nor is the picture redrawn.
TEST(Implementation, UnwritableKoordinaChangesNothing) {
    ProjectWindow w;
    ASSERT_EQ(std::rename("koordina", "koordina.kept"), 0);
    ASSERT_EQ(mkdir("koordina", 0755), 0);
    xc[5][3] += 0.1;
    const double x = xc[5][3];
    const double level = zc[5][3][2];
    const double x3d = xc3d[5][3][2];
    const double speed = xvel[5][3][3];
    std::string shown;
    w.host.user = [&shown](CDialog& dialog) {
        shown = dialog.GetDlgItemText(IDC_WARNING_TEXT);
        dialog.pressbutton(IDOK);
    };
    const int requests = w.window.view.invalidations;
    w.window.command(ID_GENERATE_IMPLEMENTATION);
    EXPECT_EQ(w.host.dialogs, std::vector<std::string>{"Warning/error message for NORUK"});
    EXPECT_EQ(shown, "Can not open koordina file");
    EXPECT_EQ(get_statustext(), "Can not open koordina file");
    EXPECT_EQ(xc[5][3], x);
    EXPECT_EQ(zc[5][3][2], level);
    EXPECT_EQ(xc3d[5][3][2], x3d);
    EXPECT_EQ(xvel[5][3][3], speed);
    EXPECT_EQ(w.window.view.invalidations, requests);
    EXPECT_EQ(directoryfiles().count("koordina.kept"), 1u);
}

// Implementation writes the bed as laid: the initial flow gives the dry bank points of a meander
// the minimum depth by lowering their lowest grid level, and koordina written from those levels
// made every implementation start from a lower bed than the one before. Two implementations
// write the same koordina byte for byte, with the bed of the grid file as made, and lay the same
// grid; a bed the user sets at a lowered point is written as set.
TEST(Implementation, TwiceWritesTheBedAsLaid) {
    struct Reach {
        const char* name;
        const char* grid;
        const char* bends;
        const char* changes; // control changes (changed_control)
    };
    // Our bends lie lower in their floodplains: a minimum depth of 0.6 m (F 23, second value)
    // lowers their bank points.
    for (const Reach reach :
         {Reach{"reduced meander", "41 9 6", "", ""},
          Reach{"our two bends", "31 9 6", "--bends 2 --radius 80 --bend-angle 90 --length 800",
                "F 23 0 0.6"}}) {
        SCOPED_TRACE(reach.name);
        ProjectDir project;
        ASSERT_TRUE(make_meander(".", reach.grid, reach.bends)) << read_file("make.txt");
        write_file("control", changed_control(read_file("control"), lines_of(reach.changes)));
        const std::vector<std::string> made = lines_of(read_file("koordina"));
        ScriptedHost host;
        setupproject();
        // Points the initial flow lowered: the reach must have some, or the case shows nothing.
        int lowered = 0;
        int li = 0;
        int lj = 0;
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                if (zc[i][j][1] < zc[i][j][0] - 1e-9) {
                    lowered++;
                    li = i;
                    lj = j;
                }
            }
        }
        ASSERT_GT(lowered, 0);

        ASSERT_TRUE(implementgrid());
        const std::string first = read_file("koordina");
        const double firstlevel = zc[li][lj][3];
        ASSERT_TRUE(implementgrid());
        EXPECT_TRUE(read_file("koordina") == first) << "the second koordina differs";
        EXPECT_EQ(zc[li][lj][3], firstlevel);
        // The bed of every point as the grid file gave it (to the six decimals of %lf).
        const std::vector<std::string> written = lines_of(first);
        ASSERT_EQ(written.size(), made.size());
        for (std::size_t line = 0; line < made.size(); line++) {
            const std::vector<double> want = numbersof(made[line]);
            const std::vector<double> got = numbersof(written[line]);
            ASSERT_GE(got.size(), 5u);
            EXPECT_NEAR(got[4], want[4], 1e-6) << written[line];
        }

        // The user puts a lowered point 0.3 m lower still: that is the bed written.
        ASSERT_LT(zc[li][lj][1], zc[li][lj][0]);
        const double userbed = zc[li][lj][1] - 0.3;
        zc[li][lj][1] = userbed;
        ASSERT_TRUE(implementgrid());
        const std::vector<double> point =
            numbersof(lines_of(read_file("koordina"))[(li - 1) * ynumber + (lj - 1)]);
        EXPECT_NEAR(point[4], userbed, 1e-6);
    }
}

// The terrain points lie on a plane: the default interpolation puts a grid point that
// coincides with a terrain point at that point's level. Each of the four commands runs its
// method and redraws the picture.
TEST(BedInterpolation, CommandsRunTheirMethod) {
    ProjectWindow w;
    std::string geodata;
    char record[96];
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            std::snprintf(record, sizeof record, "E %.6f %.6f %.6f\n", xc[i][j], yc[i][j],
                          0.1 + 0.01 * xc[i][j] - 0.02 * yc[i][j]);
            geodata += record;
        }
    }
    write_file("geodata", geodata);
    const UINT commands[] = {ID_BEDINTERP_FIRST, ID_BEDINTERP_FIRST + 1, ID_BEDINTERP_FIRST + 2,
                             ID_BEDINTERP_FIRST + 3};
    for (int method = 3; method >= 0; method--) {
        const int requests = w.window.view.invalidations;
        w.window.command(commands[method]);
        EXPECT_EQ(bedinterp, method);
        EXPECT_EQ(get_statustext(), "Finished bed interpolation");
        EXPECT_EQ(w.window.view.invalidations, requests + 1);
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_NEAR(zc[i][j][1], 0.1 + 0.01 * xc[i][j] - 0.02 * yc[i][j], 1e-6);
        }
    }
}

// Read RESULT brings back the fields of the file result and redraws; Write CONTROL.NEW and the
// exchange writers write their files and ask for no repaint.
TEST(FileCommands, ResultsControlAndExchangeFiles) {
    ProjectWindow w;
    writeres_result("result");
    const double speed = xvel[7][4][3];
    ASSERT_NE(speed, 0.0);
    xvel[7][4][3] = 0.0;
    int requests = w.window.view.invalidations;
    w.window.command(ID_FILE_READRESULT);
    EXPECT_NEAR(xvel[7][4][3], speed, 1e-6 * std::fabs(speed));
    EXPECT_EQ(w.window.view.invalidations, requests + 1);

    requests = w.window.view.invalidations;
    struct Written {
        UINT command;
        const char* file;
        const char* start;
    };
    const Written writers[] = {{ID_FILE_WRITECONTROL, "control.new", ""},
                               {ID_FILE_PARAVIEW, "ParaView.vtk", "# vtk DataFile"},
                               {ID_FILE_OPENFOAM, "blockMeshDict", "/* OpenFOAM"},
                               {ID_FILE_WRITEHABITAT, "habitat5", ""}};
    for (const Written& writer : writers) {
        w.window.command(writer.command);
        ASSERT_TRUE(file_exists(writer.file)) << writer.file;
        EXPECT_EQ(read_file(writer.file).rfind(writer.start, 0), 0u) << writer.file;
    }
    EXPECT_EQ(w.window.view.invalidations, requests);
}

// Make POROSITY file reports through the status line and redraws.
TEST(FileCommands, PorosityFile) {
    ProjectWindow w;
    int requests = w.window.view.invalidations;
    w.window.command(ID_FILE_MAKEPOROSITY);
    EXPECT_EQ(get_statustext(), "Error in files"); // no geodata
    EXPECT_FALSE(file_exists("porosity"));
    EXPECT_EQ(w.window.view.invalidations, requests + 1);

    std::string geodata;
    char record[96];
    for (double x = -1.0; x <= 22.0; x += 0.25) {
        for (double y = -0.5; y <= 3.5; y += 0.25) {
            std::snprintf(record, sizeof record, "E %.3f %.3f %.3f\n", x, y, 0.5);
            geodata += record;
        }
    }
    write_file("geodata", geodata);
    requests = w.window.view.invalidations;
    w.window.command(ID_FILE_MAKEPOROSITY);
    EXPECT_EQ(get_statustext(), "Porosity file written");
    EXPECT_TRUE(file_exists("porosity"));
    EXPECT_EQ(w.window.view.invalidations, requests + 1);
}

// The two Define commands remove the last entry of their list and redraw, also when the list
// is empty.
TEST(DefineCommands, DeleteTheLastEntry) {
    ScriptedHost host;
    MainWindow window;
    gridready = 1;
    struct Case {
        UINT command;
        int* count;
    };
    for (const Case c :
         {Case{ID_DEFINE_DELETEATTRACTION, &nattract}, Case{ID_DEFINE_DELETENOMOVE, &nnomove}}) {
        *c.count = 2;
        for (int expected : {1, 0, 0}) {
            const int requests = window.view.invalidations;
            window.command(c.command);
            EXPECT_EQ(*c.count, expected);
            EXPECT_EQ(window.view.invalidations, requests + 1);
        }
    }
}

// Read RESULT in a project without the file result: the window goes on, the fields stay as
// they are, and the refusal line says why (only batch step R ends the process then).
TEST(FileCommands, ReadResultWithoutTheFileIsRefused) {
    ProjectWindow w;
    std::remove("result");
    xvel[7][4][3] = 0.25;
    const int requests = w.window.view.invalidations;
    w.window.command(ID_FILE_READRESULT);
    EXPECT_EQ(xvel[7][4][3], 0.25);
    EXPECT_EQ(commandrefusal, "Read RESULT not done: cannot open file 'result'");
    EXPECT_EQ(w.window.view.invalidations, requests);
}

// Read RESULT of a file that does not fit the run (another grid, a value no field can hold):
// refused with its cause, whole on the refusal line; nothing of the file is read, the window
// goes on (only batch step R ends the process then).
TEST(FileCommands, ReadResultThatDoesNotFitIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::string cause;
    };
    ProjectWindow w;
    const std::string sizes = std::to_string(xnumber) + " x " + std::to_string(ynumber) + " x ";
    const Case cases[] = {
        {"another grid",
         "G 2 2 2 9 9 9 1 1 1 1 1 1 1\nC " + std::to_string(xnumber) + " " +
             std::to_string(ynumber) + " " + std::to_string(znumber + 5) + "\n",
         "result holds a grid of " + sizes + std::to_string(znumber + 5) +
             " lines (line 2), the control file " + sizes + std::to_string(znumber) +
             " (G 1): a results file restarts only a run on its own grid"},
        {"a value no field can hold",
         "G 2 2 2 9 9 9 1 1 1 1 1 1 1\nG 2 2 3 9 9 9 inf 1 1 1 1 1 1\n",
         "result, line 2: value inf cannot be stored (not finite, or beyond its range)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("result", c.text);
        xvel[2][2][2] = 0.25;
        const int requests = w.window.view.invalidations;
        w.window.command(ID_FILE_READRESULT);
        EXPECT_EQ(xvel[2][2][2], 0.25);
        EXPECT_EQ(commandrefusal, "Read RESULT not done: " + c.cause);
        EXPECT_EQ(w.window.view.invalidations, requests);
    }
}

// A command that reads or changes the fields or the grid is refused before the grid exists
// and while any calculation runs; one that touches only the parameters and the lists is
// refused before the project has been read. Each refusal says why in the status line and does
// nothing else: no file, no change of the grid, no dialog, no repaint.
TEST(CommandGuards, RefusedCommandsDoNothing) {
    ProjectDir project;
    ScriptedHost host;
    MainWindow window;
    ASSERT_TRUE(build_channel(straight_channel()));
    write_file("koordina.mod", "3 3 100.0 100.0 5.0\n");
    write_file("geodata", "E 1 1 1\nE 2 2 2\nE 3 1 1\n");
    hiti = 3;
    hitj = 3;
    host.user = [](CDialog& dialog) { dialog.pressbutton(IDOK); };
    const UINT fieldcommands[] = {
        ID_FILE_READRESULT,       ID_FILE_MAKEPOROSITY,     ID_FILE_PARAVIEW,
        ID_FILE_OPENFOAM,         ID_FILE_WRITEHABITAT,     ID_GENERATE_IMPLEMENTATION,
        ID_BEDINTERP_FIRST,       ID_BEDINTERP_LAST,        ID_GENERATE_BOUNDARY,
        ID_GENERATE_ELLIPTIC,     ID_GENERATE_TRANSFINITEI, ID_GENERATE_TRANSFINITEJ,
        ID_GENERATE_TRANSFINITEM, ID_GENERATE_AVERAGE,      ID_GENERATE_BEDINTERPOLATION,
        ID_DEFINE_COORDINATES,    ID_FILE_READKOORDINAMOD,  ID_FILE_WRITERESULT,
        ID_FILE_READCONRES,       ID_FILE_WRITECONRES,      ID_FILE_WRITEKOORDINA,
        ID_FILE_READXCYC,         ID_FILE_WRITEXCYC,        ID_FILE_TECPLOT3D,
        ID_FILE_TECPLOT2D,        ID_FILE_TECPLOT2DXYZ};
    const UINT projectcommands[] = {ID_FILE_WRITECONTROL,     ID_DEFINE_DELETEATTRACTION,
                                    ID_DEFINE_DELETENOMOVE,   ID_DEFINE_ATTRACTSECTION,
                                    ID_DEFINE_ATTRACTPROFILE, ID_DEFINE_ATTRACTSTREAM,
                                    ID_DEFINE_ATTRACTCROSS,   ID_VIEW_GEODATA};
    struct State {
        int gridready, water, sediment, wq;
        const char* why;
        bool projectcommands;
    };
    const State states[] = {{0, 0, 0, 0, "not done: the project is still being read", true},
                            {1, 1, 0, 0, "not done: a calculation is running", false},
                            {1, 0, 1, 0, "not done: a calculation is running", false},
                            {1, 0, 0, 1, "not done: a calculation is running", false}};
    nattract = 1;
    nnomove = 1;
    plotmode = PLOT_GRIDEDITOR;
    const std::set<std::string> files = directoryfiles();
    for (const State& s : states) {
        gridready = s.gridready;
        WaterBusy = s.water;
        SedimentBusy = s.sediment;
        WqBusy = s.wq;
        std::vector<UINT> commands(std::begin(fieldcommands), std::end(fieldcommands));
        if (s.projectcommands) {
            commands.insert(commands.end(), std::begin(projectcommands), std::end(projectcommands));
        }
        for (UINT command : commands) {
            set_statustext("before");
            const double x = xc[3][3];
            const double bed = zc[3][3][1];
            const int requests = window.view.invalidations;
            window.command(command);
            EXPECT_NE(get_statustext().find(s.why), std::string::npos)
                << command << ": " << get_statustext();
            EXPECT_EQ(directoryfiles(), files) << command;
            EXPECT_EQ(xc[3][3], x) << command;
            EXPECT_EQ(zc[3][3][1], bed) << command;
            EXPECT_EQ(window.view.invalidations, requests) << command;
            EXPECT_TRUE(host.dialogs.empty()) << command;
        }
        EXPECT_EQ(nattract, 1);
        EXPECT_EQ(nnomove, 1);
        EXPECT_EQ(showgeodata, 0);
    }
    // The status line names the command.
    gridready = 1;
    WaterBusy = 1;
    window.command(ID_GENERATE_ELLIPTIC);
    EXPECT_EQ(get_statustext(), "Generate > Elliptic not done: a calculation is running");
}

// A file the user edits, read by a calculation or the results writer on its first call, that
// does not fit: a decimal comma in an inflow profile, a roughness of 0, a position that is not
// finite, and records cut at the end of the file. A command that would read it is refused on
// the refusal line with the file, the line and the value: no calculation starts, nothing is
// written, nothing changes. A command that does not read the file goes on, and once the file
// fits the refused command runs.
TEST(CommandGuards, UserFilesThatDoNotFitAreRefused) {
    struct BadFile {
        const char* file;
        const char* text;
        int interres; // F 48: 2 makes the results writer read interpol
        const char* cause;
    };
    const BadFile badfiles[] = {
        {"innflow", "D 2 4 0,5 0 0 0.01 0.001\n", 0,
         "innflow, line 1: value 0,5 is not a finite number"},
        {"innflow", "D 2 3 0.5 0 0 0.01 0.001\nD 2 4 0.5 0 0", 0,
         "innflow, line 2: the record D j k u v w k eps needs 7 numbers, the line holds 5"},
        {"bedrough", "B 12 2 0\n", 0, "bedrough, line 1: value 0 must lie above 0 m (ks)"},
        {"bedrough", "", 0, "bedrough holds no record \"B i j ks\""},
        {"interpol", "M 4.0 1.0\nM nan 1.0\n", 2,
         "interpol, line 2: value nan is not a finite number"},
        {"interpol", "M 4.0 1.0\nM 6.0", 2,
         "interpol, line 2: the record M x y needs 2 numbers, the line holds 1 (6.0)"},
    };
    struct Command {
        UINT id;
        const char* name;
        bool boundaries; // lays the boundaries (first call) and so reads innflow and bedrough
        bool writes;     // writes results and so reads interpol
    };
    const Command commands[] = {
        {ID_CALC_WATER3D, "Waterflow-3D", true, true},
        {ID_CALC_WATER2D, "Waterflow-2D", true, true},
        {ID_CALC_SEDIMENTS, "Sediments", true, true},
        {ID_CALC_WATERQUALITY, "Water quality", true, true},
        {ID_FILE_WRITERESULT, "Write RESULT", false, true},
        {ID_GENERATE_IMPLEMENTATION, "Implementation", true, false},
    };
    for (const BadFile& bad : badfiles) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(bad.file) + " " + bad.text + ", " + command.name);
            ProjectWindow w;
            install_recorders();
            for (int n = 1; n <= nsizes; n++) {
                diameter[n] = 0.0005;
            }
            resultformat = bad.interres;
            write_file(bad.file, bad.text);
            const bool reads =
                std::string(bad.file) == "interpol" ? command.writes : command.boundaries;
            const std::set<std::string> files = directoryfiles();
            const std::string koordina = read_file("koordina");
            const double velocity = xvel[1][2][3];
            const long claims = claimed_calculations();
            useracted();
            calllog_clear();
            w.window.command(command.id);
            wait_workers();
            if (!reads) {
                EXPECT_EQ(commandrefusal, "");
                continue;
            }
            EXPECT_EQ(
                commandrefusal.rfind(std::string(command.name) + " not done: " + bad.cause, 0), 0u)
                << commandrefusal;
            EXPECT_TRUE(recorded().empty());
            EXPECT_EQ(claimed_calculations(), claims);
            EXPECT_EQ(directoryfiles(), files);
            EXPECT_EQ(read_file("koordina"), koordina);
            EXPECT_EQ(xvel[1][2][3], velocity);
            EXPECT_EQ(WaterBusy + SedimentBusy + WqBusy, 0);
            EXPECT_EQ(ninterpol, 0);
            // The file mended, the same command is carried out.
            std::remove(bad.file);
            useracted();
            w.window.command(command.id);
            wait_workers();
            EXPECT_EQ(commandrefusal, "");
            EXPECT_TRUE(!recorded().empty() || command.id == ID_FILE_WRITERESULT);
            EXPECT_TRUE(command.id != ID_FILE_WRITERESULT || file_exists("interres"));
        }
    }
}

// A project made from terrain points as a user makes it in the window: the start-up check
// lays a flat grid over the extent of the points, the bed is interpolated from them, the grid
// smoothed and implemented; the flow computed on it carries the discharge of W 1 through every
// cross-section.
TEST(TerrainProject, FromTerrainPointsToAComputedFlow) {
    ProjectDir project;
    const std::string example = std::string(NORUK_SOURCE_DIR) + "/examples/terrain/";
    write_file("control", read_file(example + "control"));
    write_file("geodata", read_file(example + "geodata"));
    ScriptedHost host;
    host.user = [](CDialog& dialog) { dialog.pressbutton(IDOK); };
    startupcheck();
    ASSERT_TRUE(file_exists("koordina"));
    setupproject();
    MainWindow window;
    window.command(ID_VIEW_GRIDEDITOR);
    window.command(ID_BEDINTERP_FIRST);
    window.command(ID_GENERATE_ELLIPTIC);
    window.command(ID_GENERATE_IMPLEMENTATION);
    // Grid points 5 m by 2 m apart lie on terrain points: the bed is the valley's.
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            const double y = yc[i][j];
            const double valley = -0.5 * (1.0 - (y - 6.0) * (y - 6.0) / 36.0) - 0.001 * xc[i][j];
            EXPECT_NEAR(zc[i][j][1], valley, 1e-3) << i << " " << j;
        }
    }
    WaterSolve();
    EXPECT_EQ(abortflag, 0);
    EXPECT_TRUE(solution_converged());
    // Continuity: every cross-section face passes the inflow, 1000 kg/s per m3/s.
    for (int i = 1; i <= xnumber; i++) {
        EXPECT_NEAR(section_flux(i) / WATER_DENSITY, 2.0, 2e-3) << "face i=" << i;
    }
}

// Every command of the File, Generate, Define and Input Edit menus built here has a handler,
// so its item is enabled when its drop-down opens.
TEST(CommandGuards, ItemsOfTheGridAndFileCommandsAct) {
    ScriptedHost host;
    MainWindow window;
    const UINT commands[] = {ID_FILE_READRESULT,
                             ID_FILE_WRITECONTROL,
                             ID_FILE_MAKEPOROSITY,
                             ID_FILE_PARAVIEW,
                             ID_FILE_OPENFOAM,
                             ID_FILE_WRITEHABITAT,
                             ID_FILE_READKOORDINAMOD,
                             ID_GENERATE_IMPLEMENTATION,
                             ID_BEDINTERP_FIRST,
                             ID_BEDINTERP_FIRST + 1,
                             ID_BEDINTERP_FIRST + 2,
                             ID_BEDINTERP_LAST,
                             ID_GENERATE_BOUNDARY,
                             ID_GENERATE_ELLIPTIC,
                             ID_GENERATE_TRANSFINITEI,
                             ID_GENERATE_TRANSFINITEJ,
                             ID_GENERATE_TRANSFINITEM,
                             ID_GENERATE_AVERAGE,
                             ID_DEFINE_COORDINATES,
                             ID_DEFINE_NOMOVE,
                             ID_DEFINE_DELETENOMOVE,
                             ID_DEFINE_ATTRACTSECTION,
                             ID_DEFINE_ATTRACTPROFILE,
                             ID_DEFINE_ATTRACTSTREAM,
                             ID_DEFINE_ATTRACTCROSS,
                             ID_DEFINE_DELETEATTRACTION,
                             ID_VIEW_GEODATA,
                             ID_VIEW_LINENUMBERS,
                             ID_INPUT_WATERPARAMETERS,
                             ID_INPUT_SEDIMENTPARAMETERS,
                             ID_GENERATE_BEDINTERPOLATION};
    for (UINT id : commands) {
        EXPECT_TRUE(window.frame.OnCmdMsg(id, false)) << id;
    }
    CMenu* generate = window.frame.menubar.GetSubMenu(9);
    window.frame.OnInitMenuPopup(generate);
    EXPECT_EQ(generate->GetMenuState(ID_GENERATE_IMPLEMENTATION, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

namespace {
// The velocities, pressure, k and epsilon of every cell, and the face fluxes: the flow as a
// run leaves it.
std::vector<double> flowstate() {
    std::vector<double> values;
    for (double*** field : {xvel, yvel, zvel, pressure, kinen, epsilon, flow1, flow2, flow3}) {
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                for (int k = 1; k <= znumber; k++) {
                    values.push_back(field[i][j][k]);
                }
            }
        }
    }
    return values;
}

// The largest difference between two flow states, relative to the largest value of the first.
double largestdeparture(const std::vector<double>& first, const std::vector<double>& second) {
    if (first.size() != second.size()) {
        return INFINITY;
    }
    double largest = 0.0;
    double scale = 1e-30;
    for (std::size_t n = 0; n < first.size(); n++) {
        largest = std::max(largest, std::fabs(first[n] - second[n]));
        scale = std::max(scale, std::fabs(first[n]));
    }
    return largest / scale;
}
} // namespace

// Two flow computations one after the other in the window each give the flow that the same
// computation gives alone, as the first of the process: a second run on a grid implemented
// anew (Generate > Implementation lays a new initial flow), and a run continued from a result
// read anew (File > Read RESULT), after another run has gone before. A meander whose rough
// floodplains (Manning 33, ks = 0.24 m) hold two or three cells in the roughness layer, under
// the centre-coefficient raise of F 189 8, which each iteration carries on half the way. The
// raise and the velocity-correction coefficients of the face fluxes that the earlier run left
// moved the next one off the flow of the same run alone (by 4e-5 of the largest value after 30
// iterations on the reduced meander). 30 outer iterations a run, far from converged, so that
// the start counts.
TEST(FlowRunsInOneWindow, ASecondRunGivesTheFlowOfTheSameRunAlone) {
    struct Reach {
        const char* name;
        const char* grid;
        const char* bends;
    };
    for (const Reach reach :
         {Reach{"reduced meander", "41 9 6", ""},
          Reach{"our two bends", "31 9 6", "--bends 2 --radius 80 --bend-angle 90 --length 800"}}) {
        SCOPED_TRACE(reach.name);
        ProjectDir project;
        ASSERT_TRUE(make_meander(".", reach.grid, reach.bends)) << read_file("make.txt");
        write_file("control",
                   changed_control(read_file("control"), {"F 189 8 0.3", "K 1 30 100000"}));
        ScriptedHost host;
        // Each part starts from the project as made: the initial flow lowers the bed of dry
        // bank points, and an implementation writes koordina from the grid it finds.
        std::filesystem::copy_file("koordina", "koordina.made");
        auto madeproject = [] {
            std::filesystem::copy_file("koordina.made", "koordina",
                                       std::filesystem::copy_options::overwrite_existing);
            setupproject();
        };
        auto readfirstresult = [] {
            std::filesystem::copy_file("result.alone", "result",
                                       std::filesystem::copy_options::overwrite_existing);
            readres();
        };

        // A run on the grid implemented anew, first alone, then after a run before it.
        madeproject();
        ASSERT_TRUE(implementgrid());
        WaterSolve();
        ASSERT_EQ(abortflag, 0);
        const std::vector<double> alone = flowstate();
        std::filesystem::copy_file("result", "result.alone");
        madeproject();
        WaterSolve();
        ASSERT_TRUE(implementgrid());
        WaterSolve();
        EXPECT_LT(largestdeparture(alone, flowstate()), 1e-12) << "implemented anew";

        // A run continued from the result of the first, read first thing, then read after a
        // run before it.
        madeproject();
        readfirstresult();
        WaterSolve();
        const std::vector<double> continued = flowstate();
        madeproject();
        WaterSolve();
        readfirstresult();
        WaterSolve();
        EXPECT_LT(largestdeparture(continued, flowstate()), 1e-12) << "result read anew";
    }
}
