// Boundary updates of a time step of the bed-change loop of F 37 = 2.
//
// Inflow concentrations from the time series of timei: the row m is the first row later than
// the simulated time at the start of the step. Without G 7 surfaces the inflow ghost
// cross-section takes row m as it stands (a step-wise series, each row holding until its own
// time; beyond the last row nothing flows in); on the inflow surfaces of G 7 the concentration
// is interpolated linearly in time between rows m - 1 and m, with the weight of row m - 1
//     w = min(1, (t_m - t) / (t_m - t_m-1)),
// so that before the first row the first row holds and beyond the last row the last one.
// A series of one row holds at all times. When the rows carry a time step, row m gives the
// step; a row without a positive step (beyond the last row, or a step of 0 s) keeps the step
// that runs, since a zero step would make the storage of the sediment equation infinite.
//
// Recirculation (F 174 second value): the last interior cross-section feeds the inflow ghost
// cells, periodically or once in the last step.
//
// Boundary velocities after the grid move: the ghost velocities of the inflow, outflow and side
// boundaries are scaled so that the water they carry through the boundary faces, 1000 x face
// area x normal velocity (kg/s), matches the face fluxes of the flow computation; then the
// outflow correction and the face fluxes are recomputed on the moved grid.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/iteration.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double WEIGHT_GUARD = 1.0e-20;    // s, in the time difference of two rows
constexpr double SIDE_GUARD = 1.0e-15;      // kg/s, in the carried flux of a side
constexpr double VELOCITY_FLOOR = 1.0e-100; // kg/s: a smaller carried flux is no flow

// Rows that the time-series tables hold.
int table_rows() {
    std::size_t rows = 0;
    const std::vector<std::size_t> time = field_extents(&timeitime);
    const std::vector<std::size_t> step = field_extents(&timeistep);
    const std::vector<std::size_t> concentration = field_extents(&timeiconc);
    if (!time.empty() && !step.empty() && !concentration.empty()) {
        rows = std::min({time[0], step[0], concentration[0]});
    }
    return static_cast<int>(rows);
}

// Concentration of size n in row r; the rows beyond those read are empty.
double row_concentration(int r, int n, int rows) {
    return r < ntimei && r < rows ? timeiconc[r][n] : 0.0;
}

// Sets the ghost cells of one inflow surface of G 7 to value (sides +-1 and +-2).
void set_surface(const InOutSurface& surface, int n, double value) {
    double*** c = conc[n];
    for (int a = surface.a1; a <= surface.a2; a++) {
        for (int b = surface.b1; b <= surface.b2; b++) {
            switch (surface.side) {
            case 1:
                c[1][a][b] = value;
                break;
            case -1:
                c[xnumber + 1][a][b] = value;
                break;
            case 2:
                c[a][1][b] = value;
                break;
            case -2:
                c[a][ynumber + 1][b] = value;
                break;
            default:
                return; // bed, surface and block sides get nothing here
            }
        }
    }
}

// Normal water flux (kg/s) that ghost velocities u, v carry through a face of the given area
// and horizontal unit normal.
double carried(double area, const double* normal, double u, double v) {
    return WATER_DENSITY * area * (u * normal[0] + v * normal[1]);
}

// The scaling on one level: k = 2..znumber in three dimensions, the depth-integrated level 0
// in two.
void scale_boundaries(int kfirst, int klast) {
    if (IONo > 0) {
        double S1 = 0.0, V1 = 0.0, S2 = 0.0, V2 = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            for (int k = kfirst; k <= klast; k++) {
                S1 += flow2[i][1][k];
                V1 += carried(areaj[i][1][k], normj[i][1], xvel[i][1][k], yvel[i][1][k]);
                S2 += flow2[i][ynumber][k];
                V2 += carried(areaj[i][ynumber][k], normj[i][ynumber], xvel[i][ynumber + 1][k],
                              yvel[i][ynumber + 1][k]);
            }
        }
        // A side that carries no face flux gets ghost velocities of 0.
        const double r1 = S1 / (V1 + SIDE_GUARD);
        const double r2 = S2 / (V2 + SIDE_GUARD);
        for (int i = 2; i <= xnumber; i++) {
            for (int k = kfirst; k <= klast; k++) {
                xvel[i][1][k] *= r1;
                yvel[i][1][k] *= r1;
                xvel[i][ynumber + 1][k] *= r2;
                yvel[i][ynumber + 1][k] *= r2;
            }
        }
    }
    double Sin = 0.0, Vin = 0.0, Sout = 0.0, Vout = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        for (int k = kfirst; k <= klast; k++) {
            Sin += flow1[1][j][k];
            Vin += carried(areai[1][j][k], normi[1][j], xvel[1][j][k], yvel[1][j][k]);
            Sout += flow1[xnumber][j][k];
            Vout += carried(areai[xnumber][j][k], normi[xnumber][j], xvel[xnumber + 1][j][k],
                            yvel[xnumber + 1][j][k]);
        }
    }
    // Ghost velocities that carry nothing have no profile to scale.
    if (std::fabs(Vin) > VELOCITY_FLOOR) {
        const double r = Sin / Vin;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                xvel[1][j][k] *= r;
                yvel[1][j][k] *= r;
            }
        }
    }
    if (std::fabs(Vout) > VELOCITY_FLOOR) {
        const double r = Sout / Vout;
        for (int j = 2; j <= ynumber; j++) {
            for (int k = kfirst; k <= klast; k++) {
                xvel[xnumber + 1][j][k] *= r;
                yvel[xnumber + 1][j][k] *= r;
            }
        }
    }
}

} // namespace

void sedtimeseries() {
    const int rows = table_rows();
    if (ntimei <= 0 || rows <= 0) {
        return;
    }
    const int last = std::min(ntimei, rows) - 1;
    int m = last + 1;
    double w = 1.0; // beyond the last row, and in a series of one row, the last row holds
    for (int r = 1; r <= last; r++) {
        if (timeitime[r] > simtime) {
            m = r;
            w = std::min(1.0, (timeitime[m] - simtime) /
                                  (timeitime[m] + WEIGHT_GUARD - timeitime[m - 1]));
            break;
        }
    }
    const int steprow = last == 0 ? 0 : m;
    if (timeisteps == 1 && steprow <= last && timeistep[steprow] > 0.0) {
        timestep = timeistep[steprow];
    }
    if (IONo == 0) {
        // A single row holds for ever; otherwise row m as it stands.
        const int row = last == 0 ? 0 : m;
        for (int n = 1; n <= nsizes; n++) {
            const double value = row_concentration(row, n, rows);
            for (int j = 2; j <= ynumber; j++) {
                for (int k = 2; k <= znumber; k++) {
                    conc[n][1][j][k] = value;
                }
            }
        }
        return;
    }
    for (int r = 1; r <= std::min(IONo, IO_RECORDS); r++) {
        const InOutSurface& surface = IO[r];
        if (surface.type != 0) {
            continue;
        }
        for (int n = 1; n <= nsizes; n++) {
            const double before = row_concentration(std::min(m - 1, last), n, rows);
            const double after = m <= last ? row_concentration(m, n, rows) : before;
            set_surface(surface, n, w * before + (1.0 - w) * after);
        }
    }
}

void sedrecirculation(int step, int steps) {
    bool copy = false;
    if (F174b > 0) {
        copy = step != 0 && is_multiple(step, F174b);
    } else if (F174b < 0) {
        copy = step == steps - 1;
    }
    if (!copy) {
        return;
    }
    for (int n = 1; n <= nsizes; n++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                conc[n][1][j][k] = conc[n][xnumber][j][k];
            }
        }
    }
}

void sedboundaryvelocities() {
    if (twodim == 1) {
        scale_boundaries(0, 0);
        timelooproutines.sbound2d();
        timelooproutines.rhiechow2d();
    } else {
        scale_boundaries(2, znumber);
        timelooproutines.sbound();
        timelooproutines.rhiechow();
    }
}
