// Force summary of the results writer.
//
// sumforce (F 48 = 20) balances the forces on the water of a channel along x, in N: the
// pressure force sum(p A) and the momentum flux sum(rho u^2 A) through the first and the last
// cross-section, the wall-law shear on the side wall j = 2 and on the bed, tau u/|u| (the x
// share of the shear along the near-wall flow; tau of the bed is the bed shear stress that the
// sediment steps read, tau of the wall and of the cells above the bed that of the wall law,
// wall_shear), the pressure force on bed forms from the x share of the bed-cell faces, and,
// with the roughness-layer option of F 189, the drag of the roughness elements
// 2 (1/2 rho u|u|) (1 - z/ks) h A / ks over the cells inside the layer and the shear of the
// first cell above it. It adds the sediment discharge of size 1 in kg/s per metre of width
// (conc s flow1 / width: the face mass flux of water times the volume fraction times the
// specific gravity) and a longitudinal profile of the bed values along one line of columns.
//
// sumforce that cannot be written ends the process with -3, as the results file; it appears
// complete or not at all.
#include "results/results.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {
// Added under the root of the speed of the wall-law shear, m2/s2: a cell at rest gives no
// shear instead of 0/0.
constexpr double SPEED_GUARD = 1.0e-20;
// Guards of the divisions by an empty roughness layer, a zero area or a zero height.
constexpr double ROUGHNESS_GUARD = 1.0e-30;
constexpr double AREA_GUARD = 1.0e-30;
constexpr double HEIGHT_GUARD = 1.0e-30;
constexpr double LAYER_GUARD = 1.0e-20;
// Viscous sublayer thickness 11.6 nu / u*, with nu = 1e-6 m2/s: 1.16e-5 m * (m/s).
constexpr double SUBLAYER_FACTOR = 1.16e-05;
// Half the water density: t = 1/2 rho u|u| is the dynamic pressure of the drag, N/m2.
constexpr double HALF_DENSITY = 0.5 * WATER_DENSITY;
// Roughness-layer options of F 189 with element drag.
constexpr int LAYER_DRAG = 11;        // layer up to ks, drag reduced by (1 - F)
constexpr int LAYER_DRAG_SCALED = 12; // layer up to F ks
constexpr int LAYER_DRAG_BED = 13;    // as 11, with the bed cell's own drag

// The x share of a shear stress tau (N/m2) along the flow of cell (i, j, k).
double along_x(double tau, int i, int j, int k) {
    const double u = xvel[i][j][k];
    const double v = yvel[i][j][k];
    const double w = zvel[i][j][k];
    return tau * u / std::sqrt(u * u + SPEED_GUARD + v * v + w * w);
}

// Height of the centre of cell (i, j, k) above the bed, m.
double centre_height(int i, int j, int k) {
    double height = halfdz[i][j][k];
    for (int level = 2; level < k; level++) {
        height += 2.0 * halfdz[i][j][level];
    }
    return height;
}

// Shear of the wall law at cell (i, j, k) of a column, as if the bed were at its centre's
// distance: the shear that a cell above the roughness layer carries, N/m2.
double cell_shear(int i, int j, int k) {
    const double u = xvel[i][j][k];
    const double v = yvel[i][j][k];
    return wall_shear(i, j, k, centre_height(i, j, k), roughness[i][j], u * u + v * v);
}

// Shear along x of cell (i, j, k): the bed shear stress at the bed cell, the wall law's above.
double wallshear(int i, int j, int k) {
    const double tau = k == 2 ? bedshear[i][j] : cell_shear(i, j, k);
    return along_x(tau, i, j, k);
}

// Sediment flux of size 1 through the i face of cell (i, j, k) per metre of width, kg/(s m).
double sedimentflux(int i, int j, int k) {
    return conc[1][i][j][k] * sedgravity * flow1[i][j][k] / (2.0 * halfdy[i][j][k]);
}

// The roughness layer of a column (F 189 > 0): the cells whose centres lie within ks above
// the bed (F ks for option 12), the first cell above them, the drag of the layer's roughness
// elements and the k of the layer.
struct RoughnessLayer {
    int top = 2;              // first cell above the layer
    double drag = 0.0;        // N
    double shearheight = 0.0; // sum of the shear times h over the layer, N/m
    double height = 0.0;      // sum of h over the layer, m
};

RoughnessLayer roughness_layer(int i, int j) {
    RoughnessLayer layer;
    const double ks = roughness[i][j];
    const double F = F189value;
    const double A = planarea[i][j];
    const double extent = F189option == LAYER_DRAG_SCALED ? F * ks : ks;
    layer.top = znumber;
    double below = 0.0; // height of the cells under cell k, m
    for (int k = 2; k <= znumber - 1; k++) {
        const double h = halfdz[i][j][k];
        const double zcentre = h + below;
        below += 2.0 * h;
        if (zcentre > extent) {
            layer.top = k;
            break;
        }
        layer.shearheight += (k == 2 ? bedshear[i][j] : cell_shear(i, j, k)) * h;
        layer.height += h;
        // The bed cell's drag is carried by the bed shear, except in option 13.
        if (k == 2 && F189option != LAYER_DRAG_BED) {
            continue;
        }
        const double u = xvel[i][j][k];
        const double dynamic = HALF_DENSITY * u * std::fabs(u);
        if (F189option == LAYER_DRAG || F189option == LAYER_DRAG_BED) {
            layer.drag += (1.0 - zcentre / (ks + ROUGHNESS_GUARD)) * (1.0 - F) * A * h * 2.0 *
                          dynamic / (ks + ROUGHNESS_GUARD);
        } else if (F189option == LAYER_DRAG_SCALED) {
            layer.drag += (1.0 - zcentre / (F * ks + ROUGHNESS_GUARD)) * A * h * 2.0 * dynamic /
                          (F * ks + ROUGHNESS_GUARD);
        }
    }
    return layer;
}

// Shear of the first cell above the roughness layer when it is larger than the bed cell's.
double topcell_shear(int i, int j, const RoughnessLayer& layer) {
    const double bed = wallshear(i, j, 2);
    const double top = wallshear(i, j, layer.top);
    return std::fabs(top) > std::fabs(bed) ? top : bed;
}

// Pressure at the bed of a column, extrapolated linearly from the centres of the cells 2 and
// 3 (at heights h2 and 2 h2 + h3 above the bed, h2 + h3 apart). A dry column, whose cells
// have no height, takes its bed-cell pressure.
double bed_pressure(int i, int j) {
    const double h2 = halfdz[i][j][2];
    const double h3 = halfdz[i][j][3];
    const double beyond = h2 / (h2 + h3 + HEIGHT_GUARD);
    return pressure[i][j][2] + beyond * (pressure[i][j][2] - pressure[i][j][3]);
}

// Laminar sublayer thickness of a bed cell from its shear velocity sqrt(tau / rho), m;
// infinite without shear.
double sublayer_thickness(int i, int j) {
    return SUBLAYER_FACTOR / std::sqrt(std::max(bedshear[i][j], 0.0) / WATER_DENSITY);
}

[[noreturn]] void sumforce_failure() {
    const int error = errno;
    output_failure("cannot open file 'sumforce' ", error);
    noruk_exit(ExitStatus::file_access);
}
} // namespace

void writeres_sumforce() {
    // Columns summed: the whole width, or only the line along the bank j = ynumber (K 2 = 2).
    // The other bank set-ups of K 2 (3 to 5) are summed over the whole width as 0 and 1.
    const bool lastline = K2first == 2;
    const bool sidewall = K2first == 0 || K2first == 2;
    const int j1 = lastline ? ynumber : 2;
    const int j2 = ynumber;
    const int ncolumns = j2 - j1 + 1;
    const bool layered = F189option > 0;
    // The control volume of the balance: the cells between the upstream section (the face
    // after cell 2) and the downstream one (the outlet face of cell xnumber). The walls of cell
    // 2 lie upstream of both sections, and their shear is no force on the water between them.
    const int first = 3;
    const int last = xnumber;

    // Cross-sections: pressure and momentum flux through the first and the last one.
    double areaup = 0.0;
    double pressureup = 0.0;
    double momentumup = 0.0;
    double pressuredown = 0.0;
    double momentumdown = 0.0;
    for (int j = j1; j <= j2; j++) {
        for (int k = 2; k <= znumber; k++) {
            const double up = areai[2][j][k];
            const double down = areai[xnumber][j][k];
            areaup += up;
            pressureup += pressure[2][j][k] * up;
            momentumup += WATER_DENSITY * xvel[2][j][k] * xvel[2][j][k] * up;
            pressuredown += pressure[xnumber][j][k] * down;
            momentumdown += WATER_DENSITY * xvel[xnumber][j][k] * xvel[xnumber][j][k] * down;
        }
    }
    const double balance = momentumup - momentumdown + pressureup - pressuredown;

    // Side wall j = 2: the wall-law shear along the wall (v is normal to it), at the wall
    // distance of the half cell width and the roughness of that wall (F 195).
    double sideforce = 0.0;
    if (sidewall) {
        for (int i = first; i <= last; i++) {
            for (int k = 2; k <= znumber; k++) {
                const double u = xvel[i][2][k];
                const double w = zvel[i][2][k];
                const double tau = wall_shear(i, 2, k, halfdy[i][2][k], kswall1, u * u + w * w);
                sideforce += tau * areaj[i][2][k] * u / std::sqrt(u * u + SPEED_GUARD + w * w);
            }
        }
    }

    // Bed of the control volume: shear, the x share of the pressure on the bed-cell faces,
    // roughness layer; the largest bed shear over every column.
    double bedarea = 0.0;
    double bedforce = 0.0;
    double largestshear = 0.0;
    double dunepressure = 0.0;
    double duneextrapolated = 0.0;
    double dragforce = 0.0;
    double topshearforce = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = j1; j <= j2; j++) {
            largestshear = std::max(largestshear, bedshear[i][j]);
        }
    }
    for (int i = first; i <= last; i++) {
        for (int j = j1; j <= j2; j++) {
            const double A = planarea[i][j];
            bedarea += A;
            bedforce += wallshear(i, j, 2) * A;
            const double areax = areak[i][j][2] * normk[i][j][2][0];
            dunepressure += pressure[i][j][2] * areax;
            duneextrapolated += areax * bed_pressure(i, j);
            if (layered) {
                const RoughnessLayer layer = roughness_layer(i, j);
                dragforce += layer.drag;
                topshearforce += topcell_shear(i, j, layer) * A;
            }
        }
    }

    // Sediment discharge per cross-section, kg/s over the summed width.
    double dischargesum = 0.0;
    double dischargemax = 0.0;
    for (int i = 2; i <= xnumber; i++) {
        double section = 0.0;
        for (int j = j1; j <= j2; j++) {
            for (int k = 2; k <= znumber; k++) {
                section += sedimentflux(i, j, k);
            }
        }
        dischargesum += section;
        dischargemax = std::max(dischargemax, section);
    }
    const double dischargemean = dischargesum / (xnumber - 1) / ncolumns;

    AtomicFile file(state_file("sumforce").c_str());
    if (!file.is_open()) {
        sumforce_failure();
    }
    FILE* out = file.get();
    std::fprintf(out, "Area of the bed: %lf m2\n", bedarea);
    std::fprintf(out, "Area of the upstream cross-section: %lf m2\n", areaup);
    std::fputs("Forces in Newton, assuming orthogonal grid and flow in x-direction\n", out);
    std::fprintf(out, "Pressure: upstream: %lf N, downstream: %lf N\n", pressureup, pressuredown);
    std::fprintf(out, "Momentum: upstream: %lf N, downstream: %lf N, Sum: %lf N\n", momentumup,
                 momentumdown, balance);
    if (sidewall) {
        std::fprintf(out, "Side wall shear force, wall j=2: %lf N\n", sideforce);
    }
    std::fprintf(out, "Bedshear-force: %lf N, Pressure force on dunes: %lf %lf N\n", bedforce,
                 dunepressure, duneextrapolated);
    if (layered) {
        std::fprintf(out, "Scotti-bedshear forces: Max. kinen: %lf N, Drag: %lf N\n", topshearforce,
                     dragforce);
    }
    std::fprintf(out, "Average stresses (Pa): bed shear, pressure force, total %lf %lf %lf\n",
                 bedforce / (bedarea + AREA_GUARD), dunepressure / (bedarea + AREA_GUARD),
                 balance / (bedarea + AREA_GUARD));
    std::fprintf(out, "Maximum bed shear stress at any one bed cell: %lf Pa\n", largestshear);
    std::fprintf(out, "Sediment discharge (kg/s/m), Average: %lf, Max: %lf\n", dischargemean,
                 dischargemax / ncolumns);

    // Longitudinal profile along the middle line of columns, or along the bank line.
    const int jp = lastline ? ynumber : ynumber / 2 + 1;
    if (!layered) {
        std::fprintf(out,
                     "Longitudinal profile at cell j=%d, X-value, Bedlevel, Waterlevel, Shearforce "
                     "(Pa), Pressureforce (Pa), Velocity (m/s), LamThick (m), Qs\n",
                     jp);
    } else {
        std::fprintf(out, "Longitudinal profile at cell j=%d:\n", jp);
        std::fputs("X-value, Bedlevel, Waterlevel, Shearforce (Pa), Shearforce-MaxK (Pa), "
                   "Shearforce-AvgK (Pa), Shearforce-Drag (Pa), Pressureforce (N), Velocity "
                   "(m/s), LamThick (m), Qs (kg/s/m)\n",
                   out);
    }
    for (int i = 2; i <= xnumber; i++) {
        const double x = 0.5 * (xc[i][jp] + xc[i - 1][jp]);
        const double bed = 0.5 * (zc[i - 1][jp][1] + zc[i][jp][1]);
        const double surface = 0.5 * (zc[i - 1][jp][znumber] + zc[i][jp][znumber]);
        const double shear = wallshear(i, jp, 2);
        const double pressureterm = pressure[i][jp][2] * normk[i][jp][2][0];
        const double velocity = xvel[i][jp][2];
        const double sublayer = sublayer_thickness(i, jp);
        double load = 0.0;
        for (int k = 2; k <= znumber; k++) {
            load += sedimentflux(i, jp, k);
        }
        if (!layered) {
            std::fprintf(out, "%lf %lf %lf %lg %lg %lf %lg", x, bed, surface, shear, pressureterm,
                         velocity, sublayer);
        } else {
            const RoughnessLayer layer = roughness_layer(i, jp);
            const double layershear = layer.shearheight / (layer.height + LAYER_GUARD);
            const double dragstress = layer.drag / (planarea[i][jp] + LAYER_GUARD);
            std::fprintf(out, "%lf %lf %lf %lg %lg %lg %lg %lg %lf %lg", x, bed, surface, shear,
                         topcell_shear(i, jp, layer), layershear, dragstress, pressureterm,
                         velocity, sublayer);
        }
        std::fprintf(out, " %lg\n", load);
    }
    if (!file.commit()) {
        sumforce_failure();
    }
    set_statustext_done("have written 'sumforce' file  ");
}
