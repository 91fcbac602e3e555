/*
 * Builds the reach of the transient bed-change tests, swaps the sediment loop's and the flow's
 * routines for recorders, and adds helpers that run and weigh the suspended passes.
 * `build_tsc_reach` sets up the arrays through the fixture channel and lays the bed over a fixed
 * bed. `record_tsc_routines` fills the routine tables so that `tsc_calls` can read the order of
 * the loop's calls back from the call log. `balanced_passes` solves each size above the bed, then
 * sets its bed cells with `bed_cell` from the coefficients the solve leaves. `suspended_sediment`,
 * `layer_sediment` and `carried_sediment` sum sediment volumes for the balance checks.
 */
#include "tscloop.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "sediment_state.h"
#include "support/calllog.h"

#include <gtest/gtest.h>

#include <algorithm>

bool build_tsc_reach(const TscReach& reach) {
    Channel channel = straight_channel();
    // The fixture counts one more than the cells, which run from 2 to xnumber: 4 sections give
    // xnumber 5 and cells 2..5.
    channel.xnumber = reach.sections + 1;
    channel.ynumber = reach.points + 1;
    channel.znumber = reach.levels + 1;
    channel.nsizes = reach.sizes;
    channel.length = reach.length;
    channel.width = reach.width;
    channel.depth = reach.depth;
    // The reach is captured by copy, so the parameters can still read its time step whenever the
    // channel applies them.
    channel.parameters = [reach] {
        SedMethod = 1;
        timestep = reach.timestep;
        MaxIter = 1;
    };
    sedtest::Flow flow;
    flow.velocity = reach.velocity;
    flow.eddyviscosity = reach.eddyviscosity;
    if (!sedtest::start_channel(channel, flow)) {
        return false;
    }
    ActiveThickness = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        diameter[n] = 1e-4;
        fallvelocity[n] = 0.01;
    }
    // Slot 0 is the active layer's share that `layer_sediment` multiplies with `activelayer`; the
    // size fractions split it equally, 0.5 each for two sizes.
    sedtest::each_column([&](int i, int j) {
        BSedDistrib[0][i][j] = 0.05;
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] = 1.0 / nsizes;
            InactiveDistrib[n][i][j] = 1.0 / nsizes;
        }
    });
    // The ghost rows and columns get bed levels too; the fixed bed lies `reach.sediment` below the
    // initial bed.
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            bedlevels[0][i][j] = zc[i][j][0];
            bedlevels[3][i][j] = zc[i][j][0] - reach.sediment;
        }
    }
    return true;
}

namespace {

void record_flow() {
    calllog_record("WaterSolve");
    // Setting the count past MaxIter ends the outer iteration after this one call.
    IterCount = MaxIter + 1;
    WaterBusy = 0;
}

void record_flow2d() {
    calllog_record("WaterSolve2D");
    IterCount = MaxIter + 1;
    WaterBusy = 0;
}

// Each name array has linkage, so each one gives its own instantiation and thus its own plain
// function pointer for the tables.
template <const char* name> void recorder() {
    calllog_record(name);
}

constexpr char SLOPEFACTOR[] = "slopefactor";
constexpr char COEFF_GENERATOR[] = "coeff_generator";
constexpr char COEFFE_SETUP2[] = "coeffe_setup2";
constexpr char BEDLOADDIRECTIONS[] = "bedloaddirections";
constexpr char BEDCONC_DLL[] = "bedconc_dll";
constexpr char BEDCONC[] = "bedconc";
constexpr char SEDCAPACITY[] = "sedcapacity";
constexpr char SUSPENDEDPASSES[] = "suspendedpasses";
constexpr char SEDIMENTGAUSSSEIDEL_M2TSC[] = "SedimentGaussSeidel_m2tsc";
constexpr char SEDIMENTGAUSSSEIDEL2D[] = "SedimentGaussSeidel2D";
constexpr char BEDFRACTIONS_MTSC[] = "bedfractions_mtsc";
constexpr char BEDFRACTIONS_M2TSC[] = "bedfractions_m2tsc";
constexpr char BEDFRACTIONS_TSC[] = "bedfractions_tsc";
constexpr char BEDCHANGE[] = "bedchange";
constexpr char SBOUND[] = "sbound";
constexpr char RHIECHOW[] = "rhiechow";
constexpr char SBOUND2D[] = "sbound2d";
constexpr char RHIECHOW2D[] = "rhiechow2d";
constexpr char WRITERES[] = "writeres";
constexpr char WRITEXCYC[] = "writexcyc";

int record_writeconres() {
    calllog_record("writeconres");
    return 0;
}

// Bed cell of size n in column (i, j) after the solve above it: never less than what the
// neighbours bring in, S / a_P; otherwise the bed concentration weighted with the size's
// share of the bed, but no more than the outflows Q can carry with all of the size that the
// active layer holds released within the step.
double bed_cell(int n, int i, int j) {
    double*** c = conc[n];
    // The bed cell's volume, 2 x area x half height, per second of the step.
    const double storage = 2.0 * planarea[i][j] * halfdz[i][j][BED_CELL] / timestep;
    // The cell above enters through `atsed` at k = 3, the four neighbours through their
    // coefficients, plus the source built by `balanced_passes`.
    const double inflow =
        source[i][j][BED_CELL] + atsed[n][i][j][BED_CELL] * c[i][j][3] +
        ae[i][j][BED_CELL] * c[i - 1][j][BED_CELL] + aw[i][j][BED_CELL] * c[i + 1][j][BED_CELL] +
        an[i][j][BED_CELL] * c[i][j + 1][BED_CELL] + as[i][j][BED_CELL] * c[i][j - 1][BED_CELL];
    const double outflow = absed[n][i][j][3] + ae[i + 1][j][BED_CELL] + aw[i - 1][j][BED_CELL] +
                           an[i][j - 1][BED_CELL] + as[i][j + 1][BED_CELL] + storage;
    const double fraction = BSedDistrib[n][i][j];
    // The whole of size n in the active layer, released within one step: area 4, fraction 0.5,
    // share 0.1, activelayer 0.5 and a 10 s step give 0.01 m3/s.
    const double supply = planarea[i][j] * fraction * BSedDistrib[0][i][j] * activelayer / timestep;
    const double value = std::max(inflow / apsed[n][i][j][BED_CELL],
                                  std::min((inflow + supply) / outflow, fraction * c[i][j][0]));
    // Values below 1e-30 are set to exactly 0.
    return value < 1e-30 ? 0.0 : value;
}

} // namespace

void record_tsc_routines() {
    // Designated initializers must follow the members' declaration order, so a new entry goes in
    // its place in that order.
    sedimentlooproutines = SedimentLoopRoutines{
        .WaterSolve = record_flow,
        .WaterSolve2D = record_flow2d,
        .slopefactor = recorder<SLOPEFACTOR>,
        .coeff_generator = recorder<COEFF_GENERATOR>,
        .coeffe_setup2 = recorder<COEFFE_SETUP2>,
        .bedloaddirections = recorder<BEDLOADDIRECTIONS>,
        .bedconc_dll = recorder<BEDCONC_DLL>,
        .bedconc = recorder<BEDCONC>,
        .sedcapacity = recorder<SEDCAPACITY>,
        .suspendedpasses = recorder<SUSPENDEDPASSES>,
        .SedimentGaussSeidel_m2tsc = recorder<SEDIMENTGAUSSSEIDEL_M2TSC>,
        .SedimentGaussSeidel2D = recorder<SEDIMENTGAUSSSEIDEL2D>,
        .bedfractions_mtsc = recorder<BEDFRACTIONS_MTSC>,
        .bedfractions_m2tsc = recorder<BEDFRACTIONS_M2TSC>,
        .bedfractions_tsc = recorder<BEDFRACTIONS_TSC>,
        .bedchange = recorder<BEDCHANGE>,
        .writeconres = record_writeconres,
    };
    // The flow's routines that the loops call are listed in the flow iterations' table.
    flowroutines.sbound = recorder<SBOUND>;
    flowroutines.rhiechow = recorder<RHIECHOW>;
    flowroutines.sbound2d = recorder<SBOUND2D>;
    flowroutines.rhiechow2d = recorder<RHIECHOW2D>;
    flowroutines.writeres = recorder<WRITERES>;
    flowroutines.writexcyc = recorder<WRITEXCYC>;
    // The reach's eddy viscosity is given (TscReach), not made from k and epsilon: the viscosity
    // the loops take from the flow after each step stays the given one.
    flowroutines.diffusivity = [] {};
}

// Only the names are kept, in the order the call log holds them.
std::vector<std::string> tsc_calls() {
    std::vector<std::string> names;
    for (const CallRecord& record : calllog_snapshot()) {
        names.push_back(record.name);
    }
    return names;
}

void balanced_passes() {
    for (int pass = 0; pass < morphiter; pass++) {
        for (int n = 1; n <= nsizes; n++) {
            // The size is set before the solve, which itself takes no argument.
            sedsize = n;
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    for (int k = 2; k <= znumber; k++) {
                        // Storage times the old concentration, the implicit Euler term; it is
                        // rebuilt for each size because `source` is shared by all sizes.
                        source[i][j][k] =
                            2.0 * planarea[i][j] * halfdz[i][j][k] / timestep * concold[n][i][j][k];
                    }
                }
            }
            SedimentGaussSeidel();
            // The bed cells come after the solve, so `bed_cell` reads the solved cell above and
            // the neighbours of this pass.
            for (int i = 2; i <= xnumber; i++) {
                for (int j = 2; j <= ynumber; j++) {
                    conc[n][i][j][BED_CELL] = bed_cell(n, i, j);
                }
            }
        }
    }
}

// With 0.001 in one of 4 cross-sections of a 16 m3 reach, the sum is 0.001 x 4 m3 = 0.004 m3.
double suspended_sediment(int n) {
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

// Every interior column is counted, blocked or not, with the same `activelayer` for both layers.
double layer_sediment(int n) {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            volume += (BSedDistrib[0][i][j] * BSedDistrib[n][i][j] +
                       InactiveDistrib[0][i][j] * InactiveDistrib[n][i][j]) *
                      planarea[i][j] * activelayer;
        }
    }
    return volume;
}

double carried_sediment(int n, int i, int ic) {
    double volume = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            // The 0.001 turns the face flux from kg/s of water into m3/s: 1000 kg/s over 10 s at
            // 0.002 carries 0.02 m3. The face line i and the cross-section ic are separate, so a
            // boundary face can take its ghost cells' values.
            volume += 0.001 * flow1[i][j][k] * timestep * conc[n][ic][j][k];
        }
    }
    return volume;
}
