// Monitoring output of the flow iteration: the time series of chosen cells in "timeo" and the
// pressure forces on the blocked regions in "forcelog".
//
// timeo: one line per monitored outer iteration, the simulated time (s) and the value of each
// point of the monitoring set (O data sets of timei) that holds that time, as the fields stand
// at the head of the outer iteration, that is after the previous one:
//     t p1 p2 ... pn          ("%10.4e " then "%10.6e " per point)
// forcelog: with the water-level update by continuity (F 36 = 1), the horizontal pressure force
// on every G 13 box, the sum over its four vertical sides of the pressure of the water cell
// outside the side times the face area and its horizontal unit normal (N):
//     F = sum p A n (low-index sides) - sum p A n (high-index sides),
// the normal of a face pointing towards increasing index, so that the water pushes the block
// away from the side it stands on. The bed and the top of a box carry no horizontal force on a
// grid of vertical lines and are left out.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/iteration.h"

#include <cmath>
#include <cstdio>

const MonitorSet& current_monitor_set() {
    for (int n = 0; n < ntimeo; n++) {
        if (monitorsets[n].tstart < simtime && simtime < monitorsets[n].tend) {
            return monitorsets[n];
        }
    }
    return monitorsets[ntimeo - 1];
}

bool monitored_value(char letter, int i, int j, int k, int size, double& value) {
    double*** field = nullptr;
    switch (letter) {
    case 'u':
        field = xvel;
        break;
    case 'v':
        field = yvel;
        break;
    case 'w':
        field = zvel;
        break;
    case 'p':
        field = pressure;
        break;
    case 'k':
        field = kinen;
        break;
    case 'e':
        field = epsilon;
        break;
    case 'd':
        field = turbvisc;
        break;
    case 't':
        field = temperature; // exists only with F 49 = 1
        break;
    case 'z':
        field = zc;
        break;
    case 'c':
        field = conc != nullptr ? conc[size] : nullptr;
        break;
    default:
        break;
    }
    if (field == nullptr) {
        return false;
    }
    value = field[i][j][k];
    return true;
}

void block_force(const OutblockRecord& box, double& fx, double& fy) {
    fx = 0.0;
    fy = 0.0;
    auto add = [&fx, &fy](double sign, double p, const double* normal, double area) {
        fx += sign * p * normal[0] * area;
        fy += sign * p * normal[1] * area;
    };
    for (int i = box.i1; i <= box.i2; i++) {
        for (int k = box.k1; k <= box.k2; k++) {
            // Right bank side: the cell j1-1 pushes through the face on grid line j1-1.
            add(1.0, pressure[i][box.j1 - 1][k], normj[i][box.j1 - 1], areaj[i][box.j1 - 1][k]);
            if (box.j2 + 1 <= ynumber + 1) {
                add(-1.0, pressure[i][box.j2 + 1][k], normj[i][box.j2], areaj[i][box.j2][k]);
            }
        }
    }
    for (int j = box.j1; j <= box.j2; j++) {
        for (int k = box.k1; k <= box.k2; k++) {
            // Upstream side: the cell i1-1 pushes through the face on grid line i1-1.
            add(1.0, pressure[box.i1 - 1][j][k], normi[box.i1 - 1][j], areai[box.i1 - 1][j][k]);
            if (box.i2 + 1 <= xnumber + 1) {
                add(-1.0, pressure[box.i2 + 1][j][k], normi[box.i2][j], areai[box.i2][j][k]);
            }
        }
    }
}

bool periodic_surface_asked() {
    return surface_fixed() && koordinaformat == 1 && surfaceinterval > 0 &&
           surfaceinterval <= MaxIter && !run_is_transient();
}

// A stand-alone run begins the time series, afresh unless an earlier step of the batch round
// wrote to it (begin_timeo).
void timeo_create() {
    if (ntimeo <= 0 || bedchangestep != 0) {
        return;
    }
    if (!begin_timeo()) {
        noruk_exit(ExitStatus::file_access);
    }
}

void timeo_line() {
    if (ntimeo <= 0 || bedchangestep != 0 || !is_multiple(IterCount, timeointerval)) {
        return;
    }
    const MonitorSet& set = current_monitor_set();
    if (!timeo_line_wanted(set, false)) {
        return;
    }
    FILE* timeo = std::fopen("timeo", "a");
    if (timeo == nullptr) {
        noruk_exit(ExitStatus::file_access);
    }
    std::fprintf(timeo, "%10.4e ", simtime);
    for (int q = 0; q < set.npoints; q++) {
        double value = 0.0;
        if (monitored_value(set.letter[q], set.ipos[q], set.jpos[q], set.kpos[q], set.index[q],
                            value)) {
            std::fprintf(timeo, "%10.6e ", value);
        }
    }
    std::fprintf(timeo, "\n");
    std::fclose(timeo);
}

void force_report() {
    if (!surface_by_continuity() || OutblockNo <= 0 || !is_multiple(IterCount, forceinterval)) {
        return;
    }
    // The first outer iteration of a run starts the log afresh.
    FILE* forcelog = std::fopen("forcelog", IterCount == 1 ? "w" : "a");
    if (forcelog == nullptr) {
        noruk_exit(ExitStatus::file_access);
    }
    for (int n = 1; n <= OutblockNo; n++) {
        double fx = 0.0;
        double fy = 0.0;
        block_force(Outblock[n], fx, fy);
        std::fprintf(forcelog, "Forces on block %d : %lg, %lg N in x and y direction\n", n, fx, fy);
    }
    std::fclose(forcelog);
}
