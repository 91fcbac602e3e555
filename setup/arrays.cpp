// Allocation of the field arrays from the grid sizes and the control parameters.
//
// initial_arrays walks the catalogue of arrays in a fixed order and allocates every array whose
// condition holds and whose pointer is still null; arrays that exist are left as they are, so a
// later call (after a parameter change) only adds what has become necessary. Every array is one
// zero-filled data block with its pointer tables (common/arrays.h). Nothing is freed.
//
// Extents are fixed at allocation: an array cannot grow. A call that finds a larger grid, more
// sediment sizes or a larger count than the arrays were built with ends the process rather than
// let the solvers index past the blocks.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/timeseries.h"

#include <algorithm>
#include <cstddef>

namespace {

// Sizes and counts that the existing arrays were built with; set at the first call after the
// pointers were cleared, and per count when its first dependent array is allocated.
struct AllocatedSizes {
    bool grid = false;
    int x = 0, y = 0, z = 0, n = 0;
    int nwq = -1;         // wqconc, wqconcold
    int timeirows = -1;   // time-series tables
    int mbno = -1;        // mbsidevalues
    int stresscomps = -1; // stresscomp
};
AllocatedSizes built;

// One row of the catalogue: allocates each named array whose pointer is null, when the
// condition holds. False as soon as an allocation fails.
template <class T, int Rank, class... Slots>
bool row(bool condition, const int (&extents)[Rank], Slots&... slots) {
    if (!condition) {
        return true;
    }
    std::size_t sizes[Rank];
    bool valid = true;
    for (int l = 0; l < Rank; l++) {
        valid = valid && extents[l] > 0;
        sizes[l] = extents[l] > 0 ? static_cast<std::size_t>(extents[l]) : 0;
    }
    bool ok = true;
    // In listed order; the first failure stops the row (later arrays stay null).
    ((ok = ok && (slots != nullptr || (valid && allocate_field<T, Rank>(slots, sizes)))), ...);
    return ok;
}

// Count-dependent arrays cannot be rebuilt larger: compare with what they were built with.
bool count_grew(bool exists, int built_with, int now) {
    return exists && now > built_with;
}

void grid_larger_than_allocation() {
    boogie_printf("Error - grid larger than at allocation\n");
    noruk_exit(ExitStatus::grid);
}

// Number of stress components of the extra stress models: the algebraic model keeps at least
// ten, its three-dimensional variant every component it writes (an F 207 read after F 220 may
// have named fewer), the plug-in model at least thirteen, also beside the algebraic model,
// since the plug-in fills them all; all room for every component of nstress.
int stress_components() {
    if (earsmoption >= 10) {
        return std::max(nstress, EARSM3D_COMPONENTS);
    }
    if (stressmodel != 0) {
        return std::max(nstress, PLUGIN_STRESS_COMPONENTS);
    }
    if (earsmoption > 0) {
        return std::max(nstress, 10);
    }
    return 0;
}

void check_sizes_against_allocation() {
    if (!built.grid) {
        built.grid = true;
        built.x = xnumber;
        built.y = ynumber;
        built.z = znumber;
        built.n = nsizes;
        return;
    }
    bool grew = xnumber > built.x || ynumber > built.y || znumber > built.z || nsizes > built.n;
    grew = grew || count_grew(wqconc != nullptr || wqconcold != nullptr, built.nwq, nwq);
    grew = grew || count_grew(timeitime != nullptr, built.timeirows, timeirows);
    grew = grew || count_grew(mbsidevalues != nullptr, built.mbno, MBNo);
    grew = grew || count_grew(stresscomp != nullptr, built.stresscomps, stress_components());
    if (grew) {
        grid_larger_than_allocation();
    }
}

// The catalogue walk. False when memory ran out; the arrays allocated before stay.
bool allocate_catalogue() {
    const int X = xnumber;
    const int Y = ynumber;
    const int Z = znumber;
    const int N = nsizes;
    const int M = std::max({X, Y, Z}) + 3;
    const bool transient = run_is_transient();
    bool secondorder = F118switch > 0 || sedSOU == 1 || F63switch == 1;
    for (int eq = 1; eq <= 6; eq++) {
        secondorder = secondorder || scheme[eq] == 1 || scheme[eq] == 3;
    }
    const bool porous = optionP == 1 || vegoption > 0;
    const int cell[3] = {X + 2, Y + 2, Z + 2};
    const int node[3] = {X + 3, Y + 3, Z + 3};
    const int column[2] = {X + 2, Y + 2};

    // Grid coordinates and the painters' tables. The contour painter works on plan views
    // (X by Y) and on cross-sections (Y by Z), so its marks cover both.
    if (!row<double, 2>(true, {X + 3, Y + 3}, xc, yc) ||
        !row<double, 3>(true, {X + 3, Y + 3, Z + 2}, zc) ||
        !row<double, 3>(true, cell, xc3d, yc3d) ||
        !row<double, 2>(true, column, ellipticP, ellipticQ) ||
        !row<int, 3>(true, {std::max(X, Y) + 2, std::max(Y, Z) + 2, 2}, plotpoints) ||
        !row<double, 3>(porous, {X + 2, Y + 2, 4}, PorosityBed, PorosityLevel) ||
        !row<double, 3>(porous, cell, vegvalue, vegpar1, vegpar2, vegpar3, vegpar4)) {
        return false;
    }

    // Metric.
    if (!row<double, 3>(true, cell, areai, areaj, areak, halfdx, halfdy) ||
        !row<double, 3>(true, {X + 2, Y + 2, Z + 3}, halfdz) ||
        !row<double, 3>(true, {X + 2, Y + 2, 2}, normi, normj) ||
        !row<double, 4>(true, {X + 2, Y + 2, Z + 2, 3}, normk) ||
        !row<double, 2>(true, column, planarea)) {
        return false;
    }

    // Flow variables and their earlier time levels.
    if (!row<double, 3>(true, node, xvel, yvel, zvel, kinen, epsilon, f) ||
        !row<double, 3>(F164switch == 31, node, fcopy) ||
        !row<double, 3>(true, cell, turbvisc, flow1, flow2, flow3) ||
        !row<double, 3>(true, cell, convflow1, convflow2, convflow3) ||
        !row<double, 3>(true, cell, convasked1, convasked2, convasked3, convshare1, convshare2,
                        convshare3) ||
        !row<double, 3>(true, cell, kinenstart, kinenshare) ||
        !row<double, 3>(true, node, epsilonstart) ||
        !row<double, 1>(true, {X + 2}, sectionvelocity, hydraulicradius, frictionslope) ||
        !row<double, 1>(true, {M}, tdmap, tdmaq) ||
        !row<double, 3>(transient, cell, xvelold, yvelold, zvelold) ||
        !row<double, 3>(transient && timescheme != 0, cell, xvelold2, yvelold2, zvelold2) ||
        !row<double, 3>(transient, cell, kinenold, epsilonold) ||
        !row<double, 3>(transient && timescheme > 1, cell, kinenold2, epsilonold2) ||
        !row<double, 3>(transient, cell, facedamp1old, facedamp2old, facedamp3old) ||
        !row<double, 2>(transient, column, pressureold2d, levelrise2d, levelgap2d) ||
        !row<double, 3>(transient && timescheme != 0, cell, facedamp1old2, facedamp2old2,
                        facedamp3old2) ||
        !row<double, 3>(tempswitch == 1, node, temperature)) {
        return false;
    }
    if (nwq > 0 && wqconc == nullptr && wqconcold == nullptr) {
        built.nwq = nwq;
    }
    if (!row<double, 4>(nwq > 0, {nwq, X + 3, Y + 3, Z + 3}, wqconc) ||
        !row<double, 3>(tempswitch == 1 && transient, cell, temperatureold) ||
        !row<double, 4>(nwq > 0 && transient, {nwq, X + 2, Y + 2, Z + 2}, wqconcold)) {
        return false;
    }

    // Sediment, coefficient set and bed.
    if (!row<double, 4>(true, {N + 2, X + 3, Y + 3, Z + 3}, conc) ||
        !row<double, 4>(SedMethod > 0, {N + 2, X + 3, Y + 3, Z + 3}, concold) ||
        !row<double, 3>(true, cell, ae, aw, an, as) ||
        !row<double, 4>(true, {N + 1, X + 2, Y + 2, Z + 2}, atsed, absed, apsed) ||
        !row<double, 4>(sedSOU == 1, {N + 1, X + 2, Y + 2, Z + 2}, attsed, abbsed) ||
        !row<double, 3>(true, {N + 1, X + 2, Y + 2}, BSedDistrib, BedMoveSize, InactiveDistrib,
                        entrainment) ||
        !row<double, 3>(true, {6, X + 2, Y + 2}, bedlevels) ||
        !row<double, 2>(true, column, bedshear, BedMove, bedhalfdz, bedslopefactor, bedformheight,
                        gridlengthi, gridlengthj)) {
        return false;
    }
    // The sediment loops keep per-size tables of SEDIMENT_SIZES_LIMIT sizes: a run with more
    // would compute its bed with sizes that no table holds, so it ends before any computation.
    if (nsizes > SEDIMENT_SIZES_LIMIT) {
        boogie_printf("Error - icrease array - ns for SedimentSample\n");
        boogie_printf("Error - icrease array for gsize, inflow and fallvelo\n");
        boogie_printf("  (G 1 in control: %d sediment sizes, at most %d)\n", nsizes,
                      SEDIMENT_SIZES_LIMIT);
        noruk_exit(ExitStatus::input);
    }
    if (!row<double, 1>(true, {X + 2}, manning) ||
        !row<int, 2>(true, column, bedtype, levelgrid, columnflag, aspectflag)) {
        return false;
    }
    // The plots' work table is sized to the longest grid side, so a long channel needs no
    // larger index here: it costs memory (about 200 MB at 5000 cross-sections), not a limit,
    // and a line headed "Error" before a run that goes on would report a fault that is not.
    if (!row<double, 3>(secondorder, cell, aee, ann, aww, ass, att, abb) ||
        !row<double, 3>(bedloadvectors > 0, {N + 2, X + 3, Y + 3}, bedcoef1, bedcoef2, bedcoef4,
                        bedcoef3) ||
        !row<double, 2>(true, column, vecix, vecjx, veciy, vecjy) ||
        !row<double, 3>(true, cell, veciz, vecjz, veckz, pressure, source) ||
        !row<double, 3>(rhiechowrelax < 0, cell, dcoefr) ||
        !row<double, 3>(simplec_coupling(), cell, dcoefn) ||
        // Allocated whatever F 189 says now: its value may change while a run goes on.
        !row<double, 4>(true, {3, X + 2, Y + 2, Z + 2}, bedzoneraise) ||
        !row<double, 3>(true, cell, dcoef, apinv, eddyvisc, vertvisc, volume, strainterm, wap, at,
                        ab)) {
        return false;
    }
    if (znumber > 998) {
        boogie_printf("Error - increase zdistrib array\n");
        noruk_exit(ExitStatus::grid);
    }

    // Roughness, flags and multi-block maps.
    if (!row<double, 2>(true, column, roughness, d90bed, roughnesswork) ||
        !row<int, 3>(true, cell, wallflagi, wallflagj, wallflagk, bedflag, celltype, wallcell,
                     walltwin) ||
        !row<int, 3>(true, {X + 2, Y + 2, 3}, Pi1MB) ||
        !row<int, 2>(true, {X + 2, 2}, Pj1MB, Pj2MB) ||
        !row<int, 1>(true, {X + 2}, mbsectionflag)) {
        return false;
    }
    if (MBNo > 0 && mbsidevalues == nullptr) {
        built.mbno = MBNo;
    }
    if (!row<double, 4>(MBNo > 0, {MBNo + 1, 7, Y + 2, Z + 2}, mbsidevalues) ||
        !row<double, 2>(true, {M, M}, plotwork)) {
        return false;
    }
    const int stresscomps = stress_components();
    if (stresscomps > 0 && stresscomp == nullptr) {
        built.stresscomps = stresscomps;
    }
    if (!row<double, 4>(stresscomps > 0, {stresscomps, X + 2, Y + 2, Z + 2}, stresscomp)) {
        return false;
    }

    // Time-series tables of timei (transient runs).
    if (transient && built.timeirows < 0) {
        built.timeirows = timeirows;
    }
    const int rows = built.timeirows;
    return row<double, 1>(transient, {rows}, timeitime, timeistep, timeilevel1, timeilevel2) &&
           row<double, 2>(transient, {rows, timeiconc_columns()}, timeiconc) &&
           row<double, 2>(transient, {rows, 3}, timeif52) &&
           row<double, 1>(transient, {rows}, timeiextra1, timeiextra2) &&
           row<double, 2>(transient, {rows, TIMEIFLOW_COLUMNS}, timeiflow) &&
           row<double, 1>(transient, {rows}, timeitemp);
}

bool timeseries_exist() {
    return timeitime != nullptr && timeistep != nullptr && timeilevel1 != nullptr &&
           timeilevel2 != nullptr && timeiconc != nullptr && timeif52 != nullptr &&
           timeiextra1 != nullptr && timeiextra2 != nullptr && timeiflow != nullptr &&
           timeitemp != nullptr;
}

} // namespace

int initial_arrays() {
    require_boogie();
    set_statustext("Initializing arrays");
    set_steptext(" Initial - arrays ");
    boogie_printf(" In initial - arrays \n\n");

    check_sizes_against_allocation();
    const long before = field_bytes();
    if (!allocate_catalogue()) {
        boogie_printf("Allocated %ld byte when out of memory\n", field_bytes() - before);
        return -1;
    }
    boogie_printf("End of initial - arrays\n");

    // Suspended concentrations start from zero at every call; size 0 is the slot that the
    // results writer saves and is left alone.
    for (int n = 1; n <= nsizes; n++) {
        for (int i = 1; i <= xnumber + 1; i++) {
            for (int j = 1; j <= ynumber + 1; j++) {
                for (int k = 0; k <= znumber; k++) {
                    conc[n][i][j][k] = 0.0;
                }
            }
        }
    }
    if (run_is_transient() && timeseries_exist()) {
        const int columns = timeiconc_columns();
        for (int r = 0; r < built.timeirows; r++) {
            for (int c = 0; c < columns; c++) {
                timeiconc[r][c] = 0.0;
            }
        }
    }

    boogie_printf("Have allocated %10.2lf Mbytes\n\n", (field_bytes() - before) * 1e-6);
    set_statustext_done("Initiation of arrays o.k");
    return 0;
}

void clearpointers() {
    clear_fields();
    series_forget_rows();
    built = AllocatedSizes{};
}
