// Quasi-steady bed change: the Exner balance and the time step of the step, the equilibrium of
// a uniform reach, accelerated deposition, the evening of the first cross-section, the outflow
// and spreading of excess deposits, the reports and files, the refusals, and batch steps S
// and B.
#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "quasisteady.h"
#include "sediment/sediment.h"
#include "sediment_state.h"
#include "setup/setup.h"
#include "support/calllog.h"
#include "support/project.h"
#include "support/recorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double depth(int i, int j) {
    return cells_depth(i, j);
}

// Bed volume of the change of the interior columns, m3.
double interior_volume() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            volume += BedMove[i][j] * planarea[i][j];
        }
    }
    return volume;
}

// Water in the basin: 10 m long, 2 m wide, 1 m deep.
constexpr double BASIN_WATER = 20.0; // m3

// The basin with a few passes of the suspended load (enough for the tests that do not look
// at converged concentrations).
void short_basin() {
    build_settling_basin();
    morphiter = 5;
}

// Bed changes and step length of a run of the method.
struct Outcome {
    std::vector<double> change; // interior columns, i outer
    double step = 0.0;
};

Outcome outcome();

// The basin's step without any option that moves or scales the changes.
Outcome plain_run() {
    ProjectDir project;
    short_basin();
    morphology();
    return outcome();
}

Outcome outcome() {
    Outcome result;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            result.change.push_back(BedMove[i][j]);
        }
    }
    result.step = simtime;
    return result;
}

} // namespace

// A bed that takes nothing up receives what settles out of its bed cell, w c A of every size;
// the bed rises by that volume over the sediment fraction F 26 (Exner), and the step is the
// one in which the fastest column changes by F 8 of half its depth. The trapped load of the
// basin is the deposited bed volume times F 26 per time step.
TEST(MorphologyConvergence, BedRisesByTheSettledVolumeOverTheSedimentFraction) {
    ProjectDir project;
    build_settling_basin();
    morphiter = 500;
    morphcriterion = 1e-10;
    F8value = 0.1;
    activelayer = 0.4;
    SedimentBusy = 1;
    morphology();
    const double dt = simtime;
    ASSERT_GT(dt, 0.0);
    double fastest = 0.0;
    int imax = 0;
    int jmax = 0;
    double deposit = 0.0; // m3/s of sediment
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            SCOPED_TRACE(testing::Message() << i << " " << j);
            double rate = 0.0;
            for (int n = 1; n <= nsizes; n++) {
                const double settling = settling_flux(n, i, j);
                const double expected = settling / (activelayer * planarea[i][j]);
                EXPECT_NEAR(BedMoveSize[n][i][j], expected, 1e-12 * expected);
                rate += settling;
            }
            deposit += rate;
            EXPECT_NEAR(BedMove[i][j] * planarea[i][j] * activelayer, rate * dt, 1e-9 * rate * dt);
            EXPECT_EQ(BedMoveSize[0][i][j], BedMove[i][j]);
            const double share = BedMove[i][j] / (0.5 * depth(i, j));
            EXPECT_LE(share, F8value * (1 + 1e-12));
            if (share > fastest) {
                fastest = share;
                imax = i;
                jmax = j;
            }
        }
    }
    EXPECT_NEAR(fastest, F8value, 1e-12);
    // Trapped sediment (kg/s) between inflow and outflow.
    double trapped = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        trapped += section_load(n, 1) - section_load(n, xnumber);
    }
    EXPECT_NEAR(interior_volume() * activelayer, trapped / (WATER_DENSITY * sedgravity) * dt,
                1e-6 * deposit * dt);
    const std::string log = read_file("boogie");
    char line[200];
    std::snprintf(line, sizeof line, "Max bedlevchange = %lf meter\nfor i= %d j=%d \n",
                  BedMove[imax][jmax], imax, jmax);
    EXPECT_NE(log.find(line), std::string::npos) << line;
    std::snprintf(line, sizeof line, "Time step: %lf seconds\n", dt);
    EXPECT_NE(log.find(line), std::string::npos) << line;
    std::snprintf(line, sizeof line, "Total change in bed levels: %e qubic meters\n",
                  interior_volume());
    EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_NE(log.find("\n ***** In morphology **********\n\n"
                       "Bed concentration flags: 0 0 0 0 0 0\n"),
              std::string::npos);
    EXPECT_EQ(log.find("Volume of geometry"), std::string::npos);
    EXPECT_EQ(get_statustext(), "Sediment calculation finished");
    std::snprintf(line, sizeof line, "Max timestep %lf sec.", dt);
    EXPECT_EQ(get_valuetext(), line);
    EXPECT_EQ(SedimentBusy, 0);
    EXPECT_TRUE(file_exists("conres.new"));
    EXPECT_TRUE(file_exists("fracres.new"));
    // The inactive layer starts as a copy of the active one.
    EXPECT_EQ(InactiveDistrib[0][3][3], BSedDistrib[0][3][3]);
    EXPECT_EQ(InactiveDistrib[2][3][3], BSedDistrib[2][3][3]);
}

// In the equilibrium of a uniform reach the bed neither rises nor falls.
TEST(MorphologyConvergence, EquilibriumReachKeepsItsBed) {
    ProjectDir project;
    Reach reach;
    reach.levels = 6;
    ASSERT_TRUE(build_reach(reach));
    bedconc();
    F174b = 1;
    morphiter = 4000;
    morphcriterion = 1e-10;
    morphology();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double settling = settling_flux(1, i, j) / (activelayer * planarea[i][j]);
            EXPECT_LT(std::fabs(BedMoveSize[1][i][j]), 1e-6 * settling);
        }
    }
}

// F 23: the deposit of the step is raised to the share F 23 of the water volume and the step
// with it; a net erosion is left as it is.
TEST(Morphology, AcceleratedDepositionFillsTheTargetShareOfTheWater) {
    const Outcome plain = plain_run();
    ProjectDir project;
    short_basin();
    accelfactor = 0.05;
    F28switch = 0;
    morphology();
    const Outcome accelerated = outcome();
    const double W = BASIN_WATER;
    EXPECT_NEAR(interior_volume(), accelfactor * W, 1e-12 * W);
    const double factor = accelerated.step / plain.step;
    EXPECT_GT(factor, 1.0);
    for (std::size_t c = 0; c < plain.change.size(); c++) {
        EXPECT_NEAR(accelerated.change[c], factor * plain.change[c], 1e-12) << c;
    }
    const std::string log = read_file("boogie");
    char line[200];
    std::snprintf(line, sizeof line, "Volume of geometry: %e qubic meters\n", W);
    EXPECT_NE(log.find(line), std::string::npos) << line;
    std::snprintf(line, sizeof line,
                  "BedMove and times have been scaled with factor %e,\n"
                  "due to accelleration procedure on F 23 data set\n",
                  factor);
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST(Morphology, NetErosionIsNotAccelerated) {
    ProjectDir project;
    short_basin();
    // Clear water over a bed that gives up sediment: the inlet columns erode.
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                conc[n][i][j][0] = 0.01;
                for (int k = 2; k <= znumber; k++) {
                    conc[n][1][j][k] = 0.0;
                }
            }
        }
    }
    accelfactor = 0.05;
    morphology();
    EXPECT_LT(interior_volume(), 0.0);
    EXPECT_GT(simtime, 0.0);
    EXPECT_LT(BedMove[2][3], 0.0);
    EXPECT_FALSE(log_holds("have been scaled"));
    EXPECT_TRUE(log_holds("No acceleration: net erosion of "));
}

// F 28 (first value 1): the first cross-section takes the mean change of its columns, which
// keeps the volume it had.
TEST(Morphology, FirstCrossSectionIsEvenedWithItsVolume) {
    std::vector<double> uneven;
    for (int evening : {0, 1}) {
        SCOPED_TRACE(evening);
        ProjectDir project;
        short_basin();
        // More sediment enters on one side.
        for (int n = 1; n <= nsizes; n++) {
            for (int k = 2; k <= znumber; k++) {
                conc[n][1][2][k] = 0.006;
            }
        }
        accelfactor = 1e-9; // the procedure on, too small to scale anything
        F28switch = evening;
        morphology();
        double volume = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            volume += BedMove[2][j] * planarea[2][j];
        }
        if (evening == 0) {
            EXPECT_GT(BedMove[2][2], BedMove[2][3]);
            uneven.push_back(volume);
            continue;
        }
        EXPECT_NEAR(volume, uneven.at(0), 1e-12 * std::fabs(volume));
        for (int j = 3; j <= ynumber; j++) {
            EXPECT_DOUBLE_EQ(BedMove[2][j], BedMove[2][2]);
        }
    }
}

// A bed may rise to within F 23 (second value) of the surface; the outflow passes move the
// excess downstream with the water, out of the grid if need be, and keep its volume.
TEST(Morphology, ExcessOverTheDepthLimitMovesDownstream) {
    ProjectDir project;
    short_basin();
    // Room for 1 m3 of deposit in the grid, 1.2 m3 to place.
    accelfactor = 0.06;
    accelB = 0.95;
    F28int3 = 10 * xnumber * ynumber; // the default of the control file for this grid
    morphology();
    double volume = 0.0;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            const bool inside = i >= 2 && i <= xnumber && j >= 2 && j <= ynumber;
            if (inside) {
                EXPECT_LE(BedMove[i][j], depth(i, j) - accelB + 1e-12) << i << " " << j;
                volume += BedMove[i][j] * planarea[i][j];
            } else {
                // The boundary rows have no plan area of their own.
                volume += BedMove[i][j] * (planarea[i][j] + 1e-10);
            }
        }
    }
    EXPECT_NEAR(volume, accelfactor * BASIN_WATER, 1e-9);
    // What left went through the outflow row.
    EXPECT_GT(BedMove[xnumber + 1][3], 0.0);
    EXPECT_EQ(BedMove[1][3], 0.0);
}

// Without F 23 only the spreading acts: a column whose bed would come within F 23 (second
// value) of the surface gives an eighth of the excess (times F 28, fourth value) to each
// interior neighbour, twice by default; the volume stays in the grid.
TEST(Morphology, SpreadingSharesTheExcessWithTheNeighbours) {
    const Outcome plain = plain_run();
    ProjectDir project;
    short_basin();
    // Only the inlet columns, which rise most, come too close to the surface.
    accelB = depth(2, 3) - 0.5 * (plain.change[1] + plain.change[4]);
    morphology();
    const Outcome spread = outcome();
    double before = 0.0;
    double after = 0.0;
    std::size_t c = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++, c++) {
            before += plain.change[c] * planarea[i][j];
            after += spread.change[c] * planarea[i][j];
        }
    }
    EXPECT_NEAR(after, before, 1e-12);
    EXPECT_EQ(spread.step, plain.step);
    // The inlet columns rose most; they gave to their neighbours.
    EXPECT_LT(spread.change[1], plain.change[1]);
    EXPECT_GT(spread.change[4], plain.change[4]);
}

// A river without sediment, as the method meets it when step S runs on a first project: the
// sediment coefficients never set up (no step I or sediment computation before it), or still
// water in which no grain settles and nothing mixes. No cell exchanges anything with another,
// so nothing moves: the concentrations stay zero, nothing is trapped, the bed does not change,
// and the log and conres.new hold numbers only.
TEST(Morphology, RiverWithoutSedimentChangesNothing) {
    for (const bool setup : {false, true}) {
        SCOPED_TRACE(setup ? "still water" : "no sediment coefficients");
        ProjectDir project;
        if (setup) {
            Reach still;
            still.levels = 4;
            still.velocity = 0.0;
            still.shearvelocity = 0.0;
            still.fall = {0.0};
            ASSERT_TRUE(build_reach(still));
        } else {
            Channel channel = straight_channel();
            ASSERT_TRUE(sedtest::start_channel(channel));
        }
        morphiter = 5;
        morphology();
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                EXPECT_EQ(BedMove[i][j], 0.0) << i << " " << j;
                for (int k = 2; k <= znumber; k++) {
                    EXPECT_EQ(conc[1][i][j][k], 0.0) << i << " " << j << " " << k;
                }
            }
        }
        EXPECT_TRUE(log_holds(" l=1: Trapped: 0, Fluxes (I1,I2,J1,J2,K2): 0, 0, 0, 0, 0 "
                              "Resid: 0.000000\n"));
        EXPECT_TRUE(log_holds("Concentrations written to conres.new and fracres.new\n"));
        EXPECT_TRUE(log_holds("Total change in bed levels: 0.000000e+00 qubic meters\n"));
        EXPECT_EQ(read_file("conres.new").find("nan"), std::string::npos);
    }
}

// Without an active column no column changes: there is no step (no time passes), and the log
// says so rather than giving the 1e20 s the search for the shortest step starts from.
TEST(Morphology, WithoutActiveColumnsWarns) {
    ProjectDir project;
    short_basin();
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            celltype[i][j][2] = 0;
        }
    }
    morphology();
    EXPECT_EQ(simtime, 0.0);
    EXPECT_TRUE(log_holds("Warning: Maximum bedlevel change not reached\n"
                          "Time step: none, no column of the bed changes\n"));
    EXPECT_EQ(interior_volume(), 0.0);
}

// The listing of F 1: every change above 1e-5 m, with the depth for 'D'; 'E' lists nothing and
// leaves the step in the status text.
TEST(Morphology, ListsTheChangesAsTheRunLetterSays) {
    for (char letter : {'N', 'D', 'E'}) {
        SCOPED_TRACE(letter);
        ProjectDir project;
        short_basin();
        debugmode = letter;
        morphology();
        const double change = BedMove[2][3];
        char line[200];
        if (letter == 'D') {
            std::snprintf(line, sizeof line, "BedMove(2,3) = %e, depth = %e\n", change,
                          zc[2][3][znumber] - zc[2][3][1] - change);
        } else {
            std::snprintf(line, sizeof line, "BedMove(2,3) = %e meters\n", change);
        }
        EXPECT_EQ(log_holds(line), letter != 'E') << line;
        EXPECT_EQ(log_holds("Time step: "), letter != 'E');
        if (letter == 'E') {
            std::snprintf(line, sizeof line, "lTimeStep: %lf sec.", simtime);
            EXPECT_EQ(get_statustext(), line);
        }
    }
}

// F 30 (first value 2): the active layer is emptied before the suspended load; the inactive
// layer keeps the copy of the old one.
TEST(Morphology, EmptiesTheActiveLayerFirst) {
    ProjectDir project;
    short_basin();
    bedconcflags[0] = 2;
    const double thickness = BSedDistrib[0][3][3];
    const double fraction = BSedDistrib[1][3][3];
    morphology();
    EXPECT_EQ(BSedDistrib[0][3][3], 0.0);
    EXPECT_EQ(BSedDistrib[1][3][3], 0.0);
    EXPECT_EQ(InactiveDistrib[0][3][3], thickness);
    EXPECT_EQ(InactiveDistrib[1][3][3], fraction);
}

TEST(Morphology, WarnsThatSideBlockInflowsKeepTheirComposition) {
    ProjectDir project;
    short_basin();
    inflowfracNo = 1;
    morphology();
    EXPECT_TRUE(log_holds("Warning, bed grain size distribution can not be \n"
                          "recalculated for sediments flowing into the side block\n\n"));
    EXPECT_EQ(SedimentBusy, 0);
}

TEST(Morphology, ReportsConcentrationFilesThatCannotBeWritten) {
    ProjectDir project;
    short_basin();
    std::filesystem::create_directory("conres.new");
    SedimentBusy = 1;
    morphology();
    EXPECT_TRUE(log_holds("Concentration files not written: "));
    EXPECT_TRUE(log_holds("Total change in bed levels: "));
    EXPECT_EQ(SedimentBusy, 0);
}

TEST(Morphology, WithoutArraysDoesNothing) {
    ProjectDir project;
    short_basin();
    conc = nullptr;
    SedimentBusy = 1;
    morphology();
    EXPECT_EQ(SedimentBusy, 1);
    EXPECT_FALSE(log_holds("In morphology"));
}

TEST(Morphology, RefusesWhatItCannotCompute) {
    struct Case {
        const char* name;
        void (*set)();
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"TooManySizes", [] { nsizes = 20; }, 1, "Error- Increase nsm in zoravov and recompile"},
        {"BlockedCellsOnBlocks",
         [] {
             MBNo = 1;
             OutblockNo = 1;
         },
         1, "Error, Outblocking of elements can not be done for Multi-Block domain"},
        {"BedWithoutSediment", [] { activelayer = 0.0; }, 1, "Input error for F 26 in control"},
        {"NoLog",
         [] {
             std::filesystem::remove("boogie");
             std::filesystem::create_directory("boogie");
         },
         256 - 3, "cannot open file 'boogie' "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDir project;
        short_basin();
        c.set();
        EXPECT_EXIT(morphology(), ::testing::ExitedWithCode(c.code), c.message);
    }
}

namespace {

void basin_reader() {
    calllog_record("kread");
    std::memset(runletters, ' ', RUNLETTERS_SIZE);
    std::memcpy(runletters, " SB", 3);
    runrounds = 1;
    SedMethod = 0;
}

} // namespace

// Batch step S leaves the change of one step for step B, which moves every grid point by the
// mean change of the columns around it (they have equal plan areas here).
TEST(Morphology, BatchStepsSThenBMoveTheBedByTheComputedChange) {
    ProjectDir project;
    short_basin();
    install_recorders();
    calcroutines.kread = basin_reader;
    calcroutines.morphology = morphology;
    sedimentlooproutines.bedchange = bedchange;
    std::vector<std::vector<double>> bed(xnumber + 1, std::vector<double>(ynumber + 1));
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            bed[i][j] = zc[i][j][0];
        }
    }
    calllog_clear();
    batch_run();
    EXPECT_EQ(batch_end(), BatchEnd::completed);
    ASSERT_GT(simtime, 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double rate = 0.0;
            for (int n = 1; n <= nsizes; n++) {
                rate += settling_flux(n, i, j);
            }
            EXPECT_NEAR(BedMoveSize[0][i][j] * planarea[i][j] * activelayer, rate * simtime,
                        1e-9 * rate * simtime);
        }
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            double sum = 0.0;
            int columns = 0;
            for (int ci = i; ci <= i + 1; ci++) {
                for (int cj = j; cj <= j + 1; cj++) {
                    if (ci >= 2 && ci <= xnumber && cj >= 2 && cj <= ynumber) {
                        sum += BedMoveSize[0][ci][cj];
                        columns++;
                    }
                }
            }
            EXPECT_NEAR(zc[i][j][0] - bed[i][j], sum / columns, 1e-12) << i << " " << j;
        }
    }
    // The bed-change log records the step of the quasi-steady method.
    char line[100];
    std::snprintf(line, sizeof line, "T  %lf seconds\n\n", simtime);
    EXPECT_EQ(read_file("loggfil").rfind(line, 0), 0u) << line;
}
