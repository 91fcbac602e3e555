// Vertical and centre coefficients of the suspended-sediment equations: the settling flux in
// upwind form, its balance with turbulent mixing (the Rouse profile of an equilibrium
// suspension), walls, blocked cells and the report of a singular equation.
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sediment.h"
#include "sediment_state.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double ROUNDOFF = 1e-12;
constexpr double FALL = 0.01; // m/s

double powerlaw(double peclet) {
    return std::max(0.0, std::pow(1.0 - 0.1 * std::fabs(peclet), 5));
}

// Sets the horizontal coefficients of every cell to value.
void set_horizontal(double value) {
    sedtest::each_cell([&](int i, int j, int k) {
        ae[i][j][k] = aw[i][j][k] = an[i][j][k] = as[i][j][k] = value;
    });
}

// A still channel with one size of fall velocity FALL and the given layers.
bool start_still_channel(int layers, bool secondorder = false) {
    Channel channel = straight_channel();
    channel.znumber = layers + 1;
    if (secondorder) {
        channel.parameters = [] { sedSOU = 1; };
    }
    sedtest::Flow flow;
    flow.velocity = 0.0;
    if (!sedtest::start_channel(channel, flow)) {
        return false;
    }
    fallvelocity[1] = FALL;
    invschmidt[1] = 1.0;
    diffusionfactorA = 1.0;
    set_horizontal(0.0);
    return true;
}

// Horizontal neighbours of column (i, j) inside the grid: the ghost cells beyond the ends and
// sides hold boundary values and, where no water leaves through them, draw nothing.
int inner_neighbours(int i, int j) {
    return (i > 2) + (i < xnumber) + (j > 2) + (j < ynumber);
}

// Conductance of the level face above cell k of column (i, j), m3/s.
double level_conductance(int i, int j, int k) {
    const double* dz = halfdz[i][j];
    const double* nu = turbvisc[i][j];
    const double gamma = (nu[k] * dz[k + 1] + nu[k + 1] * dz[k]) / (dz[k] + dz[k + 1]);
    return planarea[i][j] * gamma / (dz[k] + dz[k + 1]);
}

// Concentrations of column (i, j) for size 1 in equilibrium with the bed-cell value 1: the
// equations of the cells 3..znumber solved exactly (dense elimination), the ghost above empty.
std::vector<double> equilibrium_column(int i, int j) {
    const int first = 3;
    const int count = znumber - first + 1;
    std::vector<std::vector<double>> matrix(count, std::vector<double>(count + 1, 0.0));
    auto add = [&](int row, int k, double coefficient) {
        if (k == 2) {
            matrix[row][count] += coefficient; // the given bed cell, to the right-hand side
        } else if (k >= first && k <= znumber) {
            matrix[row][k - first] -= coefficient;
        }
    };
    for (int k = first; k <= znumber; k++) {
        const int row = k - first;
        matrix[row][row] += apsed[1][i][j][k];
        add(row, k + 1, atsed[1][i][j][k]);
        add(row, k - 1, absed[1][i][j][k]);
        if (attsed != nullptr) {
            add(row, k + 2, attsed[1][i][j][k]);
            add(row, k - 2, abbsed[1][i][j][k]);
        }
    }
    for (int p = 0; p < count; p++) {
        for (int r = p + 1; r < count; r++) {
            const double factor = matrix[r][p] / matrix[p][p];
            for (int c = p; c <= count; c++) {
                matrix[r][c] -= factor * matrix[p][c];
            }
        }
    }
    std::vector<double> c(znumber + 1, 0.0);
    c[2] = 1.0;
    for (int p = count - 1; p >= 0; p--) {
        double sum = matrix[p][count];
        for (int q = p + 1; q < count; q++) {
            sum -= matrix[p][q] * c[q + first];
        }
        c[p + first] = sum / matrix[p][p];
    }
    return c;
}

} // namespace

// Without vertical water flux every level face carries settling (upwind, from the cell above)
// and the power-law share of the mixing; the surface face settling only. The centre is what
// the neighbours draw on the cell: in still water the sum of its own coefficients.
TEST(CoeffeSetup2, SettlingAndMixingOfTheLevelFaces) {
    ProjectDir project;
    ASSERT_TRUE(start_still_channel(4));
    sedtest::each_cell([](int i, int j, int k) { turbvisc[i][j][k] = 0.0005 * (k + 1); });
    set_horizontal(0.002);
    coeffe_setup2();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double settling = FALL * planarea[i][j];
            for (int k = 2; k <= znumber - 1; k++) {
                const double conductance = level_conductance(i, j, k);
                const double mixing = conductance * powerlaw(settling / conductance);
                EXPECT_NEAR(atsed[1][i][j][k], settling + mixing, ROUNDOFF) << k;
                EXPECT_NEAR(absed[1][i][j][k + 1], mixing, ROUNDOFF) << k;
            }
            EXPECT_NEAR(atsed[1][i][j][znumber], settling, ROUNDOFF);
            EXPECT_EQ(absed[1][i][j][2], 0.0);
            EXPECT_EQ(absed[1][i][j][znumber + 1], 0.0);
            const double horizontal = 0.002 * inner_neighbours(i, j);
            for (int k = 2; k <= znumber; k++) {
                EXPECT_NEAR(apsed[1][i][j][k], horizontal + atsed[1][i][j][k] + absed[1][i][j][k],
                            ROUNDOFF);
            }
        }
    }
}

// The equations conserve sediment whatever the face fluxes. Here the water fluxes of every face
// are scattered at random, so that no cell meets continuity, as after a single outer iteration
// of a flow: for any concentration field (none in the ghost cells), what every cell loses,
// apsed c minus what its neighbours bring, summed over the grid, is exactly what the water
// carries out through the ends and sides of the grid plus what settles onto the bed. Each
// coefficient is the inflow of one cell and the outflow of another, with the power law and
// with second-order upwind.
TEST(CoeffeSetup2, CellsLoseWhatTheirNeighboursGainWhateverTheFlow) {
    for (bool secondorder : {false, true}) {
        SCOPED_TRACE(secondorder);
        ProjectDir project;
        ASSERT_TRUE(start_still_channel(5, secondorder));
        unsigned seed = 12345u;
        auto draw = [&seed](double low, double high) {
            seed = seed * 1103515245u + 12345u;
            return low + (high - low) * ((seed >> 8) & 0xffff) / 65535.0;
        };
        sedtest::each_cell([&](int i, int j, int k) {
            flow1[i][j][k] = draw(-5.0, 20.0); // kg/s
            flow2[i][j][k] = draw(-5.0, 5.0);
            flow3[i][j][k] = draw(-5.0, 5.0);
            turbvisc[i][j][k] = draw(0.0, 0.01);
            conc[1][i][j][k] = 0.0;
        });
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[1][i][j][k] = draw(0.0, 0.01);
                }
            }
        }
        coeff_generator();
        coeffe_setup2();
        ASSERT_EQ(abortflag, 0);
        double lost = 0.0;
        double*** c = conc[1];
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    double brought = ae[i][j][k] * c[i - 1][j][k] + aw[i][j][k] * c[i + 1][j][k] +
                                     as[i][j][k] * c[i][j - 1][k] + an[i][j][k] * c[i][j + 1][k] +
                                     absed[1][i][j][k] * c[i][j][k - 1] +
                                     atsed[1][i][j][k] * c[i][j][k + 1];
                    if (secondorder) {
                        brought += aee[i][j][k] * c[i - 2][j][k] + aww[i][j][k] * c[i + 2][j][k] +
                                   ass[i][j][k] * c[i][j - 2][k] + ann[i][j][k] * c[i][j + 2][k] +
                                   abbsed[1][i][j][k] * c[i][j][k - 2] +
                                   attsed[1][i][j][k] * c[i][j][k + 2];
                    }
                    lost += apsed[1][i][j][k] * c[i][j][k] - brought;
                }
            }
        }
        double carried = 0.0; // m3/s out through the ends and sides, and onto the bed
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                carried += std::max(0.001 * flow1[xnumber][j][k], 0.0) * c[xnumber][j][k] +
                           std::max(-0.001 * flow1[1][j][k], 0.0) * c[2][j][k];
            }
        }
        for (int i = 2; i <= xnumber; i++) {
            for (int k = 2; k <= znumber; k++) {
                carried += std::max(0.001 * flow2[i][ynumber][k], 0.0) * c[i][ynumber][k] +
                           std::max(-0.001 * flow2[i][1][k], 0.0) * c[i][2][k];
            }
            for (int j = 2; j <= ynumber; j++) {
                carried += FALL * planarea[i][j] * c[i][j][2];
            }
        }
        EXPECT_GT(carried, 0.0);
        EXPECT_NEAR(lost, carried, 1e-12 * carried);
    }
}

// Water rising faster than the grains settle carries them up: the upwind cell is below.
TEST(CoeffeSetup2, RisingWaterTurnsTheUpwindSide) {
    ProjectDir project;
    ASSERT_TRUE(start_still_channel(4));
    const double rise = 3.0 * FALL; // m/s
    sedtest::each_cell([&](int i, int j, int k) {
        flow3[i][j][k] = WATER_DENSITY * rise * planarea[i][j];
        turbvisc[i][j][k] = 0.001;
    });
    flow3[3][3][znumber] = 0.0; // no water through the surface
    coeffe_setup2();
    const double net = (rise - FALL) * planarea[3][3];
    for (int k = 2; k <= znumber - 1; k++) {
        const double conductance = level_conductance(3, 3, k);
        const double mixing = conductance * powerlaw(net / conductance);
        EXPECT_NEAR(atsed[1][3][3][k], mixing, ROUNDOFF) << k;
        EXPECT_NEAR(absed[1][3][3][k + 1], net + mixing, ROUNDOFF) << k;
    }
    EXPECT_NEAR(atsed[1][3][3][znumber], FALL * planarea[3][3], ROUNDOFF);
}

// A depth-averaged run leaves horizontal fluxes on its levels but no vertical ones: those
// follow from the continuity of every cell, from the bed up, whatever flow3 held. Here the top
// level carries more water out of column (3, 3) than into it, the bed level less: the water
// crosses the level faces upwards, and the settling coefficient of each face with it.
TEST(CoeffeSetup2, DepthAveragedRunBalancesEveryCell) {
    ProjectDir project;
    ASSERT_TRUE(start_still_channel(4));
    sedtest::each_cell([](int i, int j, int k) {
        flow3[i][j][k] = 5.0;
        turbvisc[i][j][k] = 0.001;
    });
    // 10 kg/s a level along the grid line j = 3, which the face between cross-sections 3 and 4
    // shares out differently over the levels: every column conserves its water.
    const double shift = 2.0; // kg/s
    for (int i = 1; i <= xnumber; i++) {
        for (int k = 2; k <= znumber; k++) {
            flow1[i][3][k] = 10.0;
        }
    }
    flow1[3][3][2] -= shift;
    flow1[3][3][znumber] += shift;
    twodim = 1;
    coeffe_setup2();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(flow3[i][j][1], 0.0);
            EXPECT_EQ(flow3[i][j][znumber], 0.0);
            for (int k = 2; k <= znumber; k++) {
                const double net = flow1[i - 1][j][k] - flow1[i][j][k] + flow2[i][j - 1][k] -
                                   flow2[i][j][k] + flow3[i][j][k - 1] - flow3[i][j][k];
                EXPECT_NEAR(net, 0.0, ROUNDOFF) << i << " " << j << " " << k;
            }
        }
    }
    for (int k = 2; k <= znumber - 1; k++) {
        EXPECT_NEAR(flow3[3][3][k], shift, ROUNDOFF) << k;
        // Rising water against the settling: the upwind side of the face is below.
        const double rise = 0.001 * shift - FALL * planarea[3][3];
        EXPECT_NEAR(absed[1][3][3][k + 1] - atsed[1][3][3][k], rise, ROUNDOFF) << k;
    }
}

// Settling balanced by mixing: with the bed cell held, the solved column follows the
// equilibrium profile c(z) = c(a) exp(-integral of w / nu from a to z): exponential for a
// constant diffusivity, Rouse's ((h - z) / z x a / (h - a))^(w / kappa u*) for the parabolic
// nu = kappa u* z (1 - z / h) of a uniform channel flow. Where nu vanishes (bed, surface) the
// shape is compared in the body of the flow, normalised at mid-depth.
TEST(CoeffeSetup2, EquilibriumProfileOfSettlingAndMixing) {
    struct Case {
        const char* name;
        bool secondorder;
        bool parabolic;
    };
    const Case cases[] = {
        {"PowerLawConstantMixing", false, false},
        {"SecondOrderConstantMixing", true, false},
        {"PowerLawParabolicMixing", false, true},
        {"SecondOrderParabolicMixing", true, true},
    };
    const double ustar = 0.05;                 // m/s
    const double rouse = FALL / (0.4 * ustar); // 0.5
    const double constantnu = 0.004;           // m2/s: w h / nu = 2.5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        std::vector<double> errors; // of the shape (parabolic: in 0.2..0.8 of the depth)
        std::vector<double> levels; // at mid-depth, relative to the bed cell
        for (int layers : {20, 40, 80}) {
            ASSERT_TRUE(start_still_channel(layers, c.secondorder));
            const double depth = cells_depth(3, 3);
            sedtest::each_cell([&](int i, int j, int k) {
                if (i < 1 || i > xnumber || j < 1 || j > ynumber || k < 2 || k > znumber) {
                    return;
                }
                const double z = sedtest::centre_height(i, j, k);
                turbvisc[i][j][k] = c.parabolic ? 0.4 * ustar * z * (1.0 - z / depth) : constantnu;
            });
            coeffe_setup2();
            ASSERT_EQ(abortflag, 0);
            const std::vector<double> solved = equilibrium_column(3, 3);
            const double a = sedtest::centre_height(3, 3, 2);
            auto exact = [&](double z) {
                return c.parabolic ? std::pow((depth - z) / z * a / (depth - a), rouse)
                                   : std::exp(-FALL * (z - a) / constantnu);
            };
            // The cell nearest mid-depth.
            int middle = 3;
            for (int k = 3; k <= znumber; k++) {
                if (std::fabs(sedtest::centre_height(3, 3, k) - 0.5 * depth) <
                    std::fabs(sedtest::centre_height(3, 3, middle) - 0.5 * depth)) {
                    middle = k;
                }
            }
            const double zmiddle = sedtest::centre_height(3, 3, middle);
            double worst = 0.0;
            for (int k = 3; k <= znumber; k++) {
                const double z = sedtest::centre_height(3, 3, k);
                if (c.parabolic && (z < 0.2 * depth || z > 0.8 * depth)) {
                    continue;
                }
                const double error =
                    c.parabolic ? (solved[k] / solved[middle]) / (exact(z) / exact(zmiddle))
                                : solved[k] / exact(z);
                worst = std::max(worst, std::fabs(error - 1.0));
            }
            levels.push_back(solved[middle] / exact(zmiddle) - 1.0);
            errors.push_back(worst);
        }
        // The power law follows the exponential scheme to O(P^3) per face: second order.
        // With F 27 the conductance keeps the power-law weight, which takes |F| / 2 of the
        // mixing away and which the second-order upwinding does not give back: first order.
        const double rate = c.secondorder ? 0.6 : 0.35;
        EXPECT_LT(errors[1], rate * errors[0]);
        EXPECT_LT(errors[2], rate * errors[1]);
        EXPECT_LT(errors[2], c.secondorder ? 0.05 : 1e-3);
        if (c.parabolic && !c.secondorder) {
            // Next to the bed nu ~ z changes by a factor of three over the first face, which no
            // refinement removes: the midpoint rule there gives 1 in place of the ln 3 of the
            // integral of dz / z, the next faces 1/2 for ln(5/3), ... The whole profile above
            // stands exp(Z sum (ln((2m+1)/(2m-1)) - 1/m)) higher than Rouse's.
            double offset = 0.0;
            for (int m = 1; m <= 100000; m++) {
                offset += std::log((2.0 * m + 1.0) / (2.0 * m - 1.0)) - 1.0 / m;
            }
            EXPECT_NEAR(levels[2], std::exp(rouse * offset) - 1.0, 2e-3);
        }
    }
}

// A wall across a level face stops the settling through it: nothing draws on the cell through
// that face, and the centre holds what the other neighbours draw.
TEST(CoeffeSetup2, WallsCutTheirFaces) {
    ProjectDir project;
    ASSERT_TRUE(start_still_channel(4));
    sedtest::each_cell([](int i, int j, int k) { turbvisc[i][j][k] = 0.001; });
    set_horizontal(0.003);
    wallflagk[3][3][3] = 1;        // a floor under cell 3
    wallflagk[4][4][znumber] = -1; // a lid on the top cell
    wallflagk[5][5][2] = 1;        // the bed itself
    wallflagi[3][2][2] = 1;        // a wall on the i-1 face
    wallflagj[4][3][2] = -1;       // a wall on the j+1 face
    coeffe_setup2();
    const double settling = FALL * planarea[3][3];
    EXPECT_EQ(absed[1][3][3][3], 0.0);
    EXPECT_EQ(atsed[1][3][3][2], 0.0);
    EXPECT_NEAR(apsed[1][3][3][3], -settling + 4 * 0.003 + atsed[1][3][3][3], ROUNDOFF);
    EXPECT_EQ(atsed[1][4][4][znumber], 0.0);
    EXPECT_EQ(absed[1][4][4][znumber + 1], 0.0);
    EXPECT_NEAR(apsed[1][4][4][znumber], settling + 4 * 0.003 + absed[1][4][4][znumber], ROUNDOFF);
    // The bed keeps its centre: the bed face never carried settling.
    EXPECT_NEAR(apsed[1][5][5][2], inner_neighbours(5, 5) * 0.003 + atsed[1][5][5][2], ROUNDOFF);
    EXPECT_EQ(ae[3][2][2], 0.0);
    EXPECT_EQ(aw[2][2][2], 0.0);
    EXPECT_EQ(an[4][3][2], 0.0);
    EXPECT_EQ(as[4][4][2], 0.0);
    EXPECT_NEAR(apsed[1][3][2][2], (inner_neighbours(3, 2) - 1) * 0.003 + atsed[1][3][2][2],
                ROUNDOFF);
}

// Blocked cells, G 13 boxes and (with method 0) dry columns are held at practically nothing.
TEST(CoeffeSetup2, BlockedCellsBoxesAndDryColumnsAreHeld) {
    struct Case {
        const char* name;
        int method;
        double blockedcell; // centre added at cell (3, 3, 3)
        double box;         // at the G 13 box (4..5, 3, 2..3)
        double drycolumn;   // at column (2, 4)
    };
    const Case cases[] = {
        {"MethodZero", 0, 1e25, 1e30, 1e30},
        {"MethodOne", 1, 1e25, 1e30, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        Channel channel = straight_channel();
        channel.nsizes = 2;
        ASSERT_TRUE(sedtest::start_channel(channel));
        fallvelocity[1] = fallvelocity[2] = FALL;
        SedMethod = c.method;
        celltype[3][3][3] = 0;
        OutblockNo = 1;
        Outblock[1] = {2, 4, 5, 3, 3, 2, 3};
        columnflag[2][4] = 0;
        coeffe_setup2();
        for (int n = 1; n <= 2; n++) {
            EXPECT_GE(apsed[n][3][3][3], c.blockedcell);
            EXPECT_LT(apsed[n][3][3][3], 1.5 * c.blockedcell);
            EXPECT_GE(apsed[n][5][3][2], c.box);
            EXPECT_LT(apsed[n][5][3][2], 1.5 * c.box);
            EXPECT_GE(apsed[n][2][4][znumber], c.drycolumn);
            EXPECT_LT(apsed[n][2][4][znumber], 1.0 + 1.5 * c.drycolumn);
            EXPECT_LT(apsed[n][2][3][3], 1.0);
        }
    }
}

// A centre coefficient below 1e-8 is reported; method 0 then fails the run, the bed-change
// methods go on with 1e-5 more. A block-linked column passes quietly. A coefficient that is
// not a number is divergence whatever the method or the link.
TEST(CoeffeSetup2, SingularCentreIsReported) {
    struct Case {
        const char* name;
        int method;
        bool linked;
        bool notanumber;
        bool secondorder;
        bool reported;
        int abort;
        double centre; // apsed of the cell when it is a number
    };
    const Case cases[] = {
        {"MethodZeroFails", 0, false, false, false, true, 1, 0.0},
        {"MethodOneRepairs", 1, false, false, false, true, 0, 1e-5},
        {"MethodTwoRepairs", 2, false, false, false, true, 0, 1e-5},
        {"LinkedColumnPasses", 0, true, false, false, false, 0, 0.0},
        {"NotANumberFails", 2, false, true, false, true, 1, 0.0},
        {"NotANumberInLinkFails", 2, true, true, false, true, 1, 0.0},
        {"SecondOrderFails", 2, false, false, true, true, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        abortflag = 0;
        ASSERT_TRUE(start_still_channel(4, c.secondorder));
        boogie_truncate(); // after the allocation's lines
        set_statustext("%s", "");
        fallvelocity[1] = 0.0;
        sedtest::each_cell([](int i, int j, int k) { turbvisc[i][j][k] = 0.0; });
        set_horizontal(1.0);
        // Nothing draws on cell (3, 3, 3), and it draws on nothing.
        ae[3][3][3] = aw[3][3][3] = an[3][3][3] = as[3][3][3] = 0.0;
        aw[2][3][3] = ae[4][3][3] = an[3][2][3] = as[3][4][3] = 0.0;
        if (c.notanumber) {
            aw[2][3][3] = std::nan("");
        }
        SedMethod = c.method;
        Pi1MB[3][3][0] = c.linked ? 1 : 0;
        coeffe_setup2();
        EXPECT_EQ(abortflag, c.abort);
        const std::string log = read_file("boogie");
        if (!c.reported) {
            EXPECT_EQ(log, "");
            EXPECT_EQ(get_statustext(), "");
            EXPECT_EQ(apsed[1][3][3][3], 0.0);
            continue;
        }
        EXPECT_EQ(get_statustext(), "Error in coeff. gen.");
        const std::string value = c.notanumber ? "nan" : "0";
        const std::string coeffs = "0 0 0 0 0 0";
        if (c.secondorder) {
            EXPECT_EQ(log, "In cofe2: Error, ap(1,3,3,3) = 0\nCoeffs: 0 0 0 0 0 0\n");
        } else {
            EXPECT_EQ(log, "In coef2, Error, ap(1,3,3,3) = " + value + "\nCoeffs: " + coeffs +
                               "\nCell diffusion: 0.000000\n"
                               "Cell distances: 1.000000 0.250000 0.125000\n");
        }
        if (!c.notanumber) {
            EXPECT_EQ(apsed[1][3][3][3], c.centre);
        }
    }
}

TEST(CoeffeSetup2, StatusTextOnlyWithLetterE) {
    ProjectDir project;
    ASSERT_TRUE(sedtest::start_channel(straight_channel()));
    fallvelocity[1] = FALL;
    set_statustext("%s", "before");
    coeffe_setup2();
    EXPECT_EQ(get_statustext(), "before");
    debugmode = 'E';
    coeffe_setup2();
    EXPECT_EQ(get_statustext(), "In coeffe_setup2");
}

// A run whose log cannot be opened ends at the sediment coefficients.
TEST(CoeffeSetup2, LogThatCannotBeOpenedEndsTheRun) {
    ProjectDir project;
    ASSERT_TRUE(start_still_channel(4));
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    EXPECT_EXIT(coeffe_setup2(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}
