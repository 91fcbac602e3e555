// The assembled equations of the momentum block and of the pressure correction on stand-in
// routines (unit neighbour coefficients, no wall terms unless a test adds them): the one
// relaxation factor of the velocities, the velocity-correction coefficients d = 1 / a_P and
// their SIMPLEC and flux forms, the inverse centre of the point solver, the blocked boxes of
// G 13, the surface cells of the water-level update and the continuity defect.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "fakeflow.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/calllog.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

double converged(int, long, int) {
    return 1e-5;
}

// Runs one converging inner iteration without turbulence equations.
void run_once() {
    TurbulenceModel = 5;
    WaterSolve();
    ASSERT_EQ(get_statustext(), "Solution converged  ");
}

// Cell (3, 3, 3) gets an implicit wall sink equal to the equation number (kg/s), so that the
// centre coefficients of u, v and w differ there: a_P = (e + 6) / 0.5 with the relaxation 0.5
// of install_fake_flow; elsewhere a_P = 6 / 0.5 = 12.
void equation_sink() {
    wap[3][3][3] += equation;
}

struct Correction {
    const char* name;
    std::function<void()> beforeallocation;
    std::function<void()> settings;
    std::function<void()> check;
};

const Correction CORRECTIONS[] = {
    {"d = 1 / a_P of the u equation", nullptr, [] {},
     [] {
         EXPECT_DOUBLE_EQ(dcoef[3][3][3], 1.0 / 14.0);
         EXPECT_DOUBLE_EQ(dcoef[4][4][4], 1.0 / 12.0);
     }},
    {"scheme 2: d of the w equation, at least the diffusive conductance", nullptr,
     [] {
         scheme[EQ_U] = 2;
         eddyvisc[4][4][4] = 100.0; // kg/(m s): diffusion outweighs the coefficients
     },
     [] {
         EXPECT_DOUBLE_EQ(dcoef[3][3][3], 1.0 / 18.0);
         const double conductance =
             (areai[4][4][4] / halfdx[4][4][4] + areaj[4][4][4] / halfdy[4][4][4] +
              planarea[4][4] / halfdz[4][4][4]) *
             100.0;
         ASSERT_GT(conductance, 12.0);
         EXPECT_DOUBLE_EQ(dcoef[4][4][4], 1.0 / conductance);
     }},
    {"K 9 not Y: SIMPLEC, 1 / (a_P - sum of the neighbours)", [] { K9letter = 'N'; }, [] {},
     [] {
         EXPECT_DOUBLE_EQ(dcoefn[3][3][3], 1.0 / (14.0 - 6.0));
         EXPECT_DOUBLE_EQ(dcoef[3][3][3], 1.0 / 14.0);
     }},
    {"K 9 not Y with second-order upwind: all twelve neighbours",
     [] {
         K9letter = 'N';
         scheme[EQ_U] = 1;
     },
     [] {},
     [] {
         // a_P = (1 + 6 + 6 * 0.25) / 0.5 = 17; the neighbours sum to 7.5.
         EXPECT_DOUBLE_EQ(dcoef[3][3][3], 1.0 / 17.0);
         EXPECT_DOUBLE_EQ(dcoefn[3][3][3], 1.0 / (17.0 - 7.5));
     }},
    {"F 21 negative: d from the mass passing through the cell", [] { rhiechowrelax = -1.0; },
     [] {
         // 3 kg/s through the i faces, 1 through the j faces, 0.5 through the k faces.
         flow1[2][3][3] = 3.0;
         flow1[3][3][3] = -3.0;
         flow2[3][2][3] = 1.0;
         flow2[3][3][3] = 1.0;
         flow3[3][3][2] = -0.5;
         flow3[3][3][3] = 0.5;
     },
     [] { EXPECT_DOUBLE_EQ(dcoefr[3][3][3], 2.0 / 9.0); }},
};

class VelocityCorrection : public ::testing::TestWithParam<Correction> {};

// One relaxation factor (the bounded first K 3 value) serves u, v and w, whatever the second
// and third K 3 values say.
TEST_P(VelocityCorrection, CoefficientsOfTheCorrection) {
    ProjectDir project;
    const Correction& c = GetParam();
    FakeFlow fake{converged, nullptr};
    fake.second = 0.25;
    fake.walls = equation_sink;
    fake.sweep = [] {
        if (equation >= EQ_U && equation <= EQ_W) {
            EXPECT_DOUBLE_EQ(wap[3][3][3], (equation + 6.0 + (aee ? 1.5 : 0.0)) / 0.5);
        }
    };
    install_fake_flow(fake, c.beforeallocation);
    relax[EQ_V] = 0.9;
    relax[EQ_W] = 1.7;
    c.settings();
    run_once();
    c.check();
}

INSTANTIATE_TEST_SUITE_P(Table, VelocityCorrection, ::testing::ValuesIn(CORRECTIONS));

// With scheme 2 the diffusive bound reaches d alone: the velocity equations are solved with
// their own relaxed centre coefficient. Raised there too, the bound would be a friction on
// every cell whose conductances fall short of it (the top cells under the water surface, the
// cells beside a frictionless bank): here a_P stays 6 / 0.5 = 12 in the cell whose diffusion
// outweighs its coefficients.
TEST(VelocityCorrection, Scheme2BoundsTheCorrectionNotTheEquation) {
    ProjectDir project;
    FakeFlow fake{converged, nullptr};
    int swept = 0;
    fake.sweep = [&swept] {
        if (equation >= EQ_U && equation <= EQ_W) {
            EXPECT_DOUBLE_EQ(wap[4][4][4], 12.0) << "equation " << equation;
            swept++;
        }
    };
    install_fake_flow(fake, nullptr);
    scheme[EQ_U] = 2;
    eddyvisc[4][4][4] = 100.0; // kg/(m s): diffusion outweighs the coefficients
    run_once();
    EXPECT_EQ(swept, 3);
    EXPECT_LT(dcoef[4][4][4], 1.0 / 12.0);
}

// K 10 = Y: every sweep of the point solver finds 1 / a_P of the equation being solved.
TEST(EquationBlocks, PointSolverFindsTheInverseCentre) {
    ProjectDir project;
    FakeFlow fake{converged, nullptr};
    fake.walls = equation_sink;
    int sweeps = 0;
    fake.sweep = [&sweeps] {
        sweeps++;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    ASSERT_DOUBLE_EQ(apinv[i][j][k] * wap[i][j][k], 1.0)
                        << "equation " << equation << " cell " << i << j << k;
                }
            }
        }
    };
    install_fake_flow(fake);
    run_once();
    EXPECT_EQ(sweeps, 3 + 5);
}

// G 13 boxes are held fixed in the velocity equations; a single box also has its velocities
// set to 0 after each solve, while two or more leave that to the flux correction.
TEST(EquationBlocks, BlockedBoxes) {
    for (int boxes : {1, 2}) {
        ProjectDir project;
        FakeFlow fake{converged, nullptr};
        fake.sweep = [] {
            if (equation <= EQ_W) {
                EXPECT_GE(wap[3][3][2], FIXED_WAP);
                EXPECT_GE(wap[5][4][4], FIXED_WAP * (OutblockNo - 1));
                EXPECT_LT(wap[4][3][2], FIXED_WAP);
            }
        };
        install_fake_flow(fake);
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber + 1; k++) {
                    xvel[i][j][k] = 1.0;
                    yvel[i][j][k] = 0.1;
                    zvel[i][j][k] = 0.01;
                }
            }
        }
        OutblockNo = boxes;
        Outblock[1] = {0, 3, 3, 3, 3, 2, 3};
        Outblock[2] = {0, 5, 5, 4, 4, 4, 4};
        run_once();
        const double inside = boxes == 1 ? 0.0 : 1.0;
        EXPECT_EQ(xvel[3][3][2], 1.0 * inside);
        EXPECT_EQ(yvel[3][3][3], 0.1 * inside);
        EXPECT_EQ(zvel[3][3][3], 0.01 * inside);
        EXPECT_EQ(xvel[5][4][4], 1.0);
        EXPECT_EQ(xvel[4][3][2], 1.0);
    }
}

// The cells of a G 13 box take no part in the pressure correction: no coefficient couples a
// cell of the flow to a blocked neighbour (the box's faces are closed after the correction, so
// a correction through them would lose its water), and the blocked cells, left without
// coefficients, hold p' = 0. A box of type 0 has no walls to cut these couplings.
TEST(EquationBlocks, BlockedBoxesTakeNoPartInTheCorrection) {
    ProjectDir project;
    FakeFlow fake{converged, nullptr};
    fake.sweep = [] {
        if (equation != EQ_PCORR) {
            return;
        }
        EXPECT_GE(wap[4][3][3], FIXED_WAP);
        EXPECT_EQ(source[4][3][3], 0.0);
        // The six neighbours of the blocked cell (4, 3, 3) lost their coupling to it.
        EXPECT_EQ(aw[3][3][3], 0.0);
        EXPECT_EQ(ae[5][3][3], 0.0);
        EXPECT_EQ(an[4][2][3], 0.0);
        EXPECT_EQ(as[4][4][3], 0.0);
        EXPECT_EQ(at[4][3][2], 0.0);
        EXPECT_EQ(ab[4][3][4], 0.0);
        EXPECT_EQ(wap[3][3][3], 5.0);
        EXPECT_EQ(wap[4][4][3], 5.0);
        // Cells away from the box keep their six unit couplings.
        EXPECT_EQ(wap[2][2][2], 6.0);
        EXPECT_EQ(aw[2][3][3], 1.0);
    };
    install_fake_flow(fake);
    OutblockNo = 1;
    Outblock[1] = {0, 4, 4, 3, 3, 3, 3};
    run_once();
}

// With the water-level update (F 36 = 1) the top cells hold p' = 0 and the cells below them
// keep their upward coupling to that boundary value; with the second F 58 value 1 the
// correction leaves no negative pressure (p + alpha_p p' >= 0).
TEST(EquationBlocks, SurfaceCellsOfThePressureCorrection) {
    ProjectDir project;
    FakeFlow fake{converged, nullptr};
    fake.sweep = [] {
        if (equation != EQ_PCORR) {
            return;
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_GE(wap[i][j][znumber], FIXED_WAP);
                EXPECT_EQ(source[i][j][znumber], 0.0);
                EXPECT_EQ(wap[i][j][znumber - 1], 6.0);
                EXPECT_EQ(wap[i][j][2], 6.0);
            }
        }
        // What a solve might leave: p' = -1 where the pressure is 0, 0.1 and 100 N/m2.
        pcorrection[3][3][3] = -1.0;
        pcorrection[4][3][3] = -1.0;
        pcorrection[5][3][3] = -1.0;
    };
    install_fake_flow(fake);
    surfacemode = 1;
    surfaceopt2 = 1;
    pressure[3][3][3] = 0.0;
    pressure[4][3][3] = 0.1;
    pressure[5][3][3] = 100.0;
    run_once();
    EXPECT_EQ(pcorrection[3][3][3], 0.0);
    EXPECT_NEAR(pressure[4][3][3] + prelax * pcorrection[4][3][3], 0.0, 1e-15);
    EXPECT_EQ(pcorrection[5][3][3], -1.0);
}

// The continuity defect after the correction: the signed sum of the cell imbalances and the
// largest of them at the first cell that holds it.
TEST(EquationBlocks, ContinuityDefectOfTheCorrection) {
    ProjectDir project;
    FakeFlow fake{converged, nullptr};
    fake.sweep = [] {
        if (equation == EQ_PCORR) {
            source[2][2][3] = 1e-7; // kg/s
            source[4][2][2] = 3e-7;
            source[5][3][3] = -3e-7;
        }
    };
    install_fake_flow(fake);
    xvel[4][2][2] = 0.5;
    run_once();
    EXPECT_TRUE(log_holds("Cont: 1.00e-07, DefMax: 3.00e-07, U,V,W(4,2,2): 5.00e-01 "))
        << read_file("boogie");
}

} // namespace
