// The steps that the two transient bed-change loops share (morphology_tsc, F 37 = 1, and
// morphology2_tsc, F 37 = 2), and the table of the routines of other families they call.
//
// Both loops march the same time step: flow, sediment coefficients, bed concentration, the
// suspended passes, the bed layers, the bed change and the boundaries; they differ in the
// suspended passes and the balance (each keeps its own) and in a few rules that the drivers
// pass here as arguments.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "results/results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

SedimentLoopRoutines default_sedimentlooproutines() {
    return SedimentLoopRoutines{
        .WaterSolve = WaterSolve,
        .WaterSolve2D = WaterSolve2D,
        .slopefactor = slopefactor,
        .coeff_generator = coeff_generator,
        .coeffe_setup2 = coeffe_setup2,
        .bedloaddirections = bedloaddirections,
        .bedconc_dll = bedconc_dll,
        .bedconc = bedconc,
        .sedcapacity = sedcapacity,
        .suspendedpasses = suspendedpasses,
        .SedimentGaussSeidel_m2tsc = SedimentGaussSeidel_m2tsc,
        .SedimentGaussSeidel2D = SedimentGaussSeidel2D,
        .bedfractions_mtsc = bedfractions_mtsc,
        .bedfractions_m2tsc = bedfractions_m2tsc,
        .bedfractions_tsc = bedfractions_tsc,
        .bedchange = bedchange,
        .writeconres = writeconres,
    };
}

SedimentLoopRoutines sedimentlooproutines = default_sedimentlooproutines();

void solve_flow() {
    if (twodim != 0) {
        sedimentlooproutines.WaterSolve2D();
    } else {
        sedimentlooproutines.WaterSolve();
    }
}

namespace {

// Bed concentration above which the exchange of the time step is unstable; it is capped there.
constexpr double UNSTABLE_BEDCONC = 0.5;
// F 48 value that writes results in every step.
constexpr int RESULTS_EVERY_STEP = 19;
// F 30 first value that starts the run with an empty active layer.
constexpr int EMPTY_ACTIVE_LAYER = 2;

// Appends one message to the log; a log that cannot be opened ends the run.
template <class... Values> void report(const char* format, Values... values) {
    if (!boogie_printf(format, values...)) {
        boogie_open_failure();
    }
}

// Half heights (m) of the interior cells before the bed moved the grid.
std::vector<double> heightsbefore;

std::size_t cell_index(int i, int j, int k) {
    return (static_cast<std::size_t>(i) * (ynumber + 2) + j) * (znumber + 2) + k;
}

void note_cell_heights() {
    heightsbefore.assign(cell_index(xnumber + 1, ynumber + 1, znumber + 1) + 1, 0.0);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                heightsbefore[cell_index(i, j, k)] = halfdz[i][j][k];
            }
        }
    }
}

// A grid move keeps the sediment a cell holds, so its concentration follows the cell's volume,
// c V = c' V' (the plan area stays): a cell that grows dilutes its load instead of holding the
// same concentration in more water, which would make sediment. heightsbefore holds the cells'
// heights before the move; field[first..nsizes] are scaled.
void keep_load_through_move(double**** field, int first) {
    for (int n = first; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    const double height = halfdz[i][j][k];
                    if (height > 0.0) {
                        field[n][i][j][k] *= heightsbefore[cell_index(i, j, k)] / height;
                    }
                }
            }
        }
    }
}

// The bed update lays the grid columns again: a rising bed squeezes the cells above it, and a
// column shallower than the minimum depth is laid with that depth, its water surface lifted.
// The sediment in suspension stays what it was.
void keep_suspended_sediment() {
    keep_load_through_move(conc, 0);
}

// The load of the old time level held when the level update moved the grid.
void keep_old_concentrations() {
    keep_load_through_move(concold, 1);
}

} // namespace

double movable_depth(int i, int j) {
    double sum = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            sum += zc[p][q][0] - bedlevels[3][p][q];
        }
    }
    return 0.25 * sum;
}

double clamped_to_fixed_bed(double depth) {
    // The last decimal of the levels of the grid files: a koomin written from the same levels
    // lies at most this far below the fixed bed.
    constexpr double LEVEL_ROUNDING = 1.0e-6; // m
    return depth > -LEVEL_ROUNDING ? std::max(0.0, depth) : depth;
}

void lay_bed_layers(int i, int j, double depth) {
    BSedDistrib[0][i][j] = std::min(ActiveThickness, depth);
    InactiveDistrib[0][i][j] = std::max(0.0, depth - BSedDistrib[0][i][j]);
}

void set_active_thickness() {
    for (int n = 1; n <= nsizes; n++) {
        ActiveThickness = std::max(ActiveThickness, diameter[n]);
    }
    if (F106set == 1) {
        ActiveThickness = slideangle; // F 106 gives the thickness of the active layer itself
    }
}

void start_checks(int maxsizes) {
    require_boogie();
    sedtimeo_create();
    if (nsizes > maxsizes) {
        report("Error- Increase nsm in zoravov and recompile\n");
        noruk_exit(ExitStatus::input);
    }
    if (inflowfracNo > 0 && nsizes > 1) {
        report("Warning, bed grain size distribution can not be \n"
               "recalculated for sediments flowing into the side block\n\n");
    }
    if (MBNo > 0 && OutblockNo > 0) {
        report("Error, Outblocking of elements can not be done for Multi-Block domain\n");
        noruk_exit(ExitStatus::input);
    }
}

void log_loop_start() {
    report("\n ***** In morphology_tsc **********\n\n");
    report("Volume of geometry: %e qubic meters\n", geometry_volume());
    report("Bed concentration flags: %d %d %d %d %d %d\n", bedconcflags[0], bedconcflags[1],
           bedconcflags[2], bedconcflags[3], bedconcflags[4], bedconcflags[5]);
}

double suspended_sediment_volume(int n, int lastsection) {
    double volume = 0.0;
    for (int i = 2; i <= lastsection; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (celltype[i][j][k] == 1) {
                    volume += 2.0 * planarea[i][j] * conc[n][i][j][k] * halfdz[i][j][k];
                }
            }
        }
    }
    return volume;
}

void empty_active_layer() {
    if (bedconcflags[0] != EMPTY_ACTIVE_LAYER) {
        return;
    }
    for (int n = 0; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                BSedDistrib[n][i][j] = 0.0;
            }
        }
    }
}

void store_old_concentrations() {
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                std::copy(conc[n][i][j] + 2, conc[n][i][j] + znumber + 1, concold[n][i][j] + 2);
            }
        }
    }
}

bool frozen_flow_missing() {
    return F68mode == 2 && (SedMethod == 1 || SedMethod == 2) && fluxinit == 0;
}

bool refuse_frozen_flow() {
    if (!frozen_flow_missing()) {
        return false;
    }
    report("F 68 = 2 carries the sediment on the flow as it stands, but no flow has been "
           "computed or read: nothing would enter or leave the grid. Compute the flow (W, D) "
           "or read it (R) first\n");
    set_statustext("Error, F 68 = 2 without a computed flow");
    return true;
}

namespace {

// The eddy viscosity of the flow step as the momentum equations take it, for the sediment
// diffusivity (nu_t over the Schmidt number of each size). The step's last solve is its
// turbulence dissipation, which leaves the shared viscosity arrays at nu_t / 1.3, that
// equation's Prandtl number; a results file written at the end of the step recomputes them for
// the momentum equations. Left as the step left them, the sediment's near-bed mixing, and with
// it the upward flux from the bed cell held at the bed concentration, would change by 1.3 with
// the results interval: the bed change of an hour's flood turned sign between a run writing
// every 60 s step and one writing every 60th 5 s step. Every step takes the momentum one.
void flow_viscosity() {
    equation = EQ_U;
    flowroutines.diffusivity();
}

} // namespace

bool loop_flow_step() {
    if (F68mode == 2) {
        return true; // the flow and the bed stay frozen
    }
    // The flow solver stops once its count passes MaxIter: one outer iteration a step.
    MaxIter = IterCount;
    struct LoopStep {
        LoopStep() { bedchangestep = 1; }
        ~LoopStep() { bedchangestep = 0; }
    } step;
    // The level update of the flow step moves the grid: the cells' volumes change under the
    // sediment they held. The storage term of the step counts the old load as the old
    // concentration times the new volume, which makes or loses c (V' - V) in each cell whose
    // column the level moved (the sand of a falling column's lost water vanished). The old
    // concentration follows the volume, c V = c' V', as for a moved bed.
    note_cell_heights();
    solve_flow();
    if (abortflag == 1) {
        return false;
    }
    flow_viscosity();
    keep_old_concentrations();
    return true;
}

void sediment_coefficients(bool slope) {
    if (slope) {
        sedimentlooproutines.slopefactor();
    }
    sedimentlooproutines.coeff_generator();
    sedimentlooproutines.coeffe_setup2();
}

bool loop_sediment_coefficients() {
    sediment_coefficients(optionB == 1 && sedformula != 'R');
    return abortflag != 1;
}

void cap_bed_concentrations() {
    require_boogie();
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (conc[n][i][j][0] > UNSTABLE_BEDCONC) {
                    report("Warning for unstability in TSC method: conc(%d,%d,%d,2)=%e\n", n, i, j,
                           conc[n][i][j][0]);
                    conc[n][i][j][0] = UNSTABLE_BEDCONC;
                }
            }
        }
    }
}

void step_bed_concentrations() {
    bed_concentration();
    cap_bed_concentrations();
    set_statustext("Time, %lf sec.", simtime);
}

void column_changes() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double sum = 0.0;
            for (int n = 1; n <= nsizes; n++) {
                sum += BedMoveSize[n][i][j];
            }
            BedMoveSize[0][i][j] = sum;
        }
    }
}

double exchanged_share() {
    return F39factor > 0.0 ? 1.0 / F39factor : 1.0;
}

double bed_supply(int n, int i, int j) {
    const double bedtime = timestep * F39factor; // s
    if (!(bedtime > 0.0)) {
        return INFINITY;
    }
    const double held = BSedDistrib[n][i][j] * BSedDistrib[0][i][j] +
                        InactiveDistrib[n][i][j] * InactiveDistrib[0][i][j]; // m of bed
    return planarea[i][j] * std::max(held, 0.0) * activelayer / bedtime;
}

void report_supply_limit(int n, int i, int j, double supply) {
    report("Supply limit: size %d at i,j=%d %d picks up all the bed holds of it, %e m3/s\n", n, i,
           j, supply);
}

namespace {

// Bed levels of the grid points less what the bed update laid there from the layers
// (bedlevels[1], the accumulated change of the columns, and of the smoothing): what changes it
// during the update is the slope step alone (the slides, the slope limiters, the bank-failure
// plug-in), which moves sediment from column to column without adding to bedlevels[1].
std::vector<double> slidebase;

std::size_t point_index(int p, int q) {
    return static_cast<std::size_t>(p) * (ynumber + 2) + q;
}

void note_slide_base() {
    slidebase.assign(point_index(xnumber + 1, ynumber + 1) + 1, 0.0);
    for (int p = 1; p <= xnumber; p++) {
        for (int q = 1; q <= ynumber; q++) {
            slidebase[point_index(p, q)] = zc[p][q][0] - bedlevels[1][p][q];
        }
    }
}

// Thickness (m, positive = raised) by which the slope step moved column (i, j): the mean of its
// four corners.
double slid_thickness(int i, int j) {
    double sum = 0.0;
    for (int p = i - 1; p <= i; p++) {
        for (int q = j - 1; q <= j; q++) {
            sum += zc[p][q][0] - bedlevels[1][p][q] - slidebase[point_index(p, q)];
        }
    }
    return 0.25 * sum;
}

// Takes the thickness `thickness` (m) off the top of the layers of column (i, j), or all they
// hold when that is less, and adds what it held of each size (m3 of bed) to `given`: the active
// layer goes first, and what it lost it takes back from the inactive layer below, as an eroded
// bed does.
void take_from_layers(int i, int j, double thickness, double* given) {
    double& active = BSedDistrib[0][i][j];
    double& inactive = InactiveDistrib[0][i][j];
    const double area = planarea[i][j];
    const double before = active;
    const double fromactive = std::min(thickness, active);
    const double frominactive = std::min(thickness - fromactive, inactive);
    for (int n = 1; n <= nsizes; n++) {
        given[n] +=
            area * (fromactive * BSedDistrib[n][i][j] + frominactive * InactiveDistrib[n][i][j]);
    }
    active -= fromactive;
    inactive -= frominactive;
    const double refill = std::min(before - active, inactive);
    if (active + refill > 0.0) {
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] =
                (active * BSedDistrib[n][i][j] + refill * InactiveDistrib[n][i][j]) /
                (active + refill);
        }
    }
    active += refill;
    inactive -= refill;
}

// Lays the thickness `thickness` (m) of the composition `fractions` on the layers of column
// (i, j): it mixes into the active layer, which keeps no more than its thickness (or
// ActiveThickness when it was thinner); the surplus goes down into the inactive layer with the
// composition of the active one, as a deposit does.
void lay_on_layers(int i, int j, double thickness, const double* fractions) {
    double& active = BSedDistrib[0][i][j];
    double& inactive = InactiveDistrib[0][i][j];
    const double most = std::max(active, ActiveThickness);
    for (int n = 1; n <= nsizes; n++) {
        BSedDistrib[n][i][j] =
            (active * BSedDistrib[n][i][j] + thickness * fractions[n]) / (active + thickness);
    }
    active += thickness;
    const double surplus = active - most;
    if (surplus > 0.0) {
        for (int n = 1; n <= nsizes; n++) {
            InactiveDistrib[n][i][j] =
                (inactive * InactiveDistrib[n][i][j] + surplus * BSedDistrib[n][i][j]) /
                (inactive + surplus);
        }
        inactive += surplus;
        active = most;
    }
}

// After the slope step of the bed-level update the layers follow what it moved.
void lay_slid_sediment() {
    // Slides below this (m) are round-off of the bed levels.
    constexpr double NO_SLIDE = 1.0e-12;
    std::vector<double> slid(point_index(xnumber + 1, ynumber + 1) + 1, 0.0);
    double given[NSIZES_TABLE] = {};
    double gained = 0.0; // m3 of bed
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 0) {
                continue;
            }
            const double thickness = slid_thickness(i, j);
            slid[point_index(i, j)] = thickness;
            if (thickness < -NO_SLIDE) {
                take_from_layers(i, j, -thickness, given);
            } else if (thickness > NO_SLIDE) {
                gained += thickness * planarea[i][j];
            }
        }
    }
    double total = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        total += given[n];
    }
    if (!(gained > 0.0 && total > 0.0)) {
        return;
    }
    // Every raised column receives its share of all that slid, with its composition: each size
    // keeps its volume. Where the layers held less than the slide moved, the rise of the layers
    // falls short of that of the grid.
    double fractions[NSIZES_TABLE] = {};
    for (int n = 1; n <= nsizes; n++) {
        fractions[n] = given[n] / total;
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double thickness = slid[point_index(i, j)];
            if (celltype[i][j][BED_CELL] != 0 && thickness > NO_SLIDE) {
                lay_on_layers(i, j, thickness * total / gained, fractions);
            }
        }
    }
}

// A deposit that the bed update could not lay stays in the water. The update leaves the column
// change BedMoveSize[0] at what the grid took; the rest, the sum of the sizes' changes less that,
// was laid on the layers by the exchange of the step. It comes off the top of the layers again
// and goes back into the bed cell it settled from, as sediment (F 26 of the bed volume) of each
// size; with F 39 the water gets back the share it gave, 1 / F 39 of the layers' change. Each
// size keeps its volume, and the grid and the layers hold the same bed. Sediment that cannot
// settle over a centimetre of water on a bank is carried on from there.
void suspend_refused_deposits() {
    // Below this (m) the rest is round-off of the column change.
    constexpr double NO_REST = 1.0e-15;
    const double share = exchanged_share();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 0) {
                continue;
            }
            double layered = 0.0; // m, what the layers took in the step
            for (int n = 1; n <= nsizes; n++) {
                layered += BedMoveSize[n][i][j];
            }
            const double refused = layered - BedMoveSize[0][i][j];                // m
            const double bedcell = 2.0 * planarea[i][j] * halfdz[i][j][BED_CELL]; // m3
            if (!(refused > NO_REST) || !(bedcell > 0.0)) {
                continue;
            }
            double given[NSIZES_TABLE] = {}; // m3 of bed
            take_from_layers(i, j, refused, given);
            for (int n = 1; n <= nsizes; n++) {
                BedMoveSize[n][i][j] -= given[n] / planarea[i][j];
                const double suspended = share * activelayer * given[n] / bedcell;
                conc[n][i][j][BED_CELL] += suspended;
                conc[0][i][j][BED_CELL] += suspended;
            }
        }
    }
}

} // namespace

void change_bed(void (*own_layers)()) {
    // The flow step's fluxes carry the damping its next step carries on. The bed change below
    // moves the faces under them; read at the next step's head on the moved faces they would
    // give a damping off by the change of the faces' areas. Nothing to store without a flow
    // step (F 68 2); a level already stored by the water-level update stays.
    if (F68mode != 2) {
        if (twodim != 0) {
            face_damping_of_step2d();
        } else {
            face_damping_of_step();
        }
    }
    if (F303option == 0) {
        own_layers();
    } else {
        sedimentlooproutines.bedfractions_tsc();
    }
    sum_sizes();
    column_changes();
    if (F68mode != 2 && F68mode != 5) {
        note_slide_base();
        note_cell_heights();
        sedimentlooproutines.bedchange();
        keep_suspended_sediment();
        suspend_refused_deposits();
        lay_slid_sediment();
    }
    boundaryfluxrefresh();
}

void step_results(int step) {
    if (resultformat == RESULTS_EVERY_STEP) {
        flowroutines.writeres();
    } else if (F68mode == 2 && is_multiple(step, resultnumbering)) {
        flowroutines.writeres();
    }
}

int step_printflag(int step) {
    const bool printed = debugmode == 'D' || step < 10 || (step < 100 && is_multiple(step, 10)) ||
                         is_multiple(step, 100);
    return printed ? 0 : 1;
}

void end_results() {
    report_unsound_steps();
    flowroutines.writeres();
    flowroutines.writexcyc();
    if (resultformat > 0) {
        // The plain results file is written whatever F 48 asks for.
        const int format = resultformat;
        resultformat = 0;
        flowroutines.writeres();
        resultformat = format;
    }
}

namespace {

// The state of the bed at the end of the last good step: the levels of every grid point (m),
// the bed change (m), the active and inactive layers of every size and the concentrations,
// with the time and count of the steps there.
std::vector<double> goodlevels;
std::vector<double> goodbed;
double goodtime = 0.0; // s
int goodsteps = 0;

std::size_t level_index(int p, int q, int k) {
    return (static_cast<std::size_t>(p) * (ynumber + 2) + q) * (znumber + 2) + k;
}

// Copies every value of the bed state into `kept` (keep) or back from it, in one order.
void copy_bed_state(std::vector<double>& kept, bool keep) {
    std::size_t n = 0;
    auto copy = [&kept, &n, keep](double& value) {
        if (keep) {
            kept.push_back(value);
        } else if (n < kept.size()) { // a copy of the loop's own arrays, value for value
            value = kept[n++];
        }
    };
    if (BedMove == nullptr || BSedDistrib == nullptr || InactiveDistrib == nullptr) {
        return;
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            copy(BedMove[i][j]);
            for (int size = 0; size <= nsizes; size++) {
                copy(BSedDistrib[size][i][j]);
                copy(InactiveDistrib[size][i][j]);
            }
        }
    }
    if (conc == nullptr) {
        return;
    }
    for (int size = 0; size <= nsizes; size++) { // 0: the sum over the sizes
        for (int i = 0; i <= xnumber + 2; i++) {
            for (int j = 0; j <= ynumber + 2; j++) {
                for (int k = 0; k <= znumber + 2; k++) {
                    copy(conc[size][i][j][k]);
                }
            }
        }
    }
}

} // namespace

void note_good_bed(int steps) {
    // A step whose flow ended far from its balance has not diverged yet, but neither its flow
    // nor the bed that flow moved is a state to take the run up from (flow_step_sound): the
    // last good step stays the one before. A frozen flow (F 68 = 2) runs no flow step.
    if (steps > 0 && F68mode != 2 && !flow_step_sound()) {
        return;
    }
    goodlevels.assign(level_index(xnumber + 1, ynumber + 1, znumber + 1) + 1, 0.0);
    for (int p = 1; p <= xnumber; p++) {
        for (int q = 1; q <= ynumber; q++) {
            for (int k = 0; k <= znumber; k++) {
                goodlevels[level_index(p, q, k)] = zc[p][q][k];
            }
        }
    }
    goodbed.clear();
    copy_bed_state(goodbed, true);
    goodtime = simtime;
    goodsteps = steps;
}

// A step whose flow or coefficients failed ends there; the steps after the last good one (the
// failed step, and those whose flow was not sound) may have moved the bed, the layers and the
// suspension, and the free-surface update of the failed flow the levels, so the grid, the bed
// and the sediment of the last good step come back from their copy. Its bed and grid go to
// koosurf and xcyc, its sediment to the concentration and bed-composition files and
// bedfrac.new, as at a normal end; result is not written, since its flow is the one that
// diverged. abortflag stays set: the run failed, and says so.
void keep_good_bed() {
    if (goodlevels.empty() || xc == nullptr || zc == nullptr) {
        return;
    }
    for (int p = 1; p <= xnumber; p++) {
        for (int q = 1; q <= ynumber; q++) {
            for (int k = 0; k <= znumber; k++) {
                zc[p][q][k] = goodlevels[level_index(p, q, k)];
            }
        }
    }
    copy_bed_state(goodbed, false);
    double total = 0.0; // m3
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            total += BedMove[i][j] * planarea[i][j];
        }
    }
    goodgridrestored = 1;
    flowroutines.writexcyc();
    goodgridrestored = 0;
    const bool sediment = conc != nullptr && sedimentlooproutines.writeconres() == 0;
    writebedfrac();
    boogie_printf("The step to %lf seconds failed: the bed of the last good step, %d steps and "
                  "%lf seconds, is written to koosurf and xcyc%s and bedfrac.new. Total change in "
                  "bed levels: %e qubic meters. result is not written: its flow diverged\n",
                  simtime, goodsteps, goodtime,
                  sediment ? ", its sediment to conres.new, fracres.new" : "", total);
}
