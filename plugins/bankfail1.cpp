// bankfail1: bank failure after the bed update (F 198 > 0).
//
// Stand-in physics of this project, not a published bank-stability model: a bed steeper than
// its angle of repose collapses to that angle without gaining or losing volume, as dry sand
// slumps after the toe of a bank has been scoured.
//
// The bed is held at the grid points. Grid point p stands for the bed column of plan area
//     A_p = 1/4 sum |planarea| of the fluid cell columns around it (bed cell type 1)
// so that sum over points of A_p dz_p is the bed volume change sum(planarea x mean corner
// change) of the cell columns, m3. Between neighbouring points a and b of a grid line, L (m)
// apart in plan, the bed is over-steep when the excess
//     e = |z_b - z_a| - S L,   S = tan(angle of repose) (F 56 second value)
// is positive. Then the higher point goes down by e A_low / (A_high + A_low) and the lower one
// up by e A_high / (A_high + A_low): A_high dz_high + A_low dz_low = 0 and the pair ends
// exactly at the angle. Pairs are visited in sweeps, along i and then along j (Gauss-Seidel:
// each pair sees the levels the pairs before it left); since every exchange moves material
// downhill it lowers the potential energy sum A z^2 / 2 of the bed, so the sweeps settle, and
// they repeat until no pair is steeper than the angle by more than SLIDE_TOLERANCE, at most
// MAX_SWEEPS times.
//
// A point takes no part when no fluid column lies around it, or when its grid column has no
// levels to lay (G 23 top level 1 or less, or level 1 already at the top level). In one call a
// point rises no higher than leaves its grid column KEPT_HEIGHT of the height it had below the
// top level (a low top level of G 23 beside a high bank): its pair then keeps part of its
// excess, the volume still balanced, so that no grid column is squeezed flat or turned over.
// Afterwards the grid levels 1..t-1 of every moved point are stretched between the unchanged top
// level t (G 23 level of the point with G 23 records, else znumber) and level 1, which moves with
// the bed, as the built-in slide lays them.
//
// Only the grid (xc, yc, zc), planarea, celltype and the top levels are used; the switches, the
// grid-point distances (zero until a transient loop has run: the library measures its own),
// the flow, the sediment fields and the bed-change arrays select nothing and are not changed.
#include "common/pluginapi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int MAX_SWEEPS = 1000;
constexpr double SLIDE_TOLERANCE = 1e-9; // m: a smaller excess over the angle is at rest
constexpr double NO_AREA = 1e-10;        // m2: a point without fluid columns around it
constexpr double FLAT_COLUMN = 1e-10;    // m: a grid column without height to stretch
constexpr double KEPT_HEIGHT = 0.1;      // share of its height a rising grid column keeps

// The grid of one call: sizes, the arrays used, and per point its area, its top level and the
// bed change so far.
struct BankGrid {
    int xnumber;
    int ynumber;
    int znumber;
    int*** celltype;
    double** xc;
    double** yc;
    double*** zc;
    double** planarea;
    std::vector<double> area;  // A_p, m2; 0 for a point that takes no part
    std::vector<int> top;      // top level t of the grid column
    std::vector<double> room;  // largest rise of the call, m
    std::vector<double> moved; // bed change of the call, m

    int index(int p, int q) const { return p * (ynumber + 1) + q; }
};

// Plan area A_p of the fluid cell columns (inside the grid) around grid point (p, q), m2.
double point_area(const BankGrid& grid, int p, int q) {
    double area = 0.0;
    for (int i = p; i <= p + 1; i++) {
        for (int j = q; j <= q + 1; j++) {
            if (i >= 2 && i <= grid.xnumber && j >= 2 && j <= grid.ynumber &&
                grid.celltype[i][j][2] == 1) {
                // A mirrored cell has a negative plan area; its size counts all the same.
                area += 0.25 * std::fabs(grid.planarea[i][j]);
            }
        }
    }
    return area;
}

// Height a point may still rise in this call, m.
double rise_room(const BankGrid& grid, int p, int q) {
    return std::max(grid.room[grid.index(p, q)] - grid.moved[grid.index(p, q)], 0.0);
}

// Brings the pair a = (pa, qa), b = (pb, qb) back to the angle of repose. True when bed moved.
bool slide_pair(BankGrid& grid, int pa, int qa, int pb, int qb, double slope) {
    const double areaa = grid.area[grid.index(pa, qa)];
    const double areab = grid.area[grid.index(pb, qb)];
    if (!(areaa > NO_AREA && areab > NO_AREA)) {
        return false;
    }
    double& za = grid.zc[pa][qa][0];
    double& zb = grid.zc[pb][qb][0];
    const double length =
        std::hypot(grid.xc[pb][qb] - grid.xc[pa][qa], grid.yc[pb][qb] - grid.yc[pa][qa]);
    const double excess = std::fabs(zb - za) - slope * length;
    if (!(excess > SLIDE_TOLERANCE)) {
        return false;
    }
    const bool bhigher = zb > za;
    const double areahigh = bhigher ? areab : areaa;
    const double arealow = bhigher ? areaa : areab;
    double fall = excess * arealow / (areahigh + arealow);
    double rise = excess - fall;
    // The lower point's grid column limits the deposit; the fall follows to keep the volume.
    const double room = bhigher ? rise_room(grid, pa, qa) : rise_room(grid, pb, qb);
    if (rise > room) {
        rise = room;
        fall = rise * arealow / areahigh;
    }
    if (!(rise > 0.0)) {
        return false;
    }
    const double changea = bhigher ? rise : -fall;
    const double changeb = bhigher ? -fall : rise;
    za += changea;
    zb += changeb;
    grid.moved[grid.index(pa, qa)] += changea;
    grid.moved[grid.index(pb, qb)] += changeb;
    return true;
}

// Stretches levels 1..t-1 of grid point (p, q) so that level 1 moves by the bed change and the
// top level t stays, each level keeping its relative place between them.
void lay_column(const BankGrid& grid, int p, int q) {
    const double change = grid.moved[grid.index(p, q)];
    if (change == 0.0) {
        return;
    }
    double* z = grid.zc[p][q];
    const int t = grid.top[grid.index(p, q)];
    const double stretch = change / (z[t] - z[1]);
    for (int k = 1; k <= t - 1; k++) {
        z[k] += (z[t] - z[k]) * stretch;
    }
}

} // namespace

extern "C" void computeSlide1(int slideoption2, int slideoption, int CellvalueNo, int xnumber,
                              int ynumber, int znumber, int nsizes, double slidefactor,
                              double ActiveThickness, double sedgravity, int*** celltype,
                              int** toplevel, double** xc, double** yc, double*** zc,
                              double** planarea, double** griddisti, double** griddistj,
                              double* zdistribution, double**** normk, double*** xvel,
                              double*** yvel, double*** zvel, double**** conc, double*** kinen,
                              double*** BSedDistrib, double* fallvelocity, double** BedMove,
                              double*** SizeBedMove) {
    if (xnumber < 1 || ynumber < 1 || znumber < 2) {
        return;
    }
    const std::size_t points = static_cast<std::size_t>(xnumber + 1) * (ynumber + 1);
    BankGrid grid{xnumber,
                  ynumber,
                  znumber,
                  celltype,
                  xc,
                  yc,
                  zc,
                  planarea,
                  std::vector<double>(points, 0.0),
                  std::vector<int>(points, 0),
                  std::vector<double>(points, 0.0),
                  std::vector<double>(points, 0.0)};
    for (int p = 1; p <= xnumber; p++) {
        for (int q = 1; q <= ynumber; q++) {
            const int t = CellvalueNo != 0 ? toplevel[p][q] : znumber;
            grid.top[grid.index(p, q)] = t;
            // A grid column without levels to lay cannot follow its bed: it stays out.
            if (t < 2 || t > znumber || !(zc[p][q][t] - zc[p][q][1] > FLAT_COLUMN)) {
                continue;
            }
            grid.area[grid.index(p, q)] = point_area(grid, p, q);
            grid.room[grid.index(p, q)] = (1.0 - KEPT_HEIGHT) * (zc[p][q][t] - zc[p][q][1]);
        }
    }
    // A negative slope admits none: the bed levels out.
    const double slope = std::max(slidefactor, 0.0);
    for (int sweep = 1; sweep <= MAX_SWEEPS; sweep++) {
        bool slid = false;
        for (int i = 2; i <= xnumber; i++) {
            for (int j = 1; j <= ynumber; j++) {
                slid = slide_pair(grid, i - 1, j, i, j, slope) || slid;
            }
        }
        for (int i = 1; i <= xnumber; i++) {
            for (int j = 2; j <= ynumber; j++) {
                slid = slide_pair(grid, i, j - 1, i, j, slope) || slid;
            }
        }
        if (!slid) {
            break;
        }
    }
    for (int p = 1; p <= xnumber; p++) {
        for (int q = 1; q <= ynumber; q++) {
            lay_column(grid, p, q);
        }
    }
}
