// Monitoring output of the depth-averaged flow: the time series of timeo, the coefficient dump
// of single columns (G 14), the specific energy of one cross-section (G 9) and the pressure
// forces on blocked boxes (G 13) in forcelog.
#include "flow2d/steps2d.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"

#include <cstdio>
#include <string>

namespace {

// 1 / (2 g rho^2): velocity head per (mass flux / area)^2, s2 m3/kg2.
constexpr double VELOCITY_HEAD = 5.0969e-08;

// The set of the simulated time: the first set in table order that started before it, else the
// last set.
const MonitorSet& started_monitor_set() {
    for (int n = 0; n < ntimeo; n++) {
        if (monitorsets[n].tstart < simtime) {
            return monitorsets[n];
        }
    }
    return monitorsets[ntimeo - 1];
}

} // namespace

void timeo_line2d() {
    if (ntimeo <= 0 || bedchangestep != 0 || !is_multiple(IterCount, timeointerval) ||
        simtime < monitorsets[0].tstart) {
        return;
    }
    const MonitorSet& set = started_monitor_set();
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
        // Temperature is not computed by the depth-averaged model.
        if (set.letter[q] != 't' && monitored_value(set.letter[q], set.ipos[q], set.jpos[q],
                                                    set.kpos[q], set.index[q], value)) {
            std::fprintf(timeo, "%10.6e ", value);
        }
    }
    std::fprintf(timeo, "\n");
    std::fclose(timeo);
}

void debug_dump2d(int eq) {
    for (int n = 1; n <= DebugpointNo; n++) {
        const DebugpointRecord& point = Debugpoint[n];
        if (point.equation != eq) {
            continue;
        }
        const int i = point.i;
        const int j = point.j;
        // A column outside the interior has no equation (and its neighbours no storage).
        if (i < 2 || i > xnumber || j < 2 || j > ynumber) {
            continue;
        }
        std::string dump;
        char line[160];
        auto add = [&dump, &line](const char* format, auto... values) {
            std::snprintf(line, sizeof line, format, values...);
            dump += line;
        };
        add("Debug dump for (%d,%d,%d,%d)\n", i, j, point.k, eq);
        add("f, ap, source = %e %e %e\n", f[i][j][0], wap[i][j][0], source[i][j][0]);
        add("fe, ae, flowe = %e %e %e\n", f[i - 1][j][0], ae[i][j][0], flow1[i - 1][j][0]);
        add("fw, aw, floww = %e %e %e\n", f[i + 1][j][0], aw[i][j][0], flow1[i][j][0]);
        add("fs, as, flows = %e %e %e\n", f[i][j - 1][0], as[i][j][0], flow2[i][j - 1][0]);
        add("fn, an, flown = %e %e %e\n", f[i][j + 1][0], an[i][j][0], flow2[i][j][0]);
        if (!boogie_printf("%s", dump.c_str())) {
            boogie_open_failure();
        }
    }
}

void specific_energy2d() {
    const int s = energysection;
    // A section of G 9 beyond the last grid line has no faces to sum.
    if (s <= 0 || s > xnumber) {
        return;
    }
    double energy = 0.0;
    double area = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        const double facearea = areai[s][j][0];
        const double flux = flow1[s][j][0];
        energy += VELOCITY_HEAD * flux * flux / facearea +
                  0.5 * (pressure[s][j][0] + pressure[s + 1][j][0]) * facearea;
        area += facearea;
    }
    if (!boogie_printf("Specifice energy for section %d = %e\n", s, energy / area)) {
        boogie_open_failure();
    }
}

void force_log2d() {
    // The first outer iteration of a run starts the log afresh.
    FILE* forcelog = std::fopen("forcelog", IterCount == 1 ? "w" : "a");
    if (forcelog == nullptr) {
        noruk_exit(ExitStatus::file_access);
    }
    for (int n = 1; n <= OutblockNo; n++) {
        OutblockRecord columns = Outblock[n];
        columns.k1 = 0; // the depth-averaged pressure and face areas sit at level 0
        columns.k2 = 0;
        double fx = 0.0;
        double fy = 0.0;
        block_force(columns, fx, fy);
        std::fprintf(forcelog, "Forces on block %d : %lg, %lg N in x and y direction\n", n, fx, fy);
    }
    std::fclose(forcelog);
}
