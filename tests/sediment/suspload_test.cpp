// Suspended load of the quasi-steady method: the equilibrium of a uniform reach (Rouse profile
// over the bed concentration, no net deposition), the budget of a settling basin, the report
// passes, the restart pass, the recirculation, the bed-cell options of F 30, the flux surfaces
// and the continuity check.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "quasisteady.h"
#include "sediment/sediment.h"
#include "support/project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sediment budget of one size as the trap-efficiency report gives it, kg/s.
struct Reported {
    int size = 0;
    double trapped = 0, I1 = 0, I2 = 0, J1 = 0, J2 = 0, K2 = 0, residual = 0;
};

// The budget lines of the last report in the log, one per size.
std::vector<Reported> last_report() {
    const std::vector<std::string> lines = lines_of(read_file("boogie"));
    std::vector<Reported> report;
    for (const std::string& line : lines) {
        if (line.rfind("Trap efficiency after ", 0) == 0) {
            report.clear();
        }
        Reported r;
        if (std::sscanf(line.c_str(),
                        " l=%d: Trapped: %lg, Fluxes (I1,I2,J1,J2,K2): %lg, %lg, %lg, %lg, %lg "
                        "Resid: %lf",
                        &r.size, &r.trapped, &r.I1, &r.I2, &r.J1, &r.J2, &r.K2, &r.residual) == 8) {
            report.push_back(r);
        }
    }
    return report;
}

// Pass numbers of the reports in the log.
std::vector<int> report_passes() {
    std::vector<int> passes;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        int pass = 0;
        if (std::sscanf(line.c_str(), "Trap efficiency after %d iter: all values in kg/s", &pass) ==
            1) {
            passes.push_back(pass);
        }
    }
    return passes;
}

int count_lines(const std::string& start) {
    int count = 0;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

// Reference concentration of van Rijn (1984) at the level a (m) for the bed shear tau (N/m2),
// volume fraction.
double vanrijn(double d, double tau, double a) {
    const double s = sedgravity;
    const double critical = shieldscrit * WATER_DENSITY * GRAVITY * (s - 1.0) * d;
    const double stage = (tau - critical) / critical;
    const double dstar =
        d * std::cbrt((s - 1.0) * GRAVITY / (LAMINAR_VISCOSITY * LAMINAR_VISCOSITY));
    return 0.015 * d * std::pow(stage, 1.5) / (a * std::pow(dstar, 0.3));
}

#ifdef NORUK_COARSE_FIXTURES
constexpr int COARSE_LEVELS = 5;
#else
constexpr int COARSE_LEVELS = 10;
#endif

// Uniform reach that loops back on itself (F 174: the last cross-section feeds the inflow):
// with the bed concentration of van Rijn in every bed cell the suspension settles to the
// equilibrium of settling and mixing. Returns the largest relative deviation of the profile
// shape c(z) / c(mid-depth) from Rouse's over the cells of the coarse grid that touch neither
// the bed cell nor the surface, at the centres of the coarse cells (the fine grid has three
// cells to each coarse one).
double equilibrium_shape_error(int levels, int coarse) {
    Reach reach;
    reach.levels = levels;
    EXPECT_TRUE(build_reach(reach));
    bedconc();
    F174b = 1;
    morphiter = 4000;
    morphcriterion = 1e-9;
    suspload();
    // It stopped on the criterion, in a report pass.
    const std::vector<int> passes = report_passes();
    EXPECT_TRUE(!passes.empty() && passes.back() < morphiter - 1);
    const std::vector<Reported> report = last_report();
    EXPECT_LT(report.at(0).residual, morphcriterion);

    const int I = 3;
    const int J = 3;
    const double a = reach_height(I, J, 2);
    const double tau = WATER_DENSITY * reach.shearvelocity * reach.shearvelocity;
    // The bed cell holds the bed concentration of the formula: the bed supplies what the flow
    // can carry.
    EXPECT_NEAR(conc[1][I][J][0], vanrijn(diameter[1], tau, a), 1e-3 * conc[1][I][J][0]);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_DOUBLE_EQ(conc[1][i][j][2], conc[1][i][j][0]);
            // In equilibrium the bed gains nothing: the settling into the bed cell is carried
            // up again by the mixing.
            const double settling = settling_flux(1, i, j);
            EXPECT_LT(std::fabs(bedcell_balance(1, i, j, false).net), 1e-6 * settling);
        }
    }
    const double Z = fallvelocity[1] / (VON_KARMAN * reach.shearvelocity);
    const auto rouse = [&](double z) {
        return std::pow((reach.depth - z) / z * a / (reach.depth - a), Z);
    };
    const int factor = levels / coarse;
    const auto fine_level = [&](int kc) { return factor * (kc - 2) + (factor - 1) / 2 + 2; };
    const int kref = fine_level(2 + coarse / 2);
    const double zref = reach_height(I, J, kref);
    double worst = 0.0;
    for (int kc = 3; kc <= coarse; kc++) {
        const int k = fine_level(kc);
        const double z = reach_height(I, J, k);
        const double shape = conc[1][I][J][k] / conc[1][I][J][kref];
        worst = std::max(worst, std::fabs(shape / (rouse(z) / rouse(zref)) - 1.0));
    }
    return worst;
}

} // namespace

// Settling balanced by mixing with the parabolic eddy viscosity of open-channel flow gives
// Rouse's profile over the bed concentration; the power-law vertical coefficients with a
// diffusivity interpolated to the faces are second order away from the bed and the surface,
// so three times finer cells bring the error down by far more than a factor 3.
TEST(SuspendedLoadConvergence, UniformReachSettlesToTheRouseProfile) {
    double coarse = 0.0;
    {
        ProjectDir project;
        coarse = equilibrium_shape_error(COARSE_LEVELS, COARSE_LEVELS);
    }
    ProjectDir project;
    const double fine = equilibrium_shape_error(3 * COARSE_LEVELS, COARSE_LEVELS);
    EXPECT_LT(coarse, 0.02);
    EXPECT_LT(fine, coarse / 4.0) << coarse;
}

// What the basin does not pass on stays in its bed: inflow load - outflow load = deposition,
// and the deposition is the settling flux w c A out of the bed cells.
TEST(SuspendedLoadConvergence, SettlingBasinTrapsWhatItDoesNotPassOn) {
    ProjectDir project;
    build_settling_basin();
    morphiter = 500;
    morphcriterion = 1e-10;
    suspload();
    const std::vector<Reported> report = last_report();
    ASSERT_EQ(report.size(), 2u);
    std::vector<double> efficiency;
    for (int n = 1; n <= 2; n++) {
        SCOPED_TRACE(n);
        const Reported& r = report[n - 1];
        EXPECT_EQ(r.size, n);
        const double inflow = section_load(n, 1);
        const double outflow = section_load(n, xnumber);
        EXPECT_NEAR(r.I1, inflow, 1e-5 * inflow);
        EXPECT_NEAR(r.I2, outflow, 1e-5 * inflow);
        EXPECT_EQ(r.J1, 0.0);
        EXPECT_EQ(r.J2, 0.0);
        EXPECT_EQ(r.K2, 0.0);
        EXPECT_NEAR(inflow - outflow, r.trapped, 1e-5 * inflow);
        double settled = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                settled += settling_flux(n, i, j);
            }
        }
        EXPECT_NEAR(settled * WATER_DENSITY * sedgravity, r.trapped, 1e-5 * inflow);
        efficiency.push_back(r.trapped / r.I1);
    }
    // The coarse grains settle out sooner.
    EXPECT_GT(efficiency[0], efficiency[1]);
    EXPECT_GT(efficiency[1], 0.0);
    EXPECT_LE(efficiency[0], 1.0);
    // Totals over the sizes.
    EXPECT_DOUBLE_EQ(conc[0][4][3][3], conc[1][4][3][3] + conc[2][4][3][3]);
}

// Report passes: every hundredth, the last allowed, and the one after a pass whose residual
// met the criterion; the call ends after that one when it still meets it.
TEST(SuspendedLoad, ReportsEveryHundredPassesTheLastAndAfterConvergence) {
    struct Case {
        const char* name;
        int passes;
        double criterion;
        std::vector<int> reports;
    };
    const Case cases[] = {
        {"NeverConverging", 250, 0.0, {100, 200, 249}},
        {"OnePass", 1, 0.0, {0}},
        // 1000 (no residual yet) per size already meets it: pass 0 reports and ends the call.
        {"CriterionAboveTheStart", 50, 1e4, {0}},
        {"NoPass", 0, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        build_settling_basin();
        morphiter = c.passes;
        morphcriterion = c.criterion;
        suspload();
        EXPECT_EQ(report_passes(), c.reports);
        EXPECT_EQ(count_lines(" l="), 2 * static_cast<int>(c.reports.size()));
    }
}

TEST(SuspendedLoad, EndsInTheReportPassAfterTheResidualMetTheCriterion) {
    ProjectDir project;
    build_settling_basin();
    morphiter = 500;
    morphcriterion = 1e-8;
    suspload();
    const std::vector<int> passes = report_passes();
    ASSERT_EQ(passes.size(), 1u);
    int lastpass = -1;
    ASSERT_EQ(std::sscanf(get_statustext().c_str(), "Iter: %d", &lastpass), 1);
    EXPECT_EQ(passes[0], lastpass + 1);
    // Converged long before the first hundred passes.
    EXPECT_LT(passes[0], 100);
}

// A run started from a file conres keeps its bed cells in the first pass and replaces the bed
// fractions whole (weight 1); otherwise the bed cells are set and the fractions move halfway.
TEST(SuspendedLoad, ARestartKeepsItsBedCellsInTheFirstPass) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        ProjectDir project;
        build_settling_basin();
        if (restart) {
            write_file("conres", "Concentrations in volume fractions.\n");
        }
        morphiter = 1;
        bedconcflags[1] = 4;
        const double start = 0.0007;
        for (int n = 1; n <= 2; n++) {
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    conc[n][i][j][2] = start;
                    conc[n][i][j][0] = 0.001;
                    BSedDistrib[n][i][j] = 0.5;
                }
            }
        }
        suspload();
        // Inflow and outflow coefficient of the bed cell (4, 3) of size 2 after the pass.
        const BedBalance b = bedcell_balance(2, 4, 3, false);
        const double balancing = std::clamp(b.inflow / (0.001 * b.outflow + 1e-20), 0.0, 1.0);
        if (restart) {
            EXPECT_EQ(conc[2][4][3][2], start);
            EXPECT_NEAR(BSedDistrib[2][4][3], balancing, 1e-12);
        } else {
            EXPECT_NE(conc[2][4][3][2], start);
            EXPECT_NEAR(BSedDistrib[2][4][3], 0.5 * balancing + 0.25, 1e-12);
        }
    }
}

// F 174 (second value) f: the last cross-section feeds the inflow row every f passes; a
// negative f copies in the last allowed pass only, for the first -f sizes of the call.
TEST(SuspendedLoad, RecirculatesTheOutflowIntoTheInflowRow) {
    struct Case {
        const char* name;
        int every;
        int passes;
        bool copied[3]; // sizes 1, 2 (entry 0 unused)
    };
    const Case cases[] = {
        {"EveryPass", 1, 2, {false, true, true}},
        {"LastPassFirstSize", -1, 3, {false, true, false}},
        {"NotInPassZero", 1, 1, {false, false, false}},
        {"Off", 0, 3, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        build_settling_basin();
        F174b = c.every;
        morphiter = c.passes;
        morphcriterion = 0.0;
        suspload();
        for (int n = 1; n <= 2; n++) {
            const bool copied = conc[n][1][3][4] == conc[n][xnumber][3][4];
            EXPECT_EQ(copied, c.copied[n]) << n;
            EXPECT_EQ(conc[n][1][3][4] == 0.002, !c.copied[n]) << n;
        }
    }
}

namespace {

// One pass over the basin with a bed that offers the concentration c0 and the fraction 0.5
// of both sizes.
void one_pass(const std::function<void()>& options) {
    build_settling_basin();
    for (int n = 1; n <= 2; n++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                conc[n][i][j][0] = 0.0005 * n;
                conc[n][i][j][2] = 0.0003;
            }
        }
    }
    morphiter = 1;
    options();
    suspload();
}

} // namespace

// Bed-cell options of F 30, each checked by what it means for the bed cell.
TEST(SuspendedLoad, BedCellOptions) {
    {
        SCOPED_TRACE("default: at least what the bed offers");
        ProjectDir project;
        one_pass([] {});
        for (int n = 1; n <= 2; n++) {
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    const BedBalance b = bedcell_balance(n, i, j, false);
                    const double pointupdate = b.inflow / (an[i][j][2] + as[i][j][2] + ae[i][j][2] +
                                                           aw[i][j][2] + atsed[n][i][j][2]);
                    EXPECT_GE(conc[n][i][j][2], 0.5 * conc[n][i][j][0]);
                    EXPECT_GE(conc[n][i][j][2], pointupdate * (1 - 1e-12));
                }
            }
        }
    }
    struct Case {
        const char* name;
        int flag; // entry of bedconcflags
        int value;
    };
    const Case cases[] = {
        {"DepositionOnly", 3, 1},      {"Balance", 3, 2},
        {"BalanceAndFraction", 3, 3},  {"BoundedByTheBed", 3, 4},
        {"AtLeastTheCellAbove", 2, 1}, {"Extrapolated", 2, 2},
        {"BoundaryCap", 4, 1},         {"NoCapWithoutBoundaryMaxima", 4, 2},
        {"FractionFromBedCell", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        one_pass([&c] {
            bedconcflags[c.flag] = c.value;
            morphrelax = 1.0;
            // The boundary rows offer less than the interior.
            for (int n = 1; n <= 2; n++) {
                for (int i = 1; i <= xnumber + 1; i++) {
                    conc[n][i][1][2] = conc[n][i][ynumber + 1][2] = 0.0001 * n;
                }
                for (int j = 1; j <= ynumber + 1; j++) {
                    conc[n][1][j][2] = conc[n][xnumber + 1][j][2] = 0.0001 * n;
                }
            }
        });
        for (int n = 1; n <= 2; n++) {
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    const double* cell = conc[n][i][j];
                    const double bed = conc[n][i][j][0];
                    const double net = bedcell_balance(n, i, j, false).net;
                    const double scale = settling_flux(n, i, j) + 1e-20;
                    const double fraction = BSedDistrib[n][i][j];
                    switch (c.flag * 10 + c.value) {
                    case 31: // the bed cell does not erode
                        EXPECT_GE(net, -1e-12 * scale);
                        break;
                    case 32: // neither gains nor loses
                        EXPECT_NEAR(net, 0.0, 1e-12 * scale);
                        break;
                    case 33:
                        EXPECT_NEAR(net, 0.0, 1e-12 * scale);
                        EXPECT_NEAR(fraction, cell[2] / bed, 1e-12);
                        break;
                    case 34:
                        EXPECT_NEAR(fraction, std::min(cell[2] / bed, 1.0), 1e-12);
                        break;
                    case 21:
                        EXPECT_GE(cell[2], cell[3]);
                        break;
                    case 22: {
                        // On the straight line through the cells above, unless below the cell
                        // above.
                        const double z2 = reach_height(i, j, 2);
                        const double z3 = reach_height(i, j, 3);
                        const double z4 = reach_height(i, j, 4);
                        const double line = cell[3] + (cell[3] - cell[4]) * (z3 - z2) / (z4 - z3);
                        EXPECT_NEAR(cell[2], std::max(line, cell[3]), 1e-12);
                        break;
                    }
                    case 41:
                        EXPECT_LE(cell[2], 0.0001 * n);
                        break;
                    case 42: // only the value 1 computes maxima to cap against
                        EXPECT_GE(cell[2], 0.5 * bed);
                        break;
                    case 51:
                        // The fraction follows the bed cell as the previous pass left it.
                        EXPECT_NEAR(fraction, 0.0003 / bed, 1e-9);
                        break;
                    default:
                        break;
                    }
                }
            }
        }
    }
}

// The G 21 surfaces report the sediment that crosses them, all sizes together, kg/s.
TEST(SuspendedLoad, FluxSurfacesCarryTheLoadAcrossThem) {
    ProjectDir project;
    build_settling_basin();
    morphiter = 20;
    morphcriterion = 0.0;
    FluxsurfaceNo = 4;
    Fluxsurface[0] = {1, 1, 2, ynumber, 2, znumber, 0.0};
    Fluxsurface[1] = {1, 4, 2, ynumber, 2, znumber, 0.0};
    Fluxsurface[2] = {3, 3, 2, xnumber, 2, ynumber, 0.0}; // a level face: no water crosses
    Fluxsurface[3] = {1, 4, 3, 2, 2, znumber, 0.0};       // no cell in its range
    suspload();
    const std::string log = read_file("boogie");
    const double expected[] = {section_load(1, 1) + section_load(2, 1),
                               section_load(1, 4) + section_load(2, 4), 0.0, 0.0};
    for (int r = 0; r < 4; r++) {
        const std::string key = "Flux " + std::to_string(r + 1) + " = ";
        const std::size_t at = log.rfind(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_NEAR(std::stod(log.substr(at + key.size())), expected[r], 1e-6) << key;
        EXPECT_NEAR(Fluxsurface[r].flux * sedgravity, expected[r], 1e-9);
    }
    // Reported only in report passes: passes 19 (the last).
    EXPECT_EQ(count_lines("Flux 1 = "), 1);
}

// In the last allowed pass the sediment continuity of every cell is checked, and a converged
// solution passes it, also where the flow brings more water into a cell than it takes out: the
// centre coefficient of a cell is what its neighbours draw on it, so the sediment that comes
// with the surplus water stays (the concentration there rises) instead of being made or lost,
// and the trap-efficiency budget of the basin closes.
TEST(SuspendedLoad, ContinuityHoldsWhereTheWaterIsNotConserved) {
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        ProjectDir project;
        build_settling_basin(2.0);
        for (int n = 1; n <= 2; n++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[n][1][j][k] = 0.05;
                }
            }
        }
        if (broken) {
            flow1[3][3][4] *= 2.0;
            coeff_generator();
            coeffe_setup2();
        }
        morphiter = 200;
        morphcriterion = 0.0;
        suspload();
        EXPECT_EQ(count_lines(" Error in continuity, i,j,k,l,conc,defect = "), 0);
        EXPECT_EQ(count_lines("Warning, global continuity defect"), 0);
        const std::vector<Reported> budget = last_report();
        ASSERT_EQ(budget.size(), 2u);
        for (const Reported& r : budget) {
            EXPECT_GT(r.I1, 0.0);
            EXPECT_LT(r.residual, 1e-6) << r.size;
        }
    }
}

TEST(SuspendedLoad, WithoutTheLogTheRunEnds) {
    ProjectDir project;
    build_settling_basin();
    std::filesystem::remove("boogie");
    std::filesystem::create_directory("boogie");
    morphiter = 50;
    EXPECT_EXIT(suspload(), ::testing::ExitedWithCode(shell_status(ExitStatus::file_access)),
                "cannot open file 'boogie'");
}

TEST(SuspendedLoad, WithoutConcentrationsDoesNothing) {
    ProjectDir project;
    build_settling_basin();
    conc = nullptr;
    suspload();
    EXPECT_EQ(get_statustext(), "In suspended load calculation");
    EXPECT_EQ(report_passes().size(), 0u);
}

// Still water without settling reaches no bed cell: it holds what the bed offers, c0 B.
TEST(SuspendedLoad, BedCellThatNothingReachesHoldsWhatTheBedOffers) {
    ProjectDir project;
    Reach reach;
    reach.levels = 4;
    reach.velocity = 0.0;
    reach.shearvelocity = 0.0;
    reach.fall = {0.0};
    ASSERT_TRUE(build_reach(reach));
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            conc[1][i][j][0] = 0.004;
        }
    }
    morphiter = 2;
    suspload();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            EXPECT_EQ(conc[1][i][j][2], 0.004);
        }
    }
}
