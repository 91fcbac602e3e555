// Porous resistance of a layer of gravel or stones at the bottom of the water column (F 7 P).
//
// Each column carries a level set: four levels L0 <= L1 <= L2 <= L3 (m) with a porosity phi
// (open share of the volume) at each, L3 being the top of the layer. A cell whose top face lies
// below L3 is porous. In the momentum equations the porous cells take a quadratic resistance of
// the Ergun (1952) kind,
//     R = (1 - phi) / phi^3 * 3000 * V * |U| / d     (kg/s, force R U),
// with V the cell volume, 3000 kg/m3 the density of water times a form factor of 3, d a grain
// length chosen by F 25 (vegmodel) and phi interpolated linearly in height between the levels.
// The resistance enters as porosityB R into the centre coefficient and (porosityB - 1) R U into
// the source, so the converged force is R U whatever porosityB is
// (porosityB = 2 is Newton's linearisation of U |U|).
//
// The uppermost porous cell below free flow is a rough wall for the flow above: it takes the
// friction of the log law one roughness height above a rough wall, kappa rho u* A / ln 30, with
// u* = (tau / rho)^(1/2) and tau = rho c_mu^(1/2) k; its k equation gets the production and
// dissipation of a wall cell of that law. Below it k is held at 0.02 m2/s2, and epsilon at its
// equilibrium value c_mu^(3/4) k^(3/2) / (kappa dz) in every cell up to the layer top.
//
// The level set comes from the file `porosity` (written from terrain points, or by hand):
//     P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3
// one record per column; columns without a record have no layer. With a moving bed (F 37 > 0)
// the layer is rebuilt under the current bed at every u equation, three cells of half the bed
// cell height deep.
#include "equations/equations.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* POROSITYFILE = "porosity";
constexpr int LEVELS = 4;
// Smallest k (m2/s2) under the square roots of the wall terms.
constexpr double KINEN_FLOOR = 1.0e-9;
// sqrt(1000): sqrt(rho tau) = rho u* for tau in N/m2.
constexpr double SQRT_DENSITY = 31.62;
// Wall cell of the k equation: c_mu^(3/4) rho, the dissipation factor (kg/m3) of the wall law.
constexpr double WALL_DISSIPATION = 164.3;
// Held value of k inside the layer, m2/s2, as its source for the fixing coefficient.
constexpr double LAYER_KINEN_SOURCE = 2.0e28;
// c_mu^(3/4) times the fixing coefficient: epsilon = c_mu^(3/4) k^(3/2) / (kappa dz).
constexpr double LAYER_EPSILON_SOURCE = 1.643168e29;
// Drag factor of the porous cells, kg/m3.
constexpr double POROUS_DRAG = 3000.0;
// Keeps (1 - phi) / phi^3 finite for a closed layer, and the level weights of equal levels.
constexpr double PHI_GUARD = 1.0e-7;
constexpr double LEVEL_GUARD = 1.0e-6;
// Shares of the roughness height at which a layer built from the roughness has its middle
// levels.
constexpr double LOWER_SHARE = 0.33;
constexpr double UPPER_SHARE = 0.67;

// Mean level of the top face of cell k of column (i, j), m.
double face_top(int i, int j, int k) {
    return 0.25 * (zc[i][j][k] + zc[i][j - 1][k] + zc[i - 1][j][k] + zc[i - 1][j - 1][k]);
}

// Porosity of column (i, j) at level z (below the layer top), and the index n of the first
// level above z (0 below the lowest level).
double porosity_at(int i, int j, double z, int& n) {
    const double* level = PorosityLevel[i][j];
    const double* phi = PorosityBed[i][j];
    if (level[0] > z) {
        n = 0;
        return porosityA;
    }
    n = 1;
    while (n < LEVELS - 1 && level[n] <= z) {
        n++;
    }
    const double weight = (z - level[n]) / (level[n - 1] + LEVEL_GUARD - level[n]);
    return std::max(weight * phi[n - 1] + (1.0 - weight) * phi[n], porosityA);
}

// Grain length of the drag (m) by F 25.
double grain_length(int i, int j, int k, int n) {
    const double* level = PorosityLevel[i][j];
    const double ks = roughness[i][j];
    const double below = level[n] - level[0]; // layer thickness below the level above the cell
    switch (vegmodel) {
    case 0:
        return std::max(ks, below);
    case 1:
        return std::max(ks, LOWER_SHARE * below);
    case 2:
        return 2.0 * bedhalfdz[i][j];
    case 3:
        return std::max(bedhalfdz[i][j], below);
    case 4: {
        // Height of the cell centre above the top of the bed cell.
        double height = halfdz[i][j][k];
        for (int m = 3; m <= k - 1; m++) {
            height += 2.0 * halfdz[i][j][m];
        }
        return height;
    }
    default:
        return ks;
    }
}

// Wall of the porous layer for the flow above: log-law friction of a rough wall.
void porous_wall_momentum(int i, int j, int k) {
    const double kinetic = std::max(kinen[i][j][k], KINEN_FLOOR);
    wap[i][j][k] +=
        kappa * SQRT_DENSITY * planarea[i][j] * std::sqrt(rhosqrtcmu * kinetic) / std::log(30.0);
}

void porous_drag(int i, int j, int k, double*** velocity) {
    int n = 0;
    const double phi = porosity_at(i, j, face_top(i, j, k), n);
    const double length = grain_length(i, j, k, n);
    // A zero grain length gives no grain scale for the drag: such a cell takes none, rather than
    // an infinite resistance.
    if (!(length > 0.0)) {
        return;
    }
    const double u = velocity[i][j][k];
    const double cellvolume = 2.0 * planarea[i][j] * halfdz[i][j][k]; // m3
    const double drag = std::fabs((1.0 - phi) / (phi * phi * phi + PHI_GUARD) * POROUS_DRAG *
                                  cellvolume * std::fabs(u) / length);
    wap[i][j][k] += porosityB * drag;
    source[i][j][k] += (porosityB - 1.0) * u * drag;
}

void momentum_terms(double*** velocity) {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double layertop = PorosityLevel[i][j][3];
            bool inside = false; // a porous cell above was met
            for (int k = znumber; k >= 2; k--) {
                if (!(face_top(i, j, k) < layertop)) {
                    continue;
                }
                if (k == znumber || inside) {
                    porous_drag(i, j, k, velocity);
                } else {
                    porous_wall_momentum(i, j, k);
                }
                inside = true;
            }
        }
    }
}

void kinen_terms() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double layertop = PorosityLevel[i][j][3];
            bool inside = false;
            for (int k = znumber; k >= 2; k--) {
                if (!(face_top(i, j, k) < layertop)) {
                    continue;
                }
                if (k == znumber || inside) {
                    wap[i][j][k] += FIX_COEFF;
                    source[i][j][k] += LAYER_KINEN_SOURCE;
                } else {
                    // Wall cell of the log law of a rough wall: dissipation c_mu^(3/4) k^(3/2) /
                    // (kappa dz / E) implicit, production tau U^2 / (E dz) explicit.
                    const double kinetic = std::max(kinen[i][j][k], KINEN_FLOOR);
                    const double logfactor = std::log(30.0) / kappa;
                    const double dz = face_top(i, j, k) - face_top(i, j, k - 1);
                    const double speed2 = xvel[i][j][k] * xvel[i][j][k] +
                                          yvel[i][j][k] * yvel[i][j][k] +
                                          zvel[i][j][k] * zvel[i][j][k];
                    const double cellvolume = volume[i][j][k];
                    wap[i][j][k] +=
                        WALL_DISSIPATION * std::sqrt(kinetic) * logfactor / dz * cellvolume;
                    source[i][j][k] +=
                        speed2 * (SQRT_DENSITY * std::sqrt(rhosqrtcmu * kinetic) / logfactor) / dz *
                        cellvolume;
                }
                inside = true;
            }
        }
    }
}

void epsilon_terms() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double layertop = PorosityLevel[i][j][3];
            for (int k = 2; k <= znumber; k++) {
                if (face_top(i, j, k) > layertop) {
                    break;
                }
                const double kinetic = std::max(kinen[i][j][k], KINEN_FLOOR);
                const double dz = face_top(i, j, k) - face_top(i, j, k - 1);
                wap[i][j][k] += FIX_COEFF;
                source[i][j][k] +=
                    LAYER_EPSILON_SOURCE * kinetic * std::sqrt(kinetic) / (dz * kappa);
            }
        }
    }
}

// Layer under the current bed: three cells of the bed-cell half height below the mean bed
// level of the column's corners, closing downwards.
void layer_under_bed() {
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            const double step = bedhalfdz[i][j];
            double* level = PorosityLevel[i][j];
            double* phi = PorosityBed[i][j];
            level[3] = face_top(i, j, 0);
            level[2] = level[3] - step;
            level[1] = level[2] - step;
            level[0] = level[1] - step;
            phi[3] = 1.0;
            phi[2] = porosityD;
            phi[1] = porosityC;
            phi[0] = porosityA;
        }
    }
}

// One record, "P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3", after its P, read whole
// (common/textfile.h): rising finite levels, porosities (open shares of the volume) in 0..1.
// A layer built from part of its values, or with a porosity above 1 (more open than water),
// would be silently wrong.
bool read_record(int, FILE* file) {
    const TextRecord record(file, POROSITYFILE, "P i j L0 L1 L2 L3 phi0 phi1 phi2 phi3",
                            2 + 2 * LEVELS, ExitStatus::file_access);
    const int i = record.integer(0, 2, xnumber, "is not a cross-section of the grid (i)");
    const int j = record.integer(1, 2, ynumber, "is not a point of the cross-section (j)");
    for (int n = 0; n < LEVELS; n++) {
        PorosityLevel[i][j][n] = record.real(2 + n, -FIELD_MAGNITUDE_LIMIT, FIELD_MAGNITUDE_LIMIT,
                                             "cannot be stored as a level (beyond 1e30 m)");
        if (n > 0 && PorosityLevel[i][j][n] < PorosityLevel[i][j][n - 1]) {
            record.refuse(2 + n, "lies below the level before it: L0 <= L1 <= L2 <= L3");
        }
    }
    for (int n = 0; n < LEVELS; n++) {
        const double phi =
            record.real(2 + LEVELS + n, 0.0, 1.0, "must lie in 0..1 (porosity, open share)");
        PorosityBed[i][j][n] = std::max(phi, porosityA);
    }
    return true;
}

// Roughness above the bed-cell height is capped to it; when the roughness was also thicker
// than the column's layer, the layer is rebuilt from its lowest level to the roughness height.
// Then the levels must rise (else the run ends) and the porosities should (else a warning).
void check_column(int i, int j) {
    double* level = PorosityLevel[i][j];
    double* phi = PorosityBed[i][j];
    const double ks = roughness[i][j];
    const double bedcell = 2.0 * bedhalfdz[i][j];
    if (ks > bedcell) {
        roughness[i][j] = bedcell;
        if (ks > level[3] - level[0]) {
            level[1] = level[0] + LOWER_SHARE * ks;
            level[2] = level[0] + UPPER_SHARE * ks;
            level[3] = level[0] + ks;
            phi[0] = porosityA;
            phi[1] = porosityC;
            phi[2] = porosityD;
        }
    }
    for (int n = 1; n < LEVELS; n++) {
        if (level[n - 1] > level[n]) {
            boogie_printf("Error in levels of porosity, i,j,k=%d %d %d\n", i, j, n);
            boogie_printf("Values : %e < %e\n", level[n], level[n - 1]);
            noruk_exit(ExitStatus::file_access);
        }
    }
    for (int n = 1; n < LEVELS; n++) {
        if (phi[n - 1] > phi[n]) {
            boogie_printf("Warning,  in porosity values, i,j,k=%d %d %d\n", i, j, n);
            boogie_printf("Values : %e < %e\n", phi[n], phi[n - 1]);
        }
    }
}

// Reads the level set from `porosity`. False when the file cannot be opened (nothing changed).
bool read_porosity_file() {
    if (FILE* file = open_text(POROSITYFILE)) {
        std::fclose(file);
    } else {
        return false;
    }
    porosityread = 1;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int n = 0; n < LEVELS; n++) {
                PorosityLevel[i][j][n] = zc[i][j][1];
                PorosityBed[i][j][n] = 1.0;
            }
        }
    }
    read_records(POROSITYFILE, "P", read_record);
    boogie_printf("Have read porosity file\n");
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            check_column(i, j);
        }
    }
    return true;
}

} // namespace

void porosity_resistance() {
    require_boogie();
    if (optionP != 1) {
        boogie_printf("Error, bed porosity attempted calcualted when\n");
        boogie_printf("F 7 data set not marked by P\n");
        noruk_exit(ExitStatus::porosity_letter);
    }
    const bool justread = porosityread == 0 && read_porosity_file();
    if (!justread && SedMethod > 0 && equation == EQ_U) {
        layer_under_bed();
    } else if (porosityread == 0) {
        boogie_printf("Error, cannot open file 'porosity' ");
        noruk_exit(ExitStatus::file_value);
    }
    switch (equation) {
    case EQ_U:
        momentum_terms(xvel);
        break;
    case EQ_V:
        momentum_terms(yvel);
        break;
    case EQ_W:
        momentum_terms(zvel);
        break;
    case EQ_KINEN:
        kinen_terms();
        break;
    case EQ_EPSILON:
        epsilon_terms();
        break;
    default:
        break;
    }
}
