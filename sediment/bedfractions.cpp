// Bed-layer composition after the concentrations of a time step. Each bed column carries an
// active layer (thickness B0, volume fractions Bn of the sizes, coarsest first), whose
// composition the bed-concentration formulas see, and an inactive layer below it (I0, In).
// The sediment volume flux F_n (m3/s) of size n from the bed cell into the bed becomes a
// bed-level change per size
//
//   dZ_n = F_n / activelayer * timestep / planarea          (m, positive = deposition)
//
// (activelayer, F 26: the volume fraction of sediment in a bed layer, so that a sediment volume
// divided by it is a bed volume with its pores). The column change BedMove is the sum of the
// dZ_n; the volume of size n per unit area in the active layer after the step is
// midA_n = B0 Bn + dZ_n, held at a small floor so that a size eroded beyond what the layer
// holds does not turn negative.
//
// Flux of size n into the bed, by routine and options (c = conc[n] at the bed cell k = 2):
//  - bed-cell balance: what the neighbour coefficients bring into the bed cell (c of the
//    neighbours, of the cell above, and the release of the stored sediment concOld V) minus
//    what they take out of it (the neighbours' own coefficients towards the cell, the cell
//    above's coefficient towards it, and the storage V = bed-cell volume / time step). Each
//    horizontal coefficient appears once as an inflow of one cell and once as an outflow of
//    its neighbour, so the exchange between bed cells sums to zero over the bed;
//  - the same with the per-size bed-cell coefficients of the bed-load directions (F 78), the
//    source of the bed cell standing for the stored sediment;
//  - the same across block joints, each joined face taking the coefficient of the cell on its
//    other side (the cell before a joint, which has no neighbour across its i+1 face, loses
//    what its face flux carries out);
//  - deposition minus pickup: settling flux c planarea w_s minus the picked-up flux;
//  - pickup only.
//
// Layer schemes:
//  transfer (F 303 = 0): an eroded thickness is refilled from the inactive layer, a deposit
//    pushes a slice of the active layer down into the inactive one, so that the active layer
//    keeps its thickness once the inactive layer exists; without an inactive layer the active
//    layer grows until it reaches ActiveThickness, and the surplus starts the inactive layer;
//  simple (F 303 > 0): erosion takes the missing thickness from the inactive layer, a deposit
//    fills the active layer up to ActiveThickness and mixes the rest into the inactive layer.
// Every branch conserves the volume of every size (active + inactive = before + dZ_n) while no
// floor acts and the fractions of each layer sum to 1. A column whose net change is at most
// 1e-9 m keeps its layers and gets BedMove = 0.
//
// Reports go to the log; a negative active thickness (erosion through both layers) ends the run
// with code -44.
#include "sediment/sediment.h"

#include "common/arrays.h"
#include "common/celltally.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Net bed change below which a column is left as it is, m.
constexpr double NO_CHANGE = 1.0e-9;
// Layer thickness and fractions below this count as none.
constexpr double NO_LAYER = 1.0e-15;
// SumG outside this band while the bed moves more than SUMG_MOVE is reported.
constexpr double SUMG_LOW = 0.99;
constexpr double SUMG_HIGH = 1.01;
constexpr double SUMG_MOVE = 1.0e-8;

enum class Flux { balance, balance_per_size, balance_links, deposition_pickup, pickup, none };
enum class Scheme { transfer, simple };

// What distinguishes the three routines.
struct Routine {
    Flux flux;
    Scheme scheme;
    double floor;          // lower bound of midA, m
    double erosionlimit;   // newthick below this is reported as erosion below the fixed bed
    const char* erosion;   // the two lines of that report
    const char* sumgmove;  // the line after the SumG warning
    const char* negative;  // the fatal line
    const char* fractions; // the third line of the fraction report
};

constexpr const char* EROSION_LF = "Warning, erosion %lf below fixed bed at i,j=%d %d\n"
                                   "Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n";
constexpr const char* EROSION_LG = "Warning, erosion %lg meters below fixed bed at i,j=%d %d\n"
                                   "Bedmove = %lg, bedmove = %lg, InactiveThickness = %lg\n";
constexpr const char* BEDMOVE_LF = "Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n";
constexpr const char* BEDMOVE_LG = "Bedmove = %lg, bedmove = %lg, InactiveThickness = %lg\n";
constexpr const char* NEGATIVE = "Error, negative active bed layer thickness (%lg) at i,j=%d %d\n";
constexpr const char* NEGATIVE_METERS =
    "Error, negative active bed layer thickness (%lg meters) at i,j=%d %d\n";
constexpr const char* FRACTIONS_THICK2 = "bedmove = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n";
constexpr const char* FRACTIONS_BOTTOM =
    "bedmove = %lg, movebottomlayer=%lg, SumG=%lg, midA[%d]=%lg\n";

// Appends one report to the log; a log that cannot be opened ends the run.
template <class... Values> void report(const char* format, Values... values) {
    if (!boogie_printf(format, values...)) {
        boogie_open_failure();
    }
}

// Reports of one kind (erosion below the fixed bed, fractions that do not sum to 1, a fraction
// out of 0..1) from the columns of one update: the worst column's report in full and how many
// columns had one, written once after the update, so that a river grid does not fill the log
// with a report per column and step.
struct ColumnReports {
    CellTally tally;
    std::string worst; // the report of the worst column so far

    // True when this report is the worst so far (its further lines are then appended).
    template <class... Values>
    bool add(int i, int j, double measure, const char* format, Values... values) {
        const CellTally before = tally;
        tally.add(i, j, 0, measure);
        if (tally.i == before.i && tally.j == before.j && tally.worst == before.worst &&
            before.count > 0) {
            return false;
        }
        worst.clear();
        append(format, values...);
        return true;
    }
    template <class... Values> void append(const char* format, Values... values) {
        char text[512];
        std::snprintf(text, sizeof text, format, values...);
        worst += text;
    }
    void write(const char* what) const {
        if (tally.count == 0) {
            return;
        }
        report("%s", worst.c_str());
        if (tally.count > 1) {
            report("(%s: %ld in this update; the worst shown)\n", what, tally.count);
        }
    }
};

struct UpdateReports {
    ColumnReports erosion;
    ColumnReports sumg;
    ColumnReports fractions;
};

// Volume flux (m3/s) of size n from the bed cell of column (i, j) into the bed; storage is the
// bed-cell volume per time step. The stored sediment of the time level before, concOld V (or
// the source of the bed cell with the per-size coefficients), joins the inflow and the storage
// the outflow coefficients.
double bed_balance(Flux flux, int n, int i, int j, double storage) {
    const bool persize = flux == Flux::balance_per_size;
    const BedBalance balance = bedcell_balance(n, i, j, flux == Flux::balance_links, persize);
    const double stored = persize
                              ? source[i][j][BED_CELL]
                              : (concold != nullptr ? concold[n][i][j][BED_CELL] : 0.0) * storage;
    return balance.inflow + stored - (balance.outflow + storage) * conc[n][i][j][BED_CELL];
}

double size_flux(Flux flux, int n, int i, int j, double storage) {
    switch (flux) {
    case Flux::balance:
    case Flux::balance_per_size:
    case Flux::balance_links:
        return bed_balance(flux, n, i, j, storage);
    case Flux::deposition_pickup:
        return conc[n][i][j][BED_CELL] * planarea[i][j] * fallvelocity[n] - entrainment[n][i][j];
    case Flux::pickup:
        return -entrainment[n][i][j];
    case Flux::none:
        break;
    }
    return 0.0;
}

// One column's layers during the update: index 0 thickness, 1..nsizes fractions.
struct Layers {
    std::array<double, NSIZES_TABLE> active;
    std::array<double, NSIZES_TABLE> inactive;
    std::array<double, NSIZES_TABLE> midA;
    std::array<double, NSIZES_TABLE> dZsize;
    double total = 0.0;    // sum of midA
    double dZ = 0.0;       // net change of the column, m
    double newthick = 0.0; // the thickness tested for erosion below the fixed bed
    double SumG = 1.0;     // sum of the fractions that the branch formed
};

// Erosion of a column (net change below zero). Each size leaves the active layer by its own
// change dZ_n; where that is more than the active layer holds of the size, the rest comes from
// the inactive layer below (the bed supply of the transport passes lets a step take up to all
// that both layers hold, as the active layer is refilled within the step). The active layer is
// then refilled from the inactive one up to `target` with the inactive composition, as far as
// it reaches. No size is held at a floor, so each keeps its volume whatever the step; SumG is
// the sum of the fractions formed. Erosion beyond all that both layers hold of a size cuts
// below the fixed bed: the active thickness is short by it (negative, which ends the run),
// or held at zero where `clip` says so. Returns the thickness moved up from the inactive
// layer.
double erode(Layers& L, double target, bool clip) {
    double& B0 = L.active[0];
    double& I0 = L.inactive[0];
    std::array<double, NSIZES_TABLE> rest{};
    std::array<double, NSIZES_TABLE> below{};
    double resttotal = 0.0;
    double belowthickness = I0;
    double unsupplied = 0.0; // eroded beyond the layers, m
    for (int n = 1; n <= nsizes; n++) {
        rest[n] = B0 * L.active[n] + L.dZsize[n];
        below[n] = I0 * L.inactive[n];
        if (rest[n] < 0.0) {
            const double taken = std::min(-rest[n], std::max(below[n], 0.0));
            below[n] -= taken;
            belowthickness -= taken;
            unsupplied += -rest[n] - taken;
            rest[n] = 0.0;
        }
        resttotal += rest[n];
    }
    belowthickness = std::max(belowthickness, 0.0);
    const double refill = std::clamp(target - resttotal, 0.0, belowthickness);
    double inactivesum = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        if (belowthickness > NO_LAYER) {
            L.inactive[n] = below[n] / belowthickness;
            inactivesum += L.inactive[n];
        }
    }
    const double thickness = resttotal + refill;
    I0 = belowthickness - refill;
    double sum = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        L.active[n] = thickness > 0.0 ? (rest[n] + refill * L.inactive[n]) / thickness : 0.0;
        sum += L.active[n];
    }
    B0 = clip ? thickness : thickness - unsupplied;
    L.SumG = thickness > 0.0 && inactivesum > 0.0 ? sum : 1.0;
    return refill;
}

// A size eroded beyond what the active layer holds of it (a step longer than the active layer
// lasts, while other sizes may deposit) takes the rest from the inactive layer below: the
// schemes then see an active layer that holds every size it gives, and each size keeps its
// volume, active + inactive = before + dZ_n.
// Returns the thickness taken so (m).
double take_overeroded_sizes(Layers& L, double floor) {
    double& I0 = L.inactive[0];
    std::array<double, NSIZES_TABLE> below{};
    double taken = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        below[n] = I0 * L.inactive[n];
    }
    for (int n = 1; n <= nsizes; n++) {
        const double left = L.active[0] * L.active[n] + L.dZsize[n];
        if (left >= 0.0 || !(below[n] > 0.0)) {
            continue;
        }
        const double take = std::min(-left, below[n]);
        below[n] -= take;
        I0 -= take;
        L.dZsize[n] += take;
        taken += take;
    }
    if (!(taken > 0.0)) {
        return 0.0;
    }
    I0 = std::max(I0, 0.0);
    L.total = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        if (I0 > NO_LAYER) {
            L.inactive[n] = below[n] / I0;
        }
        L.midA[n] = std::max(L.active[0] * L.active[n] + L.dZsize[n], floor);
        L.total += L.midA[n];
    }
    return taken;
}

void transfer_scheme(Layers& L, double& moved, double& bedmove) {
    double& B0 = L.active[0];
    double& I0 = L.inactive[0];
    const double AT = ActiveThickness;
    L.dZ = L.total - B0;
    L.newthick = L.total;
    const double dZ = L.dZ;
    L.SumG = 1.0;
    if (dZ < -NO_CHANGE) {
        // The eroded thickness is refilled from the inactive layer while it lasts; without
        // one the active layer shrinks, down to nothing.
        moved = erode(L, B0, true);
    } else if (dZ > NO_CHANGE) {
        if (I0 > NO_LAYER) {
            // Strongest relative loss of a size (sizes may be eroded while the bed rises).
            double loss = 0.0;
            for (int n = 1; n <= nsizes; n++) {
                loss = std::min(loss, L.dZsize[n] / (L.active[n] + 1.0e-20));
            }
            // A slice dZ of the old active layer goes down and the deposit takes its place.
            // The slice and the strongest loss must fit in the active layer itself, else its
            // fractions would turn negative; B0 is the active layer's own thickness (which
            // differs from ActiveThickness after a restart or a change of F 106), so that the
            // exchange keeps the volume of every size.
            if (dZ - loss <= B0) {
                // The volumes (m) of the sizes left in the active layer, (B0 - dZ) Bn + dZ_n,
                // fill its thickness B0 when the fractions before sum to 1; dividing them by
                // their own sum keeps the fractions a partition to the last digit (one size
                // stays exactly 1, as the bed concentration f c_b of a uniform bed takes it),
                // where B0 plus a guard shrank every size by 1e-15 / B0 per deposit. The sum
                // over B0 is what the fractions before summed to, which SumG reports.
                double volume = 0.0;
                for (int n = 1; n <= nsizes; n++) {
                    L.inactive[n] = (L.active[n] * dZ + L.inactive[n] * I0) / (I0 + dZ);
                    L.active[n] = (B0 - dZ) * L.active[n] + L.dZsize[n];
                    volume += L.active[n];
                }
                for (int n = 1; n <= nsizes; n++) {
                    L.active[n] /= volume;
                }
                L.SumG = volume / B0;
            } else {
                // Too much for a slice: the active layer takes the mixture of old and new, a
                // thickness dZ of that mixture goes down.
                double sum = 0.0;
                for (int n = 1; n <= nsizes; n++) {
                    L.active[n] = L.midA[n] / L.total;
                    L.inactive[n] = (L.active[n] * dZ + L.inactive[n] * I0) / (I0 + dZ);
                    sum += L.inactive[n];
                }
                L.SumG = sum;
            }
            I0 += dZ;
        } else {
            for (int n = 1; n <= nsizes; n++) {
                L.active[n] = L.midA[n] / L.total;
            }
            if (L.newthick < AT) {
                B0 += dZ;
            } else {
                // The active layer is full: the surplus starts the inactive layer, with the
                // composition of the active one.
                for (int n = 1; n <= nsizes; n++) {
                    L.inactive[n] = L.active[n];
                }
                I0 = L.newthick - AT;
                B0 = AT;
            }
        }
    } else {
        bedmove = 0.0;
    }
}

void simple_scheme(Layers& L, double& moved, double& bedmove) {
    double& B0 = L.active[0];
    double& I0 = L.inactive[0];
    const double AT = ActiveThickness;
    double dZ = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        dZ += L.dZsize[n];
    }
    L.dZ = dZ;
    // The bed left above the fixed bed: negative where the step erodes beyond both layers.
    L.newthick = B0 + I0 + dZ;
    L.SumG = 1.0;
    if (dZ < -NO_CHANGE) {
        // Refilled from the inactive layer up to the thickness before the step.
        moved = erode(L, B0, false);
    } else if (dZ > NO_CHANGE) {
        const double excess = std::max(L.total - AT, 0.0);
        B0 = std::min(L.total, AT);
        for (int n = 1; n <= nsizes; n++) {
            L.active[n] = L.midA[n] / L.total;
        }
        // Without an inactive layer before or after the step there is no inactive composition
        // to mix (its fractions would all turn 0 and be reported as not summing to 1).
        if (I0 + excess > NO_LAYER) {
            double sum = 0.0;
            for (int n = 1; n <= nsizes; n++) {
                L.inactive[n] =
                    (L.active[n] * excess + L.inactive[n] * I0) / (I0 + excess + 1.0e-20);
                sum += L.inactive[n];
            }
            L.SumG = sum;
        }
        I0 += excess;
        moved = excess;
    } else {
        bedmove = 0.0;
    }
}

// The checks of one column after its update, in the order erosion, SumG, negative thickness,
// fraction range.
void check_column(const Routine& r, const Layers& L, double moved, int i, int j,
                  UpdateReports& reports) {
    const double B0 = L.active[0];
    const double I0 = L.inactive[0];
    const double bedmove = BedMove[i][j];
    if (L.newthick < r.erosionlimit) {
        reports.erosion.add(i, j, -L.newthick, r.erosion, L.newthick, i, j, bedmove, L.dZ, I0);
    }
    if ((L.SumG < SUMG_LOW || L.SumG > SUMG_HIGH) && std::fabs(bedmove) > SUMG_MOVE) {
        if (reports.sumg.add(i, j, std::fabs(L.SumG - 1.0), "Warning, SumG = %lf at i,j=%d %d\n",
                             L.SumG, i, j)) {
            reports.sumg.append(r.sumgmove, bedmove, L.dZ, I0);
        }
    }
    if (B0 < 0.0) {
        reports.erosion.write("Columns eroded below the fixed bed");
        report(r.negative, B0, i, j);
        noruk_exit(ExitStatus::negative_layer);
    }
    for (int n = 1; n <= nsizes; n++) {
        const double fraction = L.active[n];
        if (fraction > 1.0 || fraction < 0.0) {
            if (reports.fractions.add(i, j, std::max(fraction - 1.0, -fraction),
                                      "TSC error, fractions: Iter=%d, l=%d, i=%d, j=%d\n"
                                      "BSedDistrib[%d,%d,%d] = %lf %lf %lf %lf\n",
                                      static_cast<int>(IterCount.load()), n, i, j, n, i, j,
                                      fraction, B0, L.inactive[n], I0)) {
                reports.fractions.append(r.fractions, L.dZ, moved, L.SumG, n, L.midA[n]);
            }
        }
    }
}

void update_bed_layers(const Routine& r) {
    require_bed_sediment();
    const double invL = 1.0 / activelayer;
    if (F68mode != 2) {
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                if (celltype[i][j][BED_CELL] != 0) {
                    BedMove[i][j] = 0.0;
                }
            }
        }
    }
    // Thickness moved between the layers by the last column that moved any (reports only).
    double moved = 0.0;
    Layers L;
    UpdateReports reports;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if (celltype[i][j][BED_CELL] == 0) {
                continue;
            }
            const double area = planarea[i][j];
            const double storage = 2.0 * halfdz[i][j][BED_CELL] * area / timestep; // m3/s
            for (int n = 0; n <= nsizes; n++) {
                L.active[n] = BSedDistrib[n][i][j];
                L.inactive[n] = InactiveDistrib[n][i][j];
            }
            L.total = 0.0;
            for (int n = 1; n <= nsizes; n++) {
                // F 39 times the exchange of the step: the bed's own time runs F 39 times
                // faster than the water's (the balance books 1 / F 39 of the layer change).
                const double flux = size_flux(r.flux, n, i, j, storage);
                const double dZn = F39factor * flux * invL / area * timestep;
                BedMove[i][j] += dZn;
                BedMoveSize[n][i][j] = dZn;
                L.dZsize[n] = dZn;
                L.midA[n] = std::max(L.active[0] * L.active[n] + dZn, r.floor);
                L.total += L.midA[n];
            }
            const double taken = take_overeroded_sizes(L, r.floor);
            if (r.scheme == Scheme::transfer) {
                transfer_scheme(L, moved, BedMove[i][j]);
            } else {
                simple_scheme(L, moved, BedMove[i][j]);
            }
            L.dZ -= taken; // the reports give the net change of the column

            // Traces of a size are no size at all: they would only feed round-off.
            for (int n = 1; n <= nsizes; n++) {
                if (std::fabs(L.active[n]) < NO_LAYER) {
                    L.active[n] = 0.0;
                }
                if (std::fabs(L.inactive[n]) < NO_LAYER) {
                    L.inactive[n] = 0.0;
                }
            }
            check_column(r, L, moved, i, j, reports);
            for (int n = 0; n <= nsizes; n++) {
                BSedDistrib[n][i][j] = L.active[n];
                InactiveDistrib[n][i][j] = L.inactive[n];
            }
        }
    }
    reports.erosion.write("Columns eroded below the fixed bed");
    reports.sumg.write("Columns with SumG outside 0.99..1.01");
    reports.fractions.write("Fractions outside 0..1");
}

} // namespace

void bedfractions_mtsc() {
    Flux flux = Flux::balance;
    if (MBNo > 0) {
        flux = Flux::balance_links;
    } else if (bedloadvectors > 0 && bedcoef1 != nullptr) {
        flux = Flux::balance_per_size;
    }
    update_bed_layers(Routine{flux, Scheme::transfer, 0.0, 0.0, EROSION_LF, BEDMOVE_LG, NEGATIVE,
                              FRACTIONS_THICK2});
}

void bedfractions_m2tsc() {
    update_bed_layers(Routine{Flux::deposition_pickup, Scheme::transfer, 1.0e-15, 0.0, EROSION_LF,
                              BEDMOVE_LF, NEGATIVE, FRACTIONS_THICK2});
}

void bedfractions_tsc() {
    Flux flux = Flux::none;
    if (F303option == 2) {
        flux = Flux::pickup;
    } else if (SedMethod == 1) {
        flux = Flux::balance;
    } else if (SedMethod == 2) {
        flux = Flux::deposition_pickup;
    }
    update_bed_layers(Routine{flux, Scheme::simple, 1.0e-30, -1.0e-10, EROSION_LG, BEDMOVE_LG,
                              NEGATIVE_METERS, FRACTIONS_BOTTOM});
}
