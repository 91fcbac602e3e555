// Flux, velocity and pressure correction of the SIMPLE step (Patankar and Spalding 1972).
//
// With the pressure correction p' (N/m2) solved in the field f:
//   face flux      F += rho A^2 d_f (p'_P - p'_N)                      (kg/s)
//   cell velocity  u -= (e_i g_i C_i + e_j g_j C_j (+ e_k g_k C_k)) / V (m/s)
//   pressure       p += prelax p'
// with d the velocity-correction coefficient (s/kg), A face areas (m2), g the p' change over one
// cell spacing in each grid direction, C = (mean face area)^2 d, e the cell's edge vectors (m)
// and V its volume (m3). The face correction makes the fluxes satisfy the discretised
// continuity equation that p' was solved from; the velocity correction is the cell-centred
// counterpart, so that velocities and fluxes stay consistent.
//
// Options: a closed surface (F 36 = 1) leaves the surface cells out (their p' is 0, the face
// beneath them is corrected from the cell below) and sets their pressure from the cell below
// so that it falls linearly to zero at the surface; F 151 corrects only
// where the water is deeper than a minimum; F 7 E reverses an i-flux that would leave a cell
// through every face; F 133 smooths the pressure of vegetated cells instead of correcting it;
// F 46 > 10 takes second-order one-sided differences of p' in j and k.
#include "common/arrays.h"
#include "common/celltally.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/jointsides.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/facecoupling.h"

#include <algorithm>

namespace {

// Four forms of the velocity correction.
enum class VelocityForm { First, SecondOrder, WetOnly, MultiBlock };

struct CorrectionSettings {
    double*** d;  // velocity-correction coefficient, s/kg
    int K;        // highest level corrected
    bool movebed; // F 151 mode 2..4: correct only in wet columns
    VelocityForm form;
};

CorrectionSettings correction_settings() {
    CorrectionSettings settings;
    settings.d = correction_dfactor();
    // The top cells are corrected too where they carry the storage of their columns; held at
    // p' = 0 they keep their fluxes and take the pressure of their level (surface_pressure).
    settings.K = surface_by_continuity() && !level_by_continuity_stored() ? znumber - 1 : znumber;
    settings.movebed = movebedmode >= 2 && movebedmode <= 4;
    if (MBNo > 0) {
        settings.form = VelocityForm::MultiBlock;
    } else if (SedMethod > 0 && settings.movebed) {
        settings.form = VelocityForm::WetOnly;
    } else if (pressuresourcemode > 10) {
        settings.form = VelocityForm::SecondOrder;
    } else {
        settings.form = VelocityForm::First;
    }
    return settings;
}

// The vegetation smoothing acts only where vegetation values exist.
bool vegetation_smoothing() {
    return F133switch != 0 && vegvalue != nullptr;
}

// A column is wet when its mean surface level, less the minimum depth of F 151, lies above its
// mean bed level (means over the four corner lines).
bool wet_column(int i, int j) {
    const int Z = znumber;
    const double surface =
        0.25 * (zc[i - 1][j - 1][Z] + zc[i - 1][j][Z] + zc[i][j - 1][Z] + zc[i][j][Z]);
    const double bed =
        0.25 * (zc[i - 1][j - 1][0] + zc[i - 1][j][0] + zc[i][j - 1][0] + zc[i][j][0]);
    return surface - mindepth > bed;
}

// p' change over one spacing at cell n of a line n = 2..last: one-sided at a wall or the ends,
// central elsewhere; the flag is the cell's wall flag in that direction.
double first_difference(const double qm, const double q0, const double qp, int flag, int n,
                        int last) {
    if (flag == 1 || n == 2) {
        return qp - q0;
    }
    if (flag == -1 || n == last) {
        return q0 - qm;
    }
    return 0.5 * (qp - qm);
}

// Second-order one-sided forward difference over one spacing at cell n of a line, with qn the
// values along the line. Ahead of the last cell of the line (N) lies only the ghost cell N+1;
// nothing of the flow is held two cells ahead, so that cell keeps the first-order difference.
template <class Line> double forward_second(Line qn, int n, int N) {
    if (n >= N) {
        return qn(n + 1) - qn(n);
    }
    return 2.0 * qn(n + 1) - 1.5 * qn(n) - 0.5 * qn(n + 2);
}

double square(double x) {
    return x * x;
}

// Velocity correction of the cells of the chunk, levels 2..K. C = (mean face area)^2 d of the
// cell in each direction; V is the volume of the cell's vertical prism (plan area times
// height) in the first and wet-only forms, the metric volume in the others.
void velocity_correction(const CorrectionSettings& settings, int istart, int iend) {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const int K = settings.K;
    double*** q = f;
    double*** d = settings.d;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y; j++) {
            // Dry columns keep their velocities when the bed may fall dry.
            if (settings.form == VelocityForm::WetOnly && !wet_column(i, j)) {
                continue;
            }
            for (int k = 2; k <= K; k++) {
                const double dcell = d[i][j][k];
                double Ci = square(0.5 * (areai[i - 1][j][k] + areai[i][j][k])) * dcell;
                const double Cj = square(0.5 * (areaj[i][j - 1][k] + areaj[i][j][k])) * dcell;
                const double Ck = square(0.5 * (areak[i][j][k - 1] + areak[i][j][k])) * dcell;
                const int fi = pressure_flag_i(i, j, k);
                const int fj = pressure_flag_j(i, j, k);
                const int fk = pressure_flag_k(i, j, k);
                const double gifirst =
                    first_difference(q[i - 1][j][k], q[i][j][k], q[i + 1][j][k], fi, i, X);
                const double gjfirst =
                    first_difference(q[i][j - 1][k], q[i][j][k], q[i][j + 1][k], fj, j, Y);
                // Up to the top cell: with F 36 = 1 its p' of 0 is the boundary value above
                // level K.
                const double gkfirst =
                    first_difference(q[i][j][k - 1], q[i][j][k], q[i][j][k + 1], fk, k, Z);
                double gi = gifirst;
                double gj = gjfirst;
                double gk = gkfirst;
                double V = 2.0 * planarea[i][j] * halfdz[i][j][k];
                if (settings.form == VelocityForm::SecondOrder) {
                    // Second-order one-sided differences of p' in j and k (F 46 > 10).
                    if (fj == 1 || j == 2) {
                        gj = forward_second([&](int m) { return q[i][m][k]; }, j, Y);
                    } else if (fj == -1 || j == Y) {
                        gj = 1.5 * q[i][j][k] - 2.0 * q[i][j - 1][k] + 0.5 * q[i][j - 2][k];
                    }
                    if (fk == 1 || k == 2) {
                        gk = forward_second([&](int m) { return q[i][j][m]; }, k, Z);
                    }
                    V = volume[i][j][k];
                } else if (settings.form == VelocityForm::MultiBlock) {
                    // i: a seam cell takes the side cell it touches as its neighbour i-1
                    // (cell_behind_i), in its backward difference as in its central one; the
                    // last cross-section of a block has no neighbour i+1.
                    const int* link = Pi1MB[i][j];
                    const ColumnIndex behind = cell_behind_i(i, j);
                    if (fi == 1 || i == 2) {
                        gi = q[i + 1][j][k] - q[i][j][k];
                    } else if (fi == -1 || i == X || mbsectionflag[i] == 1) {
                        gi = q[i][j][k] - q[behind.i][behind.j][k];
                    } else {
                        gi = 0.5 * (q[i + 1][j][k] - q[behind.i][behind.j][k]);
                    }
                    // A seam cell's lower i-face is the side face of the cell it touches.
                    if (link[0] != 0 && (link[1] == 2 || link[1] == Y)) {
                        const int side = link[1] == 2 ? 1 : Y;
                        Ci = square(0.5 * (areaj[link[0]][side][k] + areai[i][j][k])) * dcell;
                    }
                    // j: the seam cell beyond a linked side stands in for the missing neighbour.
                    if (fj == 1) {
                        gj = q[i][j + 1][k] - q[i][j][k];
                    } else if (fj == -1) {
                        gj = q[i][j][k] - q[i][j - 1][k];
                    } else if (j == 2) {
                        gj = Pj1MB[i][0] != 0 ? 0.5 * (q[i][3][k] - q[Pj1MB[i][0]][Pj1MB[i][1]][k])
                                              : q[i][j + 1][k] - q[i][j][k];
                    } else if (j == Y) {
                        gj = Pj2MB[i][0] != 0
                                 ? 0.5 * (q[Pj2MB[i][0]][Pj2MB[i][1]][k] - q[i][Y - 1][k])
                                 : q[i][j][k] - q[i][j - 1][k];
                    }
                    V = volume[i][j][k];
                }
                // Between two walls of a direction, or a wall and the end of a block, no p'
                // difference corrects the flow across.
                drop_between_walls(i, j, k, gi, gj, gk);
                xvel[i][j][k] -= (vecix[i][j] * gi * Ci + vecjx[i][j] * gj * Cj) / V;
                yvel[i][j][k] -= (veciy[i][j] * gi * Ci + vecjy[i][j] * gj * Cj) / V;
                zvel[i][j][k] -= (veciz[i][j][k] * gi * Ci + vecjz[i][j][k] * gj * Cj +
                                  veckz[i][j][k] * gk * Ck) /
                                 V;
            }
        }
    }
}

// Pressure of the surface cells and of blocked cells below them when the surface is closed:
// the surface cell lies on the straight line through the centre of the cell below and zero
// pressure at the surface; a blocked cell continues the straight line through the centres of
// the two cells above it.
void surface_pressure(int istart, int iend) {
    const int Z = znumber;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double* p = pressure[i][j];
            const double* h = halfdz[i][j];
            p[Z] = p[Z - 1] * h[Z] / (2.0 * h[Z] + h[Z - 1]);
            for (int k = Z - 2; k >= 2; k--) {
                if (celltype[i][j][k] == 0) {
                    const double ratio = (h[k] + h[k + 1]) / (h[k + 1] + h[k + 2]);
                    p[k] = p[k + 1] + ratio * (p[k + 1] - p[k + 2]);
                }
            }
        }
    }
}

// F 7 E: a cell (not at the bed) whose every face carries water out of it, its lower i-face
// included, has its upper i-flux reversed. Cells are visited in grid order and a reversal
// feeds the test of the next cell along i, so this runs over the whole grid in one thread.
// The corrected faces are said once a call: the largest of them and their count.
void direction_check() {
    CellTally corrected;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (bedflag[i][j][k] != 0) {
                    continue;
                }
                if (flow1[i][j][k] >= 0.0 && flow1[i - 1][j][k] < 0.0 && flow2[i][j][k] >= 0.0 &&
                    flow2[i][j - 1][k] <= 0.0 && flow3[i][j][k] >= 0.0 &&
                    flow3[i][j][k - 1] <= 0.0) {
                    flow1[i][j][k] = -flow1[i][j][k];
                    corrected.add(i, j, k, std::fabs(flow1[i][j][k]));
                }
            }
        }
    }
    if (corrected.count == 0) {
        return;
    }
    const int i = corrected.i;
    const int j = corrected.j;
    const int k = corrected.k;
    if (!boogie_printf("Warning, corrected direction of flow1(%d,%d,%d) = %lf, the largest of %ld "
                       "%s\n",
                       i, j, k, flow1[i][j][k], corrected.count, cells_word(corrected.count))) {
        boogie_open_failure();
    }
}

} // namespace

// Chunk kernel: face correction of the faces the chunk owns, wall faces, the side fluxes of the
// blocks it owns, the velocity and pressure correction of its cells and, unless vegetated
// cells are smoothed afterwards, the surface pressure of its columns. The whole-grid steps
// (direction check, blocked boxes, inactive columns, smoothing) follow in
// fluxcorrect_closure. Each face and cell is written by one chunk only.
void fluxcorrectOpenMP(int istart, int iend) {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const CorrectionSettings settings = correction_settings();
    const int K = settings.K;
    double*** q = f;
    double*** d = settings.d;

    const int lastiface = std::min(iend, X - 1);
    for (int i = istart; i <= lastiface; i++) {
        for (int j = 2; j <= Y; j++) {
            if (settings.movebed && !wet_column(i, j)) {
                continue;
            }
            for (int k = 2; k <= K; k++) {
                flow1[i][j][k] +=
                    face_conductance(areai[i][j][k], halfdx[i][j][k], halfdx[i + 1][j][k],
                                     d[i][j][k], d[i + 1][j][k]) *
                    (q[i][j][k] - q[i + 1][j][k]);
            }
        }
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y; j++) {
            if (settings.movebed && !wet_column(i, j)) {
                continue;
            }
            if (j <= Y - 1) {
                for (int k = 2; k <= K; k++) {
                    flow2[i][j][k] +=
                        face_conductance(areaj[i][j][k], halfdy[i][j][k], halfdy[i][j + 1][k],
                                         d[i][j][k], d[i][j + 1][k]) *
                        (q[i][j][k] - q[i][j + 1][k]);
                }
            }
            // Every interior k-face, that under the top cells included when they are held at
            // p' = 0 (F 36 = 1): it carries the correction of the cells below into them.
            for (int k = 2; k <= Z - 1; k++) {
                flow3[i][j][k] +=
                    face_conductance(areak[i][j][k], halfdz[i][j][k], halfdz[i][j][k + 1],
                                     d[i][j][k], d[i][j][k + 1]) *
                    (q[i][j][k] - q[i][j][k + 1]);
            }
        }
    }

    // Seam faces of the cross-sections of this chunk.
    if (MBNo > 0) {
        for (int i = istart; i <= iend; i++) {
            int s1 = 0;
            int jj1 = 0;
            if (link_cell(Pj1MB[i], s1, jj1)) {
                for (int k = 2; k <= K; k++) {
                    flow2[i][1][k] += face_conductance(areaj[i][1][k], halfdx[s1][jj1][k],
                                                       halfdy[i][2][k], d[s1][jj1][k], d[i][2][k]) *
                                      (q[s1][jj1][k] - q[i][2][k]);
                }
            }
            int s2 = 0;
            int jj2 = 0;
            if (link_cell(Pj2MB[i], s2, jj2)) {
                for (int k = 2; k <= K; k++) {
                    flow2[i][Y][k] +=
                        face_conductance(areaj[i][Y][k], halfdy[i][Y][k], halfdx[s2][jj2][k],
                                         d[i][Y][k], d[s2][jj2][k]) *
                        (q[i][Y][k] - q[s2][jj2][k]);
                }
            }
        }
    }

    close_wall_faces(istart, iend);

    // An inflow or outflow surface on the side of a block joint takes back the joint's imposed
    // side flux.
    if (MBNo > 0 && mbsidevalues != nullptr) {
        for (int n = 1; n <= IONo; n++) {
            const int b = surface_joint(IO[n]);
            if (!surface_on_joint(IO[n]) || b > MBNo) {
                continue;
            }
            const int m = MBfirst[b];
            if (m < 1 || m > X || !owns_iface(m, istart, iend)) {
                continue;
            }
            for (int j = std::max(IO[n].a1, 2); j <= std::min(IO[n].a2, Y); j++) {
                for (int k = std::max(IO[n].b1, 2); k <= std::min(IO[n].b2, znumber); k++) {
                    flow1[m][j][k] = mbsidevalues[b][0][j][k];
                }
            }
        }
    }

    velocity_correction(settings, istart, iend);

    // Pressure update. Vegetated cells (value above the F 133 threshold) get their pressure by
    // smoothing instead; a cell exactly at the threshold is neither corrected nor smoothed.
    const bool smoothing = vegetation_smoothing();
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= K; k++) {
                if (smoothing && !(vegvalue[i][j][k] < F133value)) {
                    continue;
                }
                pressure[i][j][k] += prelax * q[i][j][k];
            }
        }
    }
    if (surface_by_continuity() && !smoothing && !level_by_continuity_stored()) {
        surface_pressure(istart, iend);
    }
}

void fluxcorrect_closure() {
    if (optionE == 1 && MBNo == 0) {
        direction_check();
    }
    // Blocked boxes: no flux and no velocity.
    for_each_outblock_cell([](int i, int j, int k) {
        close_cell_faces(i, j, k);
        xvel[i][j][k] = 0.0;
        yvel[i][j][k] = 0.0;
        zvel[i][j][k] = 0.0;
    });
    // Dry or inactive columns take no part in the flow: no flux and no velocity.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (!dry_column(i, j)) {
                continue;
            }
            for (int k = 2; k <= znumber; k++) {
                close_cell_faces(i, j, k);
                xvel[i][j][k] = 0.0;
                yvel[i][j][k] = 0.0;
                zvel[i][j][k] = 0.0;
            }
        }
    }
    // The smoothing reads and writes pressures across chunk borders: it runs once, after every
    // chunk has updated its pressures, and the surface pressure follows it.
    if (vegetation_smoothing()) {
        smoothvegpressure();
        if (surface_by_continuity() && !level_by_continuity_stored()) {
            surface_pressure(2, xnumber);
        }
    }
}

// Serial twin: the chunk kernel over every cross-section, then the whole-grid steps. A run
// whose log cannot be written ends at the start (require_boogie).
void fluxcorrect() {
    require_boogie();
    fluxcorrectOpenMP(2, xnumber);
    fluxcorrect_closure();
}

// F 133: the pressure of vegetated cells (value above the threshold t) is relaxed towards the
// mean of its neighbours, weighted by the vegetation of the two cells, the face area and the
// inverse square of the centre distance: dense vegetation carries no resolved pressure
// gradient, so the field is smoothed through it. The coefficient set of the pressure
// correction serves as work space; it is assembled anew in the next iteration.
void smoothvegpressure() {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const double threshold = F133value;
    double*** v = vegvalue;
    double*** p = pressure;
    if (v == nullptr) {
        return;
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            for (int k = 2; k <= Z; k++) {
                const double ci = (v[i][j][k] + v[i - 1][j][k]) * areai[i - 1][j][k] /
                                  (square(halfdx[i][j][k] + halfdx[i - 1][j][k]) + 1e-10);
                ae[i][j][k] = ci;
                aw[i - 1][j][k] = ci;
                const double cj = (v[i][j][k] + v[i][j - 1][k]) * areaj[i][j - 1][k] /
                                  (square(halfdy[i][j][k] + halfdy[i][j - 1][k]) + 1e-10);
                as[i][j][k] = cj;
                an[i][j - 1][k] = cj;
                const double ck = (v[i][j][k] + v[i][j][k - 1]) * planarea[i][j] /
                                  (square(halfdz[i][j][k] + halfdz[i][j][k - 1]) + 1e-10);
                ab[i][j][k] = ck;
                at[i][j][k - 1] = ck;
            }
        }
    }
    for (int i = 2; i <= X; i++) {
        for (int j = 2; j <= Y; j++) {
            at[i][j][Z] = 0.0;
            ab[i][j][2] = 0.0;
        }
        for (int k = 2; k <= Z; k++) {
            an[i][Y][k] = 0.0;
            as[i][2][k] = 0.0;
        }
    }
    // Inflow and outflow ends: a vegetated end cell sees its own pressure beyond the end, an
    // open one is not coupled outward.
    for (int j = 2; j <= Y; j++) {
        for (int k = 2; k <= Z; k++) {
            if (v[2][j][k] >= threshold) {
                p[1][j][k] = p[2][j][k];
            } else {
                ae[2][j][k] = 0.0;
            }
            if (v[X][j][k] >= threshold) {
                p[X + 1][j][k] = p[X][j][k];
            } else {
                aw[X][j][k] = 0.0;
            }
        }
    }
    if (F133switch < 0) {
        return;
    }
    auto relax_cell = [&](int i, int j, int k) {
        if (!(v[i][j][k] > threshold)) {
            return;
        }
        const double sum =
            ae[i][j][k] + aw[i][j][k] + as[i][j][k] + an[i][j][k] + ab[i][j][k] + at[i][j][k];
        const double weighted = ae[i][j][k] * p[i - 1][j][k] + aw[i][j][k] * p[i + 1][j][k] +
                                as[i][j][k] * p[i][j - 1][k] + an[i][j][k] * p[i][j + 1][k] +
                                ab[i][j][k] * p[i][j][k - 1] + at[i][j][k] * p[i][j][k + 1];
        p[i][j][k] = weighted / (sum + 1e-20);
    };
    for (int pass = 0; pass <= F133switch; pass++) {
        for (int i = 2; i <= X; i++) {
            for (int j = 2; j <= Y; j++) {
                for (int k = 2; k <= Z; k++) {
                    relax_cell(i, j, k);
                }
            }
        }
        for (int i = X; i >= 2; i--) {
            for (int j = Y; j >= 2; j--) {
                for (int k = Z; k >= 2; k--) {
                    relax_cell(i, j, k);
                }
            }
        }
    }
}
