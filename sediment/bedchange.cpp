// Bed-level update and grid move: the bed-level change of every bed column in this step moves
// the bed levels of the grid points, and the grid follows.
//
// The change V (m) of column (i, j) with plan area A is spread over its four corners c. Each
// corner takes the share s_c = A / S_c of the change, S_c being the plan area of A and of the
// counting columns around the corner (inside the grid and not blocked at the bed), so that a
// point gets the area-weighted mean of the changes of its columns and the bed volume
//     sum over corners of a_c S_c / 4 = V A
// is kept. A corner rises no closer than the minimum depth to the water surface and erodes no
// deeper than the fixed (non-erodible) bed; what one corner cannot take the others take in
// further iterations, the rest being measured by the volume the corners lay, (1/4) sum a_c / s_c
// over the column, so that the iteration stops when the grid holds the column's change. A
// deposit that no corner admits (a column whose every corner lies within the minimum depth of
// the surface, a centimetre of water over a bank) is not laid: the column change BedMoveSize[0]
// is lowered to what the grid took, and the caller takes the rest back from the bed layers into
// the water (change_bed), so that the grid, the layers and the sediment balance hold one bed.
// Every moved grid column is laid again between its bed and its top level.
// Then the slope limiter or bank sliding and the bed smoothing run, the pressure of a
// transient free-surface run follows the moved bed, or the quasi-steady method logs the change
// in loggfil, and the grid metric is rebuilt. A step whose change is no finite number moves
// nothing and logs nothing to loggfil: it is a numerical failure and sets abortflag.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/columns.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "setup/gridservices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* BEDLOG = "loggfil";
// Minimum depth (m) when F 151 gives none: this fraction of the mean cell length along the
// middle grid line.
constexpr double MINDEPTH_LENGTH_FACTOR = 0.03;
constexpr double REST_LIMIT = 1e-10; // m: a smaller rest of the column change is done
constexpr double DIRECTION_GUARD = 1e-20;
constexpr double WEIGHT_GUARD = 1e-30;

struct Corners {
    int i[4];
    int j[4];
};

// Corners of column (i, j) in the order of the update: (i, j), (i, j-1), (i-1, j-1), (i-1, j).
Corners corners_of(int i, int j) {
    return Corners{{i, i, i - 1, i - 1}, {j, j - 1, j - 1, j}};
}

// A neighbouring column takes part in the spreading when it lies in the grid and its bed cell
// is not blocked.
double counting_area(int i, int j) {
    if (i < 2 || i > xnumber || j < 2 || j > ynumber || celltype[i][j][2] == 0) {
        return 0.0;
    }
    return planarea[i][j];
}

// Shares s_c = A / S_c of the four corners of column (i, j).
void corner_area_shares(int i, int j, double share[4]) {
    const double area = planarea[i][j];
    const double around[4] = {
        counting_area(i + 1, j) + counting_area(i, j + 1) + counting_area(i + 1, j + 1),
        counting_area(i, j - 1) + counting_area(i + 1, j - 1) + counting_area(i + 1, j),
        counting_area(i - 1, j - 1) + counting_area(i, j - 1) + counting_area(i - 1, j),
        counting_area(i - 1, j) + counting_area(i - 1, j + 1) + counting_area(i, j + 1)};
    for (int c = 0; c < 4; c++) {
        const double total = area + around[c];
        share[c] = total != 0.0 ? area / total : 0.0;
    }
}

// Weights with which the bed change of column (i, j) is first spread over its corners, by
// F 155: 1 equal parts of the total, 2 a quarter each, 3 the corners downstream of the centre
// of the column weighted up with the cosine of their direction to the bed-cell flow (deposits
// build up in the lee), others the shares.
void bed_change_weights(int i, int j, const Corners& corner, const double share[4], double sharesum,
                        double weight[4]) {
    for (int c = 0; c < 4; c++) {
        weight[c] = share[c];
    }
    if (OutblockNo > 0) {
        return;
    }
    if (F155int1 == 1 || F155int1 == 2) {
        const double equal = F155int1 == 1 ? 0.25 * sharesum : 0.25;
        for (int c = 0; c < 4; c++) {
            weight[c] = equal;
        }
    } else if (F155int1 == 3) {
        double xcentre = 0.0;
        double ycentre = 0.0;
        for (int c = 0; c < 4; c++) {
            xcentre += 0.25 * xc[corner.i[c]][corner.j[c]];
            ycentre += 0.25 * yc[corner.i[c]][corner.j[c]];
        }
        const double u = xvel[i][j][2];
        const double v = yvel[i][j][2];
        const double speed = std::hypot(u, v) + DIRECTION_GUARD;
        double biased = 0.0;
        for (int c = 0; c < 4; c++) {
            const double dx = xc[corner.i[c]][corner.j[c]] - xcentre;
            const double dy = yc[corner.i[c]][corner.j[c]] - ycentre;
            const double cosine =
                (dx * u + dy * v) / speed / (std::hypot(dx, dy) + DIRECTION_GUARD);
            weight[c] = cosine > 0.0 ? share[c] * (1.0 + cosine) : share[c];
            biased += weight[c];
        }
        for (int c = 0; c < 4; c++) {
            weight[c] *= sharesum / (biased + WEIGHT_GUARD);
        }
    }
}

// The part of an erosion that the fixed bed did not admit is dropped; the log names the column,
// the rest and each corner's change, weight and room.
void log_erosion_rest(int i, int j, double rest, const double change[4], const double weight[4],
                      const double room[4]) {
    if (!boogie_printf("Error in bed change, i,j,rest = %d %d %lf\n", i, j, rest)) {
        boogie_open_failure();
    }
    for (int c = 0; c < 4; c++) {
        boogie_printf("move, factor, minmove = %lf %lf %lf\n", change[c], weight[c], room[c]);
    }
}

// Column change (m) that the corner changes a_c lay on the grid: a corner raised by a_c raises
// each of the counting columns around it, of plan area S_c in all, by a_c / 4, so the bed volume
// is sum a_c S_c / 4 = A sum a_c / (4 s_c).
double laid_change(const double change[4], const double share[4]) {
    double laid = 0.0;
    for (int c = 0; c < 4; c++) {
        if (share[c] > 0.0) {
            laid += 0.25 * change[c] / share[c];
        }
    }
    return laid;
}

// Corner changes a_c (m) of column (i, j) for its bed change volume. Returns the part of a
// deposit (m, over the column) that no corner admitted and that the grid therefore does not
// hold; 0 for an erosion and for a deposit laid whole.
double corner_changes(int i, int j, const Corners& corner, double change[4]) {
    const double columnchange = BedMoveSize[0][i][j];
    double share[4];
    corner_area_shares(i, j, share);
    const double sharesum = share[0] + share[1] + share[2] + share[3];
    double weight[4];
    bed_change_weights(i, j, corner, share, sharesum, weight);
    for (int c = 0; c < 4; c++) {
        change[c] = 0.0;
    }
    // A column of no plan area and no counting neighbours has nothing to spread over.
    if (sharesum == 0.0) {
        return 0.0;
    }
    const bool blocked = OutblockNo > 0;
    if (columnchange >= 0.0 && blocked) {
        // Below blocked regions the deposit goes in whole: the column top is not the surface.
        for (int c = 0; c < 4; c++) {
            change[c] = columnchange * share[c];
        }
        return 0.0;
    }
    const bool deposit = columnchange >= 0.0;
    double room[4];
    for (int c = 0; c < 4; c++) {
        const double* z = zc[corner.i[c]][corner.j[c]];
        room[c] = deposit ? std::max(z[znumber] - z[0] - mindepth, 0.0)
                          : std::max(z[0] - bedlevels[3][corner.i[c]][corner.j[c]], 0.0);
    }
    // Weights other than the shares (F 155) lay more or less than the rest in a pass: at a wall
    // or a corner of the grid the corners with few columns around them carry a column's change
    // into more bed volume than it holds, so a pass may overshoot, and the next takes the excess
    // back. The passes go on until the grid holds the column's change, or until the room of the
    // corners stops them from laying any more of a deposit.
    double rest = columnchange;
    for (int iteration = 0; iteration < F242int; iteration++) {
        for (int c = 0; c < 4; c++) {
            change[c] = deposit ? std::min(change[c] + rest * weight[c], room[c])
                                : std::max(change[c] + rest * weight[c], -room[c]);
        }
        const double previous = rest;
        rest = columnchange - laid_change(change, share);
        if (std::fabs(rest) < REST_LIMIT || rest == previous) {
            break;
        }
    }
    if (deposit) {
        // What the minimum depth does not admit is spread beyond it on request; else it is
        // not laid, and the caller keeps it in the water.
        if (rest > REST_LIMIT && F155int2 == 1) {
            // In proportion to the shares, which lays the rest's volume exactly.
            for (int c = 0; c < 4; c++) {
                change[c] += rest * share[c];
            }
            return 0.0;
        }
        return std::max(rest, 0.0);
    }
    if (std::fabs(rest) > REST_LIMIT) {
        log_erosion_rest(i, j, rest, change, weight, room);
    }
    return 0.0;
}

// Spreads the change of every column over its corners and lays each moved grid column again,
// column by column, each seeing the levels that the ones before it left. A column's change
// becomes what its corners took.
void distribute_changes() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const Corners corner = corners_of(i, j);
            double change[4];
            BedMoveSize[0][i][j] -= corner_changes(i, j, corner, change);
            for (int c = 0; c < 4; c++) {
                const int p = corner.i[c];
                const int q = corner.j[c];
                zc[p][q][0] += change[c];
                bedlevels[1][p][q] += change[c];
                if (OutblockNo > 0) {
                    adjustcolumn(p, q);
                } else {
                    relaycolumn(p, q, znumber);
                }
            }
        }
    }
}

// The levels the water's pressure hangs from, before the bed moves (m): in 3D the centre of
// every cell (cell_centre_levels); depth-averaged the bed of every column, in the order i, j.
std::vector<double> pressure_levels() {
    if (!depth_averaged_flow()) {
        return cell_centre_levels();
    }
    std::vector<double> beds;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            beds.push_back(corner_mean(i, j, 0));
        }
    }
    return beds;
}

// Under the level by continuity the bed moves and the surface stays: every column is laid
// again between its new bed and its old top. In 3D each cell centre falls (over a scour) or
// rises (over a deposit) by a share of the change of the corners around it; the water above it
// is deeper or shallower by that move, and the cell keeps its departure from the hydrostatic
// pressure of its column, the rule of the level update when the surface moves
// (follow_cell_centres). The depth-averaged pressure of a column stands for its depth, rho g h:
// it changes by rho g times the fall of the column's bed. Taken from the grid itself, the rule
// holds for every column (the banks and the outflow end too), for what the slope limit, the
// bank slide and the smoothing move besides the column's own change, and in both time loops. A
// 3D pressure raised by the column change over half the depth (twice the fall of the centre at
// the bed) drove the water out of a scouring column: over the clear-water scour at an inflow
// end the surface fell into the hole with the bed (a level of 0.67 m over a bed scoured by
// 0.35 m, against 1.05 m with the bed held). A depth-averaged pressure left at the old depth
// told a scouring column a surface as far below the water as the bed fell: the water ran in
// and the level rose by most of the scour (9 cm over a scour of 11 cm).
void follow_moved_bed(const std::vector<double>& before) {
    if (!depth_averaged_flow()) {
        follow_cell_centres(before);
        return;
    }
    std::size_t n = 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double fall = before[n++] - corner_mean(i, j, 0); // m
            if (celltype[i][j][2] != 0) {
                pressure[i][j][0] += WATER_DENSITY * GRAVITY * fall;
            }
        }
    }
}

// Appends one block of the step's column changes and active-layer fractions to loggfil, in the
// layout that a later run reads back from loggfil.pre. False when the file cannot be opened.
bool log_bed_changes() {
    FILE* log = std::fopen(BEDLOG, "a");
    if (log == nullptr) {
        return false;
    }
    std::fprintf(log, "T  %lf seconds\n\n", simtime);
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            std::fprintf(log, "a %4d %4d %9.6lf ", i, j, BedMoveSize[0][i][j]);
            for (int n = 1; n <= nsizes; n++) {
                std::fprintf(log, "%5.3lf ", BSedDistrib[n][i][j]);
            }
            std::fprintf(log, "\n");
        }
    }
    std::fprintf(log, "\n\n");
    std::fclose(log);
    return true;
}

// A bed change that is no number comes from a failed step (a diverged concentration, a zero
// time step): spread to the corners it would spoil the bed of every neighbour, and in loggfil
// "nan" holds the record letter a, which the reader of the log takes for the start of a record.
// Finds the first column, in the order of the update, whose change or whose fraction of a size
// (those go to loggfil too) is not a finite number; size is 0 for the change.
bool nonfinite_column(int& column_i, int& column_j, int& size) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            column_i = i;
            column_j = j;
            size = 0;
            if (!std::isfinite(BedMoveSize[0][i][j])) {
                return true;
            }
            for (size = 1; SedMethod == 0 && size <= nsizes; size++) {
                if (!std::isfinite(BSedDistrib[size][i][j])) {
                    return true;
                }
            }
        }
    }
    return false;
}

// A step with a change that is no number is a numerical failure: the log names the column,
// and the bed, the grid and loggfil stay as the step before left them. True when so.
bool failed_step() {
    int i = 0;
    int j = 0;
    int size = 0;
    if (!nonfinite_column(i, j, size)) {
        return false;
    }
    const bool logged =
        size == 0
            ? calculation_failed("Error in bed change, i,j = %d %d: the bed-level change is %lf; "
                                 "bed and loggfil left as they were\n",
                                 i, j, BedMoveSize[0][i][j])
            : calculation_failed("Error in bed change, i,j = %d %d: the fraction of size %d is "
                                 "%lf; bed and loggfil left as they were\n",
                                 i, j, size, BSedDistrib[size][i][j]);
    if (!logged) {
        boogie_open_failure();
    }
    set_statustext("Error in bed change");
    return true;
}

} // namespace

double minimum_depth() {
    if (mindepth >= 0.0) {
        return mindepth;
    }
    const int middle = ynumber / 2 + 1;
    double length = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        length += halfdx[i][middle][znumber];
    }
    return MINDEPTH_LENGTH_FACTOR * length / xnumber;
}

void default_mindepth() {
    mindepth = minimum_depth();
}

void bedchange() {
    if (failed_step()) {
        return;
    }
    default_mindepth();
    // The time loops (F 37 1 and 2) run the flow again after the bed moved: its pressure
    // follows the water over the moved bed.
    const bool keepsurface = SedMethod != 0 && surface_by_continuity();
    const std::vector<double> levels = keepsurface ? pressure_levels() : std::vector<double>{};
    distribute_changes();
    slopelimit();
    if (F144switch > 0) {
        bedsmoothing();
    }
    if (keepsurface) {
        follow_moved_bed(levels);
    } else if (SedMethod == 0) {
        // A log that cannot be written loses the record of the step, not the step: the bed has
        // moved, so the metric and the multi-block copies must follow it all the same.
        if (!log_bed_changes()) {
            set_statustext("cannot open file 'loggfil' ");
        }
    }
    flowroutines.metric();
    flowroutines.multiblock_setup();
}
