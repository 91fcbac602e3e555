// Quasi-steady bed change (F 37 = 0): one bed-change step for the flow at hand, without a time
// loop and without moving the grid.
//
// The suspended load (suspload) gives the steady concentrations, and the bed-cell balance of
// every size the net volume flux D_n of sediment into the bed (m3/s). A sediment volume over
// the plan area A raises the bed by volume / (A F26), F 26 the volume fraction of sediment in
// the bed, so the bed of an active column rises at
//
//   dz/dt = sum_n D_n / (F26 A)                                         (m/s, Exner)
//
// One time step serves every column: the one in which the fastest column changes by the share
// F 8 of half its water depth, dt = min |F8 h/2 / (dz/dt)|. The change of the step,
// dz = dz/dt dt, may then be scaled so that the whole deposit is F 23 of the water volume
// (accelerated deposition), evened out over the first cross-section, and moved downstream or
// to the neighbours where a bed would rise to within F 23 (second value) of the surface.
// The change is left in BedMoveSize[0] and the step length in simtime for the bed-level
// update (batch step B); the layers, the concentrations and the files conres.new and
// fracres.new hold the state of the step.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The largest number of sizes the method handles.
constexpr int MAX_SIZES = 19;
// Rates and volumes below these count as none.
constexpr double TINY_RATE = 1.0e-20;        // m/s
constexpr double NO_STEP = 1.0e20;           // s: the step when no column changes
constexpr double ACCELERATION_OFF = 1.0e-10; // F 23 up to this leaves the changes as they are
constexpr double TINY_VOLUME = 1.0e-30;      // m3
constexpr double TINY_FLUX = 1.0e-20;        // kg/s
constexpr double TINY_AREA = 1.0e-10;        // m2
constexpr double LISTED_CHANGE = 1.0e-5;     // m: smaller changes are not listed
// Share of the excess of one column given to each neighbour in one spreading pass.
constexpr double SPREAD_SHARE = 0.125;

bool active(int i, int j) {
    return celltype[i][j][BED_CELL] != 0;
}

// Volume of all interior columns times their bed change, m3.
double change_volume() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            volume += BedMove[i][j] * planarea[i][j];
        }
    }
    return volume;
}

double water_volume() {
    double volume = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            volume += planarea[i][j] * cells_depth(i, j);
        }
    }
    return volume;
}

// Every interior column starts without change; the inactive layer starts as the active one.
void start_columns() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedMove[i][j] = 0.0;
            for (int n = 0; n <= nsizes; n++) {
                BedMoveSize[n][i][j] = 0.0;
                InactiveDistrib[n][i][j] = BSedDistrib[n][i][j];
            }
        }
    }
}

// True when size n is carried nowhere above the floor of the initialisation: no bed
// concentration, no suspended or inflowing concentration beyond ten times that floor. Over a bed
// that does not move (gravel below its critical shear) the suspension holds that floor alone,
// and its net deposition is round-off of it, 1e-20 m/s and less: divided into a share of the
// depth it made steps of 1e19 s and beds moved by decimetres.
bool floor_only(int n) {
    const double carried = 10.0 * BACKGROUND_CONCENTRATION;
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            if (conc[n][i][j][0] > carried) {
                return false;
            }
            for (int k = BED_CELL; k <= znumber; k++) {
                if (conc[n][i][j][k] > carried) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Rate of bed-level change of every active column from the net deposition of its bed cell,
// less what the floor of the second-order form took from its bed (entrainment, suspload);
// none from a size that only the floor of the concentrations carries.
void deposition_rates() {
    const bool links = MBNo > 0;
    bool floor[NSIZES_TABLE] = {};
    for (int n = 1; n <= nsizes; n++) {
        floor[n] = floor_only(n);
    }
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!active(i, j)) {
                BedMove[i][j] = 0.0;
                continue;
            }
            for (int n = 1; n <= nsizes; n++) {
                if (floor[n]) {
                    continue;
                }
                const double rate = (bedcell_balance(n, i, j, links).net - entrainment[n][i][j]) /
                                    (activelayer * planarea[i][j]);
                BedMove[i][j] += rate;
                BedMoveSize[n][i][j] += rate;
            }
        }
    }
}

struct Step {
    double length = NO_STEP; // s
    int imin = 1;
    int jmin = 1;
    double rate = 0.0;      // m/s: bed change rate of the limiting column
    double depth = 0.0;     // m: water depth of the limiting column
    bool bounded = false;   // the step is the longest one the method takes
    double unbounded = 0.0; // s: the step the fastest column would have asked for
};

bool still_bed(const Step& step) {
    return step.imin == 1 && step.jmin == 1;
}

// The longest step, s (a year): the method holds the flow of the moment for the whole step, and
// a tiny load (an inflow of 1e-12) would otherwise ask for millions of years of it.
constexpr double LONGEST_STEP = 3.15576e7;

// The step in which the fastest column changes by F 8 of half its depth. A column whose rate
// does not exceed the guard of the division does not change at all: it limits nothing, and a
// bed in which no column changes has no step (imin, jmin stay 1, 1), rather than one of the
// depth over the guard, 1e18 s and more.
Step limiting_step() {
    Step step;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!active(i, j) || !(std::fabs(BedMove[i][j]) > TINY_RATE)) {
                continue;
            }
            const double length =
                std::fabs(F8value * 0.5 * cells_depth(i, j) / (BedMove[i][j] + TINY_RATE));
            if (length < step.length) {
                step.length = length;
                step.imin = i;
                step.jmin = j;
                step.rate = BedMove[i][j];
                step.depth = cells_depth(i, j);
            }
        }
    }
    if (!still_bed(step) && step.length > LONGEST_STEP) {
        step.bounded = true;
        step.unbounded = step.length;
        step.length = LONGEST_STEP;
    }
    return step;
}

// F 23: the deposit of the step is raised to the share F 23 of the water volume, and the step
// with it. Only a net deposit is accelerated: scaling a net erosion by a negative factor would
// turn it into deposition and the time backwards.
void accelerate(double watervolume) {
    const double deposit = change_volume();
    if (!(watervolume > 0.0) || !(std::fabs(deposit) > TINY_VOLUME)) {
        return;
    }
    if (deposit < 0.0) {
        boogie_printf("No acceleration: net erosion of %e qubic meters in the step\n", -deposit);
        return;
    }
    if (!(accelfactor > deposit / watervolume)) {
        return;
    }
    const double factor = watervolume * accelfactor / deposit;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (active(i, j)) {
                BedMove[i][j] *= factor;
            }
        }
    }
    simtime *= factor;
    boogie_printf("BedMove and times have been scaled with factor %e,\n", factor);
    boogie_printf("due to accelleration procedure on F 23 data set\n");
}

// The active columns of the first cross-section take the mean change of the section, which
// keeps its volume: the inflow section is where the concentrations are least settled.
void even_first_section() {
    double volume = 0.0;
    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        volume += BedMove[2][j] * planarea[2][j];
        if (active(2, j)) {
            area += planarea[2][j];
        }
    }
    if (!(area > 0.0)) {
        return;
    }
    const double mean = volume / area;
    for (int j = 2; j <= ynumber; j++) {
        if (active(2, j)) {
            BedMove[2][j] = mean;
        }
    }
}

// Adds a bed volume (m3) to the change of column (i, j).
void add_volume(int i, int j, double bedvolume, double area) {
    BedMove[i][j] += bedvolume / area;
}

// One pass that takes from every column the part of its change that would leave less than
// F 23 (second value) of water, and sends it downstream in proportion to the water fluxes out
// of the column at the bed, boundary rows included. False when no column had any to give.
bool outflow_pass() {
    bool moved = false;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double h = cells_depth(i, j);
            if (!(accelB > h - BedMove[i][j])) {
                continue;
            }
            moved = true;
            const double excess = accelB + BedMove[i][j] - h;
            BedMove[i][j] = h - accelB;
            const double qip = std::max(flow1[i][j][BED_CELL], 0.0);
            const double qim = std::max(-flow1[i - 1][j][BED_CELL], 0.0);
            const double qjp = std::max(flow2[i][j][BED_CELL], 0.0);
            const double qjm = std::max(-flow2[i][j - 1][BED_CELL], 0.0);
            const double outflow = TINY_FLUX + qip + qjp + qim + qjm;
            const double volume = planarea[i][j] * excess;
            add_volume(i + 1, j, volume * qip / outflow, planarea[i + 1][j] + TINY_AREA);
            add_volume(i, j + 1, volume * qjp / outflow, planarea[i][j + 1] + TINY_AREA);
            add_volume(i - 1, j, volume * qim / outflow, planarea[i - 1][j] + TINY_AREA);
            add_volume(i, j - 1, volume * qjm / outflow, planarea[i][j - 1] + TINY_AREA);
        }
    }
    return moved;
}

bool interior(int i, int j) {
    return i >= 2 && i <= xnumber && j >= 2 && j <= ynumber;
}

// A column whose bed would rise within F 23 (second value) of the surface gives an eighth of
// its excess (times F 28, fourth value) to each interior neighbour.
void spread_column(int i, int j) {
    const double excess = accelB + BedMove[i][j] - cells_depth(i, j);
    if (!(excess > 0.0)) {
        return;
    }
    const double share = F28factor * SPREAD_SHARE * excess;
    const int neighbours[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
    for (const auto& nb : neighbours) {
        if (!interior(nb[0], nb[1])) {
            continue;
        }
        BedMove[i][j] -= share;
        add_volume(nb[0], nb[1], planarea[i][j] * share, planarea[nb[0]][nb[1]]);
    }
}

void spreading() {
    for (int pass = 0; pass < F28int2; pass++) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (active(i, j)) {
                    spread_column(i, j);
                }
            }
            for (int j = ynumber; j >= 2; j--) {
                spread_column(i, j);
            }
        }
    }
}

// Where column (i, j) lies, for the log: at an end or a bank of the grid, and in a bend or a
// straight reach. The bend is read from the plan curvature of the middle grid line at the two
// cross-sections that bound the column (the turning of the line over the mean length of its
// two segments); a reach whose centreline radius is below ten widths of the section bends.
constexpr double BEND_WIDTHS = 10.0;

double line_turning_radius(int i, int j) {
    if (i <= 1 || i >= xnumber) {
        return INFINITY;
    }
    const double ax = xc[i][j] - xc[i - 1][j];
    const double ay = yc[i][j] - yc[i - 1][j];
    const double bx = xc[i + 1][j] - xc[i][j];
    const double by = yc[i + 1][j] - yc[i][j];
    const double turning = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
    const double length = 0.5 * (std::hypot(ax, ay) + std::hypot(bx, by));
    return turning > 0.0 ? length / turning : INFINITY;
}

void describe_place(int i, int j, char* text, std::size_t size) {
    char edge[48] = "";
    if (i == 2 || i == xnumber) {
        std::snprintf(edge, sizeof edge, "at the %s end, ", i == 2 ? "inflow" : "outflow");
    } else if (j == 2 || j == ynumber) {
        std::snprintf(edge, sizeof edge, "at the bank j = %d, ", j);
    }
    const int middle = (ynumber + 1) / 2;
    const double radius =
        std::min(line_turning_radius(i - 1, middle), line_turning_radius(i, middle));
    const double width = std::hypot(xc[i][ynumber] - xc[i][1], yc[i][ynumber] - yc[i][1]);
    if (radius < BEND_WIDTHS * width) {
        std::snprintf(text, size, "%sin a bend (centreline radius %.0f m, %.1f widths)", edge,
                      radius, radius / width);
    } else {
        std::snprintf(text, size, "%sin a straight reach", edge);
    }
}

void report_changes(const Step& step) {
    set_valuetext("Max timestep %lf sec.", simtime);
    set_statustext_done("Sediment calculation finished");
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double change = BedMove[i][j];
            if (!(std::fabs(change) > LISTED_CHANGE)) {
                continue;
            }
            if (debugmode == 'D') {
                boogie_printf("BedMove(%d,%d) = %e, depth = %e\n", i, j, change,
                              zc[i][j][znumber] - zc[i][j][1] - change);
            } else {
                boogie_printf("BedMove(%d,%d) = %e meters\n", i, j, change);
            }
        }
    }
    if (still_bed(step)) {
        boogie_printf("Warning: Maximum bedlevel change not reached\n");
        boogie_printf("Time step: none, no column of the bed changes\n");
        return;
    }
    boogie_printf("Max bedlevchange = %lf meter\n", BedMove[step.imin][step.jmin]);
    boogie_printf("for i= %d j=%d \n", step.imin, step.jmin);
    boogie_printf("Time step: %lf seconds\n", simtime);
    // Why the step is what it is, and where the bed changes most: after the spreading the
    // largest change need not be that of the column that set the step.
    boogie_printf("The step is set by column (%d,%d), %.3f m deep: its bed moves at %e m/s, "
                  "F 8 = %g of half its depth in the step\n",
                  step.imin, step.jmin, step.depth, step.rate, F8value);
    int ilargest = step.imin;
    int jlargest = step.jmin;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (std::fabs(BedMove[i][j]) > std::fabs(BedMove[ilargest][jlargest])) {
                ilargest = i;
                jlargest = j;
            }
        }
    }
    boogie_printf("Largest bed change: %lf meter at i= %d j= %d, %.3f m deep, bed shear %.3f "
                  "N/m2\n",
                  BedMove[ilargest][jlargest], ilargest, jlargest, cells_depth(ilargest, jlargest),
                  bedshear[ilargest][jlargest]);
    char largestplace[160];
    char stepplace[160];
    describe_place(ilargest, jlargest, largestplace, sizeof largestplace);
    describe_place(step.imin, step.jmin, stepplace, sizeof stepplace);
    boogie_printf("Largest change (%d,%d) lies %s; the step's column (%d,%d) lies %s\n", ilargest,
                  jlargest, largestplace, step.imin, step.jmin, stepplace);
    if (ilargest == 2) {
        // The inflow end is laid with one velocity over the depth: its first cross-section
        // carries the mean velocity at the bed and some 1.5 times the shear of the developed
        // flow beyond it, so that clear inflow water picks up there and drops it one section
        // on. The flow's own profile of a converged run, laid at the inflow, takes that away.
        boogie_printf("An inflow end laid with one velocity over the depth (G 7 without "
                      "'innflow') scours where that profile develops: lay the developed profile "
                      "there, the 'innflow.t' of the converged flow (F 212 3) copied to 'innflow' "
                      "with u and v turned by the angle from the last cross-section to the first, "
                      "and compute the flow anew\n");
    }
    if (step.bounded) {
        boogie_printf("The step is bounded to one year of the flow at hand: the fastest column "
                      "would change by F 8 of half its depth in %e seconds\n",
                      step.unbounded);
    }
}

} // namespace

bool log_conres_outcome(int written) {
    if (written == 0) {
        return boogie_printf(nwq == 0 ? "Concentrations written to conres.new and fracres.new\n"
                                      : "Concentrations written to conres.new, fracres.new and "
                                        "compres.new\n");
    }
    return boogie_printf("Concentration files not written: %s\n", get_statustext().c_str());
}

void morphology() {
    simtime = 0.0;
    require_boogie();
    if (nsizes > MAX_SIZES) {
        boogie_printf("Error- Increase nsm in zoravov and recompile\n");
        noruk_exit(ExitStatus::input);
    }
    if (inflowfracNo > 0 && nsizes > 1) {
        boogie_printf("Warning, bed grain size distribution can not be \n");
        boogie_printf("recalculated for sediments flowing into the side block\n\n");
    }
    if (MBNo > 0 && OutblockNo > 0) {
        boogie_printf("Error, Outblocking of elements can not be done for Multi-Block domain\n");
        noruk_exit(ExitStatus::input);
    }
    // Without the arrays (no project read yet) there is no bed to change.
    if (conc == nullptr) {
        return;
    }
    require_bed_sediment();
    start_columns();

    boogie_printf("\n ***** In morphology **********\n\n");
    const bool accelerated = accelfactor > ACCELERATION_OFF;
    double watervolume = 0.0;
    if (accelerated) {
        watervolume = water_volume();
        boogie_printf("Volume of geometry: %e qubic meters\n", watervolume);
    }
    boogie_printf("Bed concentration flags: %d %d %d %d %d %d\n", bedconcflags[0], bedconcflags[1],
                  bedconcflags[2], bedconcflags[3], bedconcflags[4], bedconcflags[5]);
    if (bedconcflags[0] == 2) {
        // The active layer starts empty; the inactive layer keeps its copy.
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                for (int n = 0; n <= nsizes; n++) {
                    BSedDistrib[n][i][j] = 0.0;
                }
            }
        }
    }

    suspload();
    if (conc == nullptr) {
        return;
    }
    require_boogie();
    deposition_rates();
    const Step step = limiting_step();
    // Nothing moves: no time passes, and the bed change of the step is nil.
    simtime = still_bed(step) ? 0.0 : step.length;
    set_statustext("lTimeStep: %lf sec.", simtime);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (active(i, j)) {
                BedMove[i][j] *= simtime;
            }
        }
    }
    sum_sizes();

    if (accelerated) {
        accelerate(watervolume);
        if (F28switch == 1) {
            even_first_section();
        }
        for (int pass = 0; pass < F28int3; pass++) {
            // A pass that found no column too high leaves every later pass nothing to do.
            if (!outflow_pass()) {
                break;
            }
        }
    }
    spreading();
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            BedMoveSize[0][i][j] = BedMove[i][j];
        }
    }
    sum_sizes();

    if (debugmode != 'E') {
        report_changes(step);
    }
    log_conres_outcome(writeconres());
    boogie_printf("Total change in bed levels: %e qubic meters\n", change_volume());
    SedimentBusy = 0;
}
