// Field arrays: global pointer tables over one contiguous zero-filled data block, the last index
// fastest. An array of rank r is made of exactly r allocations: the data block and r - 1
// pointer tables, so that a[i][j][k] is plain indexing and a sweep along k touches consecutive
// doubles. Two arrays of equal extents and element type hold an element at the same offset from
// the start of their blocks (the point solvers address the coefficient set through that offset).
// The plug-in libraries receive these tables as they are.
//
// A null pointer means that the array is not allocated. initial_arrays (setup) allocates every
// array whose condition holds; nothing is freed while the process runs. Extents below use
// X, Y, Z, N for xnumber, ynumber, znumber, nsizes and M = max(X, Y, Z) + 3. Interior cells run
// 2..X, 2..Y, 2..Z; index 1 and X+1 (Y+1, Z+1) are the ghost cells, k = 2 is the bed cell.
#pragma once

#include <cstddef>
#include <vector>

// ---- Grid ----
extern double** xc;        // [X+3][Y+3] plan coordinate x of grid line (i, j), m
extern double** yc;        // [X+3][Y+3] plan coordinate y of grid line (i, j), m
extern double*** zc;       // [X+3][Y+3][Z+2] level of grid point k (1 bed, Z surface); [0] = bed, m
extern double*** xc3d;     // [X+2][Y+2][Z+2] x of every grid point when lines are not vertical, m
extern double*** yc3d;     // [X+2][Y+2][Z+2] y of every grid point, m
extern double** ellipticP; // [X+2][Y+2] control functions of the elliptic grid generator
extern double** ellipticQ; // [X+2][Y+2]
extern double*** bedlevels;  // [6][X+2][Y+2] per column: [0] initial bed, [3] fixed bed, m
extern double** gridlengthi; // [X+2][Y+2] plan length from point (i-1, j) to (i, j), m
extern double** gridlengthj; // [X+2][Y+2] plan length from point (i, j-1) to (i, j), m
extern int** levelgrid;      // [X+2][Y+2] vertical level of each column (G 23)

// ---- Metric ----
extern double*** areai;   // [X+2][Y+2][Z+2] face areas of the i, j and k faces, m2
extern double*** areaj;   // [X+2][Y+2][Z+2]
extern double*** areak;   // [X+2][Y+2][Z+2]
extern double*** halfdx;  // [X+2][Y+2][Z+2] half cell lengths along i and j, m
extern double*** halfdy;  // [X+2][Y+2][Z+2]
extern double*** halfdz;  // [X+2][Y+2][Z+3] half cell heights, m
extern double*** normi;   // [X+2][Y+2][2] horizontal unit normal of the i faces
extern double*** normj;   // [X+2][Y+2][2] horizontal unit normal of the j faces
extern double**** normk;  // [X+2][Y+2][Z+2][3] unit normal (x, y, z) of the k faces
extern double** planarea; // [X+2][Y+2] plan area of each column, m2
extern double*** volume;  // [X+2][Y+2][Z+2] cell volume, m3
extern double** vecix;    // [X+2][Y+2] x and y components of the cell vectors along i and j, m
extern double** vecjx;    // [X+2][Y+2]
extern double** veciy;    // [X+2][Y+2]
extern double** vecjy;    // [X+2][Y+2]
extern double*** veciz;   // [X+2][Y+2][Z+2] z components of the cell vectors along i and j, m
extern double*** vecjz;   // [X+2][Y+2][Z+2]
extern double*** veckz;   // [X+2][Y+2][Z+2] cell height, m

// ---- Flow ----
extern double*** xvel;     // [X+3][Y+3][Z+3] velocity components, m/s
extern double*** yvel;     // [X+3][Y+3][Z+3]
extern double*** zvel;     // [X+3][Y+3][Z+3]
extern double*** kinen;    // [X+3][Y+3][Z+3] turbulent kinetic energy k, m2/s2
extern double*** epsilon;  // [X+3][Y+3][Z+3] its dissipation (or omega), m2/s3
extern double*** pressure; // [X+2][Y+2][Z+2] pressure, N/m2
extern double*** fcopy;    // [X+3][Y+3][Z+3] snapshot of f for solver mode 31 (F 164 = 31)
extern double*** turbvisc; // [X+2][Y+2][Z+2] eddy viscosity of the turbulence model, m2/s
extern double*** flow1;    // [X+2][Y+2][Z+2] mass flux through the face i to i+1, kg/s
extern double*** flow2;    // [X+2][Y+2][Z+2] mass flux through the face j to j+1, kg/s
extern double*** flow3;    // [X+2][Y+2][Z+2] mass flux through the face k to k+1, kg/s
// The fluxes that convect momentum in the coefficients of the velocities (kg/s, as flow1..3):
// a steady iteration's face fluxes relaxed over the iterations (flow3d/momentum.cpp).
extern double*** convflow1; // [X+2][Y+2][Z+2]
extern double*** convflow2; // [X+2][Y+2][Z+2]
extern double*** convflow3; // [X+2][Y+2][Z+2]
// Each face's last move of the convecting flux towards its face flux: the move asked for (face
// flux less convecting flux, kg/s) and the share of it taken (0 where no move was taken since
// the fluxes were last laid equal).
extern double*** convasked1; // [X+2][Y+2][Z+2]
extern double*** convasked2; // [X+2][Y+2][Z+2]
extern double*** convasked3; // [X+2][Y+2][Z+2]
extern double*** convshare1; // [X+2][Y+2][Z+2]
extern double*** convshare2; // [X+2][Y+2][Z+2]
extern double*** convshare3; // [X+2][Y+2][Z+2]
// The k-epsilon pair within one iteration (flow3d/turbulence_equations.cpp): k before its
// equation (m2/s2), the share of the cell's own sources in the centre coefficient of k's
// equation (first the sources' coefficient itself, kg/s), and epsilon before it is carried along
// with k's step (m2/s3, with the ghost layers that epsilon's residual reads as neighbours).
extern double*** kinenstart;    // [X+2][Y+2][Z+2]
extern double*** kinenshare;    // [X+2][Y+2][Z+2]
extern double*** epsilonstart;  // [X+3][Y+3][Z+3]
extern double* sectionvelocity; // [X+2] mean velocity of each cross-section, m/s
extern double* hydraulicradius; // [X+2] hydraulic radius of each cross-section, m
extern double* frictionslope;   // [X+2] friction slope of each cross-section
extern double*** xvelold;       // [X+2][Y+2][Z+2] velocities one time level back (transient)
extern double*** yvelold;       // [X+2][Y+2][Z+2]
extern double*** zvelold;       // [X+2][Y+2][Z+2]
extern double*** xvelold2;      // [X+2][Y+2][Z+2] two time levels back (transient, F 208 != 0)
extern double*** yvelold2;      // [X+2][Y+2][Z+2]
extern double*** zvelold2;      // [X+2][Y+2][Z+2]
extern double*** kinenold;      // [X+2][Y+2][Z+2] k and epsilon one level back (transient)
extern double*** epsilonold;    // [X+2][Y+2][Z+2]
extern double*** kinenold2;     // [X+2][Y+2][Z+2] two levels back (transient, F 208 > 1)
extern double*** epsilonold2;   // [X+2][Y+2][Z+2]
// Damping velocities of the face fluxes (the face velocity minus the mean of its two cells'
// velocities, m/s) through the faces i to i+1, j to j+1, k to k+1, one time level back
// (transient) and two levels back (transient, F 208 != 0): the face fluxes of a time step
// carry them on as the cell velocities carry their own earlier levels.
// Depth-averaged flow whose water level moves in time (F 36 1 or 2, transient): the
// water-level pressure of every column at the start of the time step, N/m2, and the rise of
// its water level that the corrected face fluxes of the step have stored so far, m.
// Three-dimensional flow whose level moves by continuity (F 36 1, transient): the level of the
// water each column holds less the grid's level of the column (the mean of its four points), m.
extern double** pressureold2d;   // [X+2][Y+2]
extern double** levelrise2d;     // [X+2][Y+2]
extern double** levelgap2d;      // [X+2][Y+2]
extern double*** facedamp1old;   // [X+2][Y+2][Z+2]
extern double*** facedamp2old;   // [X+2][Y+2][Z+2]
extern double*** facedamp3old;   // [X+2][Y+2][Z+2]
extern double*** facedamp1old2;  // [X+2][Y+2][Z+2]
extern double*** facedamp2old2;  // [X+2][Y+2][Z+2]
extern double*** facedamp3old2;  // [X+2][Y+2][Z+2]
extern double*** temperature;    // [X+3][Y+3][Z+3] water temperature (F 49 = 1), deg C
extern double*** temperatureold; // [X+2][Y+2][Z+2] one time level back (F 49 = 1, transient)
extern double**** wqconc;        // [nwq][X+3][Y+3][Z+3] water-quality components (F 50 > 0)
extern double**** wqconcold;     // [nwq][X+2][Y+2][Z+2] one time level back (transient)
extern double*** eddyvisc;       // [X+2][Y+2][Z+2] effective diffusivity of the solved equation
extern double*** vertvisc;       // [X+2][Y+2][Z+2] diffusivity of the k faces
extern double*** strainterm;     // [X+2][Y+2][Z+2] strain-rate term of the turbulence sources
extern double**** stresscomp;    // [C][X+2][Y+2][Z+2] extra stress components (F 207, F 220)

// ---- Coefficient set (f, the field being solved, is declared in common/equation.h) ----
extern double*** ae;     // [X+2][Y+2][Z+2] neighbour coefficients i-1, i+1, j+1, j-1, k+1, k-1
extern double*** aw;     // [X+2][Y+2][Z+2]
extern double*** an;     // [X+2][Y+2][Z+2]
extern double*** as;     // [X+2][Y+2][Z+2]
extern double*** at;     // [X+2][Y+2][Z+2]
extern double*** ab;     // [X+2][Y+2][Z+2]
extern double*** wap;    // [X+2][Y+2][Z+2] centre coefficient (>= 1e15: fixed cell)
extern double*** source; // [X+2][Y+2][Z+2] source term
extern double*** aee;    // [X+2][Y+2][Z+2] second neighbours i-2, j+2, i+2, j-2, k+2, k-2;
extern double*** ann;    // allocated only for second-order schemes: a null aee tells the
extern double*** aww;    // coefficient and solver routines that they do not exist
extern double*** ass;
extern double*** att;
extern double*** abb;
extern double*** apinv;  // [X+2][Y+2][Z+2] 1 / wap of the interior cells
extern double*** dcoef;  // [X+2][Y+2][Z+2] velocity-correction coefficient of the face fluxes
extern double*** dcoefr; // [X+2][Y+2][Z+2] its alternative for F 21 < 0
extern double*** dcoefn; // [X+2][Y+2][Z+2] its alternative for K 9 not 'Y'
// [3][X+2][Y+2][Z+2] the centre-coefficient raise of F 189 8 in the roughness layer, per
// velocity component (0 u, 1 v, 2 w), carried from one iteration to the next; 0 where none.
extern double**** bedzoneraise;

extern double* tdmap; // [M] work vectors of the line solver
extern double* tdmaq; // [M]
// Zeroes what the iterations of a flow carry from one to the next in the coefficient set: the
// velocity-correction coefficients of the face fluxes (dcoef, dcoefr, dcoefn), which the
// Rhie-Chow faces read before the first momentum step of a run, and the raise of F 189 8
// (bedzoneraise). They belong to the flow field they were made on; a field laid anew (an
// initial flow, a result read) starts without them, as in a fresh process. Kept, a second run
// in the window started from the first one's coefficients and gave another flow than the same
// run alone.
void clear_carried_coefficients();

// ---- Sediment, bed and vegetation ----
extern double**** conc;           // [N+2][X+3][Y+3][Z+3] concentration per size, volume fraction
extern double**** concold;        // [N+2][X+3][Y+3][Z+3] one time level back (F 37 > 0)
extern double**** atsed;          // [N+1][X+2][Y+2][Z+2] per-size coefficients k+1, k-1, centre
extern double**** absed;          // [N+1][X+2][Y+2][Z+2]
extern double**** apsed;          // [N+1][X+2][Y+2][Z+2]
extern double**** attsed;         // [N+1][X+2][Y+2][Z+2] per-size coefficients k+2, k-2 (F 27)
extern double**** abbsed;         // [N+1][X+2][Y+2][Z+2]
extern double*** BSedDistrib;     // [N+1][X+2][Y+2] active layer: [0] thickness (m), [n] fraction
extern double*** BedMoveSize;     // [N+1][X+2][Y+2] bed-level change per size in the time step, m
extern double*** InactiveDistrib; // [N+1][X+2][Y+2] inactive layer, as BSedDistrib
extern double*** entrainment;     // [N+1][X+2][Y+2] entrainment flux per size of each bed cell,
                                  // less what the second-order cap lays back on the bed
extern double** bedshear;         // [X+2][Y+2] bed shear stress, N/m2
extern double** BedMove;          // [X+2][Y+2] bed-level change, m
extern double** bedhalfdz;        // [X+2][Y+2] half height of the bed cell, m
extern double** bedslopefactor;   // [X+2][Y+2] bed-slope reduction factor
extern double** bedformheight;    // [X+2][Y+2] bed-form height, m
extern double* manning;           // [X+2] Manning-Strickler number per cross-section, m^(1/3)/s
extern int** bedtype;             // [X+2][Y+2] bed-composition set of each column (B)
// [N+2][X+3][Y+3] horizontal coefficients of the bed-cell concentration per size (F 78 > 0),
// neighbour by neighbour as in the coefficient set: i-1, i+1, j-1, j+1.
extern double*** bedcoef1;      // neighbour i-1 (as ae)
extern double*** bedcoef2;      // neighbour i+1 (as aw)
extern double*** bedcoef3;      // neighbour j-1 (as as)
extern double*** bedcoef4;      // neighbour j+1 (as an)
extern double** roughness;      // [X+2][Y+2] bed roughness ks, m
extern double** d90bed;         // [X+2][Y+2] d90 of the active layer, m
extern double** roughnesswork;  // [X+2][Y+2] work array of the roughness smoothing
extern double*** PorosityBed;   // [X+2][Y+2][4] porosity of up to four layers per column
extern double*** PorosityLevel; // [X+2][Y+2][4] their levels, m (F 7 P or F 115 > 0)
extern double*** vegvalue;      // [X+2][Y+2][Z+2] per-cell vegetation value and parameters
extern double*** vegpar1;       // (F 7 P or F 115 > 0)
extern double*** vegpar2;
extern double*** vegpar3;
extern double*** vegpar4;

// ---- Flags ----
extern int** columnflag; // [X+2][Y+2] 0 for a column that takes no part in the flow
extern int** aspectflag; // [X+2][Y+2] shallow columns of the power-law scheme
extern int*** wallflagi; // [X+2][Y+2][Z+2] +1 wall on the low-index face, -1 on the high
extern int*** wallflagj; // [X+2][Y+2][Z+2]
extern int*** wallflagk; // [X+2][Y+2][Z+2]
extern int*** wallcell;  // [X+2][Y+2][Z+2] 1 where any wall flag of the cell is set
// [X+2][Y+2][Z+2] walls on both faces of one direction: bit WALLTWIN_I, _J or _K set where the
// face opposite the one that wallflagi, j or k names is a wall as well (a cell between a bank and
// a blocked box beside it). The flag of such a cell names one of its two walls, whichever the
// order of laying them left; the coupling, the face fluxes and the wall laws take both.
extern int*** walltwin;
inline constexpr int WALLTWIN_I = 1;
inline constexpr int WALLTWIN_J = 2;
inline constexpr int WALLTWIN_K = 4;
extern int*** bedflag;          // [X+2][Y+2][Z+2] bed cells
extern int*** celltype;         // [X+2][Y+2][Z+2] 1 = active cell
extern int*** Pi1MB;            // [X+2][Y+2][3] multi-block index map
extern int** Pj1MB;             // [X+2][2] block links of the side j = 2
extern int** Pj2MB;             // [X+2][2] block links of the side j = Y
extern int* mbsectionflag;      // [X+2] 1 at the first cross-section of every block joint
extern double**** mbsidevalues; // [MBNo+1][7][Y+2][Z+2] values per block side (MBNo > 0)

// ---- Wall friction of the velocity equations ----
// The u, v and w equations of one momentum step put the same friction rho u* A / u+ (kg/s) on
// every wall face: it comes from k, the metric and the roughness, which none of them changes
// (the part of the velocity normal to the wall, which does change, is applied apart from it).
// The u equation keeps the friction of every face of the default wall law; v and w read it.
enum class WallFrictionUse {
    make,  // every call makes its own: the default, and every call outside a momentum step
    keep,  // make them and keep them (the u equation of a momentum step)
    reuse, // take the kept ones (its v and w equations); make them where none were kept
};
struct WallFrictions {
    WallFrictionUse use = WallFrictionUse::make;
    bool kept = false;            // set by the keeping call, cleared when the step begins
    std::vector<int> count;       // [X+2] faces of cross-section i
    std::vector<int> start;       // [X+2] first face of cross-section i; [X+1] = faces in all
    std::vector<double> friction; // kg/s, the faces in the order of each_wall_face
};
extern WallFrictions wallfrictions;

// ---- Plot work tables ----
extern int*** plotpoints; // [max(X,Y)+2][max(Y,Z)+2][2] marks of the contour painter
extern double** plotwork; // [M][M] work table of the plots

// ---- Time series of timei (transient runs; rows 0..timeirows-1) ----
inline constexpr int TIMEIFLOW_COLUMNS = 20; // [0] inflow, then one per inflow/outflow surface
inline constexpr int TIMEICONC_MIN_COLUMNS = 20;
extern double* timeitime;   // [rows] time of the row, s
extern double* timeistep;   // [rows] time step of the period that starts at the row, s
extern double* timeilevel1; // [rows] water levels; negative = not given, m
extern double* timeilevel2; // [rows]
extern double** timeiconc;  // [rows][max(N+1, 20)] inflow concentrations (sizes or components)
extern double** timeif52;   // [rows][3]
extern double* timeiextra1; // [rows]
extern double* timeiextra2; // [rows]
extern double** timeiflow;  // [rows][20] discharges, m3/s: [0], [1] of I and J rows; [n] of
                            // surface n from D rows
extern double* timeitemp;   // [rows] inflow temperature, deg C

// Columns of timeiconc for the current number of sediment sizes.
int timeiconc_columns();

// Monitoring sets of timei: cells whose values the writers of timeo report.
inline constexpr int MONITOR_SETS = 50;
inline constexpr int MONITOR_POINTS = 3000;
struct MonitorSet {
    double tstart; // s
    double tend;   // s; 1e20 for an open-ended set
    int npoints;
    char letter[MONITOR_POINTS]; // variable of each point
    int ipos[MONITOR_POINTS];
    int jpos[MONITOR_POINTS];
    int kpos[MONITOR_POINTS];
    int index[MONITOR_POINTS]; // size (c) or component (q, Q, L) index, else 0
};
extern MonitorSet monitorsets[MONITOR_SETS];

// ---- Plan positions of the file interpol (results writer, F 48 = 1..4 and 19) ----
// Read once, at the first call of the writer that finds none, and kept for the project.
inline constexpr int INTERPOL_SIZE = 1000; // entries 1..INTERPOL_SIZE-1; entry 0 stays empty
extern int ninterpol;                      // positions read
extern double interpolx[INTERPOL_SIZE];    // plan position, m
extern double interpoly[INTERPOL_SIZE];
extern double interpoltime[INTERPOL_SIZE]; // time tag, s; -1.0 for an untagged position

// ---- Allocation primitive ----

// Type of the global pointer of an array of the given rank: double*** for rank 3.
template <class T, int Rank> struct FieldPointer {
    using type = typename FieldPointer<T, Rank - 1>::type*;
};
template <class T> struct FieldPointer<T, 0> { using type = T; };
template <class T, int Rank> using field_t = typename FieldPointer<T, Rank>::type;

// Test hook: when not negative, the allocation with this number (from 0, counted since the
// arrays were last let go by clear_fields, as at a project's start; every data block and
// pointer table of a field array is one) fails, as when the memory cannot be had.
extern long allocation_fail_at;

namespace field_detail {
// One zero-filled allocation of count elements of the given size, counted in the byte total.
// nullptr when the memory cannot be had (or allocation_fail_at names this allocation).
void* allocate_zeroed(std::size_t count, std::size_t size);
// Records the address of a global pointer and its extents so that clear_fields can empty it.
void register_field(void* slot, void (*clear)(void*), const std::size_t* extents, int rank);
} // namespace field_detail

// Bytes of every allocation made for field arrays since the process started.
long field_bytes();

// Extents of the array whose global pointer lives at slot (for example &xvel), as it was
// allocated; empty when the pointer was not allocated by allocate_field.
std::vector<std::size_t> field_extents(const void* slot);

// Addresses of the global pointers of the allocated arrays, in the order of their allocation.
std::vector<const void*> field_slots();

// Sets every registered global pointer to null and forgets them (the memory stays allocated,
// since plug-ins may still hold tables).
void clear_fields();

// Allocates an array of the given extents into slot: first the data block, then the pointer
// tables from the innermost level outwards, the level-0 table last. The global pointer is set
// only when every allocation succeeded, with its tables filled. False when memory ran out.
template <class T, int Rank>
bool allocate_field(field_t<T, Rank>& slot, const std::size_t (&extents)[Rank]) {
    static_assert(Rank >= 1 && Rank <= 4, "field arrays have rank 1 to 4");
    std::size_t rows[Rank];
    std::size_t count = 1;
    for (int l = 0; l < Rank; l++) {
        if (extents[l] == 0 || __builtin_mul_overflow(count, extents[l], &count)) {
            return false;
        }
        rows[l] = count; // entries of the table of level l: E0 x ... x El
    }
    T* data = static_cast<T*>(field_detail::allocate_zeroed(count, sizeof(T)));
    if (data == nullptr) {
        return false;
    }
    if constexpr (Rank == 1) {
        slot = data;
    } else if constexpr (Rank == 2) {
        T** top = static_cast<T**>(field_detail::allocate_zeroed(rows[0], sizeof(T*)));
        if (top == nullptr) {
            return false;
        }
        for (std::size_t m = 0; m < rows[0]; m++) {
            top[m] = data + m * extents[1];
        }
        slot = top;
    } else if constexpr (Rank == 3) {
        T** middle = static_cast<T**>(field_detail::allocate_zeroed(rows[1], sizeof(T*)));
        if (middle == nullptr) {
            return false;
        }
        T*** top = static_cast<T***>(field_detail::allocate_zeroed(rows[0], sizeof(T**)));
        if (top == nullptr) {
            return false;
        }
        for (std::size_t m = 0; m < rows[0]; m++) {
            top[m] = middle + m * extents[1];
        }
        for (std::size_t m = 0; m < rows[1]; m++) {
            middle[m] = data + m * extents[2];
        }
        slot = top;
    } else {
        T** inner = static_cast<T**>(field_detail::allocate_zeroed(rows[2], sizeof(T*)));
        if (inner == nullptr) {
            return false;
        }
        T*** middle = static_cast<T***>(field_detail::allocate_zeroed(rows[1], sizeof(T**)));
        if (middle == nullptr) {
            return false;
        }
        T**** top = static_cast<T****>(field_detail::allocate_zeroed(rows[0], sizeof(T***)));
        if (top == nullptr) {
            return false;
        }
        for (std::size_t m = 0; m < rows[0]; m++) {
            top[m] = middle + m * extents[1];
        }
        for (std::size_t m = 0; m < rows[1]; m++) {
            middle[m] = inner + m * extents[2];
        }
        for (std::size_t m = 0; m < rows[2]; m++) {
            inner[m] = data + m * extents[3];
        }
        slot = top;
    }
    field_detail::register_field(
        &slot, [](void* target) { *static_cast<field_t<T, Rank>*>(target) = nullptr; }, extents,
        Rank);
    return true;
}
