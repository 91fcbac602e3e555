// Bed-cell balance and the bed-composition rules of the quasi-steady bed-change method.
//
// The bed cell (k = 2) of a column is where suspended sediment of size n leaves the water for
// the bed or is picked up from it. With the coefficients of the sediment equation (volume
// fluxes, m3/s) the sediment that its neighbours bring into it is
//
//   I_n = ae c(i-1) + aw c(i+1) + as c(j-1) + an c(j+1) + atsed c(k+1)      (m3/s)
//
// and it loses A_n c(P), A_n the sum of the coefficients with which the four horizontal
// neighbours and the cell above draw from it:
//
//   A_n = aw(i-1) + ae(i+1) + an(j-1) + as(j+1) + absed(k+1).
//
// Their difference D_n = I_n - A_n c(P) is the net volume flux into the bed (positive =
// deposition): each face coefficient appears once as the inflow of one cell and once as the
// outflow of its neighbour, so the balances of all bed cells and the water above add up to
// what crosses the boundaries of the domain (Exner: D_n dt = change of the bed volume times
// the sediment fraction of the bed). Across block joints each face takes the coefficient of
// the cell on its other side; the cell before a joint, whose i+1 face leads out of its block,
// loses what its face flux carries out.
//
// The composition rules recompute the volume fractions B_n of the active layer from the
// balances. Their common idea: the bed cell takes up c0_n B_n, the bed concentration of the
// size times its share of the bed, so a fraction g_n = I_n / (c0_n A_n) is the one at which the
// pickup of the size balances what reaches the bed cell. Rule 1 takes the deposits themselves,
// rule 4 relaxes towards g_n, rule 6 adds the settling flux to the inflow, rules 2, 3 and 5
// iterate g_n with the layer normalised (an erosion of the column, mean D below 0, feeds the
// sizes in proportion to their share).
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

namespace {

// Fractions below this are treated as absent sizes.
constexpr double NO_FRACTION = 1.0e-50;
// Keeps the quotients of the rules finite where a coefficient or concentration vanishes.
constexpr double TINY = 1.0e-20;
// The iterating rules act only once the suspended-load residual is below this share per size.
constexpr double ITERATION_RESIDUAL = 0.2;
constexpr int RULE_PASSES = 1000;
constexpr double RULE_CONVERGED = 1.0e-4;

// Horizontal coefficients of the bed cells of size n: the shared ones at k = 2 or the per-size
// ones of the bed-load directions (bedcoef1..4: towards i-1, i+1, j-1, j+1).
struct BedCoefficients {
    int n;
    bool persize;
    double east(int i, int j) const { return persize ? bedcoef1[n][i][j] : ae[i][j][BED_CELL]; }
    double west(int i, int j) const { return persize ? bedcoef2[n][i][j] : aw[i][j][BED_CELL]; }
    double south(int i, int j) const { return persize ? bedcoef3[n][i][j] : as[i][j][BED_CELL]; }
    double north(int i, int j) const { return persize ? bedcoef4[n][i][j] : an[i][j][BED_CELL]; }
};

using SizeValues = std::array<double, NSIZES_TABLE>;

// Balances of every size of one column.
struct ColumnBalance {
    SizeValues inflow{};
    SizeValues outflow{};
    SizeValues net{};
};

ColumnBalance column_balance(int i, int j) {
    ColumnBalance column;
    const bool links = MBNo > 0;
    for (int n = 1; n <= nsizes; n++) {
        const BedBalance b = bedcell_balance(n, i, j, links);
        column.inflow[n] = b.inflow;
        column.outflow[n] = b.outflow;
        column.net[n] = b.net;
    }
    return column;
}

double limited(double value) {
    return std::clamp(value, 0.0, 1.0);
}

void clear_absent_sizes(int i, int j) {
    for (int n = 1; n <= nsizes; n++) {
        if (BSedDistrib[n][i][j] < NO_FRACTION) {
            BSedDistrib[n][i][j] = 0.0;
        }
    }
}

// Rule 1: a size that deposits takes its deposit as its fraction; a layer whose fractions then
// exceed 1 is normalised.
void deposits_as_fractions(int i, int j) {
    const ColumnBalance column = column_balance(i, j);
    double sum = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        if (column.net[n] > 0.0) {
            BSedDistrib[n][i][j] = column.net[n];
        }
        sum += BSedDistrib[n][i][j];
    }
    if (sum > 1.0) {
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] /= sum;
        }
    }
}

// Rule 4: relaxation towards the fraction whose pickup balances the inflow.
void relaxed_balance_fractions(int i, int j, double weight) {
    const ColumnBalance column = column_balance(i, j);
    for (int n = 1; n <= nsizes; n++) {
        double& fraction = BSedDistrib[n][i][j];
        if (fraction < NO_FRACTION) {
            fraction = 0.0;
        }
        const double balancing =
            limited(column.inflow[n] / (conc[n][i][j][0] * column.outflow[n] + TINY));
        fraction = weight * balancing + (1.0 - weight) * fraction;
    }
}

// Rule 6: the settling flux of the bed cell, c planarea w, joins the inflow.
void settling_fractions(int i, int j) {
    clear_absent_sizes(i, j);
    const ColumnBalance column = column_balance(i, j);
    double sum = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        const double settling = planarea[i][j] * conc[n][i][j][BED_CELL] * fallvelocity[n];
        const double ratio = (settling + column.inflow[n]) / (column.outflow[n] + TINY);
        BSedDistrib[n][i][j] = ratio / (conc[n][i][j][0] + TINY);
        sum += BSedDistrib[n][i][j];
    }
    if (sum > 1.0) {
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] /= sum;
        }
    }
}

// Rules 2, 3 and 5: the fractions iterated towards g_n, halving the step each pass, with the
// layer normalised; the result is relaxed into the stored fractions with the weight.
void iterated_fractions(int rule, int i, int j, double weight, CellTally& unsettled) {
    clear_absent_sizes(i, j);
    const ColumnBalance column = column_balance(i, j);
    SizeValues stored{};
    SizeValues fractions{};
    double meannet = 0.0;
    for (int n = 1; n <= nsizes; n++) {
        stored[n] = BSedDistrib[n][i][j];
        fractions[n] = stored[n];
        meannet += column.net[n];
    }
    meannet /= nsizes;
    // Deposition in the column as a whole damps the rules that carry it in the denominator.
    const double deposition = std::max(meannet, 0.0) + TINY;
    double change = 0.0;
    bool converged = false;
    for (int pass = 0; pass < RULE_PASSES && !converged; pass++) {
        const SizeValues previous = fractions;
        for (int n = 1; n <= nsizes; n++) {
            const double pickup = conc[n][i][j][0] * column.outflow[n];
            // A column that erodes on the whole releases every size in proportion to its share.
            const double released = std::max(-stored[n] * meannet, 0.0);
            double numerator = column.inflow[n];
            double denominator = pickup + deposition;
            if (rule == 3) {
                numerator += released;
                denominator = pickup + TINY;
            } else if (rule == 5) {
                numerator += released;
            }
            const double balancing = limited(numerator / denominator);
            fractions[n] = std::max(0.0, 0.5 * (balancing + previous[n]));
        }
        double sum = 0.0;
        for (int n = 1; n <= nsizes; n++) {
            if (fractions[n] < NO_FRACTION) {
                fractions[n] = 0.0;
            }
            sum += fractions[n];
        }
        if (rule == 5 || sum > 1.0) {
            // A column whose fractions all vanished keeps them at zero.
            if (sum > 0.0) {
                for (int n = 1; n <= nsizes; n++) {
                    fractions[n] /= sum;
                }
            }
        } else if (column.inflow[1] + conc[1][i][j][0] < TINY) {
            // Nothing of the coarsest size reaches or leaves the bed: it fills the layer.
            fractions[1] += 1.0 - sum;
        }
        // The fractions move by the sum of the magnitudes of their changes: once they are
        // normalised the signed changes cancel, and their sum would end the iteration after
        // the first pass whatever the fractions still do.
        change = 0.0;
        for (int n = 1; n <= nsizes; n++) {
            change += std::fabs(fractions[n] - previous[n]);
        }
        converged = change / nsizes < RULE_CONVERGED;
    }
    if (!converged) {
        unsettled.add(i, j, 0, change);
    }
    for (int n = 1; n <= nsizes; n++) {
        BSedDistrib[n][i][j] = (1.0 - weight) * stored[n] + weight * fractions[n];
    }
}

} // namespace

BedBalance bedcell_balance(int n, int i, int j, bool links, bool persize) {
    double*** c = conc[n];
    const BedCoefficients a{n, persize};
    const double above = atsed[n][i][j][BED_CELL] * c[i][j][BED_CELL + 1];
    const double down = absed[n][i][j][BED_CELL + 1];
    BedBalance balance{};
    if (!links) {
        balance.inflow =
            a.north(i, j) * c[i][j + 1][BED_CELL] + a.south(i, j) * c[i][j - 1][BED_CELL] +
            a.west(i, j) * c[i + 1][j][BED_CELL] + a.east(i, j) * c[i - 1][j][BED_CELL] + above;
        balance.outflow =
            a.north(i, j - 1) + a.south(i, j + 1) + a.west(i - 1, j) + a.east(i + 1, j) + down;
    } else {
        const NeighbourRows cols = sediment_columns<false, true>(c, i, j);
        balance.inflow = a.north(i, j) * cols.jp1[BED_CELL] + a.south(i, j) * cols.jm1[BED_CELL] +
                         a.west(i, j) * c[i + 1][j][BED_CELL] + a.east(i, j) * cols.im1[BED_CELL] +
                         above;
        double fromwest = a.east(i + 1, j);
        if (Pi1MB[i + 1][j][0] != 0) {
            // The next cross-section starts a block elsewhere: nothing returns across this
            // face, what the face flux carries out leaves the cell.
            fromwest = std::max(MASS_TO_VOLUME * flow1[i][j][BED_CELL], 0.0);
        }
        double fromeast = a.west(i - 1, j);
        const int* seam = Pi1MB[i][j];
        if (seam[0] != 0) {
            // The side cell of the other block meets this cell through its own j face.
            fromeast = seam[1] == 2 ? a.south(seam[0], 2) : a.north(seam[0], seam[1]);
        }
        double fromsouth = a.north(i, j - 1);
        if (j == 2 && Pj1MB[i][0] != 0) {
            fromsouth = a.east(Pj1MB[i][0], Pj1MB[i][1]);
        }
        double fromnorth = a.south(i, j + 1);
        if (j == ynumber && Pj2MB[i][0] != 0) {
            fromnorth = a.east(Pj2MB[i][0], Pj2MB[i][1]);
        }
        balance.outflow = fromsouth + fromnorth + fromeast + fromwest + down;
        // The last cross-section of a block takes in what enters through the side of its
        // joint, which no coefficient of the bed cell holds.
        balance.inflow += blockside_inflow_at(n, i, j, BED_CELL);
    }
    balance.net = balance.inflow - balance.outflow * c[i][j][BED_CELL];
    return balance;
}

void bedcomposition(int rule, double weight, double residualsum) {
    // One size makes the whole layer: there is nothing to distribute.
    if (nsizes < 2) {
        return;
    }
    const bool iterating = residualsum < ITERATION_RESIDUAL * nsizes;
    // Columns whose fractions did not settle, said once after the pass with the largest change.
    CellTally unsettled;
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            switch (rule) {
            case 1:
                deposits_as_fractions(i, j);
                break;
            case 4:
                relaxed_balance_fractions(i, j, weight);
                break;
            case 6:
                if (iterating) {
                    settling_fractions(i, j);
                }
                break;
            case 2:
            case 3:
            case 5:
                if (iterating) {
                    iterated_fractions(rule, i, j, weight, unsettled);
                }
                break;
            default:
                return;
            }
        }
    }
    if (unsettled.count > 0) {
        boogie_printf("Non-convergence for bed composition, %d %d %e, the largest change of %ld "
                      "%s\n",
                      unsettled.i, unsettled.j, unsettled.worst, unsettled.count,
                      unsettled.count == 1 ? "column" : "columns");
    }
}

void require_bed_sediment() {
    if (activelayer > 0.0) {
        return;
    }
    // A bed without sediment cannot take a deposit: every bed change would be infinite.
    if (!boogie_printf("Input error for F 26 in control: the sediment fraction of the bed must be "
                       "above 0 (%lg)\n",
                       activelayer)) {
        boogie_open_failure();
    }
    set_statustext("Input error for F 26 in control");
    noruk_exit(ExitStatus::input);
}
