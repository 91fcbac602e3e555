// Bed concentration through the bed-formula plug-in (F 111 > 0): the library sedforms gives,
// for every bed column, the bed shear stress, the critical shear of every size with its
// correction for the bed slope, the bed (reference) concentration of every size, the bed-form
// height and, with F 90 >= 2, the bed roughness. The results are stored as returned.
//
// The routine itself supplies what the formulas are evaluated from:
// - the grain sizes of the active layer: d90 and d50 interpolated between the midpoints of the
//   size classes, walked from the finest up (the same rule as the built-in formulas), and the
//   mean diameter dm = sum f_n d_n;
// - the depth H = 2 sum halfdz, the bed-cell speed U2 and the speed U3 of the cell above;
// - the mean transport stage of the sizes, T = sum over the sizes moving (tau - tau_c) / tau_c,
//   divided by the number of all sizes, which sets the bed-form height;
// - G = ((s - 1) 9.81e12)^0.3333, so that D* = d G, and R = sqrt((s - 1) 9.81).
// The sweep covers the cross-sections 1..xnumber + 1 (the boundary rows with their own flow
// and bed); the side rows get d90bed and the roughness of their neighbours, and F 167 smooths
// the roughness once, as the built-in formulas do.
//
// Serial: the library is called from the thread of the caller, one column at a time.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "common/runstate.h"
#include "sediment/vanrijn.h"
#include "turbulence/turbulence.h"

#include <array>
#include <cmath>

namespace {

// Parameters of the library's concentration formula that no data set changes.
constexpr double BEDCONC_PAR1 = 2.0;
constexpr double BEDCONC_PAR2 = 0.01;
// The integer that every call carries beside the column indices.
constexpr int NO_VALUE = 0;

struct Formulas {
    decltype(computeShear)* shear;
    decltype(computeCriticalShear)* critical;
    decltype(computeBedSlopeCorrection)* slope;
    decltype(computeBedConcentration)* concentration;
    decltype(computeBedForms)* bedforms;
    decltype(computeBedRoughness)* roughness;
};

Formulas bind_formulas() {
    return {
        plugin_bind<decltype(computeShear)>(SEDFORMS_LIBRARY, "computeShear"),
        plugin_bind<decltype(computeCriticalShear)>(SEDFORMS_LIBRARY, "computeCriticalShear"),
        plugin_bind<decltype(computeBedSlopeCorrection)>(SEDFORMS_LIBRARY,
                                                         "computeBedSlopeCorrection"),
        plugin_bind<decltype(computeBedConcentration)>(SEDFORMS_LIBRARY, "computeBedConcentration"),
        plugin_bind<decltype(computeBedForms)>(SEDFORMS_LIBRARY, "computeBedForms"),
        plugin_bind<decltype(computeBedRoughness)>(SEDFORMS_LIBRARY, "computeBedRoughness")};
}

struct ColumnFractions {
    int i;
    int j;
    double operator()(int m) const { return BSedDistrib[m][i][j]; }
};

void bed_column(const Formulas& lib, int i, int j, double G, double R) {
    const ColumnFractions fraction{i, j};
    // Grain sizes of the active layer; a single size keeps the d90bed it has.
    double d90 = diameter[1];
    double d50 = diameter[1];
    double dm = diameter[1];
    if (nsizes > 1) {
        d90 = vanrijn::d90_of(nsizes, diameter, fraction);
        d50 = vanrijn::d50_of(nsizes, diameter, fraction);
        d90bed[i][j] = d90;
        dm = 0.0;
        for (int n = 1; n <= nsizes; n++) {
            dm += diameter[n] * fraction(n);
        }
    }
    const double U2 = std::hypot(xvel[i][j][2], yvel[i][j][2]);
    const double U3 = std::hypot(xvel[i][j][3], yvel[i][j][3]);
    const double* dz = halfdz[i][j];
    const double k2 = kinen[i][j][2];
    const double tau =
        lib.shear(k2, roughness[i][j], d90, d50, shearoption, i, j, NO_VALUE, sedstep, dm, U2, U3,
                  dz[2], 2.0 * dz[2] + dz[3], eddyvisc[i][j][2]);
    bedshear[i][j] = tau;
    // The shear of the wall law, which a critical-shear option may weigh against the plug-in's.
    const double wallshear = bed_shear(i, j);
    double depth = 0.0;
    for (int k = 2; k <= znumber; k++) {
        depth += 2.0 * dz[k];
    }
    // The fractions as one vector for the library; room for every size the control file takes.
    std::array<double, NSIZES_TABLE> fractions{};
    for (int n = 1; n <= nsizes; n++) {
        fractions[n] = fraction(n);
    }
    const double* normal = normk[i][j][1];
    const double u = xvel[i][j][2];
    const double v = yvel[i][j][2];
    const bool slope = optionB == 1 || (optionB == 4 && i < xnumber);
    double stagesum = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        double taucrit = lib.critical(shieldscrit, LAMINAR_VISCOSITY, sedgravity, wallshear, n,
                                      nsizes, diameter, fractions.data(), i, j, NO_VALUE, sedstep,
                                      critshearoption, critshearvalue, d50, dm);
        if (slope) {
            taucrit *= lib.slope(normal[0], normal[1], normal[2], u, v, slopecorrA, slopecorrB, i,
                                 j, NO_VALUE, sedstep);
        }
        // Sizes that do not move count in the mean stage with 0.
        if (tau - taucrit > vanrijn::SMALL_EXCESS) {
            stagesum += (tau - taucrit) / taucrit;
        }
        conc[n][i][j][0] = lib.concentration(
            tau, taucrit, diameter[n], bedconcoption, bedloadoption, bedconcA, bedconcB, bedconcC,
            dz[2], depth, G, roughness[i][j], BEDCONC_PAR1, BEDCONC_PAR2, fallvelocity[n],
            maxbedconc, bedloadA, bedloadB, bedloadC, bedloadD, R, shearoption, u, v, d50, i, j,
            NO_VALUE, sedstep, dm);
    }
    const double stage = stagesum / nsizes;
    const double thickness = BSedDistrib[0][i][j] + InactiveDistrib[0][i][j];
    bedformheight[i][j] =
        lib.bedforms(depth, d50, stage, nsizes, thickness, timestep, conc[0][i][j][2], dz[2], U2,
                     bedformheight[i][j], activelayer, i, j, NO_VALUE, sedstep, dm, k2, stage);
    if (shearoption >= 2) {
        roughness[i][j] =
            lib.roughness(thickness, shearoption, d90, ksbed, roughnessoption, bedformheight[i][j],
                          depth, d50, i, j, NO_VALUE, sedstep, dm);
    }
}

} // namespace

void bedconc_dll() {
    const Formulas lib = bind_formulas();
    const double G = vanrijn::dstar_scale(sedgravity);
    const double R = std::sqrt((sedgravity - 1.0) * GRAVITY);
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bed_column(lib, i, j, G, R);
        }
    }
    roughness_sides();
}
