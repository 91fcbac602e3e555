// Conservation of sediment over a few time steps of the bed-change loop of F 37 = 2, with the
// real coefficients, solver and bed-composition update on a steady reach (F 68 = 2: the flow
// is laid, uniform along the channel, and not recomputed). Counted by the test itself, not by
// the loop's balance: what entered through the inflow face (discharge x the concentration the
// time series gives x dt) minus what left through the outflow face equals the gain of the
// suspension plus the gain of the two bed layers (their thickness x fraction x solid fraction
// F 26, that is the bed change times 1 - porosity), per size, and over all sizes when the
// sizes exchange sediment by flocculation. The inflow follows the time series of timei, and the
// parallel storage loop gives the serial concentrations.
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "support/project.h"
#include "timeloop_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int SIZES = 2;
constexpr int STEPS = 6;
constexpr double DT = 20.0;       // s
constexpr double SPEED = 0.5;     // m/s
constexpr double DISCHARGE = 1.0; // m3/s through the 2 m by 1 m cross-section
constexpr double PHI = 0.5;       // F 26

// Sediment of size n leaving through the outflow face in the step, counted once after every
// step (in the place of the outflow correction, which the steady reach does not need).
double outflow[SIZES + 1];
void count_outflow() {
    for (int n = 1; n <= SIZES; n++) {
        double flux = 0.0;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                flux += 0.001 * flow1[xnumber][j][k] * conc[n][xnumber][j][k];
            }
        }
        outflow[n] += DT * flux;
    }
}
// The inflow concentrations of every step as the coefficients are built.
std::vector<std::vector<double>> inflowseen;
void note_inflow() {
    std::vector<double> values;
    for (int n = 1; n <= SIZES; n++) {
        values.push_back(conc[n][1][3][3]);
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                EXPECT_EQ(conc[n][1][j][k], values.back());
            }
        }
    }
    inflowseen.push_back(values);
    coeff_generator();
}
void frozen() {}

double suspended(int n) {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                volume += 2.0 * planarea[i][j] * halfdz[i][j][k] * conc[n][i][j][k];
            }
        }
    }
    return volume;
}

double in_bed(int n) {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            volume += planarea[i][j] * PHI *
                      (BSedDistrib[0][i][j] * BSedDistrib[n][i][j] +
                       InactiveDistrib[0][i][j] * InactiveDistrib[n][i][j]);
        }
    }
    return volume;
}

struct Reach {
    double in[SIZES + 1] = {};
    double out[SIZES + 1] = {};
    double suspension[SIZES + 1] = {}; // gain
    double bed[SIZES + 1] = {};        // gain
    std::vector<double> concentrations;
    double loopdefect = 0.0; // ContDef of the loop's Sum line after the last step
};

// The inflow series: rows at 0, 40 and 100 s, size 1 at 1, 3 and 0 (x 1e-3), size 2 at half.
Reach run_reach(int chunks, int floc) {
    Reach reach;
    ProjectDir project;
    timeloop::LoopChannel setup;
    setup.sizes = SIZES;
    setup.timestep = DT;
    setup.flow.velocity = SPEED;
    setup.flow.eddyviscosity = 0.02;
    setup.parameters = [chunks, floc] {
        NumChunks = chunks;
        flocculation = floc;
        F68mode = 2;
        sedformula = 'X'; // the bed concentrations below stay as laid
        morphiter = 60;
        F106set = 1;
        slideangle = 0.05; // active layer, m
    };
    if (!timeloop::build_loop_channel(setup)) {
        ADD_FAILURE() << "no channel";
        return reach;
    }
    activelayer = PHI;
    flowroutines.writeres = frozen;
    flowroutines.writexcyc = frozen;
    flowroutines.sbound = count_outflow;
    flowroutines.rhiechow = frozen;
    sedimentlooproutines.coeff_generator = note_inflow;
    // A suspension in the water, none in the ghosts (the one above the surface holds none).
    sedtest::each_cell([](int i, int j, int k) {
        const bool water =
            i >= 2 && i <= xnumber && j >= 2 && j <= ynumber && k >= 2 && k <= znumber;
        conc[1][i][j][k] = water ? 1e-3 : 0.0;
        conc[2][i][j][k] = water ? 0.5e-3 : 0.0;
        epsilon[i][j][k] = 1e-3;
    });
    sedtest::each_column([](int i, int j) {
        conc[1][i][j][0] = 4e-3 * (1.0 + 0.1 * i);
        conc[2][i][j][0] = 3e-3 * (1.0 + 0.05 * j);
    });
    const double times[] = {0.0, 40.0, 100.0};
    const double values[] = {1e-3, 3e-3, 0.0};
    for (int r = 0; r < 3; r++) {
        timeitime[r] = times[r];
        timeiconc[r][1] = values[r];
        timeiconc[r][2] = 0.5 * values[r];
    }
    ntimei = 3;
    IONo = 1;
    IO[1] = {0, 1, 2, ynumber, 2, znumber, 0, 0, DISCHARGE, 0.0, 0.0, 0.0, 0};
    // The loop lays the layers at its start: the bed of the start is taken after a run of no
    // step, which leaves everything else as it is.
    MaxIter = 0;
    morphology2_tsc();
    for (int n = 1; n <= SIZES; n++) {
        outflow[n] = 0.0;
    }
    inflowseen.clear();
    double suspension0[SIZES + 1], bed0[SIZES + 1];
    for (int n = 1; n <= SIZES; n++) {
        suspension0[n] = suspended(n);
        bed0[n] = in_bed(n);
    }
    MaxIter = STEPS;
    morphology2_tsc();

    // Interpolated in time: 1, 2, 3, 2, 1 (x 1e-3) at the starts 0..80 s, then the last row.
    const double expected[] = {1e-3, 2e-3, 3e-3, 2e-3, 1e-3, 0.0};
    EXPECT_EQ(inflowseen.size(), static_cast<std::size_t>(STEPS));
    for (std::size_t s = 0; s < inflowseen.size(); s++) {
        EXPECT_NEAR(inflowseen[s][0], expected[s], 1e-18) << "step " << s;
        EXPECT_NEAR(inflowseen[s][1], 0.5 * expected[s], 1e-18) << "step " << s;
        for (int n = 1; n <= SIZES; n++) {
            reach.in[n] += DT * DISCHARGE * inflowseen[s][n - 1];
        }
    }
    for (int n = 1; n <= SIZES; n++) {
        reach.out[n] = outflow[n];
        reach.suspension[n] = suspended(n) - suspension0[n];
        reach.bed[n] = in_bed(n) - bed0[n];
    }
    for (int n = 1; n <= SIZES; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    reach.concentrations.push_back(conc[n][i][j][k]);
                }
            }
        }
    }
    const SedimentBalance& b = sediment_balance();
    reach.loopdefect = b.SuspTotal - b.Susp0Total - b.Sin + b.Sout + b.BedChSum;
    return reach;
}

// Relative to what entered, the solver's convergence over 60 passes leaves far less than 1e-9;
// the bed-composition update keeps columns that change by less than 1e-9 m as they are, which
// could leave up to 1e-9 m3 per column and step (about 1e-7 of the inflow here).
constexpr double TOLERANCE = 1e-6;

TEST(TimeLoopBalance, SedimentIsConservedPerSize) {
    const Reach reach = run_reach(0, 0);
    double total = 0.0;
    for (int n = 1; n <= SIZES; n++) {
        SCOPED_TRACE(n);
        const double defect = reach.in[n] - reach.out[n] - reach.suspension[n] - reach.bed[n];
        EXPECT_GT(reach.in[n], 0.0);
        EXPECT_GT(std::fabs(reach.bed[n]), 1e-3 * reach.in[n]); // the bed takes part
        EXPECT_LT(std::fabs(defect), TOLERANCE * reach.in[n]);
        total += reach.in[n];
    }
    // The loop's own balance agrees (in m3 of bed: sediment volumes over F 26).
    EXPECT_LT(std::fabs(reach.loopdefect), TOLERANCE * total / PHI);
}

// Flocculation moves sediment between the sizes, none is made or lost; chunks give the serial
// concentrations bit for bit (each cell's source is its own).
TEST(TimeLoopBalance, FlocculationMovesSedimentBetweenSizesOnly) {
    const Reach serial = run_reach(0, 1);
    double in = 0.0, defect = 0.0, transfer = 0.0;
    for (int n = 1; n <= SIZES; n++) {
        const double d = serial.in[n] - serial.out[n] - serial.suspension[n] - serial.bed[n];
        in += serial.in[n];
        defect += d;
        transfer = std::max(transfer, std::fabs(d));
    }
    EXPECT_GT(transfer, 100.0 * TOLERANCE * in); // the sizes did exchange sediment
    EXPECT_LT(std::fabs(defect), TOLERANCE * in);
    const Reach chunked = run_reach(3, 1);
    EXPECT_EQ(chunked.concentrations, serial.concentrations);
}

} // namespace
