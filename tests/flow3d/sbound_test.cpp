// Outflow correction: the default outflow kept at the inflow discharge, backflow at the outlet,
// the zero-outflow stop, the cyclic inflow, the open-surface ghosts, the frictionless banks, the
// G 7 surfaces with their discharge time series, and the depth-averaged twin.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfaces.h"
#include "setup/gridservices.h"
#include "support/fixture.h"
#include "support/project.h"

#include "boundary_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace boundarytest;

namespace {

// The channel after the set-up of a run, with the face fluxes in place (later calls).
void set_up(const Channel& channel) {
    ASSERT_TRUE(start_channel(channel));
    first_calls();
    fluxinit = 1;
}

// Velocity profile u(k) over the last cross-section, rising from the bed.
double profile(int k) {
    return 0.5 + 0.25 * (k - 2);
}

InOutSurface end_surface(int type, int side, double Q, int update) {
    InOutSurface surface{};
    surface.type = type;
    surface.side = side;
    surface.a1 = 2;
    surface.b1 = 2;
    surface.a2 = std::abs(side) == 1 ? ynumber : xnumber;
    surface.b2 = std::abs(side) == 3 ? ynumber : znumber;
    surface.update = update;
    surface.Q = Q;
    return surface;
}

// Volume flux (m3/s) through the water surface of the ghost velocities above it.
double surface_flux() {
    double flux = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double* n = normk[i][j][znumber];
            const int top = znumber + 1;
            flux += areak[i][j][znumber] *
                    (n[0] * xvel[i][j][top] + n[1] * yvel[i][j][top] + n[2] * zvel[i][j][top]);
        }
    }
    return flux;
}

} // namespace

// Twice the inflow reaching the outlet: every downstream ghost takes half the last cell's u and
// v, so that the outflow equals the inflow; 'D' logs the correction, 'N' keeps quiet; with
// F 36 = 1 the ghost keeps the cell's values. The uniform flow that enters leaves unchanged.
TEST(OutflowCorrection, DefaultOutflowCarriesTheInflow) {
    struct Case {
        char letter;
        int surface;
        double outlet; // u of the last cross-section, in units of the inflow velocity
    };
    for (const Case c :
         {Case{'D', 0, 2.0}, Case{'N', 0, 2.0}, Case{'D', 1, 2.0}, Case{'D', 0, 1.0}}) {
        ProjectDir project;
        set_up(straight_channel());
        debugmode = c.letter;
        surfacemode = c.surface;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[xnumber][j][k] = c.outlet * START_VELOCITY;
                yvel[xnumber][j][k] = 0.05 * c.outlet;
                kinen[xnumber][j][k] = 0.01 * k;
            }
        }
        sbound();
        const double factor = c.surface == 1 ? 1.0 : 1.0 / c.outlet;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(xvel[xnumber + 1][j][k], factor * c.outlet, ROUNDOFF);
                EXPECT_NEAR(yvel[xnumber + 1][j][k], factor * 0.05 * c.outlet, ROUNDOFF);
                EXPECT_EQ(kinen[xnumber + 1][j][k], 0.01 * k);
            }
        }
        if (c.surface == 0) {
            EXPECT_NEAR(iface_flux(xnumber, xnumber + 1), iface_flux(1, 1), 1e-12);
        }
        const std::string log = read_file("boogie");
        const bool logged = c.letter == 'D' && c.surface == 0 && c.outlet == 2.0;
        EXPECT_EQ(log.find("Utvel:1.000000 0.050000\nFluxUt:4.000000 FluxInn:2.000000 \n") !=
                      std::string::npos,
                  logged)
            << log;
    }
}

// A cell with backflow at the outlet gives its ghost a tenth of its speed out of the grid.
TEST(OutflowCorrection, BackflowAtTheOutlet) {
    ProjectDir project;
    set_up(straight_channel());
    surfacemode = 1;
    xvel[xnumber][3][3] = -0.6;
    yvel[xnumber][3][3] = 0.8;
    zvel[xnumber][3][3] = 0.3;
    sbound();
    EXPECT_NEAR(xvel[xnumber + 1][3][3], 0.1, ROUNDOFF); // 0.1 x |(-0.6, 0.8)| along +x
    EXPECT_NEAR(yvel[xnumber + 1][3][3], 0.0, ROUNDOFF);
    EXPECT_EQ(zvel[xnumber + 1][3][3], 0.0);
}

namespace {

// The first lines of the zero-outflow report, with the outlet face of cell (xnumber, 2, 2).
void expect_zero_outflow_lines(const std::string& log) {
    EXPECT_NE(log.find("sbound: Error, zero flux out !\n"
                       "This error may be corrected with the use of G 7 data sets\n"
                       "A,vec(xnu,2,2)= 1.250000e-01 1.000000e+00 "),
              std::string::npos)
        << log;
}

} // namespace

// Nothing leaves through the outlet: the run ends with its four lines, also with F 36 = 1.
TEST(OutflowCorrectionDeathTest, ZeroOutflowEndsTheRun) {
    for (const int mode : {0, 1}) {
        ProjectDir project;
        set_up(straight_channel());
        surfacemode = mode;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[xnumber][j][k] = 0.0;
                yvel[xnumber][j][k] = 0.0;
            }
        }
        EXPECT_EXIT(sbound(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                    "Velocity-out");
        const std::string log = read_file("boogie");
        expect_zero_outflow_lines(log);
        EXPECT_NE(log.find("Velocity-out:0.000000 "), std::string::npos) << log;
    }
}

// The depth-averaged twin ends the run the same way when nothing leaves through slot k = 0.
TEST(OutflowCorrectionDeathTest, ZeroDepthAveragedOutflowEndsTheRun) {
    ProjectDir project;
    set_up(straight_channel());
    for (int j = 2; j <= ynumber; j++) {
        xvel[xnumber][j][0] = 0.0;
        yvel[xnumber][j][0] = 0.0;
    }
    EXPECT_EXIT(sbound2d(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)),
                "Velocity-out");
    const std::string log = read_file("boogie");
    expect_zero_outflow_lines(log);
}

// Both corrections end the run at once when the log cannot be opened.
TEST(OutflowCorrectionDeathTest, LogThatCannotBeOpened) {
    ProjectDir project;
    set_up(straight_channel());
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(sbound(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
    EXPECT_EXIT(sbound2d(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)), "");
}

// Frictionless banks (K 2 first value 1: both, 2: the bank at j = ynumber): the ghost moves
// along the bank with the bank cell's speed in its sense; w follows the cell; a bank cell that a
// W 4 record makes a wall is left alone.
TEST(OutflowCorrection, FrictionlessBanks) {
    for (const int k2 : {1, 2}) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(skewed_channel()));
        K2first = k2;
        MWallNo = 1;
        MWall[1] = MWallRecord{2, 1, ynumber, 3, 3, 3, 3}; // wall beside cell (3, ynumber, 3)
        first_calls();
        fluxinit = 1;
        for (int i = 2; i <= xnumber; i++) {
            for (int k = 2; k <= znumber; k++) {
                for (int j : {2, ynumber}) {
                    xvel[i][j][k] = i % 2 == 0 ? 0.9 : -0.5;
                    yvel[i][j][k] = -0.3;
                    zvel[i][j][k] = 0.02;
                }
                for (int j : {1, ynumber + 1}) {
                    xvel[i][j][k] = yvel[i][j][k] = zvel[i][j][k] = 7.0;
                }
            }
        }
        sbound();
        for (int i = 2; i <= xnumber; i++) {
            for (int k = 2; k <= znumber; k++) {
                for (int side = 0; side < 2; side++) {
                    const int jcell = side == 0 ? 2 : ynumber;
                    const int jghost = side == 0 ? 1 : ynumber + 1;
                    const bool treated = (side == 1 || k2 == 1) && !(side == 1 && i == 3 && k == 3);
                    const double gu = xvel[i][jghost][k];
                    const double gv = yvel[i][jghost][k];
                    if (!treated) {
                        EXPECT_EQ(gu, 7.0) << i << " " << k << " " << side;
                        continue;
                    }
                    const double* n = normj[i][side == 0 ? 1 : ynumber];
                    const double u = xvel[i][jcell][k];
                    const double v = yvel[i][jcell][k];
                    EXPECT_NEAR(gu * n[0] + gv * n[1], 0.0, ROUNDOFF); // along the bank
                    EXPECT_NEAR(std::hypot(gu, gv), std::hypot(u, v), ROUNDOFF);
                    EXPECT_GT(gu * u + gv * v, 0.0); // in the cell's sense
                    EXPECT_EQ(zvel[i][jghost][k], 0.02);
                }
            }
        }
    }
}

// A box of type 1 that leaves one cell to each frictionless bank (K 2 1): the bank cells beside
// it have the box's wall on their far face, and their banks stay frictionless. Left alone as a
// W 4 wall is, their ghosts kept the velocity they had (0 in a run) and rubbed the water along
// the bank.
TEST(OutflowCorrection, FrictionlessBanksBesideABox) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(skewed_channel()));
    K2first = 1;
    OutblockNo = 1;
    Outblock[1] = OutblockRecord{1, 3, 4, 3, ynumber - 1, 2, znumber};
    first_calls();
    fluxinit = 1;
    for (int i = 3; i <= 4; i++) {
        for (int k = 2; k <= znumber; k++) {
            for (int j : {2, ynumber}) {
                xvel[i][j][k] = 0.9;
                yvel[i][j][k] = -0.3;
            }
            for (int j : {1, ynumber + 1}) {
                xvel[i][j][k] = yvel[i][j][k] = 7.0;
            }
        }
    }
    sbound();
    for (int i = 3; i <= 4; i++) {
        for (int k = 2; k <= znumber; k++) {
            for (int side = 0; side < 2; side++) {
                const int jghost = side == 0 ? 1 : ynumber + 1;
                const double* n = normj[i][side == 0 ? 1 : ynumber];
                const double gu = xvel[i][jghost][k];
                const double gv = yvel[i][jghost][k];
                EXPECT_NEAR(gu * n[0] + gv * n[1], 0.0, ROUNDOFF) << i << " " << k << " " << side;
                EXPECT_NEAR(std::hypot(gu, gv), std::hypot(0.9, -0.3), ROUNDOFF)
                    << i << " " << k << " " << side;
            }
        }
    }
}

// The ghost above an open surface takes the top cell's horizontal velocity and lies in the
// surface (no flux through it), with no k unless F 185 is 10; with F 36 = 1 w is left alone.
TEST(OutflowCorrection, OpenSurfaceGhost) {
    for (const int option : {0, 10}) {
        ProjectDir project;
        set_up(skewed_channel());
        F185option = option;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                yvel[i][j][znumber] = 0.1 * j;
                kinen[i][j][znumber] = 0.004;
                epsilon[i][j][znumber] = 0.003;
            }
        }
        sbound();
        EXPECT_NEAR(surface_flux(), 0.0, 1e-12);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const int top = znumber + 1;
                EXPECT_EQ(xvel[i][j][top], xvel[i][j][znumber]);
                EXPECT_EQ(yvel[i][j][top], yvel[i][j][znumber]);
                EXPECT_EQ(epsilon[i][j][top], 0.003);
                EXPECT_EQ(kinen[i][j][top], option == 10 ? 0.004 : 0.0);
            }
        }
        surfacemode = 1;
        zvel[3][3][znumber + 1] = 5.0;
        sbound();
        EXPECT_EQ(zvel[3][3][znumber + 1], 5.0);
    }
}

// Cyclic inflow (F 174): at every F174a-th outer iteration the outlet profile moves to the inlet
// and is scaled to the inflow discharge; at other iterations the inlet stays.
TEST(OutflowCorrection, CyclicInflow) {
    struct Case {
        long iteration;
        int f174c;
        bool boxes;
        int f174d;
    };
    const Case cases[] = {{10, 0, false, 0}, {7, 0, false, 0}, {10, 1, false, 0},
                          {10, 0, true, 2},  {10, 0, true, 0}, {10, 0, false, 1}};
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        if (c.boxes) {
            OutblockNo = 1;
            Outblock[1] = OutblockRecord{1, 4, 4, 3, 3, 3, 3};
        }
        first_calls();
        fluxinit = 1;
        F174a = 5;
        F174c = c.f174c;
        F174d = c.f174d;
        debugmode = 'D';
        IterCount = c.iteration;
        const double inflow = iface_flux(1, 1);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[xnumber][j][k] = profile(k);
                kinen[xnumber][j][k] = 0.001 * k;
                flow1[xnumber - 2][j][k] = 1000.0 * 0.7 * areai[xnumber - 1][j][k];
            }
        }
        const double outlet = iface_flux(xnumber, xnumber);
        sbound();
        const std::string name = "iteration " + std::to_string(c.iteration) + " F174c " +
                                 std::to_string(c.f174c) + " F174d " + std::to_string(c.f174d) +
                                 (c.boxes ? " boxes" : "");
        if (c.iteration % 5 != 0) {
            EXPECT_EQ(xvel[1][3][3], START_VELOCITY) << name;
            continue;
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(kinen[1][j][k], 0.001 * k) << name;
                double expected = profile(k) / profile(2) * xvel[1][j][2];
                if (c.f174c != 0) {
                    expected = xvel[1][j][2]; // a uniform profile from the flux before the outlet
                } else if (c.f174d == 2) {
                    expected = profile(k); // the last cross-section's u
                }
                EXPECT_NEAR(xvel[1][j][k], expected, ROUNDOFF) << name;
            }
        }
        if (c.f174d == 2) {
            continue;
        }
        // The copied profile keeps the inflow discharge; with F174d above 0 (no boxes) both ends
        // then carry what reached the outlet.
        const double carried = c.f174d > 0 ? outlet : inflow;
        EXPECT_NEAR(iface_flux(1, 1), carried, 1e-12) << name;
        if (!c.boxes) {
            EXPECT_NEAR(iface_flux(xnumber, xnumber + 1), carried, 1e-12) << name;
            EXPECT_NE(read_file("boogie").find("Flux = 2.000000 "), std::string::npos);
        }
    }
}

// Which G 7 surfaces are corrected: update 2 always, update 1 outflows (inflows only with a
// discharge time series), update 0 only with a time series. A corrected surface relaxes towards
// the cells beside it and carries its discharge again. An outflow of update 0 keeps the
// discharge its ghosts carry but takes the profile of the cells beside it, whole: a uniform
// profile held at the outflow face would make the last cells pass as much water at the bed as
// at the surface (the ghosts here are laid uniform at Q / A = 1 m/s).
TEST(OutflowCorrection, SurfacesCorrectedByUpdate) {
    struct Case {
        int type;
        int update;
        int timeseries;
        bool corrected;
        bool ownprofile; // uncorrected: takes the cells' profile at the ghosts' discharge
    };
    const Case cases[] = {{1, 0, 0, false, true},  {1, 0, 1, true, false}, {1, 1, 0, true, false},
                          {0, 1, 0, false, false}, {0, 1, 1, true, false}, {0, 2, 0, true, false}};
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [] { timestep = 1.0; };
        ASSERT_TRUE(start_channel(channel));
        const double Q = 2.0;
        const int side = c.type == 1 ? -1 : 1;
        IONo = 2;
        IO[1] = end_surface(c.type, side, Q, c.update);
        IO[2] = end_surface(1 - c.type, -side, Q, 0);
        first_calls();
        fluxinit = 1;
        timeisurfaceflows = c.timeseries;
        ntimei = 1;
        timeitime[0] = 0.0;
        timeiflow[0][1] = Q;
        timeiflow[0][2] = Q;
        const int cell = c.type == 1 ? xnumber : 2;
        const int ghost = c.type == 1 ? xnumber + 1 : 1;
        const int face = c.type == 1 ? xnumber : 1;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[cell][j][k] = profile(k);
            }
        }
        const double before = xvel[ghost][3][4];
        sbound();
        const std::string name = "type " + std::to_string(c.type) + " update " +
                                 std::to_string(c.update) + " series " +
                                 std::to_string(c.timeseries);
        if (c.ownprofile) {
            EXPECT_NEAR(iface_flux(face, ghost), Q, 1e-12) << name;
            EXPECT_NEAR(xvel[ghost][3][4] / xvel[ghost][3][2], profile(4) / profile(2), 1e-12)
                << name;
            continue;
        }
        if (!c.corrected) {
            EXPECT_EQ(xvel[ghost][3][4], before) << name;
            continue;
        }
        EXPECT_NEAR(iface_flux(face, ghost), Q, 1e-12) << name;
        // Shape of the mean of the old ghost (uniform Q / A = 1 m/s) and the cell.
        const double shape = (1.0 + profile(4)) / (1.0 + profile(2));
        EXPECT_NEAR(xvel[ghost][3][4] / xvel[ghost][3][2], shape, 1e-12) << name;
    }
}

// The discharge of a time series: linear between the rows that enclose the simulated time, the
// last row held after the end of the series and the first row before its start (not the line
// of the first two rows extended, which can turn a discharge round).
TEST(OutflowCorrection, DischargeTimeSeries) {
    struct Case {
        double time;
        double discharge;
    };
    for (const Case c : {Case{5.0, 2.0}, Case{10.0, 3.0}, Case{15.0, 4.0}, Case{20.0, 5.0},
                         Case{35.0, 5.0}, Case{-10.0, 1.0}}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.parameters = [] { timestep = 1.0; };
        ASSERT_TRUE(start_channel(channel));
        IONo = 2;
        IO[1] = end_surface(0, 1, 2.0, 0);
        IO[2] = end_surface(1, -1, 2.0, 0);
        first_calls();
        fluxinit = 1;
        timeisurfaceflows = 1;
        ntimei = 3;
        const double times[] = {0.0, 10.0, 20.0};
        const double flows[] = {1.0, 3.0, 5.0};
        for (int r = 0; r < 3; r++) {
            timeitime[r] = times[r];
            timeiflow[r][1] = timeiflow[r][2] = flows[r];
        }
        simtime = c.time;
        sbound();
        EXPECT_NEAR(iface_flux(xnumber, xnumber + 1), c.discharge, 1e-12) << c.time;
        EXPECT_NEAR(iface_flux(1, 1), c.discharge, 1e-12) << c.time;
    }
}

// A surface whose faces all flow against it starts again from its uniform velocity instead of
// being zeroed or scaled by 1 / 1e-20: an outflow with backflow at the outlet, and an inflow
// through the water surface whose ghosts lie in the surface.
TEST(OutflowCorrection, SurfaceFlowingAgainstItself) {
    {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        IONo = 2;
        IO[1] = end_surface(0, 1, 2.0, 0);
        IO[2] = end_surface(1, -1, 2.0, 1);
        first_calls();
        fluxinit = 1;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[xnumber][j][k] = -0.5;
                xvel[xnumber + 1][j][k] = -0.5;
            }
        }
        sbound();
        EXPECT_NEAR(iface_flux(xnumber, xnumber + 1), 2.0, 1e-12);
        EXPECT_NEAR(xvel[xnumber + 1][3][3], 1.0, ROUNDOFF);
    }
    {
        ProjectDir project;
        ASSERT_TRUE(start_channel(skewed_channel()));
        IONo = 2;
        IO[1] = end_surface(0, -3, 1.0, 2);
        IO[2] = end_surface(1, -1, 1.0, 0);
        first_calls();
        fluxinit = 1;
        sbound();
        EXPECT_NEAR(surface_flux(), -1.0, 1e-12); // 1 m3/s down into the grid
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_TRUE(std::isfinite(zvel[i][j][znumber + 1]));
            }
        }
    }
}

// A closed conduit with an opening in its roof (W 4 removes the roof wall there): the open
// columns take the surface ghost, and an outflow surface of G 7 in the opening its velocity.
TEST(OutflowCorrection, OpeningInAConduitRoof) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.parameters = [] { koordinaformat = 0; };
    ASSERT_TRUE(start_channel(channel));
    MWallNo = 1;
    MWall[1] = MWallRecord{3, 0, znumber, 3, 4, 3, 3};
    IONo = 2;
    IO[1] = end_surface(0, 1, 1.0, 0);
    IO[2] = end_surface(1, -3, 1.0, 0);
    IO[2].a1 = 3;
    IO[2].a2 = 4;
    IO[2].b1 = IO[2].b2 = 3;
    first_calls();
    fluxinit = 1;
    EXPECT_EQ(wallflagk[3][3][znumber], 0);
    EXPECT_EQ(wallflagk[5][3][znumber], -1);
    sbound();
    const double area = areak[3][3][znumber] + areak[4][3][znumber];
    EXPECT_NEAR(zvel[3][3][znumber + 1], 1.0 / area, ROUNDOFF);
    EXPECT_NEAR(zvel[4][3][znumber + 1], 1.0 / area, ROUNDOFF);
    EXPECT_EQ(zvel[5][3][znumber + 1], 0.0);
}

// Depth-averaged twin: the downstream ghosts take the last cross-section where water leaves and
// nothing where it would enter, scaled to the inflow (logged whatever the F 1 letter); a G 7
// outflow is scaled to its discharge.
TEST(OutflowCorrection, DepthAveragedTwin) {
    {
        ProjectDir project;
        set_up(straight_channel());
        for (int j = 2; j <= ynumber; j++) {
            xvel[1][j][0] = 1.0;
            xvel[xnumber][j][0] = j == 3 ? -0.4 : 2.0;
            kinen[xnumber][j][0] = 0.005;
        }
        sbound2d();
        EXPECT_EQ(xvel[xnumber + 1][3][0], 0.0);
        EXPECT_EQ(kinen[xnumber + 1][2][0], 0.005);
        double inflow = 0.0;
        double outflow = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            inflow += normi[1][j][0] * xvel[1][j][0] * areai[1][j][0];
            outflow += normi[xnumber][j][0] * xvel[xnumber + 1][j][0] * areai[xnumber][j][0];
        }
        EXPECT_NEAR(outflow, inflow, 1e-12);
        EXPECT_NE(read_file("boogie").find("FluxUt:3.000000 FluxInn:2.000000 \n"),
                  std::string::npos)
            << read_file("boogie");
    }
    {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        IONo = 2;
        IO[1] = end_surface(0, 1, 2.0, 0);
        IO[2] = end_surface(1, -1, 3.0, 1);
        F174a = 1; // the discharges differ on purpose
        first_calls();
        fluxinit = 1;
        for (int j = 2; j <= ynumber; j++) {
            xvel[xnumber][j][0] = 0.2 * j;
        }
        sbound2d();
        double outflow = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            outflow += normi[xnumber][j][0] * xvel[xnumber + 1][j][0] * areai[xnumber][j][0];
        }
        EXPECT_NEAR(outflow, 3.0, 1e-12);

        // Water entering through every face of the outflow: its discharge leaves again as a
        // uniform velocity along the face normal, not zeroed nor scaled by 1 / 1e-20.
        for (int j = 2; j <= ynumber; j++) {
            xvel[xnumber][j][0] = -0.3;
        }
        sbound2d();
        outflow = 0.0;
        double area = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            outflow += normi[xnumber][j][0] * xvel[xnumber + 1][j][0] * areai[xnumber][j][0];
            area += areai[xnumber][j][0];
        }
        EXPECT_NEAR(outflow, 3.0, 1e-12);
        EXPECT_NEAR(xvel[xnumber + 1][3][0], 3.0 / area, ROUNDOFF);
    }
}

namespace {

struct RatingCase {
    const char* name;
    bool g7;            // the downstream end is a G 7 outflow surface (update 0)
    double step;        // F 33, s (0: a steady run)
    double outletdepth; // m, the depth the outlet stands at when the outflow is corrected
    double heldlevel;   // m, the outlet level timei gives (-1: none)
    double seriesflow;  // m3/s, the outflow timei gives (0: none)
    bool rated;
};

} // namespace

// A transient run whose level moves by continuity (F 36 1) in a wide channel (20 m, 1 m deep,
// 20 m3/s): once its first step has taken the rating of the outflow end, the end passes what
// normal flow passes at the depth the outlet stands at. By Manning-Strickler, Q = M b h R^(2/3)
// S^(1/2), and in a wide channel R = h (here within 10 %, the banks): at the slope and the
// roughness of the start the discharge grows with h^(5/3), 20 (h / 1 m)^(5/3) m3/s, whether the
// last cross-section's velocities would pass more or less (1.6 times the start's). The default
// outflow and a G 7 outflow record alike, and a reach whose outlet has fallen as well as risen.
// Where timei holds the outlet level or gives the outflow, or the run is steady, the rating
// does not act: the ghosts keep what the outflow correction gave them before.
TEST(OutflowCorrection, RatedOutletPassesNormalFlowAtItsDepth) {
    const RatingCase cases[] = {
        {"default outflow, outlet risen by 0.3 m", false, 1.0, 1.3, -1.0, 0.0, true},
        {"default outflow, outlet fallen by 0.2 m", false, 1.0, 0.8, -1.0, 0.0, true},
        {"G 7 outflow record, outlet risen by 0.3 m", true, 1.0, 1.3, -1.0, 0.0, true},
        {"default outflow, timei holds the outlet level", false, 1.0, 1.3, 1.3, 0.0, false},
        {"default outflow, timei gives the outflow", false, 1.0, 1.3, -1.0, 26.0, false},
        {"steady run", false, 0.0, 1.3, -1.0, 0.0, false},
    };
    constexpr double WIDTH = 20.0;  // m
    constexpr double INFLOW = 20.0; // m3/s, 1 m/s over 20 m x 1 m
    constexpr double SPEEDUP = 1.6; // the last cross-section's velocity, in the start's
    for (const RatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.width = WIDTH;
        channel.parameters = [&c] {
            timestep = c.step;
            surfacemode = 1;
        };
        ASSERT_TRUE(start_channel(channel));
        if (c.g7) {
            IONo = 2;
            IO[1] = end_surface(0, 1, INFLOW, 0);
            IO[2] = end_surface(1, -1, INFLOW, 0);
        }
        first_calls();
        fluxinit = 1;
        // One row of timei, held for every time.
        double time = 0.0;
        double flows[] = {INFLOW, c.seriesflow, 0.0};
        double* flowrow = flows;
        double inletlevel = -1.0;
        double outletlevel = c.heldlevel;
        ntimei = 1;
        timeitime = &time;
        timeiflow = &flowrow;
        timeilevel1 = &inletlevel;
        timeilevel2 = &outletlevel;
        ASSERT_NEAR(iface_flux(1, 1), INFLOW, 1e-9);
        // The first step of the run takes the rating through the start's inflow and outlet.
        outflow_rating_start3d(false);
        // The outlet grid line stands at its new depth, its levels in proportion.
        const int X = xnumber;
        for (int j = 1; j <= ynumber; j++) {
            const double bed = zc[X][j][1];
            const double depth = zc[X][j][znumber] - bed;
            for (int k = 1; k <= znumber; k++) {
                zc[X][j][k] = bed + (zc[X][j][k] - bed) * c.outletdepth / depth;
            }
        }
        metric();
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[X][j][k] = SPEEDUP * START_VELOCITY;
                xvel[X + 1][j][k] = SPEEDUP * START_VELOCITY;
            }
        }
        simtime = 5.0;
        sbound();
        const double outflow = iface_flux(X, X + 1); // m3/s
        const double normalflow = INFLOW * std::pow(c.outletdepth, 5.0 / 3.0);
        if (c.rated) {
            EXPECT_NEAR(outflow, normalflow, 1e-9 * normalflow);
        } else {
            // Without the rating the end passes what the ghosts were given: the last
            // cross-section's velocity over the outlet face, whatever its depth.
            EXPECT_NEAR(outflow, SPEEDUP * START_VELOCITY * WIDTH * c.outletdepth, 1e-9);
        }
        ntimei = 0;
        timeitime = nullptr;
        timeiflow = nullptr;
        timeilevel1 = timeilevel2 = nullptr;
    }
}

namespace {

struct BankOutflowCase {
    const char* name;
    FlowDims dims; // the three-dimensional flow (sbound) or the depth-averaged one (sbound2d)
    int side;      // of the bank outflow record: 2 (grid line 1) or -2 (grid line ynumber)
    int update;    // of the bank outflow record
    double step;   // F 33, s (0: a steady run)
    double depth;  // m, the depth the reach stands at when the outflow is corrected
    bool rated;    // the bank outflow follows its rating
};

// Volume flux (m3/s) that the ghosts beside a bank record pass out of the grid through its
// faces: the cells of its column range, or the depth-averaged slot k = 0.
double bank_outflow(const InOutSurface& surface, FlowDims dims = FlowDims::ThreeD) {
    const int face = surface.side == 2 ? 1 : ynumber;
    const int ghost = surface.side == 2 ? 1 : ynumber + 1;
    const double outward = surface.side == 2 ? -1.0 : 1.0;
    const bool averaged = dims == FlowDims::DepthAveraged;
    double flux = 0.0;
    for (int i = surface.a1; i <= surface.a2; i++) {
        for (int k = averaged ? 0 : surface.b1; k <= (averaged ? 0 : surface.b2); k++) {
            flux +=
                outward *
                (normj[i][face][0] * xvel[i][ghost][k] + normj[i][face][1] * yvel[i][ghost][k]) *
                areaj[i][face][k];
        }
    }
    return flux;
}

// Volume flux (m3/s) of the depth-averaged ghosts of the downstream end through its faces.
double end_outflow2d() {
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        flux += (normi[xnumber][j][0] * xvel[xnumber + 1][j][0] +
                 normi[xnumber][j][1] * yvel[xnumber + 1][j][0]) *
                areai[xnumber][j][0];
    }
    return flux;
}

// The depth-averaged flow of the start: the inflow spread uniformly over the upstream end, the
// reach carrying it downstream, and the cells beside the bank record turning towards its faces.
void lay_depth_averaged_start(double inflow, const InOutSurface& bank) {
    double area = 0.0; // m2, of the upstream end
    for (int j = 2; j <= ynumber; j++) {
        area += areai[1][j][0];
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            xvel[i][j][0] = inflow / area;
            yvel[i][j][0] = 0.0;
        }
    }
    const int cell = bank.side == 2 ? 2 : ynumber;
    for (int i = bank.a1; i <= bank.a2; i++) {
        yvel[i][cell][0] = bank.side == 2 ? -0.1 : 0.1;
    }
}

} // namespace

// A transient run whose level moves by continuity in a channel 20 m wide and 1 m deep, 20 m3/s
// entering at the upstream end and leaving by two G 7 records: 4 m3/s through a bank over three
// cross-sections (a branch) and 16 through the downstream end. A flood raises the water beside
// the bank as much as at the outlet, and the branch, as the outlet does, passes what normal flow
// passes through its own faces at the depth they stand at: 4 (h / 1 m)^(5/3) m3/s, and the
// end 16 (h / 1 m)^(5/3), the discharge it passed at the start (the inflow less the branch's, not
// the inflow of the upstream end). Held at the discharge of its record, the branch would send the
// whole rise of a flood on to the downstream end. A steady run keeps the record's discharge.
// The depth-averaged flow rates the same records through the depth-averaged area of the faces.
// An outflow through the bed follows no rating of the depth, and the run says so before its
// first step.
TEST(OutflowCorrection, BankOutflowFollowsTheRatingOfItsFaces) {
    const BankOutflowCase cases[] = {
        {"branch on grid line 1, water risen by 0.3 m", FlowDims::ThreeD, 2, 0, 1.0, 1.3, true},
        {"branch on grid line ynumber, corrected, water fallen by 0.2 m", FlowDims::ThreeD, -2, 1,
         1.0, 0.8, true},
        {"branch on grid line 1, corrected, steady run", FlowDims::ThreeD, 2, 1, 0.0, 1.3, false},
        {"depth-averaged, branch on grid line 1, water risen by 0.3 m", FlowDims::DepthAveraged, 2,
         0, 1.0, 1.3, true},
        {"depth-averaged, branch on grid line ynumber, corrected, water fallen by 0.2 m",
         FlowDims::DepthAveraged, -2, 1, 1.0, 0.8, true},
        {"depth-averaged, branch on grid line 1, corrected, steady run", FlowDims::DepthAveraged, 2,
         1, 0.0, 1.3, false},
    };
    constexpr double INFLOW = 20.0; // m3/s
    constexpr double BRANCH = 4.0;  // m3/s
    for (const BankOutflowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.width = 20.0;
        channel.parameters = [&c] {
            timestep = c.step;
            surfacemode = 1;
        };
        ASSERT_TRUE(start_channel(channel));
        IONo = 3;
        IO[1] = end_surface(0, 1, INFLOW, 0);
        IO[2] = end_surface(1, -1, INFLOW - BRANCH, 0);
        IO[3] = end_surface(1, c.side, BRANCH, c.update);
        IO[3].a1 = 3;
        IO[3].a2 = 5;
        first_calls();
        fluxinit = 1;
        const bool averaged = c.dims == FlowDims::DepthAveraged;
        if (averaged) {
            lay_depth_averaged_start(INFLOW, IO[3]);
            lay_surface_velocity(IO[3], BRANCH, FlowDims::DepthAveraged);
            ASSERT_NEAR(bank_outflow(IO[3], c.dims), BRANCH, 1e-9);
            outflow_rating_start2d(false);
        } else {
            ASSERT_NEAR(bank_outflow(IO[3]), BRANCH, 1e-9);
            outflow_rating_start3d(false);
        }
        // The whole reach stands at its new depth, its levels in proportion.
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double bed = zc[i][j][1];
                const double depth = zc[i][j][znumber] - bed;
                for (int k = 1; k <= znumber; k++) {
                    zc[i][j][k] = bed + (zc[i][j][k] - bed) * c.depth / depth;
                }
            }
        }
        metric();
        simtime = 5.0;
        if (averaged) {
            sbound2d();
        } else {
            sbound();
        }
        const double scale = c.rated ? std::pow(c.depth, 5.0 / 3.0) : 1.0;
        EXPECT_NEAR(bank_outflow(IO[3], c.dims), BRANCH * scale, 1e-9);
        if (c.rated) {
            const double end = averaged ? end_outflow2d() : iface_flux(xnumber, xnumber + 1);
            EXPECT_NEAR(end, (INFLOW - BRANCH) * scale, 1e-9);
        }
    }
}

namespace {

struct SharesCase {
    const char* name;
    FlowDims dims;      // the three-dimensional flow (sbound) or the depth-averaged one (sbound2d)
    bool computedstart; // the run continues a computed flow (else it starts from a laid one)
    double depth;       // m, the depth the reach stands at when the outflow is corrected
};

// Discharge (m3/s) the ghosts of the downstream end pass through the faces of column j.
double outlet_column(int j, FlowDims dims) {
    const bool averaged = dims == FlowDims::DepthAveraged;
    double flux = 0.0;
    for (int k = averaged ? 0 : 2; k <= (averaged ? 0 : znumber); k++) {
        flux += (normi[xnumber][j][0] * xvel[xnumber + 1][j][k] +
                 normi[xnumber][j][1] * yvel[xnumber + 1][j][k]) *
                areai[xnumber][j][k];
    }
    return flux;
}

} // namespace

// The rated outflow end of a transient run in a channel 20 m wide and 1 m deep, 20 m3/s: the
// ghosts of the start pass more through the columns towards the left bank (in proportion to
// j), while the cells beside the end carry the same velocity across the section. A run that
// continues a computed flow keeps the shares its outlet passed at the start, column by column,
// at the start's depth and when a flood has raised the reach by 0.3 m (the rating's
// 20 (h / 1 m)^(5/3) m3/s shared as at the start); a run that starts from a laid flow has no
// shares to keep, and its ghosts move towards the cells' uniform profile. So in both flows.
TEST(OutflowCorrection, RatedOutletOfAContinuedFlowKeepsItsShares) {
    const SharesCase cases[] = {
        {"continued, depth of the start", FlowDims::ThreeD, true, 1.0},
        {"continued, raised by 0.3 m", FlowDims::ThreeD, true, 1.3},
        {"laid start", FlowDims::ThreeD, false, 1.0},
        {"depth-averaged, continued, depth of the start", FlowDims::DepthAveraged, true, 1.0},
        {"depth-averaged, continued, raised by 0.3 m", FlowDims::DepthAveraged, true, 1.3},
        {"depth-averaged, laid start", FlowDims::DepthAveraged, false, 1.0},
    };
    constexpr double INFLOW = 20.0; // m3/s
    for (const SharesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.width = 20.0;
        channel.parameters = [] {
            timestep = 1.0;
            surfacemode = 1;
        };
        ASSERT_TRUE(start_channel(channel));
        IONo = 2;
        IO[1] = end_surface(0, 1, INFLOW, 0);
        IO[2] = end_surface(1, -1, INFLOW, 0);
        first_calls();
        fluxinit = 1;
        const bool averaged = c.dims == FlowDims::DepthAveraged;
        const int kfirst = averaged ? 0 : 2;
        const int klast = averaged ? 0 : znumber;
        const int X = xnumber;
        // The cells carry one velocity across the section; the ghosts of the start a velocity
        // growing with j, scaled to pass the inflow.
        double area = 0.0; // m2
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                area += areai[1][j][k];
            }
        }
        for (int i = 1; i <= X + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = kfirst; k <= klast; k++) {
                    xvel[i][j][k] = INFLOW / area;
                    yvel[i][j][k] = 0.0;
                }
            }
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                xvel[X + 1][j][k] = j;
            }
        }
        double carried = 0.0; // m3/s
        for (int j = 2; j <= ynumber; j++) {
            carried += outlet_column(j, c.dims);
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                xvel[X + 1][j][k] *= INFLOW / carried;
            }
        }
        std::vector<double> start(ynumber + 1, 0.0); // m3/s of every column
        for (int j = 2; j <= ynumber; j++) {
            start[j] = outlet_column(j, c.dims);
        }
        if (averaged) {
            outflow_rating_start2d(c.computedstart);
        } else {
            outflow_rating_start3d(c.computedstart);
        }
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double bed = zc[i][j][1];
                const double depth = zc[i][j][znumber] - bed;
                for (int k = 1; k <= znumber; k++) {
                    zc[i][j][k] = bed + (zc[i][j][k] - bed) * c.depth / depth;
                }
            }
        }
        metric();
        simtime = 5.0;
        // A few corrections, as the inner iterations of a step make them.
        for (int n = 0; n < 3; n++) {
            if (averaged) {
                sbound2d();
            } else {
                sbound();
            }
        }
        const double scale = std::pow(c.depth, 5.0 / 3.0);
        double outflow = 0.0; // m3/s
        for (int j = 2; j <= ynumber; j++) {
            outflow += outlet_column(j, c.dims);
        }
        EXPECT_NEAR(outflow, INFLOW * scale, 1e-9);
        for (int j = 2; j <= ynumber; j++) {
            if (c.computedstart) {
                EXPECT_NEAR(outlet_column(j, c.dims), start[j] * scale, 1e-9) << "column " << j;
            }
        }
        if (!c.computedstart) {
            // The column nearest the left bank passed the most at the start; towards the
            // cells' uniform profile it passes less.
            EXPECT_LT(outlet_column(ynumber, c.dims), start[ynumber] - 0.05 * INFLOW);
        }
    }
}

// An outflow through the bed has faces whose area the depth does not change: a transient run
// whose level moves says before its first step that it keeps its discharge, and how to give it
// one in time.
TEST(OutflowCorrection, BedOutflowOfAMovingLevelIsNamed) {
    ProjectDir project;
    Channel channel = straight_channel();
    channel.parameters = [] {
        timestep = 1.0;
        surfacemode = 1;
    };
    ASSERT_TRUE(start_channel(channel));
    IONo = 3;
    IO[1] = end_surface(0, 1, 2.0, 0);
    IO[2] = end_surface(1, -1, 1.5, 0);
    IO[3] = end_surface(1, 3, 0.5, 1);
    IO[3].line = 7;
    first_calls();
    fluxinit = 1;
    testing::internal::CaptureStderr();
    outflow_rating_start3d(false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("G 7 (control, line 7): the outflow of 0.5 m3/s through the bed (side 3) "
                        "keeps its discharge"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("D rows of timei"), std::string::npos) << said;
}
