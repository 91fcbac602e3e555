// The coupling across a block joint: a side channel (second block) leaves the main channel at
// right angles from its right or left side. Its first cells (the seam cells) meet the side
// cells of the main channel's cross-sections through the seam faces, and its imposed side flux
// closes the main channel's last cross-section.
#include "common/arrays.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "coupling_state.h"
#include "equations/equations.h"
#include "flow2d/columns.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "solver_problems.h"
#include "support/fixture.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace coupling;

namespace {

// Index of the seam cross-section and the side cell of the main channel that seam cell j meets.
struct Seam {
    int s;    // seam cross-section
    int side; // side cells of the main channel: 2 (right side) or ynumber (left side)
    int face; // j-face of the main channel's side: 1 or ynumber
};

Seam seam() {
    const bool right = Pi1MB[MBfirst[1] + 1][2][1] == 2;
    return {MBfirst[1] + 1, right ? 2 : ynumber, right ? 1 : ynumber};
}

void build(int joint) {
    ASSERT_TRUE(build_channel(branched_channel(joint)));
    ASSERT_EQ(MBNo, 1);
    ASSERT_NE(mbsidevalues, nullptr);
    set_open_state();
    set_varied_dcoef(2e-3);
}

void set_velocity(double u, double v, double w) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                xvel[i][j][k] = u;
                yvel[i][j][k] = v;
                zvel[i][j][k] = w;
            }
        }
    }
}

void set_uniform_pressure(double value) {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                pressure[i][j][k] = value;
            }
        }
    }
}

void set_varied_state() {
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] = 0.5 + 0.2 * std::sin(0.7 * i + 0.3 * j + 0.5 * k);
                yvel[i][j][k] = -0.3 + 0.1 * std::cos(0.4 * i - 0.9 * j + 0.2 * k);
                zvel[i][j][k] = 0.02 * std::sin(0.3 * i + 0.8 * j - 0.6 * k);
                pressure[i][j][k] = 100.0 * std::sin(1.3 * i + 0.7 * j) + 50.0 * std::cos(2.1 * k);
            }
        }
    }
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                f[i][j][k] = 20.0 * std::sin(0.8 * i + 1.7 * j + 0.9 * k) + 5.0 * i;
            }
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            mbsidevalues[1][0][j][k] = 3.0 + j - 0.5 * k;
        }
    }
}

// Continuity defect of every interior cell as the pressure correction sees it, kg/s.
std::vector<double> defects() {
    pcorr_coeffe();
    return snapshot(source);
}

std::size_t cellindex(int i, int j, int k) {
    return static_cast<std::size_t>((i * (ynumber + 2) + j) * (znumber + 2) + k);
}

class CouplingSeams : public ::testing::TestWithParam<int> {};

} // namespace

// Water that flows across the main channel into the side channel, uniformly at 0.4 m/s: the
// seam faces carry it out of the main channel's side cells into the seam cells, which pass it
// on along the side channel; every cell, the seam cells and the main channel's last
// cross-section (closed by its imposed side flux of 0) included, is in balance.
TEST_P(CouplingSeams, UniformFlowIntoTheSideChannelIsBalanced) {
    ProjectDir project;
    build(GetParam());
    const Seam joint = seam();
    const double towardsbranch = joint.side == 2 ? -0.4 : 0.4; // m/s along y
    set_velocity(0.0, towardsbranch, 0.0);
    set_uniform_pressure(2500.0);
    rhiechow();
    const auto source = defects();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(source[cellindex(i, j, k)], 0.0, 1e-9) << i << " " << j << " " << k;
            }
        }
    }
    int linked = 0;
    for (int i = 2; i <= xnumber; i++) {
        const int* link = joint.side == 2 ? Pj1MB[i] : Pj2MB[i];
        if (link[0] == 0) {
            continue;
        }
        linked++;
        for (int k = 2; k <= znumber; k++) {
            const double area = areaj[i][joint.face][k];
            // 1000 v A out of the main channel: negative towards j = 1, positive towards j = Y.
            EXPECT_NEAR(flow2[i][joint.face][k], WATER_DENSITY * towardsbranch * area, 1e-9);
            // ... and on along the side channel from the seam cell.
            EXPECT_NEAR(flow1[link[0]][link[1]][k], WATER_DENSITY * 0.4 * area, 1e-9);
        }
    }
    EXPECT_EQ(linked, ynumber - 1);
}

// A raised pressure in one seam cell drives water out of it: across the seam face into the
// main channel and along the side channel. The coefficient of the seam face couples the seam
// cell and the side cell symmetrically.
TEST_P(CouplingSeams, RaisedPressureInASeamCellDrivesWaterOutOfIt) {
    ProjectDir project;
    build(GetParam());
    const Seam joint = seam();
    set_velocity(0.0, 0.0, 0.0);
    const int jj = 3;
    const int i = Pi1MB[joint.s][jj][0];
    ASSERT_NE(i, 0);
    const int k = 3;
    rhiechow();
    const double seamface = flow2[i][joint.face][k];
    const double along = flow1[joint.s][jj][k];
    pressure[joint.s][jj][k] += 100.0;
    rhiechow();
    const double outward = joint.side == 2 ? 1.0 : -1.0; // positive flow2 runs towards j = Y
    EXPECT_GT(outward * (flow2[i][joint.face][k] - seamface), 0.0);
    EXPECT_GT(flow1[joint.s][jj][k] - along, 0.0);
    pcorr_coeffe();
    const double coupling = joint.side == 2 ? as[i][2][k] : an[i][ynumber][k];
    EXPECT_GT(coupling, 0.0);
    EXPECT_EQ(ae[joint.s][jj][k], coupling);
    const double hS = halfdx[joint.s][jj][k];
    const double hP = halfdy[i][joint.side][k];
    const double area = areaj[i][joint.face][k];
    EXPECT_NEAR(coupling,
                WATER_DENSITY * area * area *
                    (dcoef[i][joint.side][k] * hS + dcoef[joint.s][jj][k] * hP) / (hS + hP),
                1e-12);
    // The main channel's last cross-section does not couple across its imposed side.
    EXPECT_EQ(aw[MBfirst[1]][jj][k], 0.0);
}

// With any p', the corrected fluxes of every cell but those of the main channel's last
// cross-section satisfy the pressure-correction equation, seam faces included:
// b_new = b - (sum a_nb p'_P - sum a_nb p'_nb). (The last cross-section has no coupling across
// its imposed side, which the next face-flux computation restores.)
TEST_P(CouplingSeams, CorrectedFluxesSatisfyThePressureCorrectionEquation) {
    ProjectDir project;
    build(GetParam());
    set_varied_state();
    rhiechow();
    const auto before = defects();
    const auto east = snapshot(ae), west = snapshot(aw), south = snapshot(as), north = snapshot(an),
               bottom = snapshot(ab), top = snapshot(at);
    fluxcorrect();
    const auto after = defects();
    const Seam joint = seam();
    for (int i = 2; i <= xnumber; i++) {
        if (i == MBfirst[1]) {
            continue;
        }
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const std::size_t n = cellindex(i, j, k);
                double lower = f[i - 1][j][k];
                if (i == joint.s) {
                    lower = f[Pi1MB[i][j][0]][joint.side][k]; // the side cell across the seam
                }
                double southq = f[i][j - 1][k];
                double northq = f[i][j + 1][k];
                if (j == 2 && Pj1MB[i][0] != 0) {
                    southq = f[Pj1MB[i][0]][Pj1MB[i][1]][k];
                }
                if (j == ynumber && Pj2MB[i][0] != 0) {
                    northq = f[Pj2MB[i][0]][Pj2MB[i][1]][k];
                }
                const double operatorvalue =
                    (east[n] + west[n] + south[n] + north[n] + bottom[n] + top[n]) * f[i][j][k] -
                    (east[n] * lower + west[n] * f[i + 1][j][k] + south[n] * southq +
                     north[n] * northq + bottom[n] * f[i][j][k - 1] + top[n] * f[i][j][k + 1]);
                EXPECT_NEAR(after[n], before[n] - operatorvalue, 1e-9) << i << " " << j << " " << k;
            }
        }
    }
}

// The depth-averaged twin, every column included: the corrected fluxes satisfy the
// pressure-correction equation of the columns, b_new = b - (sum a_nb p'_P - sum a_nb p'_nb).
// The face after the main channel's last cross-section is the block side, closed by its imposed
// flux and left out of the coefficients: a correction through it would pass water across the
// closed side of the joint (the last cross-section's columns would then break this balance).
TEST_P(CouplingSeams, CorrectedColumnFluxesSatisfyThePressureCorrectionEquation) {
    ProjectDir project;
    build(GetParam());
    set_varied_state();
    rhiechow2d();
    pcorr_coeff2d();
    const auto before = snapshot(source);
    const auto east = snapshot(ae), west = snapshot(aw), south = snapshot(as), north = snapshot(an);
    fluxcorrect2d();
    pcorr_coeff2d();
    const auto after = snapshot(source);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const std::size_t n = cellindex(i, j, 0);
            const double operatorvalue =
                (east[n] + west[n] + south[n] + north[n]) * f[i][j][0] -
                (east[n] * west2d(f, i, j) + west[n] * f[i + 1][j][0] +
                 south[n] * south2d(f, i, j) + north[n] * north2d(f, i, j));
            EXPECT_NEAR(after[n], before[n] - operatorvalue, 1e-9) << i << " " << j;
        }
    }
}

// Uniform water has no shear: a seam column whose real neighbours (the side column it meets
// upstream, its own block downstream and across) all carry the same velocity produces no
// turbulence, whatever the last cross-section of the other block, which lies beyond the closed
// side and is not its neighbour, carries.
TEST_P(CouplingSeams, SeamColumnsProduceNoTurbulenceInUniformWater) {
    ProjectDir project;
    build(GetParam());
    TurbulenceModel = 0;
    set_velocity(0.6, 0.3, 0.0);
    const int last = MBfirst[1];
    for (int j = 0; j <= ynumber + 2; j++) {
        xvel[last][j][0] = -0.8; // beyond the closed side of the joint
        yvel[last][j][0] = 1.1;
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            eddyvisc[i][j][0] = 0.05;
            kinen[i][j][0] = 0.01;
            epsilon[i][j][0] = 0.002;
        }
    }
    equation = EQ_KINEN;
    turb2d();
    const Seam joint = seam();
    int checked = 0;
    for (int j = 2; j <= ynumber; j++) {
        if (Pi1MB[joint.s][j][0] == last) {
            continue; // meets the side column of the last cross-section itself
        }
        EXPECT_NEAR(source[joint.s][j][0], 0.0, 1e-12) << j;
        checked++;
    }
    EXPECT_GE(checked, ynumber - 2);
}

// The chunk kernels give the serial results on the branched grid: seam faces, seam
// coefficients and seam defects are written by the chunk that owns them, wherever the linked
// cross-section lies.
TEST_P(CouplingSeams, ChunksEqualSerial) {
    ProjectDir project;
    for (int chunks : {1, 2, 3, 5, 14}) {
        SCOPED_TRACE(chunks);
        build(GetParam());
        set_varied_state();
        rhiechow();
        const auto flux1 = snapshot(flow1), flux2 = snapshot(flow2), flux3 = snapshot(flow3);
        pcorr_coeffe();
        double*** coefficients[] = {ae, aw, as, an, ab, at, source};
        std::vector<std::vector<double>> serial;
        for (double*** a : coefficients) {
            serial.push_back(snapshot(a));
        }
        fluxcorrect();
        double*** corrected[] = {flow1, flow2, flow3, xvel, yvel, zvel, pressure};
        std::vector<std::vector<double>> serialcorrected;
        for (double*** a : corrected) {
            serialcorrected.push_back(snapshot(a));
        }

        build(GetParam());
        set_varied_state();
        NumChunks = chunks;
        run_chunks([](int istart, int iend) { rhiechowOpenMP(istart, iend); });
        rhiechow_closure();
        EXPECT_EQ(snapshot(flow1), flux1);
        EXPECT_EQ(snapshot(flow2), flux2);
        EXPECT_EQ(snapshot(flow3), flux3);
        run_chunks([](int istart, int iend) { pcorr_coeffeOpenMP(istart, iend); });
        for (std::size_t n = 0; n < serial.size(); n++) {
            EXPECT_EQ(snapshot(coefficients[n]), serial[n]) << "coefficient " << n;
        }
        run_chunks([](int istart, int iend) { fluxcorrectOpenMP(istart, iend); });
        fluxcorrect_closure();
        for (std::size_t n = 0; n < serialcorrected.size(); n++) {
            EXPECT_EQ(snapshot(corrected[n]), serialcorrected[n]) << "corrected " << n;
        }
    }
}

// The multi-block pressure-gradient source: the main channel's last cross-section takes the
// backward difference along i (nothing lies beyond its imposed side), and a seam cell takes the
// side cell it meets as its neighbour i-1.
TEST_P(CouplingSeams, PressureSourceUsesTheLinkedCells) {
    ProjectDir project;
    build(GetParam());
    set_varied_state();
    const Seam joint = seam();
    const int jj = 3;
    const int k = 3;
    const int linked = Pi1MB[joint.s][jj][0];
    auto momentumsource = [&](int eq, int i, int j) {
        equation = eq;
        source[i][j][k] = 0.0;
        pressure_source();
        return source[i][j][k];
    };
    const int last = MBfirst[1];
    const double before = momentumsource(1, last, jj);
    pressure[last + 1][jj][k] += 1000.0; // the first seam cell along i: not a neighbour of last
    EXPECT_EQ(momentumsource(1, last, jj), before);
    pressure[last - 1][jj][k] += 1000.0;
    EXPECT_NEAR(momentumsource(1, last, jj) - before,
                normi[last][jj][0] * areai[last][jj][k] * 1000.0, 1e-9);

    // The side channel runs along y: its i-faces push the v component.
    const double seamsource = momentumsource(2, joint.s, jj);
    pressure[linked][joint.side][k] += 1000.0;
    EXPECT_NE(normi[joint.s][jj][1], 0.0);
    EXPECT_NEAR(momentumsource(2, joint.s, jj) - seamsource,
                normi[joint.s][jj][1] * areai[joint.s][jj][k] * 0.5 * 1000.0, 1e-9);
}

// The face after the main channel's last cross-section is the block side: after the seam faces
// it carries the stored side flux, whatever the velocities say, in the three-dimensional model
// at every level and in the depth-averaged model at level 0. The depth-averaged seam faces
// carry uniform water across the joint like the three-dimensional ones.
TEST_P(CouplingSeams, BlockSideCarriesTheStoredSideFlux) {
    ProjectDir project;
    build(GetParam());
    const Seam joint = seam();
    const double towardsbranch = joint.side == 2 ? -0.4 : 0.4; // m/s along y
    set_velocity(0.7, towardsbranch, 0.0);
    set_uniform_pressure(2500.0);
    const int last = MBfirst[1];
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 0; k <= znumber; k++) {
            mbsidevalues[1][0][j][k] = 3.0 + j - 0.5 * k;
        }
    }
    rhiechow();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            EXPECT_EQ(flow1[last][j][k], mbsidevalues[1][0][j][k]) << j << " " << k;
        }
    }
    rhiechow2d();
    int linked = 0;
    for (int i = 2; i <= xnumber; i++) {
        const int* link = joint.side == 2 ? Pj1MB[i] : Pj2MB[i];
        if (link[0] == 0) {
            continue;
        }
        linked++;
        EXPECT_NEAR(flow2[i][joint.face][0],
                    WATER_DENSITY * areaj[i][joint.face][0] *
                        (0.7 * normj[i][joint.face][0] + towardsbranch * normj[i][joint.face][1]),
                    1e-9);
        EXPECT_NEAR(
            flow1[link[0]][link[1]][0],
            WATER_DENSITY * areai[link[0]][link[1]][0] *
                (0.7 * normi[link[0]][link[1]][0] + towardsbranch * normi[link[0]][link[1]][1]),
            1e-9);
    }
    EXPECT_EQ(linked, ynumber - 1);
    for (int j = 2; j <= ynumber; j++) {
        EXPECT_EQ(flow1[last][j][0], mbsidevalues[1][0][j][0]) << j;
    }
}

// With a closed surface the defect kept at level 0 of zvel for the surface update is that of
// the surface cell as the pressure correction balances it: for a seam cell, with the seam face
// in place of the face towards the other block's side.
TEST_P(CouplingSeams, SurfaceDefectOfASeamCellCountsTheSeamFace) {
    ProjectDir project;
    build(GetParam());
    set_varied_state();
    surfacemode = 1;
    rhiechow();
    pcorr_coeffe();
    const Seam joint = seam();
    const int Z = znumber;
    for (int jj = 2; jj <= ynumber; jj++) {
        const int i = Pi1MB[joint.s][jj][0];
        ASSERT_NE(i, 0);
        const double seamflux = joint.side == 2 ? flow2[i][1][Z] : -flow2[i][ynumber][Z];
        const double defect =
            -(flow1[joint.s][jj][Z] + seamflux + flow2[joint.s][jj][Z] - flow2[joint.s][jj - 1][Z] +
              flow3[joint.s][jj][Z] - flow3[joint.s][jj][Z - 1]);
        EXPECT_NEAR(zvel[joint.s][jj][0], defect, 1e-9) << jj;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(zvel[i][j][0], source[i][j][Z]) << i << " " << j;
        }
    }
}

// An inflow or outflow surface of G 7 on the side of joint 1 (side code 11) takes the stored
// side flux back after the face correction, over its own j- and k-ranges only.
TEST_P(CouplingSeams, SurfaceOnTheJointSideTakesBackTheSideFlux) {
    ProjectDir project;
    build(GetParam());
    set_varied_state();
    rhiechow();
    IONo = 1;
    IO[1].type = 1;
    IO[1].side = 11;
    IO[1].a1 = 3;
    IO[1].a2 = 4;
    IO[1].b1 = 2;
    IO[1].b2 = 3;
    const int last = MBfirst[1];
    fluxcorrect();
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            const bool onsurface = j >= 3 && j <= 4 && k <= 3;
            if (onsurface) {
                EXPECT_EQ(flow1[last][j][k], mbsidevalues[1][0][j][k]) << j << " " << k;
            } else {
                // corrected like any other face by the p' difference across it
                EXPECT_NE(flow1[last][j][k], mbsidevalues[1][0][j][k]) << j << " " << k;
            }
        }
    }
}

// The multi-block velocity correction of a seam cell takes the side cell it meets as its
// neighbour i-1, with the mean of the seam face and its own upper i-face as the area:
// raising p' there by dq raises the cell's velocity by vec_i 0.5 dq C_i / V.
TEST_P(CouplingSeams, VelocityCorrectionOfASeamCellUsesTheSideCell) {
    ProjectDir project;
    const int jj = 3;
    const int k = 3;
    double velocity[2][2];
    for (int pass = 0; pass < 2; pass++) {
        build(GetParam());
        set_varied_state();
        const Seam joint = seam();
        if (pass == 1) {
            f[Pi1MB[joint.s][jj][0]][joint.side][k] += 100.0;
        }
        fluxcorrect();
        velocity[pass][0] = xvel[joint.s][jj][k];
        velocity[pass][1] = yvel[joint.s][jj][k];
    }
    const Seam joint = seam();
    const int i = Pi1MB[joint.s][jj][0];
    const double seamarea = areaj[i][joint.face][k];
    const double Ci = std::pow(0.5 * (seamarea + areai[joint.s][jj][k]), 2) * dcoef[joint.s][jj][k];
    const double V = volume[joint.s][jj][k];
    EXPECT_NEAR(velocity[1][0] - velocity[0][0], vecix[joint.s][jj] * 50.0 * Ci / V, 1e-12);
    EXPECT_NEAR(velocity[1][1] - velocity[0][1], veciy[joint.s][jj] * 50.0 * Ci / V, 1e-12);
    EXPECT_GT(std::fabs(velocity[1][1] - velocity[0][1]), 1e-6); // the side channel runs along y
}

// The upper i-face of a seam cell lies on its block's grid line, and the cell behind the seam
// cell on that line is the side cell across the joint: the seam cell's central gradient
// reaches it. With a box (type 0) two cells on, the cell after the seam cell takes its
// backward gradient, which reaches back through the seam cell to that side cell (on an even
// spacing the two reaches cancel); with a box in the side cell itself, the seam cell takes its
// forward gradient. Either way the face's flux changes neither with the box's pressure nor
// with that of the main channel's last cross-section, before the seam cell by number only, in
// the three-dimensional and the depth-averaged model alike.
TEST_P(CouplingSeams, UpperFaceOfASeamCellBesideABoxReadsNoBox) {
    const int jj = 3;
    const int k = 3;
    enum class Box { None, TwoCellsOn, Across };
    for (const Box place : {Box::None, Box::TwoCellsOn, Box::Across}) {
        SCOPED_TRACE(place == Box::None         ? "no box"
                     : place == Box::TwoCellsOn ? "box two cells on"
                                                : "box across the joint");
        ProjectDir project;
        build(GetParam());
        set_varied_state();
        const Seam joint = seam();
        const bool across = place == Box::Across;
        const int box[2] = {across ? Pi1MB[joint.s][jj][0] : joint.s + 2, across ? joint.side : jj};
        if (place != Box::None) {
            celltype[box[0]][box[1]][k] = 0;
        }
        auto faces = [&] {
            rhiechow();
            const double threed = flow1[joint.s][jj][k];
            rhiechow2d();
            return std::vector<double>{threed, flow1[joint.s][jj][0]};
        };
        const std::vector<double> water = faces();
        for (int level : {k, 0}) {
            if (place != Box::None) {
                pressure[box[0]][box[1]][level] += 1.0e6;
            }
            pressure[joint.s - 1][jj][level] -= 2.0e5;
        }
        const std::vector<double> boxed = faces();
        // The face carries some 100 kg/s; 1 MPa across it would be 1e4 kg/s and more.
        EXPECT_NEAR(boxed[0], water[0], 1e-8) << "three-dimensional";
        EXPECT_NEAR(boxed[1], water[1], 1e-8) << "depth-averaged";
    }
}

// Still water under a level surface moved by continuity (F 36 1), depth-averaged: the pressure
// of a column is its depth, rho g (H - z_b), and the water is driven by its level, which stands
// at H everywhere. No face passes water, the faces across the seam (between a seam column and
// the side column it lies against, and between that side column and the next one in) as the
// faces inside a block. Driven by the depth alone, the seam faces took the fall of the bed
// along the main channel and the side channel for a slope of the surface.
TEST_P(CouplingSeams, StillWaterStaysStillAcrossTheSeamColumns) {
    ProjectDir project;
    build(GetParam());
    const Seam joint = seam();
    set_velocity(0.0, 0.0, 0.0);
    surfacemode = 1;
    constexpr double LEVEL = 10.0; // m, above every bed of the channels
    double lowest = LEVEL;
    double highest = -LEVEL;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double bed =
                0.25 * (zc[i][j][1] + zc[i - 1][j][1] + zc[i][j - 1][1] + zc[i - 1][j - 1][1]);
            lowest = std::min(lowest, bed);
            highest = std::max(highest, bed);
            pressure[i][j][0] = WATER_DENSITY * GRAVITY * (LEVEL - bed);
        }
    }
    ASSERT_GT(highest - lowest, 0.01) << "the beds must differ for the test to see them";
    rhiechow2d();
    int seamfaces = 0;
    for (int i = 2; i <= xnumber; i++) {
        const int* link = joint.side == 2 ? Pj1MB[i] : Pj2MB[i];
        if (link[0] == 0) {
            continue;
        }
        seamfaces++;
        const int inner = joint.side == 2 ? 2 : ynumber - 1;
        EXPECT_NEAR(flow2[i][joint.face][0], 0.0, 1e-9) << "seam face of section " << i;
        EXPECT_NEAR(flow2[i][inner][0], 0.0, 1e-9) << "face beside the seam, section " << i;
        for (int j = 3; j <= ynumber - 2; j++) {
            EXPECT_NEAR(flow2[i][j][0], 0.0, 1e-9) << "interior face " << i << " " << j;
        }
    }
    EXPECT_EQ(seamfaces, ynumber - 1);
}

// The block correction on the joined grid: the field is a solution of the equations (the
// source manufactured from it) plus one constant for each of the main channel's last three
// cross-sections, before the side channel, whose seam cells lie against other cross-sections
// (2 to 5). The plane sums are then exactly the equations of those constants, and the
// correction restores the solution, in three dimensions (along i, j and k in turn) and
// depth-averaged (along i). Chained by number to the last cross-section, the seam
// cross-section took a share of its constant, which the side channel then carried.
namespace {

constexpr int SHIFTED[] = {7, 8, 9};
constexpr double SHIFTS[] = {0.7, -0.4, 0.9};

double plane_shift(int i) {
    for (std::size_t n = 0; n < std::size(SHIFTED); n++) {
        if (SHIFTED[n] == i) {
            return SHIFTS[n];
        }
    }
    return 0.0;
}

// The manufactured field with shift(i, j, k) added in every interior cell: the error a
// correction must take out again.
template <typename Shift> void shift_interior_cells(Shift shift) {
    for (int i = 0; i <= xnumber + 2; i++) {
        for (int j = 0; j <= ynumber + 2; j++) {
            for (int k = 0; k <= znumber + 2; k++) {
                f[i][j][k] =
                    manufactured(i, j, k) + (interior_cell(i, j, k) ? shift(i, j, k) : 0.0);
            }
        }
    }
}

// The side of the joint couples the last cross-section to nothing, as every scheme leaves it.
void cut_joint_side(int level0, int level1) {
    for (int j = 2; j <= ynumber; j++) {
        for (int k = level0; k <= level1; k++) {
            aw[MBfirst[1]][j][k] = 0.0;
        }
    }
}

} // namespace

TEST_P(CouplingSeams, BlockCorrectionRestoresTheLastCrossSectionsShifts) {
    ProjectDir project;
    build(GetParam());
    ASSERT_EQ(MBfirst[1], SHIFTED[2]);
    equation = EQ_U;
    fill_diffusion();
    cut_joint_side(2, znumber);
    manufacture_source(false, true);
    shift_interior_cells([](int i, int, int) { return plane_shift(i); });
    BlockCorrection();
    // Round-off of sums of order 10 over some 200 cells.
    EXPECT_LT(max_error(), 1e-9);
}

TEST_P(CouplingSeams, DepthAveragedBlockCorrectionRestoresTheLastCrossSectionsShifts) {
    ProjectDir project;
    build(GetParam());
    equation = EQ_U;
    fill_diffusion();
    for (double*** a : {ae, aw, as, an, ab, at, wap, source}) {
        for (int i = 0; i <= xnumber + 1; i++) {
            for (int j = 0; j <= ynumber + 1; j++) {
                a[i][j][0] = i >= 2 && j >= 2 && i <= xnumber && j <= ynumber ? a[i][j][3] : 0.0;
            }
        }
    }
    cut_joint_side(0, 0);
    auto solution = [](int i, int j) { return manufactured(i, j, 3); };
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            f[i][j][0] = solution(i, j);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            wap[i][j][0] = ae[i][j][0] + aw[i][j][0] + as[i][j][0] + an[i][j][0] + 1.0;
            source[i][j][0] = wap[i][j][0] * f[i][j][0] - ae[i][j][0] * west2d(f, i, j) -
                              aw[i][j][0] * f[i + 1][j][0] - as[i][j][0] * south2d(f, i, j) -
                              an[i][j][0] * north2d(f, i, j);
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            f[i][j][0] += plane_shift(i);
        }
    }
    blockcorrection2d();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_NEAR(f[i][j][0], solution(i, j), 1e-9) << "column " << i << " " << j;
        }
    }
}

// After the correction along k, the last direction on a joined grid, the residual summed over
// every level vanishes: a seam face joins two cells of the same level, whose shifts cancel
// across it. Left in the diagonal, the coupling of the main channel's side cells to their seam
// cells kept a share of every level's shift in the sums.
TEST_P(CouplingSeams, BlockCorrectionBalancesEveryLevelAcrossTheSeam) {
    ProjectDir project;
    build(GetParam());
    equation = EQ_U;
    fill_diffusion();
    cut_joint_side(2, znumber);
    manufacture_source(false, true);
    shift_interior_cells([](int i, int j, int k) { return std::sin(1.7 * i + 0.9 * j + 2.3 * k); });
    BlockCorrection();
    for (int k = 2; k <= znumber; k++) {
        double sum = 0.0;
        double scale = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                sum += cell_residual(f, i, j, k, false, true);
                scale += std::fabs(wap[i][j][k] * f[i][j][k]) + std::fabs(source[i][j][k]);
            }
        }
        EXPECT_NEAR(sum, 0.0, 1e-12 * scale) << "level " << k;
    }
}

// Every convection scheme (K 6 = 0 to 3, and 5, which the assembly takes for the power law)
// ends the main channel's i-lines at the side of the joint: the last cross-section, and the
// one before it through its second neighbour, take nothing from the seam cross-section that
// follows by number, which lies along the side of other cross-sections. Whatever stands in
// the side channel's first cross-sections, the residuals of the two stay as they are, with
// the water running down the main channel and up it.
namespace {

struct SchemeCase {
    const char* name;
    int joint;
    int k6;
    double along; // sign of the flow along i
};

class JointSideSchemes : public ::testing::TestWithParam<SchemeCase> {};

} // namespace

TEST_P(JointSideSchemes, LastCrossSectionsSeeNothingOfTheSeamCrossSection) {
    ProjectDir project;
    const SchemeCase& c = GetParam();
    ASSERT_TRUE(build_channel([&c] {
        Channel channel = branched_channel(c.joint);
        channel.parameters = [] { scheme[EQ_U] = 1; }; // second-neighbour arrays
        return channel;
    }()));
    ASSERT_NE(aee, nullptr);
    set_open_state();
    set_varied_dcoef(2e-3);
    set_varied_state();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                xvel[i][j][k] *= c.along;
                eddyvisc[i][j][k] = vertvisc[i][j][k] = 0.3 + 0.1 * std::sin(i + 2.0 * j + k);
            }
        }
    }
    rhiechow();
    equation = EQ_U;
    scheme[EQ_U] = c.k6;
    scheme_coefficients(EQ_U);
    const bool thirteen = thirteenpoint(EQ_U);
    const int last = MBfirst[1];
    auto residuals = [&] {
        std::vector<double> r;
        for (int i : {last - 1, last}) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    r.push_back(cell_residual(f, i, j, k, thirteen, true));
                }
            }
        }
        return r;
    };
    const std::vector<double> before = residuals();
    for (int i : {last + 1, last + 2}) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                f[i][j][k] += 50.0;
            }
        }
    }
    const std::vector<double> after = residuals();
    for (std::size_t n = 0; n < before.size(); n++) {
        EXPECT_NEAR(after[n], before[n], 1e-9 * (1.0 + std::fabs(before[n])))
            << "cross-section " << last - 1 + static_cast<int>(n) / ((ynumber - 1) * (znumber - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, JointSideSchemes,
                         ::testing::Values(SchemeCase{"PowerLawRight", 2, 0, 1.0},
                                           SchemeCase{"PowerLawLeft", -2, 0, -1.0},
                                           SchemeCase{"SecondOrderUpwindRight", 2, 1, 1.0},
                                           SchemeCase{"SecondOrderUpwindLeftUp", -2, 1, -1.0},
                                           SchemeCase{"CentralRight", 2, 2, 1.0},
                                           SchemeCase{"CentralLeftUp", -2, 2, -1.0},
                                           SchemeCase{"QuickRight", 2, 3, 1.0},
                                           SchemeCase{"QuickLeft", -2, 3, 1.0},
                                           SchemeCase{"QuickRightUp", 2, 3, -1.0},
                                           SchemeCase{"QuickLeftUp", -2, 3, -1.0},
                                           SchemeCase{"OtherChoiceRight", 2, 5, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sides, CouplingSeams, ::testing::Values(2, -2),
                         [](const auto& info) { return info.param > 0 ? "right" : "left"; });
