// Flow equations and linear solvers: the discretised transport equation on the shared
// coefficient set (diffusivity, convection schemes, cross-derivative stresses), the
// pressure-velocity coupling (Rhie-Chow face fluxes, pressure correction, pressure-gradient
// source), porous resistance, the residual and the linear solvers.
//
// Core routines take no arguments; a chunk kernel (name + OpenMP) takes the cross-sections
// istart..iend of its chunk, and its serial twin runs it over every cross-section.
#pragma once

#include "common/grid.h"

// ---- Diffusivity and convection schemes ----
// A scheme writes only the neighbour coefficients of the current equation; the caller adds
// their sum to wap. The kernels of a region must be called once by every thread of a team of
// exactly NumChunks threads (common/chunks.h): the second-order kernels hold team barriers.
void diffusivity();
void coeffe_powerlaw();
void coeffe_powerlawOpenMP(int istart, int iend);
void coeffe_sou();
void coeffe_souOpenMP(int istart, int iend);
void coeffe_scheme2();
void coeffe_scheme2OpenMP(int istart, int iend);
void coeffe_quick();
void coeffe_quickOpenMP(int istart, int iend);
void crossdiff();

// Factor of every scheme's diffusion conductance for the current equation and turbulence
// model (k-omega halves the diffusion of k, omega and scalars, the one-equation model raises
// that of k, an extra stress model takes over the momentum diffusion).
double diffusion_model_factor();

// Moves the second-neighbour coefficients that would reach through a wall, into or through a
// blocked box (G 13) or out of the grid onto the first neighbour on that side, for the cells of
// cross-sections istart..iend. Each cell is folded once whatever the chunking, so chunks may
// fold side by side.
void fold_second_neighbours(int istart, int iend);

// The closure of the 13-point form of the second-order schemes for the chunk istart..iend: the
// fold (fold_second_neighbours), a team barrier, then the cut of every first neighbour across a
// box face (cut_wall_couplings with CutAt::BOX_FACES): a box's held values are no values of the
// water, and its faces pass nothing. Across a wall these schemes keep the first neighbour, which
// the fold has given the second neighbour's weight. Every thread of the team calls it once.
void close_thirteen_point_faces(int istart, int iend);

// Implicit under-relaxation (Patankar 1980) of the current equation: the centre coefficient
// becomes (wap + sum of the neighbour coefficients) / alpha and (1 - alpha) times that centre
// times the value before the solve joins the source, so that a converged field satisfies the
// unrelaxed equation. A three-dimensional cell that passes on more water than it takes in adds
// that net outflow to its centre and the same weight on its value before the solve to its source
// (coefficientset.cpp). One routine per stencil form: 7-point and 13-point over the cells of
// cross-sections istart..iend, and the 5-point form of the depth-averaged columns (k = 0).
//
// The momentum blocks add the neighbour coefficients onto the centre one by one
// (NeighbourSum::onto_centre), the turbulence blocks add their sum to it
// (NeighbourSum::separate). The two orders round differently in the last bit; each block keeps
// its own so that every run reproduces its results bit for bit.
//
// The net outflow is taken from the fluxes that the neighbour coefficients were assembled
// with, `convecting`: the face fluxes for the turbulence equations, the relaxed convecting
// fluxes for the momentum equations. With the two from one flux field the centre is never 0
// where water moves: a cell that takes water in through a face has that inflow in the face's
// coefficient, and one whose faces all carry water out has no inflow coefficient and no
// diffusion at a high Peclet number (the power law cuts it there), but then its net outflow is
// all that leaves it. Weighed from the other field, such a cell (the still water above a
// closed end, all of whose relaxed fluxes left it while its face fluxes took water in) had a
// centre of 0 and stopped the run.
enum class NeighbourSum { onto_centre, separate };

// The three face-flux arrays (kg/s) of one flux field: through the i-, j- and k-faces.
struct FaceFluxes {
    double*** across_i;
    double*** across_j;
    double*** across_k;
};

void underrelax7(int istart, int iend, double*** phi, double alpha, NeighbourSum order,
                 const FaceFluxes& convecting);
void underrelax13(int istart, int iend, double*** phi, double alpha, NeighbourSum order,
                  const FaceFluxes& convecting);
// The depth-averaged form on level 0, whose columns weigh the net outflow of their four side
// faces in the fluxes `convecting`, as the three-dimensional cells do.
void underrelax2d(double*** phi, double alpha, const FaceFluxes& convecting);

// The second-order schemes give a row negative neighbour coefficients: the second upstream
// neighbour of both schemes, and with QUICK the downstream neighbour once the convection
// exceeds 8/3 of the diffusion of a face (a_down = D - 0.375 F). Their sum is then smaller than
// the sum of the magnitudes, and the point and line sweeps, which need a centre coefficient at
// least that sum, amplify odd-even errors instead of damping them. Before the relaxation of a
// 13-point equation its negative coefficients are therefore taken explicitly with the field of
// the last iteration (deferred correction: Khosla and Rubin 1974; Hayase, Humphrey and Greif
// 1992): a_nb < 0 leaves the equation and a_nb (phi_nb - phi_P) joins its right-hand side, so
// that the implicit part keeps positive coefficients with a centre equal to their sum, and a
// converged field satisfies the scheme's equation unchanged. Relaxed and solved afterwards,
// the residual of the equation on the field before the sweeps is also unchanged.
//
// For a quantity that must stay positive (k, epsilon, omega) the deferred part
// -|a_nb| phi_nb + |a_nb| phi_P is split by sign as a source term is (Patankar 1980): the
// negative part -|a_nb| phi_nb, proportional to phi_nb / phi_P times phi_P, is linearised into
// the centre coefficient, the positive part joins the source. A sweep then cannot drive the
// quantity below zero where the unbounded extrapolation of the schemes would, next to the
// steep wall values of epsilon for instance; the converged equation is again unchanged.
//
// Over the cells of cross-sections istart..iend; each cell changes only its own row, and reads
// its neighbours' values (across block links by the rule of the residual and the solvers).
enum class Sign { any, positive };
void defer_negative_coefficients(int istart, int iend, double*** phi, Sign sign);

// The weights of the convected value at a face on its upwind cell C, its downwind cell D and the
// far upwind cell beyond C (they add up to 1): QUICK's 0.75, 0.375 and -0.125.
struct FaceWeights {
    double upwind;
    double downwind;
    double far;
};
inline constexpr FaceWeights QUICK_WEIGHTS{0.75, 0.375, -0.125};

// The weights that keep the convected value of a positive quantity bounded (the convection
// boundedness criterion of Gaskell and Lau 1988). In the normalised value t = (phi_C - phi_F) /
// (phi_D - phi_F) a scheme's face value is w_C t + w_D; the criterion asks for a face value
// between t and 1 while 0 < t < 1, for the upwind value elsewhere, and for one that falls to t as
// t falls to 0. QUICK's fixed weights break it at the foot of a steep rise, at a peak and in a
// trough. Under a box across a meander, the cell below the box's last cross-section passes its
// water on to the wake behind the box, with ten times its k: the face value 0.375 (k_D - k_C)
// above its own k sent out more k than the water brought in, the cell was asked for a negative
// k, held at the floor of k, and the residual of k stayed at 0.23 through 3000 iterations (a
// meander of three bends). The face value is therefore held between t and min(1, 3 t) (the
// bounded QUICK of Gaskell and Lau, SMART): the upwind value at a peak or in a trough, at most
// phi_C + 2 (phi_C - phi_F) at a foot, at most the downwind value at a crest; between
// 1/6 <= t <= 5/6 it is QUICK's own.
//
// The value is written as phi_C + s (phi_C - phi_F), from the two upwind cells alone: weights
// 1 + s, 0 and -s. A weight on the downwind cell changes with the branch of the bound, and on
// the bundled channel with a pier across it the wake's faces, moving between branches, kept k
// and epsilon swinging (residuals 0.8 and 2.1 after 3000 iterations); without it the
// weights move with t continuously (s = 2 where t meets 1/6, (1 - t) / t where it meets 5/6),
// and every row keeps a centre of at least its outflow. A converged field has the bounded face
// values whatever the weights. Where the far upwind cell lies beyond a wall or a box face the
// fold of the second neighbours leaves the upwind value.
FaceWeights bounded_face_weights(FaceWeights scheme, double upwind, double downwind, double far);

// The field of the equation being assembled when it is a quantity that must stay positive and
// whose second-order face values are therefore bounded: k (equation 5) and epsilon or omega (6);
// nullptr for every other equation.
double*** bounded_quantity();

// Zeroes the twelve neighbour coefficients of the 13-point form (levels 1..znumber, points
// 1..ynumber) of cross-sections istart..iend, and of cross-section 1 when the range holds
// cross-section 2, before a second-order scheme adds into them.
void clear_thirteen_point(int istart, int iend);

// The inflow and outflow faces of a 7-point assembly: the first and last cross-sections couple
// to their ghost cells only through what flows in (ae of cross-section 2, aw of xnumber), and
// the ghost cross-sections 1 and xnumber + 1 take no coupling; each end is set by the range
// that holds its cross-section.
void end_faces(int istart, int iend);

// Cuts the coupling through every wall face (a wall flag of 1 closes a cell's lower face, -1
// its upper face, in each direction; a cell between two walls of a direction, walltwin, has
// both closed) of the first-neighbour coefficients that the range
// istart..iend assigns: ae of the cells whose lower i-face the range owns (owns_iface), the
// other five of its own cross-sections. Each entry is cut by the chunk that assigned it. The
// coupling of a water cell to a blocked box cell (G 13) is cut too, wall or not: the box's
// faces pass nothing and its values are not the water's.
enum class CutAt { WALLS_AND_BOX_FACES, BOX_FACES };
void cut_wall_couplings(int istart, int iend, CutAt reach = CutAt::WALLS_AND_BOX_FACES);

// The side of a block joint (the upper i-face of each joint's last cross-section MBfirst) is
// a boundary of imposed flux, not a face towards the seam cross-section that follows it by
// number (equations/blockside.cpp). cut_blockside_couplings cuts aw of the last cross-sections
// whose upper face the range istart..iend owns, at levels kfirst..klast (2..znumber, or 0 for
// the columns); blockside_sources gives the last cross-section what its G 7 records on the side
// carry in for equation eq (source) and their inflow (wap), on the record's levels or on the
// column (level 0).
// joint_side(i): cross-section i is the last one of its block before the seam cells of a joint,
// its upper i-face the joint's side, where its i-line ends as at the end of the grid: a scheme
// assembles no face there and no extrapolation across it.
bool joint_side(int i);
// joint_side_covers(b, j, k, records): one of the G 7 records 1..records lies on the side of
// joint b and covers its face (j, k), or with k = -1 any face of column j. What passes the side
// is taken once per covered face, from the store that holds one value per face (the record laid
// last over it), however many records overlap there.
bool joint_side_covers(int b, int j, int k, int records);
void cut_blockside_couplings(int istart, int iend, int kfirst, int klast);
void blockside_sources(int eq, FlowDims dims);

// The seam cell (s, q) of a side link of a cross-section (Pj1MB[i] or Pj2MB[i]): true when the
// link is set and the cell lies inside the grid.
bool link_cell(const int* link, int& s, int& q);
// The sides of cross-section i that no link joins (right: j = 2, left: j = ynumber) carry inflow
// only: the coupling to the ghost beyond takes the water coming in, and no second neighbour.
void inflow_only_sides(int i, bool rightlinked, bool leftlinked);

// ---- Time derivative of a transient run ----
// True when the momentum, k and epsilon equations carry their storage term: a transient run
// (F 33) with the first value of F 58 at 1.
bool storage_terms_on();
// rho V / dt of cell (i, j, k), kg/s: the mass of water in the cell per time step.
double storage_rate(int i, int j, int k);
// Weights of a backward difference at the new level, rho V / dt times
// (newest phi - old phi_old + older phi_old2): 1, 1, 0 for implicit Euler, 1.5, 2, 0.5 for the
// second-order form.
struct BackwardDifference {
    double newest;
    double old;
    double older;
};
BackwardDifference backward_difference(bool secondorder);
// The second-previous level for the storage term: `older` when the time scheme asks for the
// second order (`asked`) and the level holds a step of its own, else none (first order).
double*** second_time_level(double*** older, bool asked);
// The velocity-correction coefficient of F 21 < 0 of cell (i, j, k), s/kg: the inverse of half
// the sum fluxsum of its face fluxes |F| (kg/s) and, with `storage` (the velocities carry their
// storage term), of the share of that term in their centre coefficient over the relaxation of
// the velocities, as dcoef = alpha / a_P holds it.
double inverse_flux_coefficient(double fluxsum, int i, int j, int k, bool storage);

// ---- Pressure-velocity coupling ----
void rhiechow();
void rhiechowOpenMP(int istart, int iend);
// Whole-grid steps that follow a region of rhiechowOpenMP: zero flux on every wall face and on
// the faces of the blocked boxes (G 13).
void rhiechow_closure();
// The damping velocity of every interior face that the range istart..iend owns (the face
// velocity of the last fluxes minus the mean of its two cells' velocities, m/s), into the
// arrays of the i-, j- and k-faces given: the time level that the face fluxes of the next
// time step carry on.
void face_damping_level(int istart, int iend, double*** iface, double*** jface, double*** kface);
void rhiechow2d();
// The same for the i- and j-faces of the columns of the depth-averaged model, at level 0.
void face_damping_level2d(double*** iface, double*** jface);
// Zero flux through the wall faces of the columns of the depth-averaged model (level 0), by the
// wall flags of the bed cell: a flag of 1 closes a column's lower face, -1 its upper face, along
// i and along j. The face fluxes and their correction both end on it.
void close_wall_faces2d();
// Zero flux through the four faces of column (i, j) at level 0.
void close_column_faces2d(int i, int j);
// The velocity-correction coefficient d (s/kg) of the pressure coupling, one array for the
// p' coefficients and the flux correction alike: 1 / a_P (SIMPLE) by default, 1 / (a_P - sum
// a_nb) of the relaxed momentum equation (SIMPLEC, Van Doormaal and Raithby 1984) under K 9
// not Y. The p' equation must be built on the d that then corrects the fluxes: solved with
// 1 / a_P and applied with the SIMPLEC d, ten times larger at a relaxation of 0.9, the
// correction overshoots every mass defect tenfold and the iteration diverges. 3D and
// depth-averaged (level 0) alike.
double*** correction_dfactor();
// A dry column of G 2 (columnflag 0) takes no part in the flow while the surface moves
// (F 36 not 0): its faces are closed before the pressure correction, no p' coefficient couples
// across them, and its cells are held at rest, as a blocked box. With F 36 0 the columns
// stay open and G 2 only lays the start velocities of the rectangle at rest.
bool dry_column(int i, int j);
// The storage of water under a surface that moves in a time step, one rule for the 3D and the
// depth-averaged flow. A pressure correction p' (N/m2) at the surface of a column raises its
// level by p' / (rho g) and so stores rho A p' / (rho g dt) = A p' / (g dt) more water per
// second: column_storage is that coefficient, A / (g dt) (kg/s per N/m2, area the plan area A
// of the column, m2); column_stored the water the column's level has stored in the step so far,
// rho A rise / dt (kg/s), rise the rise of its level in the step (m).
double column_storage(double area);
double column_stored(double area, double rise);
// The 3D level by continuity (F 36 1) is implicit in its step: the top cells of the pressure
// correction carry the storage of their columns (levelstorage3d.cpp), in a transient run.
bool level_by_continuity_stored();
void pcorr_coeffe();
void pcorr_coeffeOpenMP(int istart, int iend);
void fluxcorrect();
void fluxcorrectOpenMP(int istart, int iend);
// Whole-grid steps that follow a region of fluxcorrectOpenMP: the flow-direction check of
// F 7 E, zero flux and velocity in the blocked boxes, zero flux around inactive columns
// (F 36 != 0), and the smoothing of the vegetated cells (F 133) with the surface pressure.
void fluxcorrect_closure();
void smoothvegpressure();
void pressure_source();
// The F 46 forms of the pressure-gradient source (serial runs without block links); a branch
// of pressure_source, which tests the equation number before it dispatches here.
void pressure_source_variant();
// Porous resistance of the current equation (F 7 P).
void porosity_resistance();
// The hold of the walls on the velocity through the two closed faces of a slot cell, in the
// current momentum equation (slothold.cpp).
void slot_hold();
void slot_holdOpenMP(int istart, int iend);
// The same hold on a depth-averaged column closed on both sides along i or j (level 0).
void slot_hold2d();

// ---- Residual and linear solvers ----
// All work in place on f of the current equation with the shared coefficient set.
void Residual();               // residual[equation], reports of large cell residuals
void WaterGaussSeidel();       // gssweeps symmetric point Gauss-Seidel sweeps, 7-point
void WaterColumnGaussSeidel(); // gssweeps symmetric sweeps, each vertical column solved exactly
void WaterGaussSOU();          // gssweeps - 1 symmetric point Gauss-Seidel sweeps, 13-point
void BlockCorrection();        // additive plane corrections along i, j, k (serial)
void BlockCorrectionOpenMP();  // additive plane corrections along i, by strips of j
void WaterTDMA();              // one line-by-line sweep along i, j and k
// Whether the plane correction of K 5 variant runs before solver sweep `sweep` (1 the first) of
// the pressure correction: before every sweep with 1, before the first only with 5, 6 and 7
// (variant 4, the strips of a chunked run, is the caller's: it has no serial form).
bool block_correction_before_sweep(int variant, int sweep);
