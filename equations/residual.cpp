// Residual of the current equation: how far the field f still is from its discretised
// equation, summed over the interior cells and normalised by the equation's scale.
//
//   r(P) = | sum_nb a_nb f_nb + source - wap f_P |        (units of the equation's source)
//   residual[equation] = sum_P r(P) / NormResidual[equation]
//
// For the pressure correction the continuity defect itself is the measure, r = |source|
// (the mass imbalance of the cell, kg/s), fixed cells included. Every other equation leaves
// out the fixed cells (wap >= 1e15), whose huge coefficients would swamp the sum. The 7-point
// sum takes the six first neighbours, the 13-point sum of the second-order schemes the six
// second neighbours as well; on a multi-block grid the sides of the blocks take their
// neighbours through the link maps. Cells whose r is out of proportion to the rest (above
// reslimit times the normalisation per grid node) are reported to the log once a call: their
// count and the worst of them with its values.
//
// A centre coefficient that is infinite or not a number gives a not-a-number r (in every
// equation, the pressure correction included), which is reported and makes the whole residual
// not a number: the flow computation sees divergence.
//
// Serial and parallel loops differ only in the order of the additions.
#include "common/arrays.h"
#include "common/celltally.h"
#include "common/chunks.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "equations/equations.h"
#include "equations/stencil.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <omp.h>

namespace {

// The report line: the equation-4 form carries no velocities; the serial and parallel loops of
// the 7-point stencil on a single block prefix the outer iteration.
enum class ReportForm { pressure, value, iteration };

// One report a call: how many cells lie above the threshold, and the worst of them with the
// values that make its residual (the threads have summed by then, nothing changes the fields).
void report_cells(ReportForm form, const CellTally& tally, double threshold) {
    const int i = tally.i;
    const int j = tally.j;
    const int k = tally.k;
    char head[160];
    std::snprintf(head, sizeof head,
                  "Large residual for f(%d,%d,%d,%d) : %le, largest of %ld %s above %le\n", i, j, k,
                  equation, tally.worst, tally.count, cells_word(tally.count), threshold);
    const double fvalue = f[i][j][k];
    const double sourcevalue = source[i][j][k];
    const double centre = wap[i][j][k];
    switch (form) {
    case ReportForm::pressure:
        boogie_printf("%sf = %e, source = %e, wap = %e\n", head, fvalue, sourcevalue, centre);
        return;
    case ReportForm::value:
        boogie_printf("%sf = %e, source = %e, wap = %e\n"
                      "flow3 = %e, flow2 = %e, flow1 = %e\n"
                      "xvel = %e, yvel = %e, zvel = %e\n",
                      head, fvalue, sourcevalue, centre, flow3[i][j][k], flow2[i][j][k],
                      flow1[i][j][k], xvel[i][j][k], yvel[i][j][k], zvel[i][j][k]);
        return;
    case ReportForm::iteration:
        boogie_printf("Iter: %d, %sf = %e, source = %e, wap = %e\n"
                      "flow3 = %e, flow2 = %e, flow1 = %e\n"
                      "xvel = %e, yvel = %e, zvel = %e\n",
                      static_cast<int>(IterCount.load()), head, fvalue, sourcevalue, centre,
                      flow3[i][j][k], flow2[i][j][k], flow1[i][j][k], xvel[i][j][k], yvel[i][j][k],
                      zvel[i][j][k]);
        return;
    }
}

// The coefficient rows of the column at offset base (CoefficientSet::column). In the 7-point
// form the null second-neighbour rows stay null: offsetting a null pointer is undefined.
template <bool thirteen>
inline CoefficientRows column_rows(const CoefficientSet& set, std::size_t base) {
    CoefficientRows c;
    c.ae = set.ae + base;
    c.aw = set.aw + base;
    c.as = set.as + base;
    c.an = set.an + base;
    c.ab = set.ab + base;
    c.at = set.at + base;
    if constexpr (thirteen) {
        c.aee = set.aee + base;
        c.aww = set.aww + base;
        c.ass = set.ass + base;
        c.ann = set.ann + base;
        c.abb = set.abb + base;
        c.att = set.att + base;
    } else {
        c.aee = c.aww = c.ass = c.ann = c.abb = c.att = nullptr;
    }
    c.wap = set.wap + base;
    c.source = set.source + base;
    return c;
}

// r of the cell k of a column (not a number when its centre coefficient is not finite).
template <bool thirteen>
inline double cell_residual(const CoefficientRows& c, const NeighbourRows& rows, int k) {
    const double* fc = rows.centre;
    double sum = c.ae[k] * rows.im1[k] + c.aw[k] * rows.ip1[k] + c.as[k] * rows.jm1[k] +
                 c.an[k] * rows.jp1[k] + c.ab[k] * fc[k - 1] + c.at[k] * fc[k + 1];
    if constexpr (thirteen) {
        sum += c.aee[k] * rows.im2[k] + c.aww[k] * rows.ip2[k] + c.ass[k] * rows.jm2[k] +
               c.ann[k] * rows.jp2[k] + c.abb[k] * fc[k - 2] + c.att[k] * fc[k + 2];
    }
    const double centre = c.wap[k];
    const double r = std::fabs(sum + c.source[k] - centre * fc[k]);
    return centre - centre == 0.0 ? r : std::numeric_limits<double>::quiet_NaN();
}

// Above the threshold, or not a number.
inline long above(double r, double threshold) {
    return static_cast<long>(!(r <= threshold));
}

// Sum of r over the column (i, j), fixed cells left out; reports its cells above the threshold
// (or not a number). The first loop has no branch so that it vectorises; the rare column with
// a report is walked again in order to write it.
template <bool thirteen, bool links>
double column_residual(const CoefficientSet& set, int i, int j, double threshold,
                       CellTally& tally) {
    const NeighbourRows rows = neighbour_rows<thirteen, links>(f, i, j);
    const CoefficientRows c = column_rows<thirteen>(set, set.column(i, j));
    const int top = znumber;
    double sum = 0.0;
    long flagged = 0;
#pragma omp simd reduction(+ : sum) reduction(| : flagged)
    for (int k = 2; k <= top; k++) {
        const double r = cell_residual<thirteen>(c, rows, k);
        const long counted = static_cast<long>(!fixed_cell(c.wap[k]));
        sum += counted != 0 ? r : 0.0;
        flagged |= counted & above(r, threshold);
    }
    if (flagged != 0) {
        for (int k = 2; k <= znumber; k++) {
            const double r = cell_residual<thirteen>(c, rows, k);
            if (!fixed_cell(c.wap[k]) && above(r, threshold) != 0) {
                tally.add(i, j, k, r);
            }
        }
    }
    return sum;
}

// r of the cell k of a pressure-correction column: its mass imbalance, not a number when its
// centre coefficient is not finite (the correction of that cell is then meaningless too).
inline double cell_imbalance(const double* columnsource, const double* columnwap, int k) {
    const double centre = columnwap[k];
    const double r = std::fabs(columnsource[k]);
    return centre - centre == 0.0 ? r : std::numeric_limits<double>::quiet_NaN();
}

// The pressure correction: the mass imbalance of every cell, fixed or not.
double column_imbalance(const CoefficientSet& set, int i, int j, double threshold,
                        CellTally& tally) {
    const double* columnsource = set.source + set.column(i, j);
    const double* columnwap = set.wap + set.column(i, j);
    const int top = znumber;
    double sum = 0.0;
    long flagged = 0;
#pragma omp simd reduction(+ : sum) reduction(| : flagged)
    for (int k = 2; k <= top; k++) {
        const double r = cell_imbalance(columnsource, columnwap, k);
        sum += r;
        flagged |= above(r, threshold);
    }
    if (flagged != 0) {
        for (int k = 2; k <= znumber; k++) {
            const double r = cell_imbalance(columnsource, columnwap, k);
            if (above(r, threshold) != 0) {
                tally.add(i, j, k, r);
            }
        }
    }
    return sum;
}

// Sum over the cross-sections istart..iend: the i-range kernel of the serial loop and of each
// thread of the parallel one.
template <bool thirteen, bool links>
double residual_range(const CoefficientSet& set, int istart, int iend, double threshold,
                      ReportForm form, CellTally& tally) {
    double sum = 0.0;
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            if constexpr (thirteen) {
                sum += column_residual<true, links>(set, i, j, threshold, tally);
            } else if (form == ReportForm::pressure) {
                sum += column_imbalance(set, i, j, threshold, tally);
            } else {
                sum += column_residual<false, links>(set, i, j, threshold, tally);
            }
        }
    }
    return sum;
}

// The whole sum: serially on a multi-block grid or without chunks, else by a team that splits
// the cross-sections by the static schedule, each thread summing its block into a private
// double and counting its cells above the threshold in a private tally, merged at the end.
// The cells above the threshold are reported once.
template <bool thirteen, bool links> double residual_sum(double threshold, ReportForm form) {
    const CoefficientSet set = coefficient_set(thirteen);
    CellTally tally;
    double sum = 0.0;
    if (links || NumChunks <= 0) {
        sum = residual_range<thirteen, links>(set, 2, xnumber, threshold, form, tally);
    } else {
#pragma omp parallel num_threads(NumChunks) reduction(+ : sum)
        {
            int istart = 0;
            int iend = -1;
            static_range(omp_get_thread_num(), omp_get_num_threads(), 2, xnumber, istart, iend);
            CellTally mine;
            sum += residual_range<thirteen, links>(set, istart, iend, threshold, form, mine);
#pragma omp critical(residual_tally)
            tally.merge(mine);
        }
    }
    if (tally.count > 0) {
        report_cells(form, tally, threshold);
    }
    return sum;
}

} // namespace

void Residual() {
    require_boogie();
    const double norm = NormResidual[equation];
    // Reports flag cells whose residual exceeds reslimit times the normalisation per grid node
    // (the product of the three grid sizes, not the count of interior cells).
    const double threshold = reslimit * norm /
                             (static_cast<double>(xnumber) * static_cast<double>(ynumber) *
                              static_cast<double>(znumber));
    // A grid with block links, and a negative thread count, take the serial loop with links
    // (on a single block every link entry is zero and it sums like the plain loop).
    const bool links = MBNo > 0 || NumChunks < 0;
    double sum = 0.0;
    if (equation == EQ_PCORR) {
        sum = residual_sum<false, false>(threshold, ReportForm::pressure);
    } else if (thirteenpoint(equation)) {
        sum = links ? residual_sum<true, true>(threshold, ReportForm::value)
                    : residual_sum<true, false>(threshold, ReportForm::value);
    } else {
        sum = links ? residual_sum<false, true>(threshold, ReportForm::value)
                    : residual_sum<false, false>(threshold, ReportForm::iteration);
    }
    if (norm < 1.0e-10) {
        boogie_printf("Error residual not set\n");
        noruk_exit(ExitStatus::internal);
    }
    residual[equation] = sum / norm;
}
