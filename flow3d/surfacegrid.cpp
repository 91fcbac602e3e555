// Moves of the grid columns shared by the two free-surface updates (from the surface pressure,
// freesurface.cpp, and by cell continuity, waterlevel3d.cpp and waterlevel2d.cpp): stretching a
// column to a new top with a minimum water depth, the levels held at the ends, the discharges
// through the end faces and the rescaling of the ghosts after the face areas changed, and the
// shares of the four corners of a cell in the rise of its water.
#include "flow3d/surfacegrid.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"

#include <algorithm>
#include <cmath>

namespace {

// Top-cell fluxes (kg/s) beside an outflow grid point above which the point is wet.
constexpr double WET_FLUX = 1e-7;
// Keeps the factor of the side ghosts finite where they carry nothing, kg/s.
constexpr double DISCHARGE_GUARD = 1e-15;
// Upwind weights: below Froude number squared 1 the offset 100 / Fr^2 evens the shares; in
// fast flow a tiny offset keeps them positive.
constexpr double SLOW_OFFSET = 100.0;
constexpr double FAST_OFFSET = 1e-7;
// Froude number squared below which the flow counts as still (equal shares).
constexpr double STILL_FROUDE2 = 1e-30;

// The four corner grid points of cell (i, j): A (i, j), B (i, j-1), C (i-1, j), D (i-1, j-1).
constexpr int CORNERS = 4;
enum Corner { A = 0, B = 1, C = 2, D = 3 };

// Levels base+1..znumber of a column move in proportion to their height above level base, the
// top by rise; a column without height spreads the rise evenly.
void stretch_above(double* z, int base, double rise, double height) {
    const int top = znumber;
    if (height > FLAT_COLUMN) {
        for (int k = top; k > base; k--) {
            z[k] += (z[k] - z[base]) * rise / height;
        }
    } else {
        for (int k = top; k > base; k--) {
            z[k] += rise * (k - base) / (top - base);
        }
    }
}

} // namespace

int column_base(int i, int j) {
    if (CellvalueNo <= 0 || levelgrid == nullptr) {
        return 1;
    }
    const int level = levelgrid[i][j];
    return (level >= 1 && level < znumber) ? level : 1;
}

void move_column(int i, int j, double rise, double mindepth) {
    double* z = zc[i][j];
    const int top = znumber;
    const int base = column_base(i, j);
    const double height = z[top] - z[base];
    if (height - mindepth + rise < 0.0) {
        if (base == 1) {
            // Too shallow: the column keeps mindepth below its new top, its lowest level
            // sinking below the bed; the shift is kept with the bed levels.
            const double bottom = z[top] + rise - mindepth;
            bedlevels[2][i][j] += bottom - z[1];
            for (int k = top; k >= 1; k--) {
                z[k] = height > FLAT_COLUMN ? bottom + (z[k] - z[1]) * mindepth / height
                                            : bottom + mindepth * (k - 1) / (top - 1);
            }
        } else {
            // Above a G 23 level the base stays: the water over it keeps mindepth, so that no
            // level sinks below the base.
            for (int k = top; k > base; k--) {
                z[k] = height > FLAT_COLUMN ? z[base] + (z[k] - z[base]) * mindepth / height
                                            : z[base] + mindepth * (k - base) / (top - base);
            }
        }
    } else if (rise > 0.0 && z[0] > z[1]) {
        // A column left below the bed by an earlier dry step first climbs back to the bed.
        const double below = z[0] - z[1];
        const double lift = std::min(rise, below);
        for (int k = 1; k <= top; k++) {
            z[k] += lift;
        }
        if (rise > below) {
            stretch_above(z, base, rise - below, height);
        }
    } else {
        stretch_above(z, base, rise, height);
    }
}

void stretch_column_to(int i, int j, double level) {
    double* z = zc[i][j];
    stretch_above(z, 1, level - z[znumber], z[znumber] - z[1]);
}

double end_discharge(int i, int iv, FlowDims dims) {
    const auto [klo, khi] = cell_levels(dims);
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = klo; k <= khi; k++) {
            flux += WATER_DENSITY * areai[i][j][k] *
                    (xvel[iv][j][k] * normi[i][j][0] + yvel[iv][j][k] * normi[i][j][1]);
        }
    }
    return flux;
}

void keep_inflow_shares(double wanted, FlowDims dims) {
    const auto [klo, khi] = cell_levels(dims);
    const double before = section_flux(1, dims); // kg/s through the old inflow faces
    for (int j = 2; j <= ynumber; j++) {
        for (int k = klo; k <= khi; k++) {
            const double face = WATER_DENSITY * areai[1][j][k] *
                                (xvel[1][j][k] * normi[1][j][0] + yvel[1][j][k] * normi[1][j][1]);
            double ratio = 1.0;
            if (std::fabs(before) > NO_DISCHARGE && std::fabs(face) > NO_DISCHARGE) {
                ratio = flow1[1][j][k] * wanted / before / face;
            }
            xvel[1][j][k] *= ratio;
            yvel[1][j][k] *= ratio;
        }
    }
    // A face that was dry on the old grid, or fell dry, has no share to keep (nor has any face
    // of an end that carried nothing): the end as a whole then carries the discharge, the
    // others' shares scaled alike. Otherwise this factor is 1 to rounding.
    const double laid = end_discharge(1, 1, dims); // kg/s
    if (std::fabs(laid) > NO_DISCHARGE) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = klo; k <= khi; k++) {
                xvel[1][j][k] *= wanted / laid;
                yvel[1][j][k] *= wanted / laid;
            }
        }
    }
}

double column_inflow(int i, int j, FlowDims dims) {
    const auto [klo, khi] = cell_levels(dims);
    double inflow = dims == FlowDims::DepthAveraged ? 0.0 : flow3[i][j][1];
    for (int k = klo; k <= khi; k++) {
        inflow += flow1[i - 1][j][k] - flow1[i][j][k] + flow2[i][j - 1][k] - flow2[i][j][k];
    }
    return inflow;
}

void rescale_side_ghosts(FlowDims dims) {
    const auto [klo, khi] = cell_levels(dims);
    const int Y = ynumber;
    double leftold = 0.0;  // face fluxes through the bank at grid line ynumber, kg/s
    double rightold = 0.0; // and at grid line 1
    double right = 0.0;    // the same carried by the ghosts with the new face areas
    double left = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int k = klo; k <= khi; k++) {
            leftold += flow2[i][Y][k];
            rightold += flow2[i][1][k];
            right += WATER_DENSITY * areaj[i][1][k] *
                     (xvel[i][1][k] * normj[i][1][0] + yvel[i][1][k] * normj[i][1][1]);
            left += WATER_DENSITY * areaj[i][Y][k] *
                    (xvel[i][Y + 1][k] * normj[i][Y][0] + yvel[i][Y + 1][k] * normj[i][Y][1]);
        }
    }
    const double rightfactor = rightold / (right + DISCHARGE_GUARD);
    const double leftfactor = leftold / (left + DISCHARGE_GUARD);
    for (int i = 2; i <= xnumber; i++) {
        for (int k = klo; k <= khi; k++) {
            xvel[i][1][k] *= rightfactor;
            yvel[i][1][k] *= rightfactor;
            xvel[i][Y + 1][k] *= leftfactor;
            yvel[i][Y + 1][k] *= leftfactor;
        }
    }
}

void impose_outflow_level(double level, double mindepth) {
    const int X = xnumber;
    const int top = znumber;
    for (int j = 1; j <= ynumber; j++) {
        // Dry points of the outflow line keep their level.
        if (std::fabs(flow1[X][j][top]) + std::fabs(flow1[X][j + 1][top]) > WET_FLUX) {
            move_column(X, j, level - zc[X][j][top], mindepth);
        }
    }
}

void hold_end_level(int i, int j, double level, double mindepth, FlowDims dims) {
    const int inner = i == 1 ? 2 : i - 1;
    const int cellslot = dims == FlowDims::DepthAveraged ? 2 : znumber;
    auto open = [cellslot](int p, int q) { return celltype[p][q][cellslot] != 0; };
    const double before = zc[i][j][znumber];
    move_column(i, j, level - before, mindepth);
    const double move = zc[i][j][znumber] - before;           // m
    const double endarea = point_plan_area(i, j, open);       // m2
    const double innerarea = point_plan_area(inner, j, open); // m2
    if (innerarea > 0.0 && xnumber > 2) {
        move_column(inner, j, move * endarea / innerarea, mindepth);
    }
}

void hold_outflow_level(double level, double mindepth, FlowDims dims) {
    const int X = xnumber;
    const int slot = cell_levels(dims).last;
    for (int j = 1; j <= ynumber; j++) {
        // Dry points of the outflow line keep their level.
        if (std::fabs(flow1[X][j][slot]) + std::fabs(flow1[X][j + 1][slot]) > WET_FLUX) {
            hold_end_level(X, j, level, mindepth, dims);
        }
    }
}

void hold_outflow_faces(double level, FlowDims dims) {
    const int X = xnumber;
    const auto [klo, khi] = cell_levels(dims);
    for (int j = 2; j <= ynumber; j++) {
        double outflow = 0.0; // kg/s
        for (int k = klo; k <= khi; k++) {
            outflow += flow1[X][j][k];
        }
        if (std::fabs(outflow) <= WET_FLUX) {
            continue; // a dry column keeps its inflow
        }
        const double endlevel = 0.5 * (zc[X][j - 1][znumber] + zc[X][j][znumber]); // m
        const double stored = WATER_DENSITY * planarea[X][j] * (level - endlevel) / timestep;
        const double factor = (outflow + column_inflow(X, j, dims) - stored) / outflow;
        for (int k = klo; k <= khi; k++) {
            flow1[X][j][k] *= factor;
        }
    }
}

double section_flux(int i, FlowDims dims) {
    const auto [klo, khi] = cell_levels(dims);
    double flux = 0.0; // kg/s
    for (int j = 2; j <= ynumber; j++) {
        for (int k = klo; k <= khi; k++) {
            flux += flow1[i][j][k];
        }
    }
    return flux;
}

void corner_shares(int i, int j, double u, double v, double offset, double froude2,
                   double share[4]) {
    if (froude2 < STILL_FROUDE2) {
        // Still water: the offset outweighs every flux, the shares are equal.
        std::fill(share, share + CORNERS, 0.25);
        return;
    }
    offset += froude2 < 1.0 ? SLOW_OFFSET / froude2 : FAST_OFFSET;
    // Diagonals D->A and C->B of the cell in plan.
    const double d1x = xc[i][j] - xc[i - 1][j - 1];
    const double d1y = yc[i][j] - yc[i - 1][j - 1];
    const double d2x = xc[i][j - 1] - xc[i - 1][j];
    const double d2y = yc[i][j - 1] - yc[i - 1][j];
    const double along1 = d1x * u + d1y * v;
    const double along2 = d2x * u + d2y * v;
    share[A] = std::max(along1, 0.0) + offset;
    share[B] = std::max(along2, 0.0) + offset;
    share[C] = std::max(-along2, 0.0) + offset;
    share[D] = std::max(-along1, 0.0) + offset;
    const double sum = share[A] + share[B] + share[C] + share[D];
    for (int x = 0; x < CORNERS; x++) {
        share[x] /= sum;
    }
}
