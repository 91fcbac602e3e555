// Suspended load of the quasi-steady bed-change method: the steady concentration of every
// grain size for the flow at hand, the concentration of the bed cells and the composition of
// the active layer.
//
// A pass solves the transport equation of each size once (block correction and one pair of
// point sweeps on the levels above the bed cell), then sets the bed cells: a bed cell holds
// what its neighbours bring in divided by what they draw off, I / sum of its coefficients (the
// point update of its own equation without a bed flux), but never less than the bed
// concentration of the size times its share of the active layer, c0 B: where the flow can take
// up sediment the bed supplies it, where it cannot the sediment settles. Options of F 30 bound
// the bed cell by the cell above, by a linear extrapolation from the two cells above, by the
// balance concentration I / A at which the cell neither gains nor loses, or by the largest
// bed-cell concentration on the boundary.
//
// Second-order upwind (F 27 = 1) is not bounded: where the profile bends sharply (clear water
// entering over a bed that picks up) its extrapolated face values draw a cell below 0, and the
// solver holds such a cell at 0 (projected sweeps). What the floor adds to the water comes
// from the bed of its column: at a cell held at 0 the floor supplies what its neighbours'
// terms take beyond nothing, -(sum a_nb c_nb) > 0 (m3/s), and that is booked as pickup from
// the bed of the column (entrainment), in the budget and in the bed change alike, so that the
// budget closes as it does with first-order upwind. The log gives its size.
//
// After every pass the sediment budget of each size over the domain (kg/s),
//   I1 + J1 - I2 - J2 - K2 = T,
// inflow I1 and outflow I2 through the first and last cross-sections, J1 and J2 through the
// sides, K2 out through the surface and T trapped in the bed (the net inflow of all bed
// cells, less what the floor of the second-order form took from the bed), measures the
// convergence: r = |I1 + J1 - I2 - J2 - K2 - T| / (sum of the inflows).
// The iteration ends when the mean r of the sizes falls below F 4 (third value) in a report
// pass, or after F 4 (second value) passes; a run that ends so says it on standard error and in
// the log, with its residual. Report passes write this trap-efficiency budget to the log, and
// the last allowed pass checks the sediment continuity of every cell.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/celltally.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "sediment/sedstencil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Concentrations below this (volume fraction) are stored as zero.
constexpr double CONC_FLOOR = 1.0e-30;
// Keeps the quotients finite where a coefficient or concentration vanishes.
constexpr double TINY = 1.0e-30;
constexpr double RESIDUAL_TINY = 1.0e-20;
// Initial residual sum: no pass has measured one yet.
constexpr double NO_RESIDUAL = 1000.0;
// Every this many passes the budget is reported.
constexpr int REPORT_INTERVAL = 100;
// Water flux through the surface below which it carries nothing, kg/s.
constexpr double SURFACE_FLUX = 1.0e-15;
// Sediment continuity defects reported per cell (m3/s) and over the domain (share of the load).
constexpr double LOCAL_DEFECT = 0.001;
constexpr double GLOBAL_DEFECT = 0.01;

using SizeValues = std::array<double, NSIZES_TABLE>;

// Linear extrapolation of the profile from the centres of levels 3 and 4 to level 2:
// c2 = A c3 + B c4.
struct Extrapolation {
    double A = 0.0;
    double B = 0.0;
};

// Sediment budget of one size over the domain, kg/s.
struct Budget {
    double I1 = 0.0;
    double I2 = 0.0;
    double J1 = 0.0;
    double J2 = 0.0;
    double K2 = 0.0;
    double T = 0.0;
};

// A file conres marks a run whose concentrations were started from it.
bool restarted_from_conres() {
    FILE* file = std::fopen("conres", "r");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

// Largest bed-cell concentration of each size on the four boundary rows.
SizeValues boundary_maxima() {
    SizeValues maxima{};
    for (int n = 1; n <= nsizes; n++) {
        double*** c = conc[n];
        double largest = 0.0;
        for (int i = 2; i <= xnumber; i++) {
            largest = std::max({largest, c[i][1][BED_CELL], c[i][ynumber + 1][BED_CELL]});
        }
        for (int j = 2; j <= ynumber; j++) {
            largest = std::max({largest, c[1][j][BED_CELL], c[xnumber + 1][j][BED_CELL]});
        }
        maxima[n] = largest;
    }
    return maxima;
}

// From the half heights of column (2, 2), shared by every column.
Extrapolation bed_extrapolation() {
    const double h2 = halfdz[2][2][2];
    const double h3 = halfdz[2][2][3];
    const double h4 = halfdz[2][2][4];
    Extrapolation line;
    if (h3 + h4 > 0.0) {
        line.A = (h2 + 2.0 * h3 + h4) / (h3 + h4);
        line.B = -(h2 + h3) / (h3 + h4);
    }
    return line;
}

void floor_concentrations(int n) {
    double*** c = conc[n];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                if (c[i][j][k] < CONC_FLOOR) {
                    c[i][j][k] = 0.0;
                }
            }
        }
    }
}

// What the floor of the second-order form supplies to the water of column (i, j), size n
// (m3/s): at each cell above the bed held at 0, what its neighbours' terms take beyond nothing.
template <bool links> double floor_supply(int n, int i, int j) {
    const CoefficientRows rows = sediment_rows<true>(n, i, j);
    const NeighbourRows cols = sediment_columns<true, links>(conc[n], i, j);
    double supply = 0.0;
    for (int k = BED_CELL + 1; k <= znumber; k++) {
        if (cols.centre[k] == 0.0 && celltype[i][j][k] != 0) {
            supply += std::max(0.0, -sediment_inflow<true>(rows, cols, k));
        }
    }
    return supply;
}

// The pickup from the bed that the floor of the second-order form needs (entrainment of size
// n, m3/s per column); none with the first-order form, whose concentrations stay positive.
void floor_pickup(int n) {
    const bool thirteen = sedSOU == 1 && aee != nullptr && aww != nullptr && ass != nullptr &&
                          ann != nullptr && attsed != nullptr && abbsed != nullptr;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            double pickup = 0.0;
            if (thirteen && celltype[i][j][BED_CELL] != 0) {
                pickup = MBNo > 0 ? floor_supply<true>(n, i, j) : floor_supply<false>(n, i, j);
            }
            entrainment[n][i][j] = pickup;
        }
    }
}

// Says how much the floor of the second-order form took from the bed, per size: kg/s, its
// share of the load and the number of columns.
void report_floor_pickup(const SizeValues& loads) {
    for (int n = 1; n <= nsizes; n++) {
        double pickup = 0.0;
        long columns = 0;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                pickup += entrainment[n][i][j];
                columns += entrainment[n][i][j] > 0.0 ? 1 : 0;
            }
        }
        if (columns == 0) {
            continue;
        }
        const double mass = pickup * WATER_DENSITY * sedgravity;
        boogie_printf("Second-order upwind (F 27 1) held undershoots of size %d at 0 in %ld "
                      "columns: the bed gave %g kg/s for them (%.2e of the load), booked in the "
                      "budget and the bed change\n",
                      n, columns, mass, mass / (loads[n] + RESIDUAL_TINY));
    }
}

// The last cross-section feeds the inflow row: a channel that loops back on itself.
void recirculate(int n) {
    double*** c = conc[n];
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            c[1][j][k] = c[xnumber][j][k];
        }
    }
}

// Solves size n once; false when the concentrations are gone.
bool solve_size(int n) {
    sedsize = n;
    // The inflow of the first cross-section enters through its coefficients and the bed cells
    // are boundary values: the equations above the bed have no source but the sediment that
    // enters through the side of a block joint, which no coefficient brings.
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            std::fill(source[i][j] + 2, source[i][j] + znumber + 1, 0.0);
        }
    }
    blockside_inflow(n);
    if (sedSOU != 1 && sedTDMA == 1) {
        SedimentTDMA();
    } else {
        SedimentGaussSeidel();
    }
    return conc != nullptr;
}

// The bed cells of size n after the solution of the levels above (F 30 options).
void set_bed_cells(int n, const Extrapolation& line, const SizeValues& maxima) {
    double*** c = conc[n];
    const bool links = MBNo > 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 0) {
                continue;
            }
            const double inflow = bedcell_balance(n, i, j, links).inflow;
            const double coefficients = links ? apsed[n][i][j][BED_CELL]
                                              : an[i][j][BED_CELL] + as[i][j][BED_CELL] +
                                                    ae[i][j][BED_CELL] + aw[i][j][BED_CELL] +
                                                    atsed[n][i][j][BED_CELL];
            // A bed cell that nothing reaches carries nothing of its own.
            const double balanced = coefficients > 0.0 ? inflow / coefficients : 0.0;
            c[i][j][BED_CELL] = std::max(balanced, c[i][j][0] * BSedDistrib[n][i][j]);
        }
    }
    const int profile = bedconcflags[2];
    if (profile == 1 || profile == 2) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                double* column = c[i][j];
                double bed = column[BED_CELL];
                if (profile == 2) {
                    const double extrapolated = line.A * column[3] + line.B * column[4];
                    bed = (1.0 - morphrelax) * bed + morphrelax * extrapolated;
                }
                column[BED_CELL] = std::max(bed, column[3]);
            }
        }
    }
    const int bound = bedconcflags[3];
    if (bound >= 1 && bound <= 4) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (celltype[i][j][BED_CELL] == 0) {
                    continue;
                }
                // Concentration at which the bed cell neither gains nor loses.
                const BedBalance cell = bedcell_balance(n, i, j, links && bound == 1);
                const double balance = cell.inflow / (cell.outflow + TINY);
                const double bedconc = c[i][j][0];
                double& bed = c[i][j][BED_CELL];
                switch (bound) {
                case 1:
                    bed = std::min(bed, balance);
                    break;
                case 2:
                    bed = balance;
                    break;
                case 3:
                    bed = balance;
                    BSedDistrib[n][i][j] = balance / (bedconc + TINY);
                    break;
                default:
                    bed = std::max(bed, std::min(bedconc, balance));
                    BSedDistrib[n][i][j] = std::min(bed / (bedconc + TINY), 1.0);
                    break;
                }
            }
        }
    }
    // Only the value 1 computed boundary maxima to cap against.
    if (bedconcflags[4] == 1) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                c[i][j][BED_CELL] = std::min(c[i][j][BED_CELL], maxima[n]);
            }
        }
    }
}

// Upwind sediment flux (m3/s) through a face carrying the water flux F (kg/s) from the cell
// with concentration below to the one above (in index order).
double upwind_flux(double flux, double below, double above) {
    return (flux >= 0.0 ? below : above) * MASS_TO_VOLUME * flux;
}

Budget size_budget(int n) {
    double*** c = conc[n];
    Budget budget;
    if (MBNo == 0) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                const double flux = flow3[i][j][znumber];
                if (flux < -SURFACE_FLUX) {
                    budget.K2 -= c[i][j][znumber + 1] * atsed[n][i][j][znumber];
                } else if (flux > SURFACE_FLUX) {
                    budget.K2 += c[i][j][znumber] * MASS_TO_VOLUME *
                                 (fallvelocity[n] * WATER_DENSITY * planarea[i][j] + flux);
                }
            }
        }
    }
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            budget.I1 += upwind_flux(flow1[1][j][k], c[1][j][k], c[2][j][k]);
            // Water leaving the last cross-section carries its own concentration.
            const double out = flow1[xnumber][j][k];
            budget.I2 +=
                (out <= 0.0 ? c[xnumber + 1][j][k] : c[xnumber][j][k]) * MASS_TO_VOLUME * out;
        }
    }
    for (int i = 2; i <= xnumber; i++) {
        const bool rightjoined = MBNo > 0 && Pj1MB[i][0] != 0;
        const bool leftjoined = MBNo > 0 && Pj2MB[i][0] != 0;
        for (int k = 2; k <= znumber; k++) {
            if (!rightjoined) {
                budget.J1 += upwind_flux(flow2[i][1][k], c[i][1][k], c[i][2][k]);
            }
            if (!leftjoined) {
                const double out = flow2[i][ynumber][k];
                budget.J2 +=
                    (out <= 0.0 ? c[i][ynumber + 1][k] : c[i][ynumber][k]) * MASS_TO_VOLUME * out;
            }
        }
    }
    const bool links = MBNo > 0;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            budget.T += celltype[i][j][BED_CELL] *
                        (bedcell_balance(n, i, j, links).net - entrainment[n][i][j]);
        }
    }
    // What leaves a block through its joint section flows out of that block's budget; what
    // enters through the side of a joint is a negative outflow there.
    budget.I2 -= blockside_inflow_total(n);
    for (int b = 1; b <= MBNo; b++) {
        const int section = MBfirst[b];
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                const double flux = flow1[section][j][k];
                if (flux > 0.0) {
                    budget.I2 += c[section][j][k] * MASS_TO_VOLUME * flux;
                }
            }
        }
    }
    const double tomass = WATER_DENSITY * sedgravity;
    for (double* value : {&budget.I1, &budget.I2, &budget.J1, &budget.J2, &budget.K2, &budget.T}) {
        *value *= tomass;
    }
    return budget;
}

double budget_residual(const Budget& b) {
    const double inflows = std::max(b.I1, 0.0) + std::max(b.J1, 0.0) + std::max(-b.I2, 0.0) +
                           std::max(-b.J2, 0.0) + std::max(-b.K2, 0.0) + std::fabs(b.T) +
                           RESIDUAL_TINY;
    return std::fabs(b.I1 + b.J1 - b.I2 - b.J2 - b.K2 - b.T) / inflows;
}

// Sediment continuity of every cell above the bed: inflow from the neighbours minus the
// outflow through the neighbours' coefficients towards the cell. A converged solution on a
// flow that conserves water leaves no defect.
void continuity_check(int n, const Budget& budget) {
    double*** c = conc[n];
    double*** top = atsed[n];
    double*** bottom = absed[n];
    double defectsum = 0.0;
    CellTally defects; // cells above the local limit, said once with the worst
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 3; k <= znumber; k++) {
                const double cell = c[i][j][k];
                const double in = ae[i][j][k] * c[i - 1][j][k] + aw[i][j][k] * c[i + 1][j][k] +
                                  as[i][j][k] * c[i][j - 1][k] + an[i][j][k] * c[i][j + 1][k] +
                                  bottom[i][j][k] * c[i][j][k - 1] + top[i][j][k] * c[i][j][k + 1];
                const double out = (ae[i + 1][j][k] + aw[i - 1][j][k] + an[i][j - 1][k] +
                                    as[i][j + 1][k] + top[i][j][k - 1] + bottom[i][j][k + 1]) *
                                   cell;
                const double defect = in - out;
                if (std::fabs(defect) > LOCAL_DEFECT) {
                    defects.add(i, j, k, std::fabs(defect));
                }
                defectsum += defect;
            }
        }
    }
    if (defects.count > 0) {
        const int i = defects.i;
        const int j = defects.j;
        const int k = defects.k;
        const double defect = std::fabs(defects.worst);
        boogie_printf(" Error in continuity, i,j,k,l,conc,defect = %d %d %d %d %g %g, the largest "
                      "of %ld %s above %g\n",
                      i, j, k, n, c[i][j][k], defect, defects.count, cells_word(defects.count),
                      LOCAL_DEFECT);
    }
    const double global = defectsum * WATER_DENSITY * sedgravity;
    const double load = std::fabs(budget.K2) + std::fabs(budget.J1) + std::fabs(budget.T) +
                        RESIDUAL_TINY + std::fabs(budget.I1);
    if (std::fabs(global) / load > GLOBAL_DEFECT) {
        boogie_printf("Warning, global continuity defect = %g kg/s\n", global);
    }
}

// Sediment flux of all sizes through each G 21 surface, kg/s.
void flux_surfaces() {
    flux_surface_sums();
    for (int r = 0; r < FluxsurfaceNo; r++) {
        boogie_printf("Flux %d = %lf\n", r + 1, Fluxsurface[r].flux * sedgravity);
    }
}

} // namespace

void flux_surface_sums() {
    for (int r = 0; r < FluxsurfaceNo; r++) {
        Fluxsurface[r].flux = 0.0;
    }
    for (int r = 0; r < FluxsurfaceNo; r++) {
        FluxsurfaceRecord& surface = Fluxsurface[r];
        const int q = surface.position;
        for (int n = 1; n <= nsizes; n++) {
            double*** c = conc[n];
            for (int a = surface.a1; a <= surface.a2; a++) {
                for (int b = surface.b1; b <= surface.b2; b++) {
                    switch (surface.side) {
                    case 1:
                        surface.flux += c[q][a][b] * flow1[q][a][b];
                        break;
                    case -1:
                        surface.flux += c[q][a][b] * flow1[q - 1][a][b];
                        break;
                    case 2:
                        surface.flux += c[a][q][b] * flow2[a][q][b];
                        break;
                    case -2:
                        surface.flux += c[a][q][b] * flow2[a][q - 1][b];
                        break;
                    case 3:
                        surface.flux += c[a][b][q] * flow3[a][b][q];
                        break;
                    case -3:
                        surface.flux += c[a][b][q] * flow3[a][b][q - 1];
                        break;
                    default:
                        break;
                    }
                }
            }
        }
    }
}

void sum_sizes() {
    double*** total = conc[0];
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                double sum = 0.0;
                for (int n = 1; n <= nsizes; n++) {
                    sum += conc[n][i][j][k];
                }
                total[i][j][k] = sum;
            }
        }
    }
}

void suspload() {
    if (debugmode != 'E') {
        set_statustext("In suspended load calculation");
    }
    bool restarted = restarted_from_conres();
    // Without the arrays there is nothing to solve.
    if (conc == nullptr) {
        return;
    }
    SizeValues maxima{};
    if (bedconcflags[4] == 1 && nsizes >= 1) {
        maxima = boundary_maxima();
    }
    Extrapolation line;
    if (bedconcflags[2] == 2) {
        line = bed_extrapolation();
    }
    if (morphiter <= 0) {
        return;
    }
    const int N = nsizes;
    const int lastpass = morphiter - 1;
    double residualsum = NO_RESIDUAL;
    int recirculated = 0;
    SizeValues loads{}; // what leaves the domain per size, kg/s
    for (int pass = 0; pass <= lastpass; pass++) {
        // The concentrations of a restart are kept whole in the first pass.
        const bool keepbedcells = pass == 0 && restarted;
        const double weight = keepbedcells ? 1.0 : 0.5;
        if (pass > 0) {
            restarted = false;
        }
        const bool report = (pass != 0 && pass % REPORT_INTERVAL == 0) || pass == lastpass ||
                            residualsum / N < morphcriterion;
        for (int n = 1; n <= N; n++) {
            if (!solve_size(n)) {
                return;
            }
            floor_concentrations(n);
            if (F174b > 0) {
                if (pass != 0 && pass % F174b == 0) {
                    recirculate(n);
                }
            } else if (F174b < 0) {
                if (pass == lastpass && recirculated < -F174b) {
                    recirculated++;
                    recirculate(n);
                }
            }
            if (bedconcflags[5] > 0) {
                for (int i = 2; i <= xnumber; i++) {
                    for (int j = 2; j <= ynumber; j++) {
                        BSedDistrib[n][i][j] =
                            conc[n][i][j][BED_CELL] / (conc[n][i][j][0] + CONC_FLOOR);
                    }
                }
            }
            if (!keepbedcells) {
                set_bed_cells(n, line, maxima);
            }
            floor_concentrations(n);
            floor_pickup(n);
        }
        require_boogie();
        if (report) {
            boogie_printf("Trap efficiency after %d iter: all values in kg/s\n", pass);
        }
        residualsum = 0.0;
        for (int n = 1; n <= N; n++) {
            const Budget budget = size_budget(n);
            const double residual = budget_residual(budget);
            loads[n] = std::fabs(budget.I2) + std::fabs(budget.J2) + std::fabs(budget.K2);
            if (report) {
                boogie_printf(" l=%d: Trapped: %g, Fluxes (I1,I2,J1,J2,K2): %g, %g, %g, %g, %g"
                              " Resid: %lf\n",
                              n, budget.T, budget.I1, budget.I2, budget.J1, budget.J2, budget.K2,
                              residual);
            }
            residualsum += residual;
            if (pass == lastpass && MBNo == 0) {
                continuity_check(n, budget);
            }
        }
        bedcomposition(bedconcflags[1], weight, residualsum);
        sum_sizes();
        if (report && FluxsurfaceNo > 0) {
            flux_surfaces();
        }
        if (residualsum / N < morphcriterion && report) {
            report_floor_pickup(loads);
            return;
        }
        set_statustext("Iter: %d, resid.: %lf", pass, residualsum / N);
    }
    report_floor_pickup(loads);
    // The bed change that follows takes these concentrations all the same: the user learns
    // how far from a sediment budget that closes they are.
    if (N > 0) {
        notice("Not converged: the suspended load stopped at the pass limit of F 4 after %d "
               "passes, mean residual of the sediment budget %8.2e (F 4 criterion %g); the bed "
               "change uses it",
               morphiter, residualsum / N, morphcriterion);
    }
}
