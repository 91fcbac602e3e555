// Bed smoothing between neighbouring grid points (data set F 144).
//
// Moving bed forms and sediment in transport even out small steps of the computed bed. Along
// every grid-line segment a part r of the level difference of its end points a and b moves from
// the higher to the lower point:
//     move = r (z_b - z_a),   dz_b = -move A_a / (A_a + A_b),   dz_a = move A_b / (A_a + A_b)
// with A the plan area of the fluid columns around each point, so that A_a dz_a + A_b dz_b = 0
// and the bed volume stays. The rate follows the time scale on which the transport of the two
// columns beside the segment reworks a bed form of height hb in a depth H:
//     T = 3.65 hb H / (dz_bed (2 / F 26) U c + 1e-10)     (s)
//     r = F144value dt / max(0.5 (T_P + T_Q), 20 dt)      so r <= F144value / 20
// with U the bed-cell speed, c the bed-cell concentration of all sizes and dz_bed half the
// bed-cell height. The moved levels add to the accumulated bed change; the grid columns are laid
// again up to their G 23 top level.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/grid.h"
#include "setup/gridservices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double REWORK_FACTOR = 3.65;
constexpr double TIME_GUARD = 1e-10;
// The rate never exceeds F144value / SHORTEST_STEPS: at most a twentieth of the difference
// moves per unit of F144value in one step.
constexpr double SHORTEST_STEPS = 20.0;

// Time scale (s) on which the transport in column (p, q) reworks its bed forms.
double rework_time(int p, int q) {
    double halfdepth = 0.0;
    for (int k = 2; k <= znumber; k++) {
        halfdepth += halfdz[p][q][k];
    }
    const double depth = 2.0 * halfdepth;
    const double speed = std::hypot(xvel[p][q][2], yvel[p][q][2]);
    const double transport = speed * conc[0][p][q][2];
    // Without transport there is no rework; this also keeps a sediment fraction of 0 in the
    // bed (F 26) from giving infinity times zero.
    const double rework =
        transport == 0.0 ? 0.0 : halfdz[p][q][2] * (2.0 / activelayer) * transport;
    return REWORK_FACTOR * bedformheight[p][q] * depth / (rework + TIME_GUARD);
}

// Part of the level difference that one segment exchanges, from the columns beside it.
double segment_rate(int ip, int jp, int iq, int jq) {
    const double timescale = 0.5 * (rework_time(ip, jp) + rework_time(iq, jq));
    const double longest = std::max(timescale, SHORTEST_STEPS * timestep);
    // A run without a time step moves nothing.
    if (!(longest > 0.0)) {
        return 0.0;
    }
    return F144value * timestep / longest;
}

// Moves part of the level difference between the points a and b, then lays their columns.
void exchange(int ia, int ja, int ib, int jb, double rate) {
    const double move = rate * (zc[ib][jb][1] - zc[ia][ja][1]);
    const int wide = std::max(xnumber, ynumber) + 1;
    const double areaa = fluidarea(ia, ja, 0, wide, 0, wide);
    const double areab = fluidarea(ib, jb, 0, wide, 0, wide);
    const double areas = areaa + areab;
    // Two points without fluid columns hold no bed volume to exchange.
    if (areas != 0.0) {
        const double changeb = -move * areaa / areas;
        const double changea = move * areab / areas;
        zc[ib][jb][0] += changeb;
        bedlevels[1][ib][jb] += changeb;
        zc[ia][ja][0] += changea;
        bedlevels[1][ia][ja] += changea;
    }
    relaycolumn(ib, jb, levelgrid[ib][jb]);
    relaycolumn(ia, ja, levelgrid[ia][ja]);
}

} // namespace

// Two passes, each exchange seeing the levels that the ones before it left: along the
// cross-sections (segment (i, j-1)-(i, j) between the columns (i, j) and (i+1, j)), then along
// the channel (segment (i-1, j)-(i, j) between the columns (i, j) and (i, j+1)).
void bedsmoothing() {
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            exchange(i, j - 1, i, j, segment_rate(i, j, i + 1, j));
        }
    }
    for (int i = 2; i <= xnumber - 1; i++) {
        for (int j = 2; j <= ynumber - 1; j++) {
            exchange(i - 1, j, i, j, segment_rate(i, j, i, j + 1));
        }
    }
}
