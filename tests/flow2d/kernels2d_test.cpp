// The depth-averaged routines one by one, against what the mathematics of each says: still
// water stays still, a linear pressure field gives the force -grad p V (and a box across a block
// joint none on the seam column), a linear shear gives the production mu S^2 V, the power-law
// coefficients in their limits, the block correction solving a channel-long problem exactly,
// the pressure correction restoring continuity, and the water-level update conserving the
// volume of water.
#include "support/channelflow.h"
#include "support/fixture.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/exitstatus.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/timeseries.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow2d/steps2d.h"
#include "flow3d/flow3d.h"
#include "flow3d/initialflow.h"
#include "flow3d/surfacegrid.h"
#include "setup/setup.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

ChannelFlow2D plain_channel(int model = 7) {
    ChannelFlow2D flow;
    flow.channel = straight_channel();
    flow.model = model;
    return flow;
}

void fill_level0(double*** field, double value) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            field[i][j][0] = value;
        }
    }
}

// Neighbour coefficients, centre and 1 / centre of the u equation as the driver forms them.
void assemble_momentum(int eq) {
    equation = EQ_U;
    visc2d();
    coeff2d_powerlaw();
    equation = eq;
    fill_level0(wap, 0.0);
    fill_level0(source, 0.0);
    wall2d();
    gradterms2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            wap[i][j][0] += ae[i][j][0] + aw[i][j][0] + an[i][j][0] + as[i][j][0];
            apinv[i][j][0] = 1.0 / wap[i][j][0];
        }
    }
}

TEST(StillWater2D, StaysStillAndLevel) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel(0)));
    for (double*** field : {xvel, yvel, pressure, flow1, flow2}) {
        fill_level0(field, 0.0);
    }
    fill_level0(kinen, 1e-4);
    fill_level0(epsilon, 1e-5);
    double level[8][8];
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            level[i][j] = zc[i][j][znumber];
        }
    }
    for (int eq : {EQ_U, EQ_V}) {
        assemble_momentum(eq);
        f = eq == EQ_U ? xvel : yvel;
        gaussseidel2d();
    }
    rhiechow2d();
    pcorr_coeff2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(xvel[i][j][0], 0.0);
            EXPECT_EQ(yvel[i][j][0], 0.0);
            EXPECT_EQ(source[i][j][0], 0.0); // no mass defect: nothing to correct
        }
    }
    timestep = 10.0;
    waterlevel2d();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_EQ(zc[i][j][znumber], level[i][j]) << i << " " << j;
        }
    }
}

TEST(PressureGradient2D, LinearPressureGivesMinusGradientTimesVolume) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel()));
    const double gradient[2] = {30.0, -12.0}; // N/m3 along x and y
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            // Cell centres of the straight channel: x = 2 (i - 1.5), y = 0.5 (j - 1.5) m.
            const double x = 2.0 * (i - 1.5);
            const double y = 0.5 * (j - 1.5);
            pressure[i][j][0] = gradient[0] * x + gradient[1] * y;
        }
    }
    for (int c = 0; c < 2; c++) {
        equation = c == 0 ? EQ_U : EQ_V;
        fill_level0(source, 0.0);
        gradterms2d();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const double volume = 2.0 * planarea[i][j] * halfdz[i][j][0];
                EXPECT_NEAR(source[i][j][0], -gradient[c] * volume, 1e-9) << c << i << j;
            }
        }
    }
}

// A seam column of a side channel's joint whose side column across the joint is blocked (a box
// of G 13): its column before it along i is that side column, not the main channel's last
// cross-section of the same number, and the box holds no pressure of the water. The seam
// column's pressure force and its velocity correction (p' in place of p) must not change with
// the box's pressure nor with that of the last cross-section; with a box after it too, nothing
// of the water's pressure lies across it. With a box after it alone, its backward difference
// along i takes the side column across the joint, not the last cross-section.
struct SeamColumnCase {
    const char* name;
    int j;              // the seam column (first cross-section of the side channel, 10)
    bool boxafter;      // a box in the column after it as well
    bool across = true; // a box in the side column across the joint
};

class SeamColumn2D : public ::testing::TestWithParam<SeamColumnCase> {};

TEST_P(SeamColumn2D, TheBoxAcrossTheJointDoesNotReachTheSeamColumn) {
    ProjectDir project;
    const SeamColumnCase& c = GetParam();
    ChannelFlow2D flow = plain_channel();
    flow.channel = branched_channel(3);
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    ASSERT_GT(MBNo, 0);
    const int i = MBfirst[1] + 1;
    const int j = c.j;
    const int* link = Pi1MB[i][j];
    ASSERT_NE(link[0], 0) << "no seam column";
    if (c.across) {
        celltype[link[0]][link[1]][2] = 0;
    }
    if (c.boxafter) {
        celltype[i + 1][j][2] = 0;
    }
    for (int a = 0; a <= xnumber + 1; a++) {
        for (int b = 0; b <= ynumber + 1; b++) {
            pressure[a][b][0] = 9000.0 + 150.0 * a - 70.0 * b;
        }
    }
    auto force = [&](int eq) {
        equation = eq;
        fill_level0(source, 0.0);
        gradterms2d();
        return source[i][j][0];
    };
    // The velocity correction of the column by p' = the pressure, from still water, with a d of
    // 2e-3 s/kg.
    auto correction = [&]() {
        for (int a = 0; a <= xnumber + 1; a++) {
            for (int b = 0; b <= ynumber + 1; b++) {
                dcoef[a][b][0] = 2e-3;
                f[a][b][0] = pressure[a][b][0];
                xvel[a][b][0] = 0.0;
                yvel[a][b][0] = 0.0;
            }
        }
        const std::vector<double> kept = [&] {
            std::vector<double> level;
            for (int a = 0; a <= xnumber + 1; a++) {
                for (int b = 0; b <= ynumber + 1; b++) {
                    level.push_back(pressure[a][b][0]);
                }
            }
            return level;
        }();
        fluxcorrect2d();
        std::size_t n = 0;
        for (int a = 0; a <= xnumber + 1; a++) {
            for (int b = 0; b <= ynumber + 1; b++) {
                pressure[a][b][0] = kept[n++];
            }
        }
        return std::vector<double>{xvel[i][j][0], yvel[i][j][0]};
    };
    const double water[2] = {force(EQ_U), force(EQ_V)};
    const std::vector<double> watercorrection = correction();
    // The correction moves the column (the test sees the differences it takes).
    EXPECT_GT(std::hypot(watercorrection[0], watercorrection[1]), 1e-6);
    if (c.across) {
        pressure[link[0]][link[1]][0] += 1.0e6;
    }
    pressure[i - 1][j][0] -= 2.0e5;
    if (c.boxafter) {
        pressure[i + 1][j][0] += c.across ? -3.0e5 : 1.0e6;
    }
    // The column's force is some 10 to 1000 N; 1 MPa on its face would be 1e5 N and more.
    EXPECT_NEAR(force(EQ_U), water[0], 1e-9);
    EXPECT_NEAR(force(EQ_V), water[1], 1e-9);
    const std::vector<double> boxedcorrection = correction();
    EXPECT_NEAR(boxedcorrection[0], watercorrection[0], 1e-12) << "velocity correction of u";
    EXPECT_NEAR(boxedcorrection[1], watercorrection[1], 1e-12) << "velocity correction of v";
}

INSTANTIATE_TEST_SUITE_P(Joint, SeamColumn2D,
                         ::testing::Values(SeamColumnCase{"Middle", 3, false},
                                           SeamColumnCase{"Bank", 2, false},
                                           SeamColumnCase{"BetweenBoxes", 3, true},
                                           SeamColumnCase{"BeforeBox", 3, true, false},
                                           SeamColumnCase{"BeforeBoxAtTheBank", 2, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The side of a block joint after the main channel's last cross-section (MBfirst) is a
// boundary of imposed flux: the side channel's seam column that follows a column of that
// cross-section by number lies along the side of another cross-section. Whatever stands in the
// one, the other's coefficients and sources of u, v, k and epsilon stay as they are (u = 50 m/s,
// v = -30 m/s, k = 1 m2/s2, epsilon = 1e-4 m2/s3 and 1 MPa more pressure, in the last
// cross-section or in the seam cross-section). A G 7 record on the side brings in what it
// carries: the last cross-section's source gains the record's inflow of the equation's
// quantity (mbsidevalues) and its centre coefficient the water coming in, and nothing else
// changes.
struct JointSideCase {
    const char* name;
    int joint; // W 3 MBsecond: positive on the right side, negative on the left
    int eq;
};

class JointSide2D : public ::testing::TestWithParam<JointSideCase> {};

TEST_P(JointSide2D, LastCrossSectionAndSeamColumnsSeeNothingOfEachOther) {
    ProjectDir project;
    const JointSideCase& c = GetParam();
    ChannelFlow2D flow = plain_channel(0);
    flow.channel = branched_channel(c.joint);
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    ASSERT_EQ(MBNo, 1);
    ASSERT_NE(mbsidevalues, nullptr);
    const int last = MBfirst[1];
    const int seam = last + 1;
    const int Y = ynumber;
    // A G 7 record over j 3..Y of the side: out of the block at j = 3, in elsewhere; the
    // column j = 2 of the side lies off it and is closed.
    IONo = 1;
    IO[1] = {0, 11, 3, Y, 2, znumber, 0, 0, 0.1, 0.0, 0.0, 0.0, 0};
    // The record's mass flux through the side at column j (kg/s, out of the block positive)
    // and what it carries of quantity e.
    auto sideflux = [](int j) { return j == 3 ? 40.0 : -90.0 - j; };
    auto sidecarried = [](int e, int j) { return 7.0 * e + j; };
    auto lay = [&](int absurd, bool record) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= Y + 1; j++) {
                xvel[i][j][0] = 0.6 + 0.1 * std::sin(0.7 * i + 0.3 * j);
                yvel[i][j][0] = 0.05 * std::cos(0.4 * i - 0.9 * j);
                kinen[i][j][0] = 2e-3 * (1.0 + 0.2 * std::sin(0.5 * i + j));
                epsilon[i][j][0] = 1e-4 * (1.0 + 0.3 * std::cos(0.8 * i - j));
                pressure[i][j][0] = 9000.0 + 150.0 * i - 70.0 * j;
                flow1[i][j][0] = 500.0 + 20.0 * std::sin(1.1 * i + 0.4 * j);
                flow2[i][j][0] = 15.0 * std::cos(0.6 * i + 1.3 * j);
            }
        }
        for (int j = 2; j <= Y; j++) {
            const bool onrecord = record && j >= 3;
            const double massflux = onrecord ? sideflux(j) : 0.0;
            for (int e = 0; e <= 6; e++) {
                mbsidevalues[1][e][j][0] = e == 0 ? massflux : (onrecord ? sidecarried(e, j) : 0.0);
            }
            flow1[last][j][0] = massflux;
            if (absurd > 0) {
                xvel[absurd][j][0] = 50.0;
                yvel[absurd][j][0] = -30.0;
                kinen[absurd][j][0] = 1.0;
                epsilon[absurd][j][0] = 1e-4;
                pressure[absurd][j][0] += 1.0e6;
            }
        }
    };
    double*** phi =
        c.eq == EQ_U ? xvel : (c.eq == EQ_V ? yvel : (c.eq == EQ_KINEN ? kinen : epsilon));
    const double relax =
        c.eq == EQ_U || c.eq == EQ_V ? momrelax : (c.eq == EQ_KINEN ? relaxk : relaxe);
    // Coefficients and sources of cross-section i as the driver assembles the equation, after
    // the column's value before the solve.
    constexpr std::size_t VALUES = 7;
    auto assembled = [&](int i) {
        std::vector<double> before;
        for (int j = 2; j <= Y; j++) {
            before.push_back(phi[i][j][0]);
        }
        if (c.eq == EQ_U || c.eq == EQ_V) {
            equation = EQ_U;
            visc2d();
            coeff2d_powerlaw();
            EXPECT_TRUE(momentum_equation2d(c.eq));
        } else {
            turbulence_equation2d(c.eq);
        }
        std::vector<double> values;
        for (int j = 2; j <= Y; j++) {
            values.push_back(before[static_cast<std::size_t>(j - 2)]);
            for (double*** a : {ae, aw, an, as, wap, source}) {
                values.push_back(a[i][j][0]);
            }
        }
        return values;
    };
    lay(0, true);
    const std::vector<double> seamwater = assembled(seam);
    lay(0, true);
    const std::vector<double> lastwater = assembled(last);
    lay(last, true);
    const std::vector<double> seambeside = assembled(seam);
    lay(seam, true);
    const std::vector<double> lastbeside = assembled(last);
    const char* const names[VALUES] = {"value", "ae", "aw", "an", "as", "wap", "source"};
    for (std::size_t n = 0; n < seamwater.size(); n++) {
        EXPECT_NEAR(seambeside[n], seamwater[n], 1e-9 * (1.0 + std::fabs(seamwater[n])))
            << "seam column " << 2 + n / VALUES << ": " << names[n % VALUES];
        EXPECT_NEAR(lastbeside[n], lastwater[n], 1e-9 * (1.0 + std::fabs(lastwater[n])))
            << "last cross-section, column " << 2 + n / VALUES << ": " << names[n % VALUES];
    }
    // The record's inflow: the same assembly without it differs by what it carries in. The
    // relaxation divides the centre coefficient by alpha and adds (1 - alpha) / alpha of it
    // times the column's value to the source.
    lay(0, false);
    const std::vector<double> lastalone = assembled(last);
    for (int j = 2; j <= Y; j++) {
        const std::size_t at = static_cast<std::size_t>(j - 2) * VALUES;
        const bool onrecord = j >= 3;
        const double inflow = onrecord ? std::max(-sideflux(j), 0.0) : 0.0;
        const double carried = onrecord ? sidecarried(c.eq, j) : 0.0;
        EXPECT_EQ(lastwater[at + 2], 0.0) << "aw across the side, column " << j;
        EXPECT_NEAR(lastwater[at + 5] - lastalone[at + 5], inflow / relax,
                    1e-9 * (1.0 + lastwater[at + 5]))
            << "centre coefficient, column " << j;
        EXPECT_NEAR(lastwater[at + 6] - lastalone[at + 6],
                    carried + (1.0 - relax) / relax * inflow * lastwater[at],
                    1e-9 * (1.0 + std::fabs(lastwater[at + 6])))
            << "source, column " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Joint, JointSide2D,
                         ::testing::Values(JointSideCase{"RightU", 3, EQ_U},
                                           JointSideCase{"RightV", 3, EQ_V},
                                           JointSideCase{"RightK", 3, EQ_KINEN},
                                           JointSideCase{"LeftU", -3, EQ_U},
                                           JointSideCase{"LeftEpsilon", -3, EQ_EPSILON}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mass defects of the columns of a joined grid, summed, are what the boundaries let in,
// whatever the face fluxes: every inner face leaves one column and enters another, the seam
// faces (between a side column and the seam column that lies against it) as any other. The
// boundaries are the two ends, the banks without a link, and the side of the joint after the
// main channel's last cross-section, whose flux leaves the grid. Both defects take it: that of
// the pressure correction and, in a time step under a level moved by continuity (F 36 1), that
// of the level storage. Read by number, the seam columns took the flux of the joint's side for
// their inflow, and the seam faces' water vanished from the balance.
struct DefectCase {
    const char* name;
    int joint;
    bool storage; // the level storage's defect, else the pressure correction's
};

class JointDefects2D : public ::testing::TestWithParam<DefectCase> {};

TEST_P(JointDefects2D, SummedDefectIsWhatTheBoundariesLetIn) {
    ProjectDir project;
    const DefectCase& c = GetParam();
    ChannelFlow2D flow = plain_channel();
    flow.channel = branched_channel(c.joint);
    flow.parameters = [&c] {
        if (c.storage) {
            timestep = 10.0;
            surfacemode = 1;
        }
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    ASSERT_EQ(MBNo, 1);
    const int X = xnumber;
    const int Y = ynumber;
    for (int i = 0; i <= X + 1; i++) {
        for (int j = 0; j <= Y + 1; j++) {
            flow1[i][j][0] = 300.0 + 80.0 * std::sin(1.3 * i + 0.7 * j); // kg/s
            flow2[i][j][0] = 60.0 * std::cos(0.9 * i - 1.7 * j);
        }
    }
    double boundaries = 0.0; // kg/s in
    for (int j = 2; j <= Y; j++) {
        boundaries += flow1[1][j][0] - flow1[X][j][0] - flow1[MBfirst[1]][j][0];
    }
    for (int i = 2; i <= X; i++) {
        boundaries +=
            (Pj1MB[i][0] == 0 ? flow2[i][1][0] : 0.0) - (Pj2MB[i][0] == 0 ? flow2[i][Y][0] : 0.0);
    }
    if (c.storage) {
        level_storage_start2d(false);
        ASSERT_TRUE(level_storage2d());
        fill_level0(source, 0.0);
        level_storage_term2d();
    } else {
        pcorr_coeff2d();
    }
    double defects = 0.0;
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            defects += source[i][j][0];
        }
    }
    // The defect of a column is its net outflow with the sign of an inflow: -(out - in).
    EXPECT_NEAR(defects, boundaries, 1e-9 * 300.0 * X * Y);
}

INSTANTIATE_TEST_SUITE_P(Joint, JointDefects2D,
                         ::testing::Values(DefectCase{"RightPressureCorrection", 3, false},
                                           DefectCase{"LeftPressureCorrection", -3, false},
                                           DefectCase{"RightLevelStorage", 3, true},
                                           DefectCase{"LeftLevelStorage", -3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurbulenceSources2D, LinearShearProducesEddyViscosityTimesShearSquared) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel(0)));
    const double shear = 0.4; // du/dy, 1/s
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            xvel[i][j][0] = shear * 0.5 * (j - 1.5);
            yvel[i][j][0] = 0.0;
            eddyvisc[i][j][0] = 2.5;
            kinen[i][j][0] = 0.01;
            epsilon[i][j][0] = 0.002;
        }
    }
    equation = EQ_KINEN;
    turb2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 3; j <= ynumber - 1; j++) {
            const double volume = 2.0 * planarea[i][j] * halfdz[i][j][0];
            EXPECT_NEAR(source[i][j][0], 2.5 * shear * shear * volume, 1e-12);
            // Dissipation rho V eps / k on the diagonal.
            EXPECT_NEAR(wap[i][j][0], WATER_DENSITY * volume * 0.2, 1e-9);
        }
    }
}

TEST(SideWall2D, FrictionLawWallForceIsTheLogLawShearTimesArea) {
    ProjectDir project;
    ChannelFlow2D flow = plain_channel(7);
    flow.banks = 0; // walls on both banks
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            wallflagj[i][j][0] = wallflagj[i][j][2];
        }
    }
    const double u = 0.8;
    fill_level0(xvel, u);
    fill_level0(yvel, 0.0);
    equation = EQ_U;
    wall2d();
    const int i = 3;
    const double bed = planarea[i][3] * 14.4235449 *
                       std::pow(roughness[i][3] / (2.0 * halfdz[i][3][0]), 0.3333) * u;
    // The bank column j = 2 carries the bed friction of column 3 (same depth and roughness)
    // plus its wall: tau_w = rho (kappa u / ln(30 (dy/2) / ks))^2 on the bank face.
    const double shear =
        WATER_DENSITY * std::pow(kappa * u / std::log(30.0 * halfdy[i][2][0] / ksbed), 2.0);
    EXPECT_NEAR(wap[i][3][0] * u, bed * u, 1e-12);
    EXPECT_NEAR((wap[i][2][0] - wap[i][3][0]) * u, shear * areaj[i][1][0], 1e-9);
}

// A column between two walls of one direction (a slot between two piers, between a bank and a
// box) carries the flag of one of them, whichever the order of laying them left, and walltwin.
// Both of its faces in that direction are walls whatever the flag names: the friction law rubs
// on both (the log-law shear of each times its face area) and the momentum coefficients through
// both are cut. Read by the flag alone, the column rubbed on one wall and kept its coupling
// across the other, and which one hung on the order of the box records.
struct TwinWalls {
    const char* name;
    int bit;  // WALLTWIN_I or WALLTWIN_J
    int flag; // the wall the flag names: +1 the low face, -1 the high face
};

class ColumnBetweenTwoWalls2D : public testing::TestWithParam<TwinWalls> {};

TEST_P(ColumnBetweenTwoWalls2D, BothFacesAreWallsWhicheverTheFlagNames) {
    const TwinWalls& c = GetParam();
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel(7)));
    ASSERT_NE(walltwin, nullptr);
    const int i = 3;
    const int j = 3;
    const bool alongi = c.bit == WALLTWIN_I;
    (alongi ? wallflagi : wallflagj)[i][j][2] = c.flag;
    walltwin[i][j][2] |= c.bit;
    const double u = 0.8;
    fill_level0(xvel, u);
    fill_level0(yvel, 0.0);
    fill_level0(flow1, 0.0);
    fill_level0(flow2, 0.0);
    fill_level0(wap, 0.0);
    equation = EQ_U;
    wall2d();
    // Column (i, 4) stands between no walls on the same bed: its centre is the bed friction.
    const double half = alongi ? halfdx[i][j][0] : halfdy[i][j][0];
    const double shear = WATER_DENSITY * std::pow(kappa * u / std::log(30.0 * half / ksbed), 2.0);
    const double faces =
        alongi ? areai[i - 1][j][0] + areai[i][j][0] : areaj[i][j - 1][0] + areaj[i][j][0];
    EXPECT_NEAR((wap[i][j][0] - wap[i][4][0]) * u, shear * faces, 1e-9 * shear * faces);

    visc2d();
    coeff2d_powerlaw();
    EXPECT_EQ(alongi ? ae[i][j][0] : as[i][j][0], 0.0);
    EXPECT_EQ(alongi ? aw[i][j][0] : an[i][j][0], 0.0);
    // The open faces of the other direction keep their coupling.
    EXPECT_GT(alongi ? as[i][j][0] : ae[i][j][0], 0.0);
    EXPECT_GT(alongi ? an[i][j][0] : aw[i][j][0], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Flags, ColumnBetweenTwoWalls2D,
                         testing::Values(TwinWalls{"AlongJLowFlag", WALLTWIN_J, 1},
                                         TwinWalls{"AlongJHighFlag", WALLTWIN_J, -1},
                                         TwinWalls{"AlongILowFlag", WALLTWIN_I, 1},
                                         TwinWalls{"AlongIHighFlag", WALLTWIN_I, -1}),
                         [](const testing::TestParamInfo<TwinWalls>& info) {
                             return std::string(info.param.name);
                         });

struct PowerLawCase {
    const char* name;
    double flux;       // kg/s through the i-faces
    double expected;   // multiple of D of the upstream coefficient ae of the downstream cell
    double downstream; // multiple of D of aw of the upstream cell
};

// The depth-averaged eddy viscosity rho c_mu k^2 / eps of the k-epsilon models takes the model's
// own c_mu, 0.09 for the standard model and 0.085 for RNG, whatever c_mu F 286 sets (that of the
// wall law and the bed shear). At rest the bed adds nothing: mu = rho nu + rho c_mu k^2 / eps.
TEST(EddyViscosity2D, KEpsilonKeepsTheModelsOwnCmu) {
    struct Case {
        int model;
        double modelcmu; // c_mu of the model
        double f286;     // c_mu of F 286
    } cases[] = {{0, 0.09, 0.09}, {0, 0.09, 0.12}, {1, 0.085, 0.085}, {1, 0.085, 0.05}};
    const double k = 2e-3;   // m2/s2
    const double eps = 5e-4; // m2/s3
    for (const Case& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + ", F 286 " + std::to_string(c.f286));
        ProjectDir project;
        ASSERT_TRUE(set_up_channel_flow2d(plain_channel(c.model)));
        set_cmu(c.f286);
        fill_level0(xvel, 0.0);
        fill_level0(yvel, 0.0);
        fill_level0(kinen, k);
        fill_level0(epsilon, eps);
        equation = EQ_U;
        visc2d();
        const double mu = WATER_DENSITY * (LAMINAR_VISCOSITY + c.modelcmu * k * k / eps);
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_NEAR(eddyvisc[i][j][0], mu, 1e-12 * mu) << i << " " << j;
            }
        }
    }
}

TEST(PowerLaw2D, FaceCoefficientsInTheirLimits) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel(5)));
    // Diffusion conductance of an interior i-face: mu A / dx with mu = 0.001 + F 34.
    F34visc = 0.999;
    const double D = 1.0 * areai[3][3][0] / 2.0;
    const PowerLawCase cases[] = {
        {"NoFlux", 0.0, 1.0, 1.0},
        {"PecletFive", 5.0 * D, 5.0 + std::pow(0.5, 5), std::pow(0.5, 5)},
        {"PecletTen", 10.0 * D, 10.0, 0.0},
        {"PecletThirty", -30.0 * D, 0.0, 30.0},
    };
    for (const PowerLawCase& item : cases) {
        fill_level0(flow1, item.flux);
        fill_level0(flow2, 0.0);
        equation = EQ_U;
        visc2d();
        coeff2d_powerlaw();
        EXPECT_NEAR(ae[4][3][0], item.expected * D, 1e-12 * D) << item.name;
        EXPECT_NEAR(aw[3][3][0], item.downstream * D, 1e-12 * D) << item.name;
        // Ends: convection from the ghost column only.
        EXPECT_NEAR(ae[2][3][0], std::max(item.flux, 0.0), 1e-12) << item.name;
        EXPECT_NEAR(aw[xnumber][3][0], std::max(-item.flux, 0.0), 1e-12) << item.name;
    }
}

TEST(BlockCorrection2D, SolvesAChannelLongProblemInOneCall) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel()));
    // d2f/dx2 = 0 along the channel with f = 1 upstream and 3 downstream (ghost values),
    // no coupling across: the exact solution is linear in i.
    fill_level0(ae, 1.0);
    fill_level0(aw, 1.0);
    fill_level0(an, 0.0);
    fill_level0(as, 0.0);
    fill_level0(source, 0.0);
    fill_level0(wap, 2.0);
    fill_level0(yvel, 0.0);
    f = yvel;
    for (int j = 0; j <= ynumber + 1; j++) {
        f[1][j][0] = 1.0;
        f[xnumber + 1][j][0] = 3.0;
    }
    equation = EQ_V;
    blockcorrection2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(f[i][j][0], 1.0 + 2.0 * (i - 1) / xnumber, 1e-12) << i;
        }
    }
    residual2d();
    EXPECT_NEAR(residual[EQ_V], 0.0, 1e-12);
}

TEST(PressureCorrection2D, CorrectedFluxesSatisfyContinuity) {
    ProjectDir project;
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel()));
    // A disturbed velocity field whose face fluxes do not balance column by column.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            xvel[i][j][0] *= 1.0 + 0.3 * std::sin(1.7 * i + 2.3 * j);
            yvel[i][j][0] = 0.05 * std::cos(0.9 * i - 1.1 * j);
        }
    }
    assemble_momentum(EQ_U);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            dcoef[i][j][0] = 1.0 / wap[i][j][0];
        }
    }
    rhiechow2d();
    double*** pcorr = zvel; // a node array the depth-averaged model leaves alone serves as p'
    f = pcorr;
    equation = EQ_PCORR;
    pcorr_coeff2d();
    double before = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            before += std::fabs(source[i][j][0]);
            wap[i][j][0] = ae[i][j][0] + aw[i][j][0] + an[i][j][0] + as[i][j][0];
            apinv[i][j][0] = 1.0 / wap[i][j][0];
        }
    }
    ASSERT_GT(before, 1.0);
    fill_level0(pcorr, 0.0);
    for (int n = 0; n < 200; n++) {
        blockcorrection2d();
        gaussseidel2d();
    }
    fluxcorrect2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double defect =
                flow1[i][j][0] - flow1[i - 1][j][0] + flow2[i][j][0] - flow2[i][j - 1][0];
            EXPECT_NEAR(defect, 0.0, 1e-9 * before) << i << " " << j;
        }
    }
}

// The velocity correction of every column matches the correction of its face fluxes: with p'
// rising linearly along the channel by s per cross-section and a uniform d, each face flux
// falls by rho A^2 d s, so the velocity must fall by A d s (m/s). Without it the velocities
// learn of continuity only through the next momentum solution, which on a long grid lets the
// discharge swing from one cross-section to the next until the run diverges. Where the bed can
// move (F 151 = 2), columns whose bottom grid level lies under the moved bed are partly blocked
// and keep their velocity.
struct VelocityCorrectionCase {
    const char* name;
    int movebed;      // F 151 first value
    bool raisedpoint; // the bed of grid point (3, 3) raised above the bottom grid level
};

void PrintTo(const VelocityCorrectionCase& item, std::ostream* out) {
    *out << item.name;
}

const VelocityCorrectionCase velocitycorrectioncases[] = {
    {"FixedBed", 0, false},
    {"FixedBedRaisedPoint", 0, true},
    {"MovingBedPartlyBlocked", 2, true},
};

class VelocityCorrection2D : public ::testing::TestWithParam<VelocityCorrectionCase> {};

TEST_P(VelocityCorrection2D, VelocitiesFollowTheCorrectedFluxes) {
    ProjectDir project;
    const VelocityCorrectionCase& item = GetParam();
    ASSERT_TRUE(set_up_channel_flow2d(plain_channel()));
    movebedmode = item.movebed;
    if (item.raisedpoint) {
        zc[3][3][0] += 0.1; // the four columns round grid point (3, 3)
    }
    const double slope = 10.0; // N/m2 of p' per cross-section
    const double d = 1e-3;     // s/kg
    double*** pcorr = zvel;    // a node array the depth-averaged model leaves alone serves as p'
    f = pcorr;
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            pcorr[i][j][0] = slope * i;
            dcoef[i][j][0] = d;
        }
    }
    fill_level0(yvel, 0.0);
    const double speed = xvel[3][3][0];
    const double flux = flow1[3][3][0];
    fluxcorrect2d();
    const double area = areai[3][3][0];
    EXPECT_NEAR(flow1[3][3][0] - flux, -WATER_DENSITY * area * area * d * slope, 1e-9);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const bool blocked = item.movebed == 2 && (i == 3 || i == 4) && (j == 3 || j == 4);
            const double change = blocked ? 0.0 : -areai[i][j][0] * d * slope;
            EXPECT_NEAR(xvel[i][j][0] - speed, change, 1e-12) << i << " " << j;
            EXPECT_NEAR(yvel[i][j][0], 0.0, 1e-12) << i << " " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Beds, VelocityCorrection2D, ::testing::ValuesIn(velocitycorrectioncases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LevelCase {
    const char* name;
    double inflow;  // m3/s through the upstream end
    double outflow; // m3/s through the downstream end
};

void PrintTo(const LevelCase& item, std::ostream* out) {
    *out << item.name;
}

const LevelCase levelcases[] = {
    {"Rising", 2.0, 1.0},
    {"Falling", 1.0, 1.6},
    {"Balanced", 1.0, 1.0},
};

class WaterLevel2D : public ::testing::TestWithParam<LevelCase> {};

double water_volume() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            volume += 2.0 * halfdz[i][j][0] * planarea[i][j];
        }
    }
    return volume;
}

TEST_P(WaterLevel2D, ConservesTheVolumeOfWater) {
    ProjectDir project;
    const LevelCase& item = GetParam();
    ChannelFlow2D flow = plain_channel();
    flow.parameters = [] {
        surfacemode = 1;
        timestep = 2.0;
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    const double before = water_volume();
    // Fluxes falling linearly along the channel from the inflow to the outflow, none across,
    // and a velocity field with a cross component so that rising water is spread unevenly.
    const int X = xnumber;
    for (int i = 1; i <= X; i++) {
        const double q = item.inflow + (item.outflow - item.inflow) * (i - 1) / (X - 1);
        for (int j = 2; j <= ynumber; j++) {
            flow1[i][j][0] = WATER_DENSITY * q / (ynumber - 1);
        }
    }
    fill_level0(flow2, 0.0);
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= ynumber; j++) {
            xvel[i][j][0] = 0.5;
            yvel[i][j][0] = 0.1 * (j - 3);
        }
    }
    IterCount = 1;
    waterlevel2d();
    const double expected = (item.inflow - item.outflow) * timestep;
    EXPECT_NEAR(water_volume() - before, expected, 1e-9 * before);
    // The bed stays; the pressure is hydrostatic on the new depth.
    EXPECT_DOUBLE_EQ(zc[3][3][1], channel_bed(flow.channel, 3, 3));
    EXPECT_DOUBLE_EQ(pressure[3][3][0], 2.0 * WATER_DENSITY * GRAVITY * halfdz[3][3][0]);
    EXPECT_EQ(GridChanged, 1);
    EXPECT_EQ(lines_of(read_file("surflog")).size(), static_cast<std::size_t>(xnumber + ynumber));
}

INSTANTIATE_TEST_SUITE_P(Fluxes, WaterLevel2D, ::testing::ValuesIn(levelcases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaterLevel2DEdge, NoCornerFallsBelowTheLeastDepth) {
    ProjectDir project;
    ChannelFlow2D flow = plain_channel();
    flow.parameters = [] {
        surfacemode = 1;
        timestep = 1000.0;
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    // One column drained far faster than it holds water.
    fill_level0(flow1, 0.0);
    fill_level0(flow2, 0.0);
    flow1[3][3][0] = 1000.0;
    waterlevel2d();
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            EXPECT_GE(zc[i][j][znumber] - zc[i][j][1], 0.02 - 1e-12) << i << " " << j;
        }
    }
}

// Rising water goes mainly to the corners the velocity points at, with a small even share for
// every corner; that share must stay positive whichever way the grid runs in the plan, or the
// upstream corners of a channel running along -x or -y would sink while their columns fill.
TEST(WaterLevel2DEdge, RisingWaterRaisesEveryCornerWhicheverWayTheGridRuns) {
    ProjectDir project;
    ChannelFlow2D flow = plain_channel();
    flow.parameters = [] {
        surfacemode = 1;
        timestep = 2.0;
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    const int X = xnumber;
    double start[8][8][8];
    for (int i = 1; i <= X; i++) {
        for (int j = 1; j <= ynumber; j++) {
            for (int k = 1; k <= znumber; k++) {
                start[i][j][k] = zc[i][j][k];
            }
        }
    }
    // Four quarter turns of the grid about the origin; the flow follows the grid.
    for (int turn = 0; turn < 4; turn++) {
        for (int i = 1; i <= X; i++) {
            for (int j = 1; j <= ynumber; j++) {
                for (int k = 1; k <= znumber; k++) {
                    zc[i][j][k] = start[i][j][k];
                }
                if (turn > 0) {
                    const double x = xc[i][j];
                    xc[i][j] = -yc[i][j];
                    yc[i][j] = x;
                }
            }
        }
        metric();
        multiblock_setup();
        const double angle = 0.5 * 3.14159265358979323846 * turn;
        for (int i = 1; i <= X + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                const double along = 0.5;              // m/s along the channel
                const double across = 0.1 * (j - 3.0); // m/s towards the left bank
                xvel[i][j][0] = along * std::cos(angle) - across * std::sin(angle);
                yvel[i][j][0] = along * std::sin(angle) + across * std::cos(angle);
            }
        }
        // 2 m3/s in and 1 m3/s out, falling linearly: every column fills.
        for (int i = 1; i <= X; i++) {
            for (int j = 2; j <= ynumber; j++) {
                flow1[i][j][0] = WATER_DENSITY * (2.0 - (i - 1.0) / (X - 1)) / (ynumber - 1);
            }
        }
        fill_level0(flow2, 0.0);
        IterCount = 1;
        const double before = water_volume();
        waterlevel2d();
        EXPECT_NEAR(water_volume() - before, 1.0 * timestep, 1e-9 * before) << "turn " << turn;
        for (int i = 1; i <= X; i++) {
            for (int j = 1; j <= ynumber; j++) {
                EXPECT_GT(zc[i][j][znumber], start[i][j][znumber])
                    << "turn " << turn << ", point " << i << " " << j;
            }
        }
    }
}

// Net mass inflow (kg/s) of column (i, j) through its four faces.
double column_inflow(int i, int j) {
    return flow1[i - 1][j][0] - flow1[i][j][0] + flow2[i][j - 1][0] - flow2[i][j][0];
}

// The dry columns of G 2 keep their bed cell active in depth-averaged flow, but hold no water:
// the water that enters the wet columns stays in them. A bank box of two dry columns beside
// columns that fill; the volume of the wet columns must grow by their net inflow times the
// step (a rise shared with the dry columns would leave it short by their part of the corners).
TEST(WaterLevel2DEdge, DryColumnsTakeNoShareOfTheRise) {
    ProjectDir project;
    ChannelFlow2D flow = plain_channel();
    flow.parameters = [] {
        surfacemode = 1;
        timestep = 2.0;
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    dryi1 = 3;
    dryi2 = 4;
    dryj1 = 2;
    dryj2 = 2;
    mark_dry_columns();
    ASSERT_TRUE(dry_column(3, 2) && dry_column(4, 2) && !dry_column(3, 3));
    // 2 m3/s in and 1 m3/s out, falling linearly, through the rows beside the box; none through
    // the faces of the bank row, as the pressure correction closes them.
    const int X = xnumber;
    fill_level0(flow1, 0.0);
    fill_level0(flow2, 0.0);
    for (int i = 1; i <= X; i++) {
        for (int j = 3; j <= ynumber; j++) {
            flow1[i][j][0] = WATER_DENSITY * (2.0 - (i - 1.0) / (X - 1)) / (ynumber - 2);
        }
    }
    auto wet_volume = [] {
        double volume = 0.0; // m3
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                volume += dry_column(i, j) ? 0.0 : 2.0 * halfdz[i][j][0] * planarea[i][j];
            }
        }
        return volume;
    };
    double entering = 0.0; // m3 over the step
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= ynumber; j++) {
            entering += dry_column(i, j) ? 0.0 : column_inflow(i, j) * timestep / WATER_DENSITY;
        }
    }
    ASSERT_NEAR(entering, 1.0 * timestep, 1e-12);
    IterCount = 1;
    const double before = wet_volume();
    waterlevel2d();
    EXPECT_NEAR(wet_volume() - before, entering, 1e-9 * before);
}

// The level update takes off the grid points every pattern no column sees. A checkerboard and
// a saw-tooth across the channel, 1 cm each, seeded beside a bank box of two dry columns (which
// cuts the lines through it into stretches), while one column drains: the points of the wet
// columns end where the unseeded update leaves them, to round-off, and the wet columns hold the
// same water. Kept, the
// pattern would stand for good, as the update moves each point by the mean of its columns.
TEST(WaterLevel2DEdge, UnseenPointPatternLeavesWithTheUpdate) {
    std::vector<double> ends[2];
    double volumes[2] = {0.0, 0.0}; // m3
    for (const int seeded : {0, 1}) {
        ProjectDir project;
        ChannelFlow2D flow = plain_channel();
        flow.parameters = [] {
            surfacemode = 1;
            timestep = 2.0;
        };
        ASSERT_TRUE(set_up_channel_flow2d(flow));
        dryi1 = 3;
        dryi2 = 4;
        dryj1 = 2;
        dryj2 = 2;
        mark_dry_columns();
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                const double si = i % 2 == 0 ? 1.0 : -1.0;
                const double sj = j % 2 == 0 ? 1.0 : -1.0;
                // The bank line upstream of the box is a stretch of its own.
                const double upstream = j == 1 && i <= 2 ? 0.01 * si : 0.0;
                const double pattern = seeded * (0.01 * si * sj + 0.01 * sj + upstream); // m
                double* z = zc[i][j];
                const double stretch = pattern / (z[znumber] - z[1]);
                for (int k = 2; k <= znumber; k++) {
                    z[k] += (z[k] - z[1]) * stretch;
                }
            }
        }
        metric();
        multiblock_setup();
        fill_level0(flow1, 0.0);
        fill_level0(flow2, 0.0);
        flow1[3][4][0] = 50.0; // kg/s out of column (3, 4) into (4, 4)
        flow1[4][4][0] = 100.0;
        IterCount = 1;
        waterlevel2d();
        // The points of the wet columns: a point that only dry columns hold has no water.
        const auto wet = [](int i, int j) { return !dry_column(i, j); };
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                ends[seeded].push_back(point_plan_area(i, j, wet) > 0.0 ? zc[i][j][znumber] : 0.0);
            }
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                volumes[seeded] += dry_column(i, j) ? 0.0 : 2.0 * halfdz[i][j][0] * planarea[i][j];
            }
        }
    }
    for (std::size_t n = 0; n < ends[0].size(); n++) {
        EXPECT_NEAR(ends[1][n], ends[0][n], 1e-12) << n;
    }
    EXPECT_NEAR(volumes[1], volumes[0], 1e-9);
}

// A given inflow lays a discharge on each inflow face. When the level of the inflow end tilts
// across (the first columns filled on one side), every face must still carry its share of the
// inflow: velocities scaled as one would let the face whose level rose draw more of it, which
// raises that side further.
TEST(WaterLevel2DEdge, InflowFacesKeepTheirSharesWhenTheEndTilts) {
    ProjectDir project;
    ChannelFlow2D flow = plain_channel();
    flow.parameters = [] {
        surfacemode = 1;
        timestep = 2.0;
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    const int X = xnumber;
    const int Y = ynumber;
    auto face_flux = [](int j) { // kg/s through inflow face j
        return WATER_DENSITY * areai[1][j][0] *
               (xvel[1][j][0] * normi[1][j][0] + yvel[1][j][0] * normi[1][j][1]);
    };
    fill_level0(yvel, 0.0);
    fill_level0(flow2, 0.0);
    double total = 0.0; // kg/s
    for (int j = 2; j <= Y; j++) {
        xvel[1][j][0] = 0.5; // m/s
        total += face_flux(j);
    }
    for (int i = 1; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            flow1[i][j][0] = face_flux(j);
        }
    }
    double share[16] = {};
    for (int j = 2; j <= Y; j++) {
        share[j] = flow1[1][j][0] / total;
    }
    // The first columns pass water across towards the left bank: the inflow end tilts.
    for (int j = 2; j < Y; j++) {
        flow2[2][j][0] = 0.2 * WATER_DENSITY; // kg/s
    }
    IterCount = 1;
    const double low = zc[1][1][znumber];
    const double high = zc[1][Y][znumber];
    waterlevel2d();
    ASSERT_GT(zc[1][Y][znumber] - high, 0.01) << "the left bank's end rises";
    ASSERT_LT(zc[1][1][znumber] - low, -0.01) << "the right bank's end falls";
    double carried = 0.0;
    for (int j = 2; j <= Y; j++) {
        carried += face_flux(j);
    }
    EXPECT_NEAR(carried, total, 1e-9 * total);
    for (int j = 2; j <= Y; j++) {
        EXPECT_NEAR(face_flux(j) / carried, share[j], 1e-12) << "face " << j;
    }
}

// The inflow of the time series, as in the 3D update: taken from the I rows alone, whatever
// water-quality rows (M) stand before and between them, and only from the first of them on; up to
// then the inflow keeps the discharge it carries. Rows: M at 0 and 40 s, I at 100 s (1.5 m3/s)
// and 200 s (3 m3/s), or the I rows alone; steps of 2 s. The inflow faces carry 0.5 m/s.
TEST(WaterLevel2DEdge, SeriesInflowStartsWithItsFirstDischargeRow) {
    struct Case {
        double t;      // s, before the step
        bool quality;  // M rows at 0 and 40 s before the I rows
        double inflow; // expected inflow after the step, m3/s; 0: the discharge it carried
    };
    const Case cases[] = {
        {48.0, true, 0.0},   {48.0, false, 0.0},   {96.0, true, 0.0},
        {148.0, true, 2.25}, {148.0, false, 2.25}, {250.0, true, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t << (c.quality ? ", M rows first" : ""));
        ProjectDir project;
        ChannelFlow2D flow = plain_channel();
        flow.parameters = [] {
            surfacemode = 1;
            timestep = 2.0;
        };
        ASSERT_TRUE(set_up_channel_flow2d(flow));
        auto inflow = [] { // kg/s through the inflow faces
            double carried = 0.0;
            for (int j = 2; j <= ynumber; j++) {
                carried += WATER_DENSITY * areai[1][j][0] *
                           (xvel[1][j][0] * normi[1][j][0] + yvel[1][j][0] * normi[1][j][1]);
            }
            return carried;
        };
        fill_level0(yvel, 0.0);
        fill_level0(flow2, 0.0);
        for (int j = 2; j <= ynumber; j++) {
            xvel[1][j][0] = 0.5; // m/s
        }
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                flow1[i][j][0] = WATER_DENSITY * areai[1][j][0] * xvel[1][j][0] * normi[1][j][0];
            }
        }
        const double before = inflow();
        lay_hydrograph_after_quality_rows(c.quality);
        simtime = c.t;
        IterCount = 1;
        waterlevel2d();
        const double expected = c.inflow > 0.0 ? WATER_DENSITY * c.inflow : before;
        EXPECT_NEAR(inflow(), expected, 1e-9 * expected);
    }
}

// The outflow discharge of the series at the time the step closes, linear in time between its
// rows as the 3D update takes it: rows of 1 m3/s at 0 s and 3 m3/s at 100 s (and no inflow of
// their own) give 1.5 m3/s at 25 s and 2 m3/s at 50 s through the outflow faces after the update
// of a step of 2 s, and the last row's 3 m3/s after 100 s. A row that carries weight without an
// outflow (0) gives none to interpolate: the end passes what the rows without any outflow leave
// it, not half a discharge. Taken from the next row, the end passed 3 m3/s from the first step
// on, a whole interval early.
TEST(WaterLevel2DEdge, SeriesOutflowIsLinearInTimeBetweenItsRows) {
    // Outflow (kg/s) through the outflow faces after the step that closes at t + 2 s, under rows
    // at 0 and 100 s giving the outflows first and second (m3/s).
    auto outflow_after = [](double t, double first, double second) {
        ProjectDir project;
        ChannelFlow2D flow = plain_channel();
        flow.parameters = [] {
            surfacemode = 1;
            timestep = 2.0;
        };
        EXPECT_TRUE(set_up_channel_flow2d(flow));
        fill_level0(xvel, 0.5); // m/s
        fill_level0(yvel, 0.0);
        fill_level0(flow2, 0.0);
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                flow1[i][j][0] = WATER_DENSITY * areai[i][j][0] * xvel[i][j][0] * normi[i][j][0];
            }
        }
        ntimei = 2;
        series_forget_rows();
        const double outflows[2] = {first, second};
        for (int n = 0; n < ntimei; n++) {
            timeitime[n] = 100.0 * n;
            timeiflow[n][0] = 0.0;
            timeiflow[n][1] = outflows[n];
            timeilevel1[n] = timeilevel2[n] = -1.0;
        }
        simtime = t;
        IterCount = 1;
        waterlevel2d();
        // The update lays the outflow on the last cross-section's velocities (the ghosts follow
        // them in the outflow correction of the coming iterations).
        return end_discharge(xnumber, xnumber, FlowDims::DepthAveraged);
    };
    struct Case {
        double t;       // s, before the step
        double outflow; // m3/s the rows lay at t + 2 s
    };
    for (const Case& c : {Case{23.0, 1.5}, Case{48.0, 2.0}, Case{148.0, 3.0}}) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t + 2.0 << " s");
        EXPECT_NEAR(outflow_after(c.t, 1.0, 3.0), WATER_DENSITY * c.outflow,
                    1e-9 * WATER_DENSITY * c.outflow);
    }
    EXPECT_NEAR(outflow_after(48.0, 1.0, 0.0), outflow_after(48.0, 0.0, 0.0), 1e-9);
}

TEST(WaterLevel2DEdge, UnwritableSurfaceLogEndsTheProcess) {
    ProjectDir project;
    ChannelFlow2D flow = plain_channel();
    flow.parameters = [] {
        surfacemode = 1;
        timestep = 1.0;
    };
    ASSERT_TRUE(set_up_channel_flow2d(flow));
    ASSERT_EQ(run_command("mkdir surflog"), 0);
    EXPECT_EXIT(waterlevel2d(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "");
    EXPECT_TRUE(log_holds("Cannot open file 'surflog'\n"));
}

} // namespace
