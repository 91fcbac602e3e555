// Inflow and outflow surfaces of the boundary set-up: the default inflow scaled to the W 1
// discharge, the G 7 surfaces with their velocities, turbulence and balance test, the surfaces
// on block joints, and the residual scales NormResidual.
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfaces.h"
#include "support/fixture.h"
#include "support/project.h"

#include "boundary_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace boundarytest;

namespace {

constexpr double RHO = 1000.0;

// A surface over a whole side of the grid.
InOutSurface whole_side(int type, int side, double Q, int paralell = 0, double ex = 0.0,
                        double ey = 0.0, double ez = 0.0) {
    InOutSurface surface{};
    surface.type = type;
    surface.side = side;
    surface.a1 = 2;
    surface.b1 = 2;
    switch (std::abs(side)) {
    case 1:
        surface.a2 = ynumber;
        surface.b2 = znumber;
        break;
    case 2:
        surface.a2 = xnumber;
        surface.b2 = znumber;
        break;
    default:
        surface.a2 = xnumber;
        surface.b2 = ynumber;
        break;
    }
    surface.paralell = paralell;
    surface.update = 0;
    surface.Q = Q;
    surface.ex = ex;
    surface.ey = ey;
    surface.ez = ez;
    return surface;
}

void set_surfaces(std::initializer_list<InOutSurface> surfaces) {
    IONo = 0;
    for (const InOutSurface& surface : surfaces) {
        IO[++IONo] = surface;
    }
}

// Signed volume flux (m3/s, towards the higher index) of the ghost velocities of a surface.
struct SurfaceFlow {
    double flux = 0.0;
    double area = 0.0;
};
SurfaceFlow ghost_flow(const InOutSurface& s) {
    SurfaceFlow flow;
    for (int a = s.a1; a <= s.a2; a++) {
        for (int b = s.b1; b <= s.b2; b++) {
            double area = 0.0;
            double n[3] = {0.0, 0.0, 0.0};
            int gi = 0, gj = 0, gk = 0;
            switch (s.side) {
            case 1:
            case -1: {
                const int i = s.side == 1 ? 1 : xnumber;
                area = areai[i][a][b];
                n[0] = normi[i][a][0];
                n[1] = normi[i][a][1];
                gi = s.side == 1 ? 1 : xnumber + 1;
                gj = a;
                gk = b;
                break;
            }
            case 2:
            case -2: {
                const int j = s.side == 2 ? 1 : ynumber;
                area = areaj[a][j][b];
                n[0] = normj[a][j][0];
                n[1] = normj[a][j][1];
                gi = a;
                gj = s.side == 2 ? 1 : ynumber + 1;
                gk = b;
                break;
            }
            default: {
                const int k = s.side == 3 ? 1 : znumber;
                area = areak[a][b][k];
                for (int c = 0; c < 3; c++) {
                    n[c] = normk[a][b][k][c];
                }
                gi = a;
                gj = b;
                gk = s.side == 3 ? 1 : znumber + 1;
                break;
            }
            }
            flow.flux += area * (n[0] * xvel[gi][gj][gk] + n[1] * yvel[gi][gj][gk] +
                                 n[2] * zvel[gi][gj][gk]);
            flow.area += area;
        }
    }
    return flow;
}

} // namespace

// The balance of the G 7 discharges: equal totals pass, unequal ones end the run unless F 36 is 1
// or F 174 turns the test off; a single record is refused with its own line; surfaces that let
// nothing out give no residual scale.
TEST(InflowOutflowDeathTest, BalanceOfTheSurfaces) {
    struct Case {
        const char* name;
        double in;  // discharge of the inflow record (m3/s); negative: no inflow record
        double out; // discharge of the outflow record; negative: no outflow record
        int surface;
        int f174;
        int code; // exit code, -1000 when the set-up passes
        const char* lines;
    };
    const Case cases[] = {
        {"equal", 10.0, 10.0, 0, 0, -1000, ""},
        {"unequal", 10.0, 9.9, 0, 0, 1,
         "Error in continuity, IO\nFluxUt = 10000.000000, FluxTot = 9900.000000\n"},
        {"unequal, F 174", 10.0, 9.9, 0, 1, -1000, ""},
        {"unequal, F 36 = 1", 10.0, 9.9, 1, 0, -1000, ""},
        {"single outflow, F 36 = 1", -1.0, 10.0, 1, 0, -1000, ""},
        {"single outflow", -1.0, 10.0, 0, 0, 1,
         "FluxUt = 0.000000, FluxTot = 10000.000000\nYou must always have at least two G 7 data "
         "sets in the control file when using G 7 data sets\n"},
        {"single inflow, F 36 = 1", 10.0, -1.0, 1, 0, 1, "Input error for G 7 in control\n"},
        {"nothing flows", 0.0, 0.0, 0, 0, 1, "Input error for G 7 in control\n"},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        IONo = 0;
        if (c.in >= 0.0) {
            IO[++IONo] = whole_side(0, 1, c.in);
        }
        if (c.out >= 0.0) {
            IO[++IONo] = whole_side(1, -1, c.out);
        }
        surfacemode = c.surface;
        F174a = c.f174;
        if (c.code == -1000) {
            first_calls();
            for (int e = 1; e <= 7; e++) {
                EXPECT_TRUE(std::isfinite(NormResidual[e]) && NormResidual[e] > 0.0) << c.name;
            }
            continue;
        }
        EXPECT_EXIT(first_calls(), ::testing::ExitedWithCode(c.code), "") << c.name;
        EXPECT_NE(read_file("boogie").find(c.lines), std::string::npos) << c.name << "\n"
                                                                        << read_file("boogie");
    }
}

// Water let out off the downstream end (a bank, the bed, the surface) beyond what enters the
// reach would have to come in through the downstream end, against its type: refused before the
// flow with the control line of the outflow that exceeds, its discharge and the inflow. The
// inflow is that of the G 7 inflow records, or with I rows of timei each row's inflow (which
// replaces the upstream end's record) with the inflow records off the two ends; an outflow
// equal to the inflow (a closed outlet) passes.
TEST(InflowOutflowDeathTest, SideOutflowBeyondTheInflow) {
    struct Case {
        const char* name;
        std::vector<InOutSurface> surfaces; // lines 11, 12, ... of control
        std::vector<double> rows;           // inflow of the I rows at 0, 100, ... s; none: steady
        const char* refusal;                // "": passes
    };
    auto bank = [](int type, int side, double Q) {
        InOutSurface surface = whole_side(type, side, Q);
        surface.a1 = 3;
        surface.a2 = 4;
        return surface;
    };
    ProjectDir project;
    Channel channel = straight_channel();
    channel.parameters = [] { timestep = 1.0; }; // the tables of timei are laid out
    ASSERT_TRUE(start_channel(channel));
    const Case cases[] = {
        {"exceeds the inflow record",
         {whole_side(0, 1, 1.5), bank(1, 2, 2.0), whole_side(1, -1, 0.5)},
         {},
         "Error in G 7 (control, line 12): the outflow surface on side 2 lets 2 m3/s out, more "
         "than the 1.5 m3/s that enter the reach through the G 7 inflow surfaces; the downstream "
         "end would take the rest in, against its type\n"},
        {"a bank inflow makes up for it",
         {whole_side(0, 1, 1.5), bank(0, -2, 1.0), bank(1, 2, 2.0), whole_side(1, -1, 0.5)},
         {},
         ""},
        {"all of the inflow leaves through the bed",
         {whole_side(0, 1, 2.0), bank(1, 3, 2.0), whole_side(1, -1, 0.0)},
         {},
         ""},
        {"two outflows together",
         {whole_side(0, 1, 1.5), bank(1, 2, 1.0), bank(1, -2, 1.0), whole_side(1, -1, 0.5)},
         {},
         "(control, line 13): the outflow surface on side -2 lets 1 m3/s out (with the outflow "
         "surfaces before it, 2 m3/s), more than the 1.5 m3/s"},
        {"a row's inflow falls below it",
         {whole_side(0, 1, 3.0), bank(1, 2, 2.0), whole_side(1, -1, 1.0)},
         {3.0, 1.5},
         "(control, line 12): the outflow surface on side 2 lets 2 m3/s out, more than the 1.5 "
         "m3/s that enter the reach through the inflow 1.5 m3/s of timei at 100 s"},
        {"every row's inflow carries it",
         {whole_side(0, 1, 3.0), bank(1, 2, 2.0), whole_side(1, -1, 1.0)},
         {3.0, 2.5},
         ""},
    };
    for (const Case& c : cases) {
        IONo = 0;
        for (const InOutSurface& surface : c.surfaces) {
            IO[++IONo] = surface;
            IO[IONo].line = 10 + IONo;
        }
        timestep = c.rows.empty() ? 0.0 : 1.0;
        ntimei = static_cast<int>(c.rows.size());
        timeisurfaceflows = 0;
        for (int row = 0; row < ntimei; row++) {
            timeitime[row] = 100.0 * row;
            timeiflow[row][0] = c.rows[row];
        }
        if (*c.refusal == '\0') {
            refuse_outflows_beyond_inflow();
            continue;
        }
        EXPECT_EXIT(refuse_outflows_beyond_inflow(),
                    ::testing::ExitedWithCode(shell_status(ExitStatus::input)), "")
            << c.name;
        EXPECT_NE(read_file("boogie").find(c.refusal), std::string::npos) << c.name << "\n"
                                                                          << read_file("boogie");
    }
}

// A pair of surfaces, 10 m3/s in at the upstream end and out at the downstream end of a 2 m2
// cross-section: both ghosts carry V = Q / A = 5 m/s with k = 0.0025 V^2 and
// eps = 0.8 k^1.5 / sqrt(A); the scales are the momentum flux rho Q V, the mass flux rho Q and
// rho Q times k and epsilon. A later call keeps them.
TEST(InflowOutflow, PairOfSurfacesAndTheirScales) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    const double Q = 10.0;
    const double A = 2.0;
    const double V = Q / A;
    set_surfaces({whole_side(0, 1, Q), whole_side(1, -1, Q)});
    first_calls();
    const double kin = 0.0025 * V * V;
    const double epsin = 0.8 * std::pow(kin, 1.5) / std::sqrt(A);
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            for (int i : {1, xnumber + 1}) {
                EXPECT_NEAR(xvel[i][j][k], V, ROUNDOFF);
                EXPECT_NEAR(yvel[i][j][k], 0.0, ROUNDOFF);
                EXPECT_NEAR(kinen[i][j][k], kin, ROUNDOFF);
                EXPECT_NEAR(epsilon[i][j][k], epsin, ROUNDOFF);
            }
        }
    }
    // The mean velocity behind the scales is rho Q V / (rho Q + 1e-5): relative 1e-9 off V.
    const double rel = 1e-8;
    for (int e = 1; e <= 3; e++) {
        EXPECT_NEAR(NormResidual[e], RHO * Q * V, rel * RHO * Q * V);
    }
    EXPECT_NEAR(NormResidual[4], RHO * Q, rel * RHO * Q);
    EXPECT_NEAR(NormResidual[5], RHO * Q * kin, rel * RHO * Q * kin);
    EXPECT_NEAR(NormResidual[6], RHO * Q * epsin, rel * RHO * Q * epsin);
    EXPECT_NEAR(NormResidual[7], 20.0 * RHO * Q, rel * RHO * Q);
    EXPECT_EQ(NormResidual[0], 0.0);
    const std::string log = read_file("boogie");
    EXPECT_EQ(count_of(log, "IONo = 2\n"), 2);
    EXPECT_EQ(count_of(log, "ImpTot = 50000.000000, FluxTot = 10000.000000, aK = 0.062500"), 2)
        << log;
    EXPECT_EQ(count_of(log, "NormResidual(0) = 0.000000\n"), 2);
    EXPECT_EQ(count_of(log, "NormResidual(6) = "), 2);
    EXPECT_EQ(count_of(log, "NormResidual(7)"), 0);

    fluxinit = 1;
    xvel[1][3][3] = 0.0;
    sinit();
    EXPECT_NEAR(NormResidual[4], RHO * Q, rel * RHO * Q);
    EXPECT_EQ(xvel[1][3][3], 0.0);
    EXPECT_EQ(count_of(read_file("boogie"), "NormResidual(0)"), 2);
}

// The residual of each turbulence variable is measured against the flux of that variable which
// the inflow carries, in the variables the model transports: k and epsilon, k and omega =
// epsilon / (c_mu k) for the k-omega models, the eddy viscosity c_mu k^2 / epsilon for the
// one-equation model (its second variable is not solved). The k and epsilon behind them are
// those of the 5 m/s through 2 m2 above. A scale in the wrong variable moves the convergence
// test of F 211 by the ratio of the two: omega measured against epsilon's scale (8.8e-3 m2/s3
// against 1.57 1/s here, 4e3 times apart on a river) stands orders of magnitude above F 211 in
// a field that has long settled.
TEST(InflowOutflow, EachModelsScalesAreTheFluxesItsInflowCarries) {
    const double Q = 10.0;
    const double A = 2.0;
    const double V = Q / A;
    const double kin = 0.0025 * V * V;
    const double epsin = 0.8 * std::pow(kin, 1.5) / std::sqrt(A);
    constexpr double CMU = 0.09; // F 286 default
    struct Model {
        int number;
        double first;  // k, or the eddy viscosity of the one-equation model
        double second; // epsilon or omega; 0 where the model solves no second equation
    };
    const Model models[] = {{0, kin, epsin},
                            {1, kin, epsin},
                            {14, CMU * kin * kin / epsin, 0.0},
                            {15, kin, epsin / (CMU * kin)},
                            {16, kin, epsin / (CMU * kin)}};
    for (const Model& m : models) {
        SCOPED_TRACE(m.number);
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        TurbulenceModel = m.number;
        set_cmu(CMU);
        set_surfaces({whole_side(0, 1, Q), whole_side(1, -1, Q)});
        first_calls();
        const double rel = 1e-8; // the mean velocity behind the scales, rho Q V / (rho Q + 1e-5)
        // The inflow ghosts carry the model's variables...
        EXPECT_NEAR(kinen[1][2][2], m.first, rel * m.first);
        // ...and each residual is measured against the flux of its own variable.
        EXPECT_NEAR(NormResidual[EQ_KINEN], RHO * Q * m.first, rel * RHO * Q * m.first);
        if (m.second > 0.0) {
            EXPECT_NEAR(epsilon[1][2][2], m.second, rel * m.second);
            EXPECT_NEAR(NormResidual[EQ_EPSILON], RHO * Q * m.second, rel * RHO * Q * m.second);
        }
    }
}

// The velocity of every side and type points so that an inflow enters and an outflow leaves,
// and carries the discharge through the surface; the direction follows paralell.
TEST(InflowOutflow, DirectionsPerSideAndParalell) {
    struct Case {
        int type;
        int side;
        int paralell;
        double skew;
    };
    std::vector<Case> cases;
    for (int side : {1, -1, 2, -2, 3, -3}) {
        for (int type : {0, 1}) {
            cases.push_back({type, side, 0, 0.0});
            cases.push_back({type, side, 0, 0.5});
        }
    }
    for (int side : {1, -1, 2, -2}) {
        cases.push_back({0, side, 1, 0.5});
    }
    for (const Case& c : cases) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.skew = c.skew;
        ASSERT_TRUE(start_channel(channel));
        const double Q = 1.5;
        const InOutSurface surface = whole_side(c.type, c.side, Q, c.paralell);
        // The counterpart on an end of the channel keeps the balance.
        const int otherside = c.side == -1 ? 1 : c.side == 1 ? -1 : (c.type == 0 ? -1 : 1);
        set_surfaces({surface, whole_side(1 - c.type, otherside, Q)});
        first_calls();
        const std::string name = "type " + std::to_string(c.type) + " side " +
                                 std::to_string(c.side) + " paralell " +
                                 std::to_string(c.paralell) + " skew " + std::to_string(c.skew);
        // Towards the higher index for an inflow at the low end and an outflow at the high end.
        const double sense = (c.type == 0 ? 1.0 : -1.0) * (c.side > 0 ? 1.0 : -1.0);
        const SurfaceFlow flow = ghost_flow(surface);
        if (c.paralell == 0) {
            EXPECT_NEAR(flow.flux, sense * Q, 1e-12) << name;
        } else {
            // Along the grid line across the face: same sense, and no more than the discharge
            // where the grid line crosses the face obliquely.
            EXPECT_GT(sense * flow.flux, 0.0) << name;
            EXPECT_LE(std::fabs(flow.flux), Q + 1e-12) << name;
            // The grid lines: along x across the i-faces, along the oblique cross-sections
            // (skew, 1) across the j-faces.
            const double gx = std::abs(c.side) == 1 ? 1.0 : c.skew;
            const double gy = std::abs(c.side) == 1 ? 0.0 : 1.0;
            const int gi = c.side == 1 ? 1 : c.side == -1 ? xnumber + 1 : 3;
            const int gj = c.side == 2 ? 1 : c.side == -2 ? ynumber + 1 : 3;
            EXPECT_NEAR(xvel[gi][gj][3] * gy - yvel[gi][gj][3] * gx, 0.0, 1e-12) << name;
        }
        const double kin = 0.0025 * (Q / flow.area) * (Q / flow.area);
        const int gi = c.side == -1 ? xnumber + 1 : c.side == 1 ? 1 : 3;
        const int gj = c.side == -2 ? ynumber + 1 : c.side == 2 ? 1 : 3;
        const int gk = c.side == -3 ? znumber + 1 : c.side == 3 ? 1 : 3;
        EXPECT_NEAR(kinen[gi][gj][gk], kin, 1e-12) << name;
    }
}

// paralell 2 on an i-face of normal (0.8, 0.6) with the direction (1, 0, 0): the discharge
// passes 0.8 of the face area, so V = Q / (0.8 A) along x; a component above 1 counts as 0.
TEST(InflowOutflow, GivenDirectionSeesTheProjectedArea) {
    for (const double ez : {0.0, 1.5}) {
        ProjectDir project;
        Channel channel = straight_channel();
        channel.skew = -0.75; // cross-sections along (-0.75, 1): normal (0.8, 0.6)
        ASSERT_TRUE(start_channel(channel));
        ASSERT_NEAR(normi[1][3][0], 0.8, ROUNDOFF);
        ASSERT_NEAR(normi[1][3][1], 0.6, ROUNDOFF);
        const double Q = 2.0;
        set_surfaces({whole_side(0, 1, Q, 2, 1.0, 0.0, ez), whole_side(1, -1, Q)});
        first_calls();
        double plain = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            plain += areai[1][j][0];
        }
        const double V = Q / (0.8 * plain);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(xvel[1][j][k], V, 1e-12);
                EXPECT_EQ(yvel[1][j][k], 0.0);
                EXPECT_EQ(zvel[1][j][k], 0.0);
            }
        }
        EXPECT_NEAR(ghost_flow(IO[1]).flux, Q, 1e-12);
    }
}

// Across a section with a shallow bank every column runs down the same energy slope over the
// same bed, so Manning-Strickler's law gives each the depth-averaged velocity M h^(2/3) S^(1/2):
// a surface lays its discharge on its faces in proportion to h^(2/3) of their depth, and the
// column a few centimetres deep over the bank gets the trickle its depth carries, not the mean
// velocity of the section. The surface still carries its discharge, inflow and outflow alike.
TEST(InflowOutflow, ShallowBankTakesItsManningShare) {
    const double bankdepth = 0.05; // m, over the bank grid line j = ynumber; 1 m elsewhere
    // Water depth of the face of column j on grid line i (the mean of its two grid columns).
    auto face_depth = [](int i, int j) {
        return 0.5 * (zc[i][j - 1][znumber] - zc[i][j - 1][1] + zc[i][j][znumber] - zc[i][j][1]);
    };
    auto raise_bank = [&]() {
        for (int i = 0; i <= xnumber + 1; i++) {
            double* z = zc[i][ynumber];
            const double surface = z[znumber];
            for (int k = 0; k < znumber; k++) {
                z[k] = surface - bankdepth * (znumber - std::max(k, 1)) / (znumber - 1.0);
            }
        }
        metric();
    };
    for (const int side : {1, -1}) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        raise_bank();
        const double Q = 1.5;
        set_surfaces({whole_side(0, 1, Q), whole_side(1, -1, Q)});
        first_calls();
        const InOutSurface& surface = IO[side == 1 ? 1 : 2];
        const int line = side == 1 ? 1 : xnumber;
        const int ghost = side == 1 ? 1 : xnumber + 1;
        EXPECT_NEAR(ghost_flow(surface).flux, Q, 1e-12) << side;
        const double deep = face_depth(line, 2);
        ASSERT_NEAR(deep, 1.0, 1e-12);
        ASSERT_LT(face_depth(line, ynumber), 0.6);
        for (int j = 2; j <= ynumber; j++) {
            const double share = std::pow(face_depth(line, j) / deep, 2.0 / 3.0);
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(xvel[ghost][j][k], share * xvel[ghost][2][2], 1e-12)
                    << "side " << side << " j " << j << " k " << k;
            }
        }
        // The bank column's face averages 0.05 and 1 m: (0.525)^(2/3) = 0.65 of the deep
        // columns' velocity, where an even share would have given it as much.
        EXPECT_LT(xvel[ghost][ynumber][3], 0.7 * xvel[ghost][2][3]) << side;
    }
}

// A given direction along the face (no component across it) passes no water: the set-up ends
// as the test of the G 7 records would.
TEST(InflowOutflowDeathTest, DirectionWithoutNormalComponent) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    set_surfaces({whole_side(0, 1, 1.0, 2, 0.0, 0.0, 1.0), whole_side(1, -1, 1.0)});
    EXPECT_EXIT(first_calls(), ::testing::ExitedWithCode(shell_status(ExitStatus::project_data)),
                "");
    EXPECT_NE(read_file("boogie").find("Error in G 7: for wall no: 1\n"
                                       "No component normal to the surface\n"
                                       "Input error for G 7 in control\nError = -10\n"),
              std::string::npos)
        << read_file("boogie");
}

// Letter C of F 7 clears the default inflow and outflow before the records are laid.
TEST(InflowOutflow, OptionCClearsTheDefaultEnds) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(straight_channel()));
    optionC = 0;
    set_surfaces({whole_side(0, 3, 1.0), whole_side(1, -3, 1.0)});
    first_calls();
    EXPECT_EQ(xvel[1][3][3], 0.0);
    EXPECT_EQ(xvel[xnumber + 1][3][3], 0.0);
    EXPECT_NE(read_file("boogie").find("Default inflow and outflow set to zero\n"),
              std::string::npos);
}

// Without G 7: the upstream ghosts are scaled to the W 1 discharge on a first call (a later
// call leaves them), and the scales are rho Q U for momentum, rho Q for mass and rho Q times the
// mean k and epsilon over ynumber x znumber.
TEST(InflowOutflow, DefaultInflowAndItsScales) {
    ProjectDir project;
    const Channel channel = straight_channel();
    ASSERT_TRUE(start_channel(channel));
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            yvel[1][j][k] = 0.1;
        }
    }
    discharge = 4.0; // twice what the ghosts carry
    first_calls();
    EXPECT_NEAR(xvel[1][3][3], 2.0, ROUNDOFF);
    EXPECT_NEAR(yvel[1][3][3], 0.2, ROUNDOFF);
    EXPECT_NEAR(iface_flux(1, 1), discharge, 1e-12);
    double ksum = 0.0;
    double esum = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            ksum += kinen[1][j][k];
            esum += epsilon[1][j][k];
        }
    }
    const double Q = discharge;
    const double U = 2.0;
    EXPECT_NEAR(NormResidual[1], RHO * Q * U, 1e-9);
    EXPECT_NEAR(NormResidual[4], RHO * Q, 1e-9);
    EXPECT_NEAR(NormResidual[5], RHO * Q * ksum / (ynumber * znumber), 1e-9);
    EXPECT_NEAR(NormResidual[6], RHO * Q * esum / (ynumber * znumber), 1e-9);
    EXPECT_NEAR(NormResidual[7], 20.0 * RHO * Q, 1e-9);

    fluxinit = 1;
    discharge = 8.0;
    initturb = 1;
    sinit();
    EXPECT_NEAR(xvel[1][3][3], 2.0, ROUNDOFF);
    EXPECT_NEAR(NormResidual[5], RHO * Q * initk, 1e-12);
}

// With a moving surface the scales come from one pass over the scaled inflow, on the first
// call already.
TEST(InflowOutflow, MovingSurfaceScalesFromOnePass) {
    for (const int mode : {0, 1}) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        surfacemode = mode;
        discharge = 4.0;
        fluxinit = 0;
        sinit();
        // F 36 = 0 takes the sums before the scaling on the first call, and the scaled inflow
        // on the next one.
        EXPECT_NEAR(NormResidual[4], RHO * (mode == 1 ? 4.0 : 2.0), 1e-9) << mode;
        sinit();
        EXPECT_NEAR(NormResidual[4], RHO * 4.0, 1e-9) << mode;
    }
}

// A default inflow that carries nothing takes a uniform velocity across the upstream face, and
// already the first call takes its scales from that inflow (with F 36 = 0 too, where they are
// otherwise summed before the scaling); a discharge of 0 in W 1 is refused.
TEST(InflowOutflowDeathTest, DefaultInflowWithoutWater) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(skewed_channel()));
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            xvel[1][j][k] = 0.0;
        }
    }
    discharge = 3.0;
    fluxinit = 0;
    sinit();
    EXPECT_NEAR(iface_flux(1, 1), 3.0, 1e-12);
    EXPECT_NEAR(NormResidual[4], RHO * 3.0, 1e-9);
    EXPECT_GT(NormResidual[1], 0.0);
    sinit();
    EXPECT_NEAR(iface_flux(1, 1), 3.0, 1e-12);
    EXPECT_NEAR(NormResidual[4], RHO * 3.0, 1e-9);
    discharge = 0.0;
    EXPECT_EXIT(first_calls(), ::testing::ExitedWithCode(shell_status(ExitStatus::input)), "");
    EXPECT_NE(read_file("boogie").find("Input error for W 1 in control\nW 1: the discharge is"),
              std::string::npos)
        << read_file("boogie");
}

// A surface on a block joint keeps its values in the side storage of the joint: the mass flux
// of each face (into the grid for an inflow) and the amounts of momentum, k and epsilon it
// carries; an outflow keeps only its mass flux.
TEST(InflowOutflow, SurfaceOnABlockJoint) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(branched_channel(3)));
    const double Q = 0.8;
    InOutSurface joint = whole_side(0, 11, Q);
    joint.a2 = ynumber;
    joint.b2 = znumber;
    set_surfaces({joint, whole_side(1, -1, Q)});
    first_calls();
    const int I = MBfirst[1];
    double area = 0.0;
    double mass = 0.0;
    double kcarried = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            area += areai[I][j][k];
            mass += mbsidevalues[1][0][j][k];
            kcarried += mbsidevalues[1][5][j][k];
            EXPECT_EQ(mbsidevalues[1][4][j][k], 0.0);
        }
    }
    const double kin = 0.0025 * (Q / area) * (Q / area);
    EXPECT_NEAR(mass, -RHO * Q, 1e-9);
    EXPECT_NEAR(kcarried, kin * RHO * Q, 1e-12);

    IO[1].type = 1;
    IO[2].type = 0;
    IO[2].side = 1;
    first_calls();
    mass = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            mass += mbsidevalues[1][0][j][k];
            for (int s = 1; s <= 6; s++) {
                EXPECT_EQ(mbsidevalues[1][s][j][k], 0.0);
            }
        }
    }
    EXPECT_NEAR(mass, RHO * Q, 1e-9);
}

// Two records on the same columns of a joint's side, one on the lower levels and one on the
// upper ones: the depth-averaged face of each column passes what both pass on its levels, and
// the last cross-section's columns take in the water of both once, with the k they carry. The
// sums are the records' discharges. Summed record by record, the second record's column sums
// replaced the first's (the side passed 0.3 of the 0.8 m3/s), and the columns took each sum
// once per record.
TEST(InflowOutflow, RecordsOnOneJointSidesColumnsPassTheirSum) {
    ProjectDir project;
    ASSERT_TRUE(start_channel(branched_channel(3)));
    ASSERT_GE(znumber, 4);
    const double lower = 0.5, upper = 0.3; // m3/s
    InOutSurface low = whole_side(0, 11, lower);
    low.a2 = ynumber;
    low.b2 = 3;
    InOutSurface high = whole_side(0, 11, upper);
    high.a2 = ynumber;
    high.b1 = 4;
    high.b2 = znumber;
    set_surfaces({low, high, whole_side(1, -1, lower + upper)});
    first_calls();
    double columns = 0.0;
    double levels = 0.0;
    double kcarried = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        columns += mbsidevalues[1][0][j][0];
        for (int k = 2; k <= znumber; k++) {
            levels += mbsidevalues[1][0][j][k];
            kcarried += mbsidevalues[1][EQ_KINEN][j][k];
        }
    }
    EXPECT_NEAR(levels, -RHO * (lower + upper), 1e-9);
    EXPECT_NEAR(columns, -RHO * (lower + upper), 1e-9);

    const int I = MBfirst[1];
    for (int j = 0; j <= ynumber + 1; j++) {
        wap[I][j][0] = source[I][j][0] = 0.0;
    }
    blockside_sources(EQ_KINEN, FlowDims::DepthAveraged);
    double inflow = 0.0;
    double brought = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        inflow += wap[I][j][0];
        brought += source[I][j][0];
    }
    EXPECT_NEAR(inflow, RHO * (lower + upper), 1e-9);
    EXPECT_NEAR(brought, kcarried, 1e-12);
    EXPECT_GT(kcarried, 0.0);
}

// Two records over the same faces of a joint's side, one carrying 0.8 m3/s over the whole side
// and one closed over its columns j = 2..3: the side's store holds each face once, from the
// record laid last, and the balance of the G 7 discharges takes what the store holds. Laid last,
// the closed record shuts its faces, and the side passes 0.8 m3/s times the shares of the other
// faces (Manning's shares of the carrying record, surface_speed): an outflow of that balances,
// one of the declared 0.8 m3/s is refused with the side's sum as the inflow. Laid first, the
// closed record is covered whole and the side passes the 0.8 m3/s. Summed record by record, the
// balance took the declared 0.8 m3/s while the side passed less, and the run went on with water
// leaving that never entered.
TEST(InflowOutflowDeathTest, OverlappingJointRecordsBalanceWhatTheSideHolds) {
    struct Case {
        const char* name;
        bool closedlast; // the closed record laid after the carrying one
        bool declared;   // the outflow at the declared 0.8 m3/s, else at what the side holds
        bool passes;
    };
    const Case cases[] = {
        {"closed last, outflow of the side's faces", true, false, true},
        {"closed last, outflow of the declared discharge", true, true, false},
        {"closed first, outflow of the declared discharge", false, true, true},
    };
    const double Q = 0.8; // m3/s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        ASSERT_TRUE(start_channel(branched_channel(3)));
        ASSERT_GE(ynumber, 4);
        InOutSurface carrying = whole_side(0, 11, Q);
        carrying.a2 = ynumber;
        carrying.b2 = znumber;
        InOutSurface closed = carrying;
        closed.a2 = 3;
        closed.Q = 0.0;
        // The share of the faces that the closed record leaves open.
        const SurfaceSpeed speed = surface_speed(carrying, Q, FlowDims::ThreeD);
        double open = 0.0;
        for_each_face(carrying, FlowDims::ThreeD, [&](const SurfaceFace& face, int j, int) {
            open += j > closed.a2 ? speed.fraction(face) : 0.0;
        });
        ASSERT_GT(open, 0.1);
        ASSERT_LT(open, 0.9);
        const double held = c.closedlast ? Q * open : Q; // m3/s
        const double outflow = c.declared ? Q : held;
        if (c.closedlast) {
            set_surfaces({carrying, closed, whole_side(1, -1, outflow)});
        } else {
            set_surfaces({closed, carrying, whole_side(1, -1, outflow)});
        }
        if (c.passes) {
            first_calls();
            double side = 0.0; // kg/s into the grid
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    side -= mbsidevalues[1][0][j][k];
                }
            }
            EXPECT_NEAR(side, RHO * held, 1e-9);
            EXPECT_NEAR(NormResidual[EQ_PCORR], RHO * outflow, 1e-6);
            continue;
        }
        EXPECT_EXIT(first_calls(), ::testing::ExitedWithCode(1), "");
        const std::string log = read_file("boogie");
        const std::string head = "Error in continuity, IO\nFluxUt = ";
        const std::size_t at = log.find(head);
        ASSERT_NE(at, std::string::npos) << log;
        double in = 0.0;  // kg/s
        double out = 0.0; // kg/s
        ASSERT_EQ(std::sscanf(log.c_str() + at + head.size(), "%lf, FluxTot = %lf", &in, &out), 2)
            << log;
        // The log prints six decimals.
        EXPECT_NEAR(in, RHO * held, 1e-6);
        EXPECT_NEAR(out, RHO * outflow, 1e-6);
    }
}

// A results file read back (resultread) lays the G 7 ends again on this grid. Outflow ghosts
// that carry 0.9 of their discharge are those of a run under the level moved by continuity
// whose outlet fell by a tenth since they were laid: the run goes on from them as read, while
// the inflow carries its discharge. An inflow that carries half its discharge (the control file
// changed it) lays both ends anew, and so does a fixed surface, whose outflow is held to its
// discharge.
TEST(InflowOutflow, ResultReadKeepsOutflowOfLevelByContinuity) {
    struct Case {
        const char* name;
        int surface;    // F 36
        double inflow;  // share of Q the inflow ghosts carry as read
        double outflow; // share of Q the outflow ghosts carry after the relay
    };
    const Case cases[] = {
        {"continuing, F 36 1", 1, 1.0, 0.9},
        {"inflow changed, F 36 1", 1, 0.5, 1.0},
        {"continuing, F 36 0", 0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        ProjectDir project;
        ASSERT_TRUE(start_channel(straight_channel()));
        const double Q = 10.0;
        const InOutSurface in = whole_side(0, 1, Q);
        const InOutSurface out = whole_side(1, -1, Q);
        set_surfaces({in, out});
        first_calls();
        surfacemode = c.surface;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                xvel[1][j][k] *= c.inflow;
                xvel[xnumber + 1][j][k] *= 0.9;
            }
        }
        fluxinit = 1;
        resultread = 1;
        sinit();
        EXPECT_EQ(resultread, 0) << c.name;
        EXPECT_NEAR(ghost_flow(in).flux, Q, 1e-9 * Q) << c.name;
        EXPECT_NEAR(ghost_flow(out).flux, c.outflow * Q, 1e-9 * Q) << c.name;
    }
    surfacemode = 0;
}
