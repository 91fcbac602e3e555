// The option sweep: every value a user can pick of the options below, one data set changed per
// case on a small copy of a bundled project, run through noruk-batch and judged by the table of
// checks in sweepcase.cpp, each check in the file of its family (finite numbers, discharge and cell
// balances, water level, vertical velocity, turbulence, the log law, water-quality ranges, sediment
// concentrations and balance, convergence). A case is one line of the table:
//
//   name, base project, control changes, and where it differs from a plain run: the outcome
//   (Refused, Diverges) with the text standard error must hold, checks left out with the
//   reason of method, a comparison with a second run (chunked against serial, the order in
//   time), its own timei or interpol file, the range of its water-quality components.
//
// A case that meets a fault known and being mended carries that fault as `pending`: it passes
// while it still fails its checks (the findings are printed), and fails once it meets them, so
// that the note is removed when the mend is in. A case kept for a reason of method says why in
// `reason`; docs/limits.md lists those cases.
#include "sweep.h"

#include "support/project.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

// Cases are named by their row in test output.
void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

namespace {

using B = Base;
using S = SweepCase;

// ---- Faults known and being mended ----
// A row that meets a fault still being mended carries its description with .known(...) until
// the mend lands.
const char* const ONE_EQUATION_INFLOW_CELLS =
    "the one-equation model (F 24 14) now takes the eddy viscosity of the G 7 inflow's "
    "turbulence at the inflow (about 0.005 m2/s on the reach of uniform flow, where it took k "
    "before): the converged run leaves the cells of the first cross-section's middle level "
    "(2, j, 3) each gaining 0.27 kg/s, 0.76 % of their throughflow, whatever F 211, while every "
    "other cell and section balances";

const char* const OUTLET_HOLD_AT_THE_START =
    "F 37 1 under F 36 1 in 3D: at 10 s the grid points of line 19 stand 6.4 mm under the line "
    "through their neighbours, and the level rises by 6.5 mm over the last column towards the "
    "held outflow level. No start-up alone: with the bed held (F 68 5) the dip of the bank "
    "points of line 19 grows to 6.6 mm at 9 s and stays at 4.2 mm from 20 to 30 s (2.6 mm on "
    "the centre line), the last column's level rising 6 mm against the flow; with the bed "
    "moving, 4 mm at 30 s. The held outflow line lifts the line before it in the flow of the "
    "level by continuity, whatever the sediment";

const char* const CONTINUED_LEVELS_ROUNDED =
    "a transient run under the level moved by continuity (F 36 1) in 3D, continued from its "
    "result, koosurf and xcyc, goes on from the ghosts it stopped with, but on levels that xcyc "
    "rounds to five decimals (5e-6 m): after 30 steps of 0.1 s the continued flow lies 1.3e-4 "
    "of the speed (u), 3.3e-4 (v) and 5e-5 of the throughflow (face fluxes) off the run that "
    "goes on, as far as ends laid anew on the moved grid would move it (2e-4), so that no "
    "tolerance tells them apart; with the levels written to twelve decimals the two runs agree "
    "to 1e-6. The row runs without the comparison of the continued run";

const char* const WALL_FACTOR =
    "F 307 multiplies the bed friction of the smooth law (F 15 5) and its u+ in the k equation: "
    "the bed cell leaves the equilibrium of the wall (its k is 0.27 of u*^2 / sqrt(c_mu) at a "
    "factor of 2, 4.1 times it at 0.5), and the eddy viscosity and k of the parabola, the log law "
    "and the law of the wall above it are left out; the bed cell's friction is judged";
const char* const WALL_FACTOR_ROUGH =
    "F 307 reaches the rough wall laws through nothing: its factor scales the eddy viscosity "
    "of the levels below its height, and a height of 0 is below every level";

const char* const BED_STRAIN_LEVELS =
    "F 197 gives the bed cells above its first levels the eddy viscosity of the local strain: "
    "over a flat bed every bed cell is on the first level, so none takes it";

const char* const DIFFUSION_RATIO =
    "every flow equation diffuses by its viscosity times the factor of F 149 over the Schmidt "
    "number of F 12 (a water-only case: the sediment takes F 12 twice); doubling both is exact "
    "in binary arithmetic";

// ---- Values computing another value's answer, or acting on what a case does not hold ----
const char* const ALGEBRAIC_STRESS_PATHS =
    "F 220 selects two models: 1 to 9 the two-dimensional algebraic stresses, with the terms "
    "of beta6 and beta9 for 2 alone, and 10 and above the three-dimensional model with its own "
    "eddy viscosity and twenty-two stress components";
const char* const PLUGIN_PARAMETERS =
    "the two numbers of F 139 are handed to the wall-law plug-in alone, and the plug-in shipped "
    "with the program computes the rough-wall log law without them: without F 120, or with "
    "that plug-in, they change no number";
const char* const CLEAR_WATER_KAPPA =
    "the second value of F 150 keeps the von Karman constant of the bed cell from being damped "
    "by its sediment concentration, kappa / (1 + 2.5 c): in clear water c is 0 and the damped "
    "constant is kappa itself";
const char* const UNUSED_BESIDE_ACTING =
    "the value is read and used nowhere: beside an option of the next number or place that acts "
    "on this case, every file is that of the case without it";
const char* const K_SCALE_HOLDS =
    "F 200 scales k's residual by 1e-9 m2/s2 where the inflow carries some 1e-3: the imbalance of "
    "k that 100 iterations leave stands far above F 211 of that scale, so the run ends at K 1";
const char* const PLANT_TURBULENCE =
    "F 194 adds the turbulence made by the drag of plants (F 115 with its porosity file): a "
    "reach without plants has no drag to make it";

// The steady flow of the bank bases, without their sediment loop.
#define BANK_FLOW "F 2  WM\n-F 33\nK 1 3000 10000\n"

// ---- Reasons of method ----
const char* const NO_STEP =
    "a bed-change run of no step (K 1 0) writes its start: the concentrations the set-up laid, on "
    "the initial flow, which no iteration has made to carry the inflow and through which no "
    "sediment has passed; the row holds the start concentrations, not the flow or the balance";
#define START_ONLY (DISCHARGE | SEDBALANCE)
const char* const FLOW_STEP_CUT =
    "the iteration limit of K 1 (30) ends the flow before it converges (about 180 iterations "
    "on this grid): the row holds that a flow run of its own reports the limit whatever F 37 "
    "says. It leaves out the convergence of its result and the balance of the cells of a field "
    "still in motion (about 1 % of their throughflow by the bank)";
const char* const LAMINAR_RIVER =
    "F 24 2 (a value that names no turbulence model) without F 34 leaves the flow the molecular "
    "viscosity of water, 1e-6 m2/s: at the Reynolds number of the bundled channel, 5e5, laminar "
    "flow has no steady solution; the iteration ends at K 1 and says so. The row leaves out the "
    "convergence (its result run again moves on), the log law and the balance of the cells of "
    "a field still in motion (1 % of their throughflow)";
const char* const LOW_REYNOLDS_MODEL =
    "models 8 and 9 damp the eddy viscosity towards the bed and give the bed cell the laminar "
    "friction of its face: they are meant for grids whose bed cell lies in the viscous sublayer "
    "(y+ below 5, 0.1 mm in the reach of uniform flow). On a river grid the bed carries half the "
    "friction of the log law (u* 0.021 m/s of the momentum balance against 0.039 m/s) and the "
    "eddy viscosity is 0.3 of the parabola: the eddy viscosity and the law of the wall are left "
    "out";
const char* const DEPTH_MEAN_VISCOSITY =
    "F 24 7 lays the depth mean of the parabola, kappa u* h / 6, over the whole column: a "
    "constant eddy viscosity gives a parabolic velocity profile, not the log law near the bed "
    "(17 % below it at 0.065 h); its depth mean is judged, the law of the wall and the shear "
    "velocity of the log law are left out";
const char* const CENTRAL_COEFFICIENTS =
    "central differences (K 6 2) take the mean of the two cells at a face: the neighbour "
    "coefficients D - F/2 and D + F/2 turn negative at cell Peclet numbers above 2, and the "
    "bundled channel's are near 100 along the flow (0.5 m/s, 1 m cells, eddy viscosity "
    "0.005 m2/s): where the flow develops, behind the inflow, the iteration diverges. On the "
    "reach of uniform flow, where nothing changes along the channel, it converges (the rows "
    "K6Central...Uniform)";
const char* const CENTRAL_ARTIFICIAL_VISCOSITY =
    "central differences (K 6 2) diverge where the cell Peclet number is far above 2; F 14 adds "
    "an artificial viscosity of 28 kg/(m s) to every face, which lets them converge on the two "
    "blocks (from some 25 kg/(m s) on) and flattens the velocity profile: the log law is left "
    "out";
const char* const POWER_LAW_DEPTH_AVERAGED =
    "the depth-averaged flow builds power-law coefficients whatever K 6 says: the row checks "
    "that its flow is the plain channel's";
const char* const FULL_PRESSURE_SURFACE =
    "the surface moved from the full pressure after every iteration (F 36 3) does not settle "
    "on the bundled channel. Steady, the whole surface drifts with the residuals at 10 to 100, "
    "and K 1 ends the run: a field in motion, whose sections and cells do not balance (up to 8 "
    "kg/s), whose vertical velocity is a tenth of u, whose bed shear and surface are not those "
    "of the flow, and whose level wanders with the path of the iteration (1.5 cm above the "
    "start at the inflow after 1000 iterations, 3.7 cm after 2000, while the convection of "
    "momentum was linearised about the last face flux; 1 to 1.3 cm below the outlet level of "
    "W 1 along the whole channel after 500 iterations, linearised about a relaxed one); "
    "transient, the first cross-section carries half as much again as enters and "
    "the run-away test of the surface ends the run";
const char* const CONTINUITY_STEP =
    "in 3D the columns' levels are implicit in the step, but the grid points take the rises of "
    "the columns around them: 5 s lets the surface wave cross the bundled channel's columns 35 "
    "times per step, a grid point moves by more than half the start depth within one step and "
    "the run-away test ends the run with its cause (at 2 s, 14 crossings, the level holds)";
const char* const CLOSED_SECTION_2D =
    "in depth-averaged flow a G 13 box blocks whole columns: a box across the whole width "
    "closes the channel, so no section carries the inflow, the columns before the box cannot "
    "balance it and the water beyond it stands still (k and epsilon fall to their floors); the "
    "run ends at K 1 'Not converged'";
const char* const SOU_UNBOUNDED =
    "second-order upwind without a limiter is not bounded (no linear scheme above the first "
    "order is, Godunov 1959): at the front of the spill (2.0 over one cell) the components "
    "undershoot by up to half a per cent of the jump";
const char* const SCOUR_IN_ONE_ITERATION =
    "the bed moves a decimetre within 10 s here (the bed cell of F 37 1 held at the bed "
    "concentration over a clear-water inlet, the local scour beside an obstacle): with one outer "
    "iteration of the flow a step, the face fluxes on the relaid grid miss the discharge by up "
    "to 1 % where the bed fell (and with F 39 2 the near-bed flow over the doubled scour turns "
    "up by an eighth of its speed); the bed change itself converges as the step halves";
const char* const DRAWDOWN_BESIDE_BANK_BOX =
    "F 36 1 beside a box of closed columns on a bank, in 3D: the level falls by 2.4 cm over the "
    "two cross-sections where the flow narrows beside the box, and the far bank's points curve "
    "by 5 mm within a cell there (no run of points alternates; the saw-tooth of 32 mm the "
    "points carried while each column's pressure took the grid's level is gone); the columns "
    "across the outlet section spread by 4.4 mm in the wake of the box, the others by 3 mm or "
    "less";
const char* const VALLEY_SECTION =
    "the terrain valley deepens from 0.83 m at its banks to 1.33 m in the middle: the middle "
    "column that the log law reads carries the shear of its own depth and speed, some 40 % above "
    "Manning's shear velocity of the section taken as the rectangle of its deepest point; the "
    "log law is left out";
const char* const NO_WALL_LAW =
    "F 15 12 to 20 give the bed no wall term: the flow keeps its uniform inflow profile, with no "
    "shear velocity, no log layer and no turbulence made at the bed (the inflow's decays along "
    "the reach, and 50 iterations more still move its small k by 2e-4 of its largest value): "
    "the log law, the eddy viscosity and k of the parabola and the convergence of k are left "
    "out; WALLLAW holds the frictionless bed";
const char* const NO_WALL_LAW_PROFILE =
    "F 15 12 to 20 give the bed no wall term: the flow keeps its uniform inflow profile, with no "
    "shear velocity, no log layer and no turbulence made at the bed (the inflow's decays along "
    "the reach, and 50 iterations more still move its small k by 2e-4 of its largest value): "
    "the log law, the eddy viscosity and k of the parabola and the convergence of k are left "
    "out; WALLLAW holds the frictionless bed. The inflow's k is no uniform field here (it "
    "falls from the bed towards the surface), and its diffusion between the levels, which the "
    "closed form of a homogeneous decay leaves out, moves the bed cells by 2.1 %: PLUGDECAY "
    "judges the channel, whose inflow's k is uniform";
const char* const OWN_ROUGHNESS =
    "F 16 gives the bed a roughness other than the Manning-Strickler number of W 1 (2 mm and "
    "0.01 mm against 75 mm): the log-law check takes its shear velocity from Manning's law and "
    "is left out; the law of the wall of the bed's own roughness judges the row";
const char* const BEND_SECONDARY_FLOW =
    "the bend turns on a radius of twice its width and six times its depth: its helical flow "
    "carries the water up and down at the banks at up to 15 % of the mean velocity (the check "
    "of the vertical velocity holds straight channels to 10 %): VERTICAL is left out";
const char* const BEND_SURFACE =
    "the surface of a bend that moves with its pressure rises towards the outer bank, by 11 mm "
    "across the apex here: the profile check, which holds a straight channel level across, is "
    "left out (the superelevation judges the surface across), and so is VERTICAL for the "
    "helical flow of the bend (see the row Bend)";
const char* const MEANDER_SURFACE =
    "a river's surface: it falls 0.4 m along the meander's 600 m and rises towards the outer bank "
    "of each bend, where the level band and the smooth centre-line profile of a straight "
    "channel do not hold it (LEVELS, PROFILE), and beside the banks of these bends of 25 m "
    "cells the grid-point levels stand up to 17 mm off the line through their neighbours "
    "across (POINTS holds a straight channel to 3 mm; docs/limits.md): these rows judge the "
    "sediment's balance on the river";
const char* const OUTPUT_ONLY =
    "an output mode that writes no `result`: its own files are checked for finite numbers, "
    "the flow is that of the plain channel";

const char* const NO_FILE_MODE =
    "an output mode that writes no file of its own: the run must say so on standard error, and "
    "the flow checks that read `result` have none to read (the levels of koosurf are judged)";

const char* const CROSS_CIRCULATION =
    "a wind across the reach drives a circulation across it (downwind at the surface, upwind at "
    "the bed) that carries the fast water of the surface to the lee bank: the columns of the "
    "reach differ by a tenth of their velocity, and the banks' check of equal columns is left out";
const char* const WIND_ALONG =
    "a wind along the reach shears the surface: the stress falls from the bed's to the wind's, "
    "not to nothing, so the parabola of the eddy viscosity, k's equilibrium with the bed's "
    "shear and the log law up to the top cell are left out; the law of the wall of the log layer "
    "with the bed's share of the momentum balance judges the row";
const char* const BOX_IN_THE_REACH =
    "the resistance box lies in the developed half of the reach, which it holds back: behind it "
    "the profile develops again, so the profiles of uniform flow (the eddy viscosity, k and the "
    "law of the wall) are left out; the head loss of the box is judged";
const char* const DUCT =
    "a closed conduit carries its friction on the bed and the lid: the shear velocity of the "
    "momentum balance is shared by two walls, and the profiles of an open channel (the eddy "
    "viscosity, k, the law of the wall and the log law to the top cell) are left out; the "
    "symmetry of the duct's profile is judged";
const char* const SQUARE_DUCT =
    "a square duct whose four walls carry the friction: the velocity is symmetric about mid-depth, "
    "so the log law from the bed cell to the top cell (beside the lid) has nothing to measure; "
    "the secondary currents of the corners are judged";
const char* const DUCT_MODEL_RESTART =
    "as the square duct's other rows, and the run from its own `result` is left out: `result` "
    "does not hold the stresses of the three-dimensional algebraic model, so the rerun's first "
    "iteration takes the eddy viscosity of k-epsilon and no anisotropy source (the model's own "
    "serve from the second outer iteration on); that jolt moves u by 1.2e-4 of the largest speed "
    "after 50 iterations, the same with F 211 1e-5 as with 1e-4, so it is the restart and not "
    "the stop of the run that it measures";
const char* const STRATIFIED_AFTER_THE_FLOW =
    "the suspension is solved after the steady flow, and the damping of its gradient acts on the "
    "eddy viscosity that `result` holds, not on the flow computed before it: the damped eddy "
    "viscosity is half the parabola of the undamped flow's shear velocity (EDDY left out); the "
    "damping is judged against the law recomputed from the written concentrations";
const char* const LAYER_UNDER_THE_FLOW =
    "the gravel layer takes the two lowest cells out of the free flow and is itself a rough wall "
    "at its top, 9 cm above the bed: the log law, k and the law of the wall of a bed at the "
    "bed's level are left out; the same flow whatever the linearisation of the Ergun resistance "
    "is judged";
const char* const PLANTS_ALONG_THE_BANK =
    "the plants along one bank hold back its column and turn the water to the other: the bank "
    "columns differ by far more than between frictionless banks (BANKWALLS left out), and behind "
    "the plants the profile develops again (the profiles of uniform flow left out); the plants' "
    "drag and the slower water among them are judged";
const char* const PLANTS_IN_THE_REACH =
    "the plants stand in the developed half of the reach, which they hold back or turn aside: "
    "behind them the profile develops again, so the profiles of uniform flow (the eddy viscosity, "
    "k and the law of the wall) are left out; the plants' drag is judged";
const char* const SKEWED_INFLOW_DEVELOPS =
    "the skewed inflow is still levelling out across at three quarters of the reach: its bank "
    "columns differ by a few per cent, more than the 2 % of BANKWALLS between frictionless "
    "banks, which is left out; the inflow and the decay of its skew are judged";
const char* const BANK_FRICTION =
    "banks that are walls take a share of the friction of the reach (their wetted perimeter is "
    "two thirds of the bed's): the shear velocity of the momentum balance is no longer the bed's, "
    "and the checks of uniform flow over a bed between frictionless banks are left out; the banks "
    "are judged by the velocity of the columns beside them";
const char* const BANKS_AT_HALF_HEIGHT =
    "F 15 2 takes the distance of a bank cell from its bank as at most half the cell's height: "
    "the bank cells, centimetres high and half a metre wide, take the friction of a wall a few "
    "centimetres away, the bank columns carry far less and the middle column more, its profile's "
    "shear velocity half as much again as Manning's of the section: the log law is left out with "
    "the checks of a bed between frictionless banks; the bank cells' dissipation at that "
    "distance judges the row";
const char* const OUTPUT_FILE =
    "an output mode that writes its own file in place of `result`: the flow checks have no "
    "`result` to read; the velocities, k, pressure, levels and positions of the file are held "
    "to the `result` and koosurf of the plain run of the same case";
const char* const OUTPUT_AT_POSITIONS =
    "an output mode that writes no `result`: the flow checks have no `result` to read; its own "
    "file is held to what the run wrote (the grid of koosurf, conres.new) or, for the force "
    "summary, to the `result` of the same case";
const char* const PERIODIC_UPDATE_WAITS =
    "the periodic update of K 1 waits for the largest residual to fall below G 6's fifth value; "
    "at 1e-7 it does not within 120 iterations in 3D (the residuals fall to 2e-6 by the update "
    "of the 100th) and 70 depth-averaged (1.5e-6 by the 50th), so the run keeps its start surface "
    "and, asking for an update that "
    "never came, is not accepted as converged: the row shows that the surface stays as laid, "
    "and leaves out the convergence and the free surface of an update";

const char* const PERIODIC_UPDATE_UNSETTLED =
    "a periodic update made 20 iterations before K 1 ends moves the surface by a millimetre, "
    "and the flow under it has not caught up: the run says that its surface had not settled, "
    "and leaves out the convergence and the free surface of a settled update";

const char* const REPORT_ONLY =
    "F 38 sets the residual above which single cells are reported: it changes what the run "
    "reports, not what it computes";
const char* const ARRAYS_ONLY =
    "F 118 allocates the second-neighbour coefficients; under the power law of every equation "
    "they stay zero and the run computes what it computed without them";
const char* const FLUSH_BELOW =
    "F 43 1 stores values below 1e-30 as zero in the serial point sweeps; a converging river "
    "flow has no such value in its corrections, so the other form of the serial pass computes "
    "the same numbers";
const char* const MODES_ONE =
    "modes 0 and 1 of F 164 select the same parallel passes of the point solver";
const char* const NO_SHALLOW_COLUMN =
    "F 32 marks a column shallow where its depth over the square root of its plan area lies "
    "below the value; the channel's columns lie at about 1.4, far above 0.01, so none is marked";
const char* const MILD_SURFACE =
    "F 146 acts where the surface is steeper than the critical slope of Strickler's law for the "
    "column's unit discharge (near 1 %); the channel's surface falls 0.01 %";

const char* const CORIOLIS_CIRCULATION =
    "the Coriolis force acts on the vertical profile of u, faster at the surface: it drives a "
    "circulation across the reach, as a bend does, that carries the fast water to the right of "
    "the flow (f > 0; the left for f < 0): the bank columns differ by a quarter of their "
    "velocity and the middle column's profile is no longer that of uniform flow (its shear "
    "velocity 0.6 of Manning's): the checks of uniform flow between frictionless banks are left "
    "out; the pressure across, which holds the force, judges the row";
const char* const SURFACE_RESTART =
    "on the reach of uniform flow the surface moved from the pressure converges, but its "
    "`result` run again (surface update and flow) moves epsilon by 1.8e-6 of 0.0113 in 50 "
    "iterations, whatever F 211 (1e-4 and 1e-5 alike) and whatever the form of the surface "
    "pressure row: a jolt of the restart, not a run stopped early; the convergence is left out, "
    "the free surface of the update (SURFACEUPDATE) and the profiles of uniform flow judge it";
const char* const SMOOTHED_PLANT_CELLS =
    "F 133 gives the cells among the plants their pressure by smoothing, not by the correction "
    "that balances their water: those cells keep up to 1 % of their throughflow unbalanced "
    "(0.4 kg/s of 79 kg/s at the surface beside the bank) and the iteration creeps on (k and "
    "epsilon by 1e-4 of their largest values in 50 iterations); the cell balance and the "
    "convergence are left out; the plants' drag against the reach's momentum judges the row";

const char* const LIMIT_ABOVE_SLOPES =
    "F 57 limits the slope of the surface between neighbouring grid points; the channel's "
    "steepest, near the inflow, is 4.7e-4, below the limit of 1e-3, so the limit never acts";
const char* const CORNERS_DEEPER =
    "F 108 keeps the water above the base of a corner column from falling below it; the "
    "channel's corners hold a metre of water, twice the value, so it never acts";
const char* const HIGH_INFLOW_LEVEL = "I 0 1.5 1.5 1.05 1.0\nI 1000 1.5 1.5 1.05 1.0\n";

const char* const ROUNDS_GO_ON =
    "F 20 repeats the step sequence; a transient flow step goes on from the time and the fields "
    "where the round before it ended, so n rounds of m steps are one run of n m steps";

const char* const BLOCK_IN_THE_REACH =
    "the porous block lies in the developed half of the reach, which it holds back: behind it "
    "the profile develops again, so the profiles of uniform flow (the eddy viscosity, k and the "
    "law of the wall) are left out; the head loss of the block is judged";

// ---- Files the cases give ----
// The flood of the flow faults: 1.5 m3/s rising to 3.0 m3/s over 20 s, outlet at 1.0 m.
const char* const HYDROGRAPH = "I 0 1.5 1.5 -1 1.0\nI 20 3.0 3.0 -1 1.0\nI 1000 3.0 3.0 -1 1.0\n";
// The sediment base's discharge with the outflow level held and the inflow level free: with the
// level by continuity the inflow end takes its discharge and the level follows from continuity.
// The base's rows hold the inflow level too, at the outflow's 1.0 m, where the reach needs 5 cm
// of fall at 4.5 m3/s: the held inflow line then stands under the columns behind it, and the
// points of line 3 curve by 1.5 cm with the bed held.
const char* const FREE_INFLOW_LEVEL = "I 0 4.5 4.5 -1 1.0 0\nI 100 4.5 4.5 -1 1.0 0\n";
// An ebb under a held outflow level: 1.5 falling to 0.9 m3/s over 30 s, the outlet from 1.0 to
// 0.95 m.
const char* const FALLING_LEVEL = "I 0 1.5 1.5 -1 1.0\nI 30 0.9 0.9 -1 0.95\n"
                                  "I 1000 0.9 0.9 -1 0.95\n";
// A flood under a rising held outflow level: 1.5 rising to 3.0 m3/s over 20 s, the outlet from
// 1.0 to 1.1 m.
const char* const RISING_LEVEL = "I 0 1.5 1.5 -1 1.0\nI 20 3.0 3.0 -1 1.1\n"
                                 "I 1000 3.0 3.0 -1 1.1\n";
// A conservative tracer fed at 1.0 for the whole run, oxygen at 8.0; the example's monitors.
const char* const STEADY_TRACER = "M 0 2.0 1.0 8.0\nM 1000 2.0 1.0 8.0\nO 0 3\nq 10 4 5 0\n"
                                  "Q 20 0 0 0\nL 11 4 0 1\n";
// The same with a velocity and a pressure point before and among the components: the flow
// writes its own lines of the two, and the water-quality lines leave them out.
const char* const TRACER_AMONG_FLOW_POINTS =
    "M 0 2.0 1.0 8.0\nM 1000 2.0 1.0 8.0\nO 0 5\nu 10 4 5\nq 10 4 5 0\np 10 4 5\n"
    "Q 20 0 0 0\nL 11 4 0 1\n";
const char* const POSITIONS = "M 5.0 1.5\nM 10.2 0.7\nT 0 12.0 2.0\n";
// Positions over the terrain valley (60 m by 12 m, cells of 5 m by 2 m) off the cell centres
// and the grid points: one near each bank, two between.
const char* const OFF_CENTRE = "M 13.3 1.2\nM 27.8 10.6\nM 41.6 5.3\nT 0 52.1 7.4\n";
// Two positions inside the channel, one beside the bank whose nearest grid point lies on it (the
// list ends there) and one inside after it.
const char* const BANK_POSITION = "M 5.2 1.6\nM 10.2 0.7\nM 12.3 0.1\nM 14.0 1.4\n";
// The water-quality example's series with steps of 1 s.
const char* const TRACER_STEP_ONE = "M 0 1.0 1.0 8.0\nM 1000 1.0 1.0 8.0\nO 0 3\nq 10 4 5 0\n"
                                    "Q 20 0 0 0\nL 11 4 0 1\n";
// A steady water-quality loop fed with the tracer at 1 through the inflow section (the rows'
// changes begin with these lines).
#define STEADY_LOOP "F 33 1e-20 50\nK 1 500 10000\n-G 18\n+G 17 1 1 2 7 2 6 0 1.0\n"
// The steady loop in plug flow: the tracer alone, decaying at 0.05 /s (a tenth of its value over
// a cell of 1 m at 0.5 m/s).
#define PLUG_FLOW_DECAY STEADY_LOOP "F 15 12\n-Q 2\n-Q 1002\n+Q 2 0 0 -0.05\n"
// The channel run backwards: 1.5 m3/s in through the downstream end, out through the upstream
// one, the tracer fed at 1 on the ghost cells beyond the downstream end (the loop's changes
// come after STEADY_LOOP, whose box at the upstream end they remove).
#define REVERSED_FLOW                                                                              \
    "-G 7\n+G 7 1 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n+G 7 0 -1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n-G 17\n"   \
    "+G 17 22 22 2 7 2 6 0 1.0\n"
// ... and the oxygen at 8.
#define OXYGEN_IN "+G 17 1 1 2 7 2 6 1 8.0\n"
// The example's ends, its outflow taking the profile of the flow beside it (update 1): the wake
// of an obstacle that reaches the outlet keeps its shape there, where the uniform profile laid
// once (update 0) turns it within the last cross-sections and tilts their surface across by
// 5 to 8 mm (docs/input.md, G 7).
#define OUTFLOW_TAKES_PROFILE                                                                      \
    "-G 7\n+G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 1 1.5 0.0 0.0 0.0\n"
// The sand reach at half its discharge, 0.75 m3/s: 0.25 m/s over the 1 m depth.
#define SLOW_SAND_REACH                                                                            \
    "-G 7\n+G 7 0 1 2 4 2 12 0 0 0.75 0.0 0.0 0.0\n+G 7 1 -1 2 4 2 12 0 0 0.75 0.0 0.0 0.0\n"      \
    "W 1 40.0 0.75 1.0\n"
// A silt finer than Ackers-White's range (Dgr below 1).
const char* const SILT = "S 1 0.00002 0.0003";
// The 1:1 bank channel fed at a volume fraction of 0.001.
// ---- Values that act on nothing the case computes: held to the files of the default run ----
const char* const UNUSED_LOOP_VARIANT =
    "F 68 acts through its values 2 (the flow and the bed frozen) and 5 (the bed held); the "
    "others, read and kept, run the loops as 0 does";
const char* const QUASI_STEADY_ONLY =
    "the value sets the step (F 8) or the accelerated deposit (F 23) of the quasi-steady bed "
    "change, which a time-dependent loop does not run";
const char* const VAN_RIJN_ONLY =
    "the value chooses among the reference concentrations of van Rijn's method (F 60, F 83, "
    "F 84), which the formula of F 10 M does not use";
const char* const BED_LOAD_COEFFICIENTS_UNUSED =
    "the coefficients of F 83 enter the bed-load forms of F 84 (1, 2) alone; F 84 0 takes van "
    "Rijn's suspended reference concentration";
const char* const GRAIN_SHEAR_WHOLE =
    "F 90 below 4 gives the grains the whole bed shear and below 2 keeps the roughness of the "
    "flow: 1 computes what 0 does";
const char* const PLUGIN_OPTION_UNUSED =
    "the value is handed to the bed-form plug-in of F 111 alone, which the case does not load";
const char* const SLOPE_CORRECTION_UNUSED =
    "the coefficients of F 109 enter the critical shear through the bed-slope correction of "
    "F 182 (1, 3, 4) alone, which the case does not ask for";
const char* const UNIFORM_ROUGHNESS_FILTERED =
    "F 167 filters the roughness from column to column; the flow's roughness is one value "
    "everywhere, which a filter whose weights sum to one leaves as it is";
const char* const ONE_SIZE_NO_HIDING =
    "hiding and exposure (F 169 4) weigh a size against the others of the active layer: a bed "
    "of one size has none to hide behind";
const char* const METHOD_ONE_ONLY =
    "the value is an option of the first time-dependent loop (F 37 1), which this case, on the "
    "second (F 37 2), does not run";
const char* const NO_COHESION =
    "F 190 chooses where the cohesion of a size adds to its critical shear; the sand has none";
const char* const ONE_PASS_LAYS_THE_CHANGE =
    "a corner that neither the minimum depth nor the fixed bed holds takes its share in the "
    "first pass, so one pass (F 242 1) lays every column's change as a thousand do";
const char* const FLOCCULATION_METHOD_TWO =
    "flocculation (F 260) acts in the second time-dependent loop (F 37 2) alone; the first "
    "loop reads it, warns and keeps it";
const char* const NO_CROSS_FLOW =
    "F 158 1 adds a cross flow of its second value (m/s) through every side face: of 0 none";
const char* const NO_BED_DISPERSION =
    "F 176 1 adds a bed-cell exchange of its second value times the bed speed: of 0 none";
// Two sizes on the sand bank, half of each in the whole bed (N set 1).
#define SAND_BANK_SIZES                                                                            \
    "G 1 41 7 12 2\nS 1 0.0003 0.035\nS 2 0.0002 0.025\n+N 1 1 0.5\n+N 1 2 0.5\n-B 0\n"            \
    "+B 1 2 41 2 7"
// One step of the layers from a bed whose inactive layer holds the other composition (B of a
// negative set), 2 cm of it over the fixed bed: what moves between the layers shows in the
// fractions of both, to the digits of fracres.new.
#define LAYERED_BED "F 41 0.02\nF 106 0.005\n+B -2 2 11 2 7\n+B -1 12 21 2 7"

// The three sizes fed at ten times the base's concentrations: the bed cells of the upstream
// sections take more than c_b and deposit.
const char* const HEAVY_FEED =
    "I 0 4.5 4.5 1.0 1.0 0.02 0.03 0.05\nI 100 4.5 4.5 1.0 1.0 0.02 0.03 0.05\n";

// Gravel of 2 cm that the reach cannot lift (Shields parameter 0.005), settling at 10 mm/s,
// fed through the inflow (I, kg/s) into twenty steps of 100 s of the time-dependent loop, whose
// hundred inner iterations a step settle the flow within the first.
#define SETTLING_GRAVEL "S 1 0.02 0.01\nF 37 2\nF 33 100.0 100\nK 1 20 10000\nF 2  IS"

// Its feed: a volume fraction of 4e-4 in the 1.5 m3/s of the reach, the outlet level held.
const char* const SETTLING_FEED = "I 0 1.5 1.5 1.0 1.0 0.0004\nI 10000 1.5 1.5 1.0 1.0 0.0004\n";

const char* const SETTLING_OUT =
    "a load that the reach cannot lift settles out along it: its bed cells carry no reference "
    "concentration of the bed (TRANSPORT) and its column no balance of settling against the "
    "eddy diffusivity (ROUSE), whose net flux is the settling onto the bed that SEDSCHEME holds; "
    "the balance of its steps needs the concentrations of 1320 cells and the levels of 2132 "
    "grid points at every step, beyond the 3000 monitors of one O set (SEDBALANCE)";

const char* const ONE_SIZE_CAPPED =
    "F 304 2 drives the bed cell towards min(max(f c_b, c), c_b), its bed concentration f c_b "
    "held between its own concentration and c_b: a bed of one size is all of it (f = 1), "
    "where that is c_b, the target of F 304 0";

const char* const SCHMIDT_NUMBER_OF_EVERY_EQUATION =
    "F 12 divides the diffusion of every equation that the convection schemes build, the "
    "flow's momentum, k and epsilon among them, so that its Schmidt number other than 1 moves "
    "the eddy viscosity and k of the reach off the log law's; the row holds the suspension "
    "(ROUSE, TRANSPORT) on the flow that results";
const char* const MOMENTUM_DIFFUSION_ALONE =
    "F 13 raises the diffusion of momentum alone: the velocity gradient that carries the shear "
    "falls by 1 + F 13 while the wall law keeps the bed cell's k, so k above it, made by less "
    "production, lies below its equilibrium with the shear (0.75 of it at 0.065 m with F 13 0.5, "
    "0.55 with F 13 1) and with F 13 1 the log layer 8 % below the law of its roughness";
const char* const ARTIFICIAL_VISCOSITY =
    "the artificial viscosity of F 14 carries part of the shear beside the eddy viscosity while "
    "the wall law keeps the bed cell's k: the gradient and k's production above the bed fall (k "
    "0.41 of its equilibrium at 0.065 m) and the log layer lies 17 % below the law of its "
    "roughness";
const char* const SHALLOW_COLUMNS =
    "F 32 weakens the vertical diffusion of the shallow columns by sqrt(h / sqrt(A)), 0.67 on "
    "the reach, while the wall law keeps the bed cell's k: its k stays at 1.05 of the "
    "equilibrium of the unweakened shear instead of rising by 1 / 0.67";
const char* const FLOW_OVER_A_STEP =
    "a step of 0.4 m in the bed of the 1 m deep channel turns the flow down or up over it: the "
    "cells at the step carry a vertical velocity of a fifth of u, the profile is not the log "
    "law of uniform flow, and the step's cells close their balance to half a percent of their "
    "throughput at the channel's criterion";
const char* const BANK_INFLOW = "I 0 1.5 1.5 1.0 1.0 0.001\nI 1000 1.5 1.5 1.0 1.0 0.001\n";

// Water at 20 degrees flowing into the channel, its start field stratified by G 40: every cell's
// temperature monitored, and the velocity of the outflow cells (the channel's 20 x 6 x 5 cells).
std::string heat_series() {
    std::string points;
    int count = 0;
    for (int i = 2; i <= 21; i++) {
        for (int j = 2; j <= 7; j++) {
            for (int k = 2; k <= 6; k++) {
                points += "t " + std::to_string(i) + " " + std::to_string(j) + " " +
                          std::to_string(k) + "\n";
                count++;
                if (i == 21) {
                    points += "u 21 " + std::to_string(j) + " " + std::to_string(k) + "\n";
                    count++;
                }
            }
        }
    }
    return "I 0 1.5 1.5 -1 -1 20.0\nI 1000 1.5 1.5 -1 -1 20.0\nO 0 " + std::to_string(count) +
           "\n" + points;
}
const std::string HEAT_SERIES = heat_series();
// Stands of rigid stems for vegdata: V records (column, four levels, the density a at each)
// over the columns i1..i2, j1..j2 of the reach of uniform flow, from 1 m below its bed to 5 m,
// above its surface, all of frontal area a = 0.2 1/m (a dense reed bed): 0.5 rho a U^2 = 25
// N/m3 at 0.5 m/s, some sixteen times the bed's friction per volume.
std::string plant_stand(int i1, int i2, int j1, int j2) {
    std::string records;
    for (int i = i1; i <= i2; i++) {
        for (int j = j1; j <= j2; j++) {
            records += "V " + std::to_string(i) + " " + std::to_string(j) +
                       " -1.0 0.0 1.0 5.0 0.2 0.2 0.2 0.2\n";
        }
    }
    return records;
}
// Across the whole section over two cross-sections (10 m: a head loss of some 2.5 cm), and
// along the bank column j = 2 over twelve (60 m), the other two free.
const std::string STAND_ACROSS = plant_stand(26, 27, 2, 4);
const std::string STAND_ALONG_BANK = plant_stand(20, 31, 2, 2);

// A gravel layer on the bed of the whole reach of uniform flow for F 7 P: P records of every
// column, the layer's top 12 cm above the column's bed (the mean of its corners on the bed
// falling 31.25 mm over the 40 cells), which holds the two lowest cells (4 and 5 % of the
// depth), at a porosity of 0.4 throughout.
std::string gravel_layer() {
    std::string records;
    for (int i = 2; i <= 41; i++) {
        const double bed = 0.03125 * (1.0 - (i - 1.5) / 40.0);
        for (int j = 2; j <= 4; j++) {
            char record[96];
            std::snprintf(record, sizeof record, "P %d %d -1.0 -0.5 %.6f %.6f 0.4 0.4 0.4 0.4\n", i,
                          j, bed, bed + 0.12);
            records += record;
        }
    }
    return records;
}
const std::string GRAVEL_LAYER = gravel_layer();

// A block of porous medium across the reach of uniform flow for F 7 P: the columns of
// cross-sections 26 and 27 filled from below the bed to far above the surface at a porosity of
// 0.99 (a sparse lattice: some 10 cm of head lost at 0.5 m/s), every other column with a layer
// a metre below its bed, which the flow never reaches.
std::string porous_block() {
    std::string records;
    for (int i = 2; i <= 41; i++) {
        for (int j = 2; j <= 4; j++) {
            records += "P " + std::to_string(i) + " " + std::to_string(j) +
                       (i == 26 || i == 27 ? " -1.0 0.0 1.0 5.0 0.99 0.99 0.99 0.99\n"
                                           : " -2.0 -1.5 -1.2 -1.0 1.0 1.0 1.0 1.0\n");
        }
    }
    return records;
}
const std::string POROUS_BLOCK = porous_block();

// A measured inflow for the reach of uniform flow: E records for every cell of its upstream
// end, 0.25, 0.4 and 0.55 m/s from the bank at j = 2 to the one at j = 4, each column rising
// linearly from 0.6 of that at the bed cell to 1.4 of it at the top cell. It carries some
// 1.3 m3/s where the control file gives 1.5.
std::string skewed_inflow() {
    std::string records;
    const double speeds[] = {0.25, 0.4, 0.55};
    for (int j = 2; j <= 4; j++) {
        for (int k = 2; k <= 12; k++) {
            char record[64];
            std::snprintf(record, sizeof record, "E %d %d %.4f 0 0\n", j, k,
                          speeds[j - 2] * (0.6 + 0.08 * (k - 2)));
            records += record;
        }
    }
    return records;
}
const std::string SKEWED_INFLOW = skewed_inflow();
// A start field warmer at the bed than at the surface, linear in two pieces.
#define TEMPERATURE_PROFILE "F 49 1\nG 40 3 1.5 10.0 0.6 12.0 -0.5 14.0\n"

// The bed-zone options of F 189 in the developed column of the reach.
const char* const BED_ZONE_RESISTANCE =
    "F 189 takes momentum from the cells of the roughness layer beyond the wall law of the bed "
    "cell (a drag, or the velocity or centre coefficient scaled down), as it is meant to: the "
    "layer's cells run at a half to a sixth of the law of the wall of the bed's roughness, the "
    "momentum balance's shear velocity is no longer that of the wall law (nor Manning's, under "
    "a layer of four cells), and k near the bed falls to 0.2..0.6 of its equilibrium; each cell "
    "of the layer is held to its option's own resistance";
const char* const BED_ZONE_WAKES =
    "F 189 7 and 9 add the production of the roughness elements' wakes to k in the cells of the "
    "roughness layer above the bed cell: k there exceeds the shear's equilibrium (1.6 times it "
    "under 7, whose neighbour coefficients along the bed also fall) and the plain model's budget "
    "(by a fifth under 9); the layer's budget is held with the wakes";

const SweepCase CASES[] = {
    // ---- The bundled projects as they are ----
    S{"Channel", B::Channel, ""},
    S{"Channel2D", B::Channel2D, ""},
    S{"WaterQuality", B::WaterQuality, ""},
    S{"Sediment", B::Sediment, ""},
    S{"Sediment2D", B::Sediment2D, ""},

    // ---- F 24: every turbulence model, 3D and depth-averaged ----
    S{"F24Model0", B::Channel, "F 24 0"},
    S{"F24Model1", B::Channel, "F 24 1"},
    S{"F24Model7", B::Channel, "F 24 7"}.kept(DEPTH_MEAN_VISCOSITY, LOGLAW),
    S{"F24Model8", B::Channel, "F 24 8"},
    S{"F24Model9", B::Channel, "F 24 9"},
    S{"F24Model14", B::Channel, "F 24 14"},
    S{"F24Model15", B::Channel, "F 24 15"},
    S{"F24Model16", B::Channel, "F 24 16"},
    // The values that name no model give the flow the molecular viscosity and F 34 alone: with
    // 3 kg/(m s) (about the depth mean of the parabola) each converges on the reach of uniform
    // flow and is judged by the parabolic profile of that constant viscosity.
    S{"F24Model2", B::Uniform, "F 24 2\nF 34 3.0"},
    S{"F24Model3", B::Uniform, "F 24 3\nF 34 3.0"},
    S{"F24Model4", B::Uniform, "F 24 4\nF 34 3.0"},
    S{"F24Model5", B::Uniform, "F 24 5\nF 34 3.0"},
    S{"F24Model6", B::Uniform, "F 24 6\nF 34 3.0"},
    S{"F24Model10", B::Uniform, "F 24 10\nF 34 3.0"},
    S{"F24Model11", B::Uniform, "F 24 11\nF 34 3.0"},
    S{"F24Model12", B::Uniform, "F 24 12\nF 34 3.0"},
    S{"F24Model13", B::Uniform, "F 24 13\nF 34 3.0"},
    S{"F24Model17", B::Uniform, "F 24 17\nF 34 3.0"},
    S{"F24Model18", B::Uniform, "F 24 18\nF 34 3.0"},
    S{"F24Model19", B::Uniform, "F 24 19\nF 34 3.0"},
    S{"F24Model20", B::Uniform, "F 24 20\nF 34 3.0"},
    S{"F24Model2Laminar", B::Channel, "F 24 2"}.unconverged(LAMINAR_RIVER, LOGLAW | CELLS),
    // Each model on the reach of uniform flow, against the log law's profiles.
    S{"F24Model0Uniform", B::Uniform, "F 24 0"},
    S{"F24Model1Uniform", B::Uniform, "F 24 1"},
    S{"F24Model7Uniform", B::Uniform, "F 24 7"}.kept(DEPTH_MEAN_VISCOSITY, WALLLAW),
    S{"F24Model8Uniform", B::Uniform, "F 24 8"}.kept(LOW_REYNOLDS_MODEL, EDDY | WALLLAW),
    S{"F24Model9Uniform", B::Uniform, "F 24 9"}.kept(LOW_REYNOLDS_MODEL, EDDY | WALLLAW),
    S{"F24Model14Uniform", B::Uniform, "F 24 14"}.known(ONE_EQUATION_INFLOW_CELLS),
    S{"F24Model15Uniform", B::Uniform, "F 24 15"},
    S{"F24Model16Uniform", B::Uniform, "F 24 16"},
    // F 16 and the modes of F 15 on the reach of uniform flow: the log layer follows the law of
    // the wall of the bed's own roughness (fully rough at 20 mm, transitional at 2 mm, ks+ 80).
    S{"F16RoughBedUniform", B::Uniform, "F 16 0.02"},
    S{"F16TransitionalBedUniform", B::Uniform, "F 16 0.002"}.kept(OWN_ROUGHNESS, LOGLAW),
    S{"F15RoughLawUniform", B::Uniform, "F 15 2"},
    S{"F15SmoothLawUniform", B::Uniform, "F 15 5\nF 16 0.00001"}.kept(OWN_ROUGHNESS, LOGLAW),
    // The other modes, each on a bed of the roughness its law is made for: the default law of
    // the bed by the nearest wall (1), with the banks' turbulence kept (3, 4; the reach's banks
    // are frictionless, so the bed's law alone is judged) or k laid from the log law (11) on the
    // reach's rough bed; the smooth limit (6) on a smooth bed; the transitional laws (7 to 9)
    // at ks+ 7, where they lie within 5 % of both the smooth and the rough law, so that only a
    // law off by more is seen; the linear-then-rough law (10) on a bed of 10 mm, whose bed cell
    // lies above the roughness.
    S{"F15NearestWallUniform", B::Uniform, "F 15 1"},
    S{"F15BedWallsUniform", B::Uniform, "F 15 3"},
    S{"F15BanksAboveRoughnessUniform", B::Uniform, "F 15 4"},
    S{"F15SmoothLimitUniform", B::Uniform, "F 15 6\nF 16 0.00001"}.kept(OWN_ROUGHNESS, LOGLAW),
    S{"F15TransitionalUniform", B::Uniform, "F 15 7\nF 16 0.0004"}.kept(OWN_ROUGHNESS, LOGLAW),
    S{"F15TransitionalScaledUniform", B::Uniform, "F 15 8\nF 16 0.0004"}.kept(OWN_ROUGHNESS,
                                                                              LOGLAW),
    S{"F15TranspirationUniform", B::Uniform, "F 15 9\nF 16 0.0004"}.kept(OWN_ROUGHNESS, LOGLAW),
    S{"F15LinearThenRoughUniform", B::Uniform, "F 15 10\nF 16 0.01"}.kept(OWN_ROUGHNESS, LOGLAW),
    S{"F15KFromLogLawUniform", B::Uniform, "F 15 11"},
    // F 185: the dissipation of the top cells held by the depth (1, a = 0.43 and 0.3), and by the
    // depth and the nearer bank (2).
    S{"F185SurfaceLengthUniform", B::Uniform, "F 185 1 0.43"},
    S{"F185ShorterSurfaceLengthUniform", B::Uniform, "F 185 1 0.3"},
    S{"F185SurfaceAndBankLengthUniform", B::Uniform, "F 185 2 0.43"},
    // Modes 12 to 20 give the wall cells no wall term: a frictionless bed (the lowest and the
    // highest value; the values between take the same path).
    S{"F15NoWallLaw12Uniform", B::Uniform, "F 15 12"}.kept(
        NO_WALL_LAW_PROFILE, LOGLAW | EDDY | KPROFILE | CONVERGENCE | PLUGDECAY),
    S{"F15NoWallLaw20Uniform", B::Uniform, "F 15 20"}.kept(
        NO_WALL_LAW_PROFILE, LOGLAW | EDDY | KPROFILE | CONVERGENCE | PLUGDECAY),
    // FrictionlessWalls: k and epsilon of the wall cells keep the model's own dissipation (and
    // the production of the strain along the wall, none across it), so that every cell of the
    // channel, bed and bank cells too, decays as plug flow's closed form (PLUGDECAY), for the
    // lowest and the highest mode and for the renormalisation-group model's own C2.
    S{"FrictionlessWalls12Channel", B::Channel, "F 15 12"}.kept(NO_WALL_LAW, LOGLAW | CONVERGENCE),
    S{"FrictionlessWalls20Channel", B::Channel, "F 15 20"}.kept(NO_WALL_LAW, LOGLAW | CONVERGENCE),
    S{"FrictionlessWallsRngChannel", B::Channel, "F 15 12\nF 24 1"}.kept(NO_WALL_LAW,
                                                                         LOGLAW | CONVERGENCE),
    // The second wall-law routine (F 228) fixes no log-layer epsilon at frictionless walls.
    S{"FrictionlessWallsSecondLawChannel", B::Channel, "F 15 12\nF 228 1"}.kept(
        NO_WALL_LAW, LOGLAW | CONVERGENCE),
    // The depth-averaged flow has the models 0, 1 (k-epsilon) and 7 (a friction law); every
    // other value gives it the molecular viscosity and F 34 alone, which the rows on the reach of
    // uniform flow check.
    S{"F24Model0DepthAveraged", B::Channel2D, "F 24 0"},
    S{"F24Model1DepthAveraged", B::Channel2D, "F 24 1"},
    S{"F24Model7DepthAveraged", B::Channel2D, "F 24 7"},
    S{"F24Model0UniformDepthAveraged", B::Uniform2D, "F 24 0"},
    S{"F24Model1UniformDepthAveraged", B::Uniform2D, "F 24 1"},
    S{"F24Model7UniformDepthAveraged", B::Uniform2D, "F 24 7"},
    S{"F24Model2DepthAveraged", B::Uniform2D, "F 24 2\nF 34 3.0"},
    S{"F24Model3DepthAveraged", B::Uniform2D, "F 24 3\nF 34 3.0"},
    S{"F24Model4DepthAveraged", B::Uniform2D, "F 24 4\nF 34 3.0"},
    S{"F24Model5DepthAveraged", B::Uniform2D, "F 24 5\nF 34 3.0"},
    S{"F24Model6DepthAveraged", B::Uniform2D, "F 24 6\nF 34 3.0"},
    S{"F24Model8DepthAveraged", B::Uniform2D, "F 24 8\nF 34 3.0"},
    S{"F24Model9DepthAveraged", B::Uniform2D, "F 24 9\nF 34 3.0"},
    S{"F24Model10DepthAveraged", B::Uniform2D, "F 24 10\nF 34 3.0"},
    S{"F24Model11DepthAveraged", B::Uniform2D, "F 24 11\nF 34 3.0"},
    S{"F24Model12DepthAveraged", B::Uniform2D, "F 24 12\nF 34 3.0"},
    S{"F24Model13DepthAveraged", B::Uniform2D, "F 24 13\nF 34 3.0"},
    S{"F24Model14DepthAveraged", B::Uniform2D, "F 24 14\nF 34 3.0"},
    S{"F24Model15DepthAveraged", B::Uniform2D, "F 24 15\nF 34 3.0"},
    S{"F24Model16DepthAveraged", B::Uniform2D, "F 24 16\nF 34 3.0"},
    S{"F24Model17DepthAveraged", B::Uniform2D, "F 24 17\nF 34 3.0"},
    S{"F24Model18DepthAveraged", B::Uniform2D, "F 24 18\nF 34 3.0"},
    S{"F24Model19DepthAveraged", B::Uniform2D, "F 24 19\nF 34 3.0"},
    S{"F24Model20DepthAveraged", B::Uniform2D, "F 24 20\nF 34 3.0"},
    S{"F24Model21Refused", B::Channel, "F 24 21"}.refused("F 24"),

    // The sediment channel with every turbulence model: the bed shear that the transport
    // formulas read follows the flow of each.
    S{"F24Model0Sediment", B::Sediment, "F 24 0"},
    S{"F24Model1Sediment", B::Sediment, "F 24 1"},
    S{"F24Model8Sediment", B::Sediment, "F 24 8"},
    S{"F24Model9Sediment", B::Sediment, "F 24 9"},
    S{"F24Model14Sediment", B::Sediment, "F 24 14"},
    S{"F24Model15Sediment", B::Sediment, "F 24 15"},
    S{"F24Model16Sediment", B::Sediment, "F 24 16"},
    S{"F24Model0SedimentQuasiSteady", B::Sediment, "F 24 0\nF 37 0\nF 2  WISBM"},
    S{"F24Model1SedimentQuasiSteady", B::Sediment, "F 24 1\nF 37 0\nF 2  WISBM"},
    S{"F24Model8SedimentQuasiSteady", B::Sediment, "F 24 8\nF 37 0\nF 2  WISBM"},
    S{"F24Model9SedimentQuasiSteady", B::Sediment, "F 24 9\nF 37 0\nF 2  WISBM"},
    S{"F24Model14SedimentQuasiSteady", B::Sediment, "F 24 14\nF 37 0\nF 2  WISBM"},
    S{"F24Model15SedimentQuasiSteady", B::Sediment, "F 24 15\nF 37 0\nF 2  WISBM"},
    S{"F24Model16SedimentQuasiSteady", B::Sediment, "F 24 16\nF 37 0\nF 2  WISBM"},

    // ---- K 6: the schemes per equation group (velocities; pressure entry; k and epsilon) ----
    S{"K6SecondOrderUpwindVelocities", B::Channel, "K 6 1 1 1 0 0 0"},
    S{"K6CentralVelocities", B::Channel, "K 6 2 2 2 0 0 0"}.diverges(CENTRAL_COEFFICIENTS, "eq: "),
    S{"K6QuickVelocities", B::Channel, "K 6 3 3 3 0 0 0"},
    S{"K6QuickVelocitiesBlock", B::Channel, "K 6 3 3 3 0 0 0\n+G 13 1 10 11 4 5 2 7"},
    S{"K6PressureEntry1", B::Channel, "K 6 0 0 0 1 0 0"},
    S{"K6PressureEntry3", B::Channel, "K 6 0 0 0 3 0 0"},
    S{"K6SecondOrderUpwindTurbulence", B::Channel, "K 6 0 0 0 0 1 1"},
    S{"K6CentralTurbulence", B::Channel, "K 6 0 0 0 0 2 2"}.diverges(CENTRAL_COEFFICIENTS, "eq: "),
    S{"K6QuickTurbulence", B::Channel, "K 6 0 0 0 0 3 3"},
    S{"K6SecondOrderUpwindAll", B::Channel, "K 6 1 1 1 0 1 1"},
    S{"K6CentralAll", B::Channel, "K 6 2 2 2 0 2 2"}.diverges(CENTRAL_COEFFICIENTS, "eq: "),
    S{"K6QuickAll", B::Channel, "K 6 3 3 3 0 3 3"},
    // QUICK for k and epsilon behind a pier: its fixed weights asked the cells at the foot of the
    // wake's rise of k for a negative k, and the run stalled with k's residual at 0.28.
    S{"K6QuickTurbulenceBlock", B::Channel, "K 6 0 0 0 0 3 3\n+G 13 1 10 11 4 5 2 7"},
    S{"K6QuickAllBlock", B::Channel, "K 6 3 3 3 0 3 3\n+G 13 1 10 11 4 5 2 7"},
    S{"K6SecondOrderUpwindAllBlock", B::Channel, "K 6 1 1 1 0 1 1\n+G 13 1 10 11 4 5 2 7"},
    S{"K6AbovePowerLaw", B::Channel, "K 6 7 7 7 7 7 7"},
    // Beside and behind a groyne across half the channel, against the grid halved.
    S{"K6SecondOrderUpwindGroyne", B::Channel, "K 6 1 1 1 0 0 0\n+W 4 1 1 10 2 4 2 6"}.against(
        Compare::Refined),
    S{"K6QuickGroyne", B::Channel, "K 6 3 3 3 0 0 0\n+W 4 1 1 10 2 4 2 6"}.against(
        Compare::Refined),
    S{"K6Refused", B::Channel, "K 6 21 0 0 0 0 0"}.refused("K 6"),
    S{"K6CentralVelocitiesUniform", B::Uniform, "K 6 2 2 2 0 0 0"},
    S{"K6CentralTurbulenceUniform", B::Uniform, "K 6 0 0 0 0 2 2"},
    S{"K6SecondOrderUpwindDepthAveraged", B::Channel2D, "K 6 1 1 1 0 1 1"}
        .kept(POWER_LAW_DEPTH_AVERAGED, {})
        .against(Compare::Plain),
    S{"K6CentralDepthAveraged", B::Channel2D, "K 6 2 2 2 0 2 2"}
        .kept(POWER_LAW_DEPTH_AVERAGED, {})
        .against(Compare::Plain),
    S{"K6QuickDepthAveraged", B::Channel2D, "K 6 3 3 3 0 3 3"}
        .kept(POWER_LAW_DEPTH_AVERAGED, {})
        .against(Compare::Plain),
    S{"K6SecondOrderUpwindWaterQuality", B::WaterQuality, "K 6 1 1 1 0 0 0"},
    // The decay of k and epsilon in plug flow (F 15 12) on the grid halved along and across:
    // the second-order schemes' decay moves by the square of the cell size, the power law's by
    // the cell size.
    S{"K6SecondOrderUpwindTurbulencePlugFlow", B::Channel, "F 15 12\nK 6 0 0 0 0 1 1"}
        .against(Compare::DecayRefined)
        .kept(NO_WALL_LAW, LOGLAW | EDDY | KPROFILE | CONVERGENCE),
    S{"K6QuickTurbulencePlugFlow", B::Channel, "F 15 12\nK 6 0 0 0 0 3 3"}
        .against(Compare::DecayRefined)
        .kept(NO_WALL_LAW, LOGLAW | EDDY | KPROFILE | CONVERGENCE),
    S{"K6QuickAllPlugFlow", B::Channel, "F 15 12\nK 6 3 3 3 0 3 3"}
        .against(Compare::DecayRefined)
        .kept(NO_WALL_LAW, LOGLAW | EDDY | KPROFILE | CONVERGENCE),
    // A decay in plug flow (no wall law at the bed and banks: every cell at 0.5 m/s): its rate
    // per metre shows the order of the components' scheme, the power law's and F 63's.
    S{"QDecayPlugFlowPowerLaw", B::WaterQuality, PLUG_FLOW_DECAY},
    S{"F63SecondOrderUpwindPlugFlow", B::WaterQuality, PLUG_FLOW_DECAY "F 63 1\n"},
    // The same water running the other way, in through the downstream end and out through the
    // first cross-section: the faces take their upstream cells from above.
    S{"F63SecondOrderUpwindReversedPlugFlow", B::WaterQuality,
      PLUG_FLOW_DECAY "F 63 1\n" REVERSED_FLOW},
    S{"F63SecondOrderUpwindComponents", B::WaterQuality, "F 63 1"}
        .kept(SOU_UNBOUNDED, {})
        .ranges("0:-0.01:2.01 1:-0.045:9.045"),

    // ---- F 36 with and without a time step (F 33) ----
    S{"F36Fixed", B::Channel, "F 36 0"},
    S{"F36ContinuitySteadyRefused", B::Channel, "F 36 1"}.refused("F 36"),
    S{"F36PressureSteady", B::Channel, "F 36 2"},
    S{"F36FullPressureSteady", B::Channel, "F 36 3"}.unconverged(
        FULL_PRESSURE_SURFACE, LEVELS | DISCHARGE | CELLS | VERTICAL | LOGLAW | SURFACEUPDATE),
    // 4 to 6 move no surface: on the channel, which has no dry columns, the flow under the
    // surface as laid.
    S{"F36Mode4", B::Channel, "F 36 4"}.against(Compare::Plain),
    S{"F36Mode5", B::Channel, "F 36 5"}.against(Compare::Plain),
    S{"F36Mode6", B::Channel, "F 36 6"}.against(Compare::Plain),
    S{"F36Mode7Refused", B::Channel, "F 36 7"}.refused("F 36"),
    S{"F36FixedTransient", B::Channel, "F 36 0\nF 33 0.1 5\nK 1 30 10000"},
    S{"F36ContinuityTransient", B::Channel, "F 36 1\nF 33 0.1 5\nK 1 1500 100000"},
    S{"F36ContinuityLongStep", B::Channel, "F 36 1\nF 33 5.0 5\nK 1 18 100000"}.diverges(
        CONTINUITY_STEP, "within one time step"),
    S{"F36PressureTransient", B::Channel, "F 36 2\nF 33 1.0 5\nK 1 40 10000"},
    S{"F36PressureStep02", B::Channel, "F 36 2\nF 33 0.2 5\nK 1 100 10000"},
    // Steps shorter than a surface wave's passage of a cell (about 0.3 s here): the relaxation
    // of the surface is scaled with the step.
    S{"F36PressureStep01", B::Channel, "F 36 2\nF 33 0.1 5\nK 1 200 10000"},
    S{"F36PressureStep005", B::Channel, "F 36 2\nF 33 0.05 5\nK 1 400 10000"},
    S{"F36FullPressureTransient", B::Channel, "F 36 3\nF 33 1.0 5\nK 1 40 10000"}.diverges(
        FULL_PRESSURE_SURFACE, "Water surface run away"),
    S{"F36Mode4Transient", B::Channel, "F 36 4\nF 33 0.1 5\nK 1 30 10000"},
    S{"F36FixedDepthAveraged", B::Channel2D, "F 36 0"},
    S{"F36ContinuitySteadyRefusedDepthAveraged", B::Channel2D, "F 36 1"}.refused("F 36"),
    S{"F36PressureSteadyDepthAveraged", B::Channel2D, "F 36 2"},
    S{"F36FullPressureSteadyDepthAveraged", B::Channel2D, "F 36 3"},
    S{"F36FixedTransientDepthAveraged", B::Channel2D, "F 36 0\nF 33 0.1 5\nK 1 30 100000"},
    S{"F36ContinuityTransientDepthAveraged", B::Channel2D, "F 36 1\nF 33 0.1 10\nK 1 300 100000"},
    S{"F36ContinuityStep1DepthAveraged", B::Channel2D, "F 36 1\nF 33 1.0 5\nK 1 200 100000"},
    S{"F36PressureTransientDepthAveraged", B::Channel2D, "F 36 2\nF 33 1.0 5\nK 1 40 100000"},
    S{"F36PressureStep01DepthAveraged", B::Channel2D, "F 36 2\nF 33 0.1 5\nK 1 200 100000"},
    S{"F36FullPressureTransientDepthAveraged", B::Channel2D, "F 36 3\nF 33 0.1 5\nK 1 30 100000"},

    // ---- K 1: the periodic surface update of a steady run ----
    S{"K1PeriodicUpdate", B::Channel, "K 1 4000 50"},
    S{"K1PeriodicUpdateDepthAveraged", B::Channel2D, "K 1 4000 50"},
    S{"K1PeriodicUpdateEarlyDepthAveraged", B::Channel2D, "K 1 4000 20"},

    // ---- A timei hydrograph: 1.5 rising to 3.0 m3/s over 20 s, 40 steps of 1 s ----
    S{"HydrographFixedSurface", B::Channel, "-G 7\nK 1 40 10000\nF 33 1.0 5\nF 36 0"}.series(
        HYDROGRAPH),
    S{"HydrographPressureSurface", B::Channel, "-G 7\nK 1 40 10000\nF 33 1.0 5\nF 36 2"}.series(
        HYDROGRAPH),
    S{"HydrographPressureSurfaceInflowRecords", B::Channel, "K 1 40 10000\nF 33 1.0 5\nF 36 2"}
        .series(HYDROGRAPH),
    S{"HydrographContinuity", B::Channel, "-G 7\nK 1 400 10000\nF 33 0.1 5\nF 36 1"}.series(
        HYDROGRAPH),
    S{"HydrographFixedSurfaceDepthAveraged", B::Channel2D,
      "-G 7\nK 1 40 100000\nF 33 1.0 5\nF 36 0"}
        .series(HYDROGRAPH),
    S{"HydrographContinuityDepthAveraged", B::Channel2D, "-G 7\nK 1 40 100000\nF 33 1.0 5\nF 36 1"}
        .series(HYDROGRAPH),
    S{"HydrographPressureSurfaceDepthAveraged", B::Channel2D,
      "-G 7\nK 1 40 100000\nF 33 1.0 5\nF 36 2"}
        .series(HYDROGRAPH),

    // ---- The hydrograph at the time each step solves for (ending on the rising limb) ----
    S{"HydrographOrderFixedSurface", B::Channel, "-G 7\nK 1 20 10000\nF 33 0.4 20\nF 36 0\nF 208 2"}
        .series(HYDROGRAPH),
    S{"HydrographOrderFixedSurfaceDepthAveraged", B::Channel2D,
      "-G 7\nK 1 20 100000\nF 33 0.4 20\nF 36 0\nF 208 2"}
        .series(HYDROGRAPH),
    S{"HydrographOrderContinuity", B::Channel, "-G 7\nK 1 80 10000\nF 33 0.1 5\nF 36 1\nF 208 2"}
        .series(HYDROGRAPH),
    // The held outflow level falls while the discharge does, at another step.
    S{"HydrographFallingLevelContinuity", B::Channel, "-G 7\nK 1 120 10000\nF 33 0.05 5\nF 36 1"}
        .series(FALLING_LEVEL),
    S{"HydrographFallingLevelContinuityDepthAveraged", B::Channel2D,
      "-G 7\nK 1 120 100000\nF 33 0.05 10\nF 36 1"}
        .series(FALLING_LEVEL),
    S{"HydrographOrderContinuityDepthAveraged", B::Channel2D,
      "-G 7\nK 1 80 100000\nF 33 0.1 10\nF 36 1\nF 208 2"}
        .series(HYDROGRAPH),
    // The water a held outflow level does not keep leaves through the outflow face, whatever the
    // level does and whatever the step: a rising level, and the flood at half the step.
    S{"HydrographRisingLevelContinuity", B::Channel, "-G 7\nK 1 80 10000\nF 33 0.1 5\nF 36 1"}
        .series(RISING_LEVEL),
    S{"HydrographRisingLevelContinuityDepthAveraged", B::Channel2D,
      "-G 7\nK 1 80 100000\nF 33 0.1 10\nF 36 1"}
        .series(RISING_LEVEL),
    S{"HydrographOrderContinuityHalfStep", B::Channel,
      "-G 7\nK 1 160 10000\nF 33 0.05 5\nF 36 1\nF 208 2"}
        .series(HYDROGRAPH),

    // ---- F 21 < 0: the inverse face flux as velocity-correction coefficient, transient ----
    S{"F21NegativeTransient", B::Channel, "F 21 -1\nF 33 0.1 5\nK 1 30 10000"},
    S{"F21NegativeTransientDepthAveraged", B::Channel2D, "F 21 -1\nF 33 0.1 5\nK 1 100 100000"}
        .against(Compare::Steady),
    S{"F21NegativeContinuityDepthAveraged", B::Channel2D,
      "F 21 -1\nF 36 1\nF 33 0.1 10\nK 1 300 100000"},

    // ---- G 13 under the level moved by continuity; a settled transient run against the steady
    // one beside a pier, whatever the step ----
    S{"G13PierContinuity", B::Channel, "+G 13 1 10 11 4 5 2 7\nF 36 1\nF 33 0.1 5\nK 1 300 100000"}
        .against(Compare::Mirror),
    S{"G13SubmergedBlockContinuity", B::Channel,
      "+G 13 1 7 8 3 6 2 3\nF 36 1\nF 33 0.05 5\nK 1 600 100000"}
        .against(Compare::Mirror),
    S{"G13SubmergedBlockContinuityThreeInner", B::Channel,
      "+G 13 1 7 8 3 6 2 3\nF 36 1\nF 33 0.05 3\nK 1 600 100000"}
        .against(Compare::Mirror),
    S{"G13ShortPierContinuityDepthAveraged", B::Channel2D,
      "+G 13 1 13 13 4 5 2 7\nF 36 1\nF 33 0.05 10\nK 1 600 100000"},
    S{"G13PierContinuityDepthAveraged", B::Channel2D,
      "+G 13 1 10 11 4 5 2 7\nF 36 1\nF 33 0.1 10\nK 1 300 100000"},
    S{"G13PierSettledDepthAveraged", B::Channel2D,
      "+G 13 1 10 11 4 5 2 7\nF 33 0.5 10\nK 1 300 100000"}
        .against(Compare::Steady),
    S{"G13PierSettledShortStepDepthAveraged", B::Channel2D,
      "+G 13 1 13 13 5 6 2 7\nF 33 0.1 10\nK 1 600 100000"}
        .against(Compare::Steady),
    S{"G13PierSettled", B::Channel, "+G 13 1 10 11 4 5 2 7\nF 33 0.2 5\nK 1 150 10000"}.against(
        Compare::Steady),

    // ---- F 208: the time scheme, and its order as the step shrinks ----
    S{"F208FirstOrder", B::Channel, "F 33 0.2 40\nK 1 16 10000\nF 54 1e-12\nF 208 0"}.against(
        Compare::TimeOrder),
    S{"F208SecondOrderVelocities", B::Channel, "F 33 0.2 40\nK 1 16 10000\nF 54 1e-12\nF 208 1"}
        .against(Compare::TimeOrder),
    S{"F208SecondOrderAll", B::Channel, "F 33 0.2 40\nK 1 16 10000\nF 54 1e-12\nF 208 2"}.against(
        Compare::TimeOrder),
    S{"F208SecondOrderAllInChunks", B::Channel,
      "F 33 0.2 40\nK 1 16 10000\nF 54 1e-12\nF 208 2\nF 206 2"}
        .against(Compare::TimeOrder),
    S{"F208SecondOrderDepthAveraged", B::Channel2D,
      "F 33 0.2 40\nK 1 16 100000\nF 54 1e-12\nF 208 2"}
        .against(Compare::TimeOrder),
    S{"F208FirstOrderDepthAveraged", B::Channel2D,
      "F 33 0.2 40\nK 1 16 100000\nF 54 1e-12\nF 208 0\n+G 13 1 10 11 4 5 2 7"}
        .against(Compare::TimeOrder),
    S{"F208Value3", B::Channel, "F 33 0.2 40\nK 1 16 10000\nF 54 1e-12\nF 208 3"}.against(
        Compare::TimeOrder),

    // ---- Options of the flow, the surface update and the solvers ----
    // F 51: the earth's rotation turns the flow of the reach to the right (f > 0) or the left:
    // the pressure across holds the Coriolis force of the depth-mean velocity.
    S{"F51CoriolisUniform", B::Uniform, "F 51 0.005"}.kept(
        CORIOLIS_CIRCULATION, LOGLAW | EDDY | KPROFILE | WALLLAW | BANKWALLS),
    S{"F51CoriolisSouthUniform", B::Uniform, "F 51 -0.005"}.kept(
        CORIOLIS_CIRCULATION, LOGLAW | EDDY | KPROFILE | WALLLAW | BANKWALLS),
    // Values that change only the path of the iteration or what the run reports: the plain
    // flow, byte for byte where the path computes the same numbers.
    S{"F38ReportEveryCell", B::Channel, "F 38 0.001"}
        .kept(REPORT_ONLY, {})
        .against(Compare::Identical),
    S{"F118SecondNeighbourArrays", B::Channel, "F 118 1"}
        .kept(ARRAYS_ONLY, {})
        .against(Compare::Identical),
    S{"F43FlushSerial", B::Channel, "F 43 1"}.kept(FLUSH_BELOW, {}).against(Compare::Identical),
    S{"F164Mode1Chunks", B::Channel, "F 206 2\nF 164 1"}
        .kept(MODES_ONE, {})
        .identical_to("F 164 0"),
    S{"F164SnapshotChunks", B::Channel, "F 206 2\nF 164 31"}.against_variant("F 164 0"),
    S{"F164SerialChunks", B::Channel, "F 206 2\nF 164 2\nF 43 1"}.against_variant("F 164 0"),
    S{"F32BelowEveryColumn", B::Channel, "F 32 0.01"}
        .kept(NO_SHALLOW_COLUMN, {})
        .against(Compare::Identical),
    S{"F146SubcriticalChannel", B::Channel, "F 146 1"}
        .kept(MILD_SURFACE, {})
        .against(Compare::Identical),
    // F 3: the start surface, which a fixed surface keeps, is Manning's backwater within it.
    S{"F3StartBackwater", B::Channel, "F 36 0\nF 3 0.00001"},
    S{"F3StartBackwaterDepthAveraged", B::Channel2D, "F 36 0\nF 3 0.00001"},
    // Half a metre deep (1 m/s): a hydraulic radius far from 1 m shows its exponent.
    S{"F3StartBackwaterShallow", B::Channel, "F 36 0\nF 3 0.00001\nW 1 40.0 1.5 0.5"},
    S{"F3InitialCriterionMovingSurface", B::Channel, "F 36 2\nF 3 0.01"}.against_variant(
        "F 3 0.000001"),
    S{"F19SurfaceSlopeStart", B::Channel, "F 19 1.0"}.against(Compare::Plain),
    S{"F20TwoRounds", B::Channel, "F 20 2"}.against(Compare::Plain),
    // A transient sequence run twice goes on from where the first round ended: two rounds of
    // 15 steps leave the flow of one run of 30 steps (the same numbers in `result` and
    // `koosurf`; the iteration count of the headers and the time series `timeo` are the last
    // round's).
    S{"F20TwoRoundsTransient", B::Channel, "F 33 0.1 5\nK 1 15 10000\nF 20 2"}
        .kept(ROUNDS_GO_ON, {})
        .against_variant("-F 20\nK 1 30 10000"),
    S{"F17StepSettled", B::Channel2D, "-F 33\nF 17 0.5\nK 1 300 100000"}.against(Compare::Steady),
    S{"F196LargestKSandReach", B::SandReach, "F 10 E\nF 196 2"},
    // The bed shear that F 196 picks, written by the output modes that show it.
    S{"F196LargestKParaView3", B::Channel, "F 196 2\nF 48 10\n+G 24 1 m 0 0"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    S{"F196LargestKTecplot3", B::Channel, "F 196 1\nF 48 8\n+G 24 1 m 0 0"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    // F 22: a porous block across the reach; its lowest porosity raised above the block's.
    S{"F22PorousBlockUniform", B::Uniform, "F 7 P\nF 22 0.35 2.0"}
        .porous_layer(POROUS_BLOCK.c_str())
        .kept(BLOCK_IN_THE_REACH, EDDY | KPROFILE | WALLLAW),
    S{"F22LowestPorosityBlockUniform", B::Uniform, "F 7 P\nF 22 0.995 1.0"}
        .porous_layer(POROUS_BLOCK.c_str())
        .kept(BLOCK_IN_THE_REACH, EDDY | KPROFILE | WALLLAW),
    S{"F22PorousGravelUniform", B::Uniform, "F 7 P\nF 22 0.35 2.0"}
        .porous_layer(GRAVEL_LAYER.c_str())
        .kept(LAYER_UNDER_THE_FLOW, LOGLAW | KPROFILE | WALLLAW)
        .against_variant("F 22 0.35 4.0"),
    S{"F133PlantsSmoothedPressureUniform", B::Uniform, "F 115 1\nF 133 0.1 1"}
        .plants(STAND_ACROSS.c_str())
        .kept(SMOOTHED_PLANT_CELLS, EDDY | KPROFILE | WALLLAW | CELLS | CONVERGENCE),
    // The surface from the pressure on the reach of uniform flow, by every form of the surface
    // pressure row and its smoothing: where the pressure over the depth is hydrostatic, the
    // extrapolation, the column mean and the top cell give one surface, and a plane surface is
    // the mean of its four neighbours: each the same converged flow as the extrapolated row.
    S{"F36PressureUniform", B::Uniform, "F 36 2"}.kept(SURFACE_RESTART, CONVERGENCE),
    S{"F233ColumnMeanUniform", B::Uniform, "F 36 2\nF 233 6"}
        .kept(SURFACE_RESTART, CONVERGENCE)
        .against_variant("F 233 0"),
    S{"F233TopCellUniform", B::Uniform, "F 36 2\nF 233 8"}
        .kept(SURFACE_RESTART, CONVERGENCE)
        .against_variant("F 233 0"),
    S{"F154SmoothedUniform", B::Uniform, "F 36 2\nF 154 1 0.5"}
        .kept(SURFACE_RESTART, CONVERGENCE)
        .against_variant("-F 154"),
    S{"F143RunningMeanUniform", B::Uniform, "F 36 2\nF 143 1"}.kept(SURFACE_RESTART, CONVERGENCE),
    S{"F142TightCriterionUniform", B::Uniform, "F 36 2\nF 142 0.000001"}.kept(SURFACE_RESTART,
                                                                              CONVERGENCE),
    // The level moved by continuity: the options of its update.
    // A limit below the surface's own slope near the inflow (4.7e-4) holds it; one above every
    // slope never acts.
    S{"F57SlopeLimit", B::Channel, "F 36 1\nF 33 0.1 5\nK 1 300 100000\nF 57 0.0002"},
    S{"F57AboveEverySlope", B::Channel, "F 36 1\nF 33 0.1 5\nK 1 300 100000\nF 57 0.001"}
        .kept(LIMIT_ABOVE_SLOPES, {})
        .identical_to("-F 57"),
    // A series that holds the inflow level 5 cm above the channel's: F 107 1 frees it, and the
    // surface falls from the inflow by the friction of the reach.
    S{"F107FreeInflowLevel", B::Channel, "-G 7\nF 36 1\nF 33 0.1 5\nK 1 300 100000\nF 107 1"}
        .series(HIGH_INFLOW_LEVEL),
    S{"F108BelowEveryCorner", B::Channel, "F 36 1\nF 33 0.1 5\nK 1 300 100000\nF 108 0.5"}
        .kept(CORNERS_DEEPER, {})
        .identical_to("-F 108"),

    // ---- The terrain example: a valley laid from terrain points ----
    S{"Terrain", B::Terrain, ""}.kept(VALLEY_SECTION, LOGLAW),

    // ---- F 206: chunked against serial ----
    S{"F206Chunks1", B::Channel, "F 206 1"}.against(Compare::Serial),
    S{"F206Chunks2", B::Channel, "F 206 2"}.against(Compare::Serial),
    S{"F206Chunks3", B::Channel, "F 206 3"}.against(Compare::Serial),
    S{"F206Chunks8", B::Channel, "F 206 8"}.against(Compare::Serial),
    S{"F206Chunks3Transient", B::Channel, "F 206 3\nF 33 0.1 5\nK 1 30 10000"}.against(
        Compare::Serial),
    // The level by continuity, the step settled by its inner iterations: the weight of the
    // water acts on the chunks as on the serial run.
    S{"F206Chunks3Continuity", B::Channel, "F 206 3\nF 36 1\nF 33 0.1 20\nK 1 30 100000"}.against(
        Compare::Serial),
    S{"F206Chunks3DepthAveraged", B::Channel2D, "F 206 3"}.against(Compare::Serial),
    S{"F206Chunks3Sediment", B::Sediment, "F 206 3"}.against(Compare::Serial),
    S{"F206Chunks3SedimentMethod1", B::Sediment, "F 206 3\nF 37 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .against(Compare::Serial),
    S{"F206Chunks3WaterQuality", B::WaterQuality, "F 206 3"}.against(Compare::Serial),

    // ---- F 10: every transport formula, time-dependent (F 37 2) and quasi-steady (F 37 0) ----
    S{"F10AckersWhite", B::Sediment, "F 10 A"},
    S{"F10AckersWhiteSilt", B::Sediment, "F 10 A\nS 1 0.00002 0.0003"},
    S{"F10Engelund", B::Sediment, "F 10 E"},
    S{"F10FormulaI", B::Sediment, "F 10 I"},
    S{"F10Meyer", B::Sediment, "F 10 M"},
    S{"F10VanRijn", B::Sediment, "F 10 R"},
    S{"F10ShenHung", B::Sediment, "F 10 S"},
    S{"F10Yang", B::Sediment, "F 10 Y"},
    S{"F10AckersWhiteQuasiSteady", B::Sediment, "F 10 A\nF 37 0\nF 2  WISBM"},
    S{"F10EngelundQuasiSteady", B::Sediment, "F 10 E\nF 37 0\nF 2  WISBM"},
    S{"F10FormulaIQuasiSteady", B::Sediment, "F 10 I\nF 37 0\nF 2  WISBM"},
    S{"F10MeyerQuasiSteady", B::Sediment, "F 10 M\nF 37 0\nF 2  WISBM"},
    S{"F10VanRijnQuasiSteady", B::Sediment, "F 10 R\nF 37 0\nF 2  WISBM"},
    S{"F10ShenHungQuasiSteady", B::Sediment, "F 10 S\nF 37 0\nF 2  WISBM"},
    S{"F10YangQuasiSteady", B::Sediment, "F 10 Y\nF 37 0\nF 2  WISBM"},
    S{"F10Refused", B::Sediment, "F 10 X"}.refused("F 10"),
    // On the sand reach, at two discharges: the load against the published closed form.
    S{"F10EngelundSandReach", B::SandReach, "F 10 E"},
    S{"F10EngelundSandReachFlood", B::SandReachFlood, "F 10 E"},
    S{"F10MeyerSandReach", B::SandReach, "F 10 M"},
    S{"F10MeyerSandReachFlood", B::SandReachFlood, "F 10 M"},
    S{"F10VanRijnSandReach", B::SandReach, "F 10 R"},
    // F 27 on the reach: a grain the flow cannot lift, fed through the inflow and settling at
    // 10 or 5 mm/s, falls along the developed reach at the rate that the bed takes it, less the
    // first-order decay per cell of the power law, to eps^2 / 2 with second-order upwind.
    S{"F27SettlingFirstOrder", B::SandReach, SETTLING_GRAVEL "\nF 27 0"}
        .series(SETTLING_FEED)
        .kept(SETTLING_OUT, TRANSPORT | ROUSE | SEDBALANCE),
    S{"F27SettlingSecondOrder", B::SandReach, SETTLING_GRAVEL "\nF 27 1"}
        .series(SETTLING_FEED)
        .kept(SETTLING_OUT, TRANSPORT | ROUSE | SEDBALANCE),
    S{"F27SlowSettlingFirstOrder", B::SandReach, SETTLING_GRAVEL "\nS 1 0.02 0.005\nF 27 0"}
        .series(SETTLING_FEED)
        .kept(SETTLING_OUT, TRANSPORT | ROUSE | SEDBALANCE),
    S{"F27SlowSettlingSecondOrder", B::SandReach, SETTLING_GRAVEL "\nS 1 0.02 0.005\nF 27 1"}
        .series(SETTLING_FEED)
        .kept(SETTLING_OUT, TRANSPORT | ROUSE | SEDBALANCE),
    S{"F10VanRijnSandReachFlood", B::SandReachFlood, "F 10 R"},
    // F 111: the bed-formula plug-in's van Rijn, its bed shear from the bed cell's k.
    S{"F111PluginVanRijnSandReach", B::SandReach, "F 111 1"},
    S{"F111PluginVanRijnSandReachFlood", B::SandReachFlood, "F 111 1"},
    S{"F10AckersWhiteSandReach", B::SandReach, "F 10 A"},
    S{"F10AckersWhiteSandReachFlood", B::SandReachFlood, "F 10 A"},
    S{"F10FormulaISandReach", B::SandReach, "F 10 I"},
    S{"F10FormulaISandReachFlood", B::SandReachFlood, "F 10 I"},
    S{"F10ShenHungSandReach", B::SandReach, "F 10 S"},
    S{"F10ShenHungSandReachFlood", B::SandReachFlood, "F 10 S"},
    S{"F10YangSandReach", B::SandReach, "F 10 Y"},
    S{"F10YangSandReachFlood", B::SandReachFlood, "F 10 Y"},
    // A finer sand (0.1 mm, settling at 9 mm/s by Stokes' law) at half the discharge, 0.25 m/s:
    // the grain Reynolds number u* d / nu is 2, where Yang's velocity of incipient motion,
    // 0.1 m/s, is two fifths of the mean velocity and his load turns on U - U_cr (the Rouse
    // number near 1 carries the load as the rows above do).
    // F 11 and F 6: the grain's specific gravity and critical Shields parameter, and van Rijn's
    // coefficients, in the load of the formula (theta 0.47 at 1.5 m3/s: a critical Shields
    // parameter of 0.1 lowers the load of Meyer-Peter and Mueller by a fifth and van Rijn's
    // transport stage from 9 to 3.7).
    S{"F11CriticalShieldsMeyerSandReach", B::SandReach, "F 10 M\nF 11 2.65 0.1"},
    S{"F11LightGrainsMeyerSandReach", B::SandReach, "F 10 M\nF 11 2.2 0.047"},
    S{"F11CriticalShieldsVanRijnSandReach", B::SandReach, "F 10 R\nF 11 2.65 0.1"},
    S{"F11LightGrainsVanRijnSandReachFlood", B::SandReachFlood, "F 10 R\nF 11 2.2 0.047"},
    S{"F11HeavyGrainsEngelundSandReach", B::SandReach, "F 10 E\nF 11 3.0 0.047"},
    S{"F6VanRijnSandReach", B::SandReach, "F 10 R\nF 6 0.03 1.2 0.4"},
    // F 12 and F 199: the Schmidt number of the sediment, the exponent of Rouse's profile.
    S{"F12SchmidtSandReach", B::SandReach, "F 12 0.7"}.kept(SCHMIDT_NUMBER_OF_EVERY_EQUATION,
                                                            EDDY | KPROFILE),
    S{"F12SchmidtSandReachFlood", B::SandReachFlood, "F 12 1.4"}.kept(
        SCHMIDT_NUMBER_OF_EVERY_EQUATION, EDDY | KPROFILE),
    S{"F199SchmidtSandReach", B::SandReach, "F 199 0.7"},
    // F 4: the passes of the suspension in the quasi-steady method (its relaxation, their
    // number and criterion): fewer, relaxed passes converge to the same suspension.
    S{"F4RelaxedPassesSandReach", B::SandReach, "F 4 0.3 200 1e-6"},
    // F 84: the forms of the bed concentration of van Rijn's method, F 83 the coefficients of
    // its bed load.
    S{"F84BedLoadSandReach", B::SandReach, "F 10 R\nF 84 1"},
    S{"F84BedLoadSandReachFlood", B::SandReachFlood, "F 10 R\nF 84 1"},
    S{"F84BothLoadsSandReach", B::SandReach, "F 10 R\nF 84 2"},
    S{"F84SimplifiedBedLoadSandReach", B::SandReach, "F 10 R\nF 84 3"},
    S{"F84ExcessShearSandReach", B::SandReach, "F 10 R\nF 84 5"},
    S{"F83BedLoadSandReach", B::SandReach, "F 10 R\nF 84 1\nF 83 0.1 1.8 0.4 1.4"},
    S{"F10YangFineSandReachSlow", B::SandReach, "F 10 Y\nS 1 0.0001 0.009\n" SLOW_SAND_REACH},

    // ---- F 37 0/1/2 with F 27 0/1, 3D and depth-averaged ----
    S{"F37QuasiSteady", B::Sediment, "F 37 0\nF 2  WISBM"},
    S{"F37QuasiSteadySecondOrder", B::Sediment, "F 37 0\nF 2  WISBM\nF 27 1"},
    S{"F37Method1", B::Sediment, "F 37 1"}.kept(SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F37Method1SecondOrder", B::Sediment, "F 37 1\nF 27 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                   DISCHARGE),
    S{"F37Method2", B::Sediment, "F 37 2"},
    S{"F37Method1LevelByContinuity", B::Sediment, "F 37 1\nF 36 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .series(FREE_INFLOW_LEVEL)
        .known(OUTLET_HOLD_AT_THE_START),
    S{"F37Method2SecondOrder", B::Sediment, "F 37 2\nF 27 1"},
    S{"F37QuasiSteadyDepthAveraged", B::Sediment2D, "F 37 0\nF 2  WISBM"},
    S{"F37QuasiSteadySecondOrderDepthAveraged", B::Sediment2D, "F 37 0\nF 2  WISBM\nF 27 1"},
    S{"F37Method1DepthAveraged", B::Sediment2D, "F 37 1"}.kept(SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F37Method1SecondOrderDepthAveraged", B::Sediment2D, "F 37 1\nF 27 1"}.kept(
        SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F37Method2DepthAveraged", B::Sediment2D, "F 37 2"},
    S{"F37Method1LevelByContinuityDepthAveraged", B::Sediment2D, "F 37 1\nF 36 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .series(FREE_INFLOW_LEVEL),
    S{"F37Method2SecondOrderDepthAveraged", B::Sediment2D, "F 37 2\nF 27 1"},
    S{"F37Refused", B::Sediment, "F 37 3"}.refused("F 37"),

    // ---- Shallow bank columns (1 cm of water over the last two points) ----
    S{"ShallowBanksMethod2", B::ShallowBanks, ""},
    S{"ShallowBanksMethod2SecondOrder", B::ShallowBanks, "F 27 1"},
    S{"ShallowBanksMethod1", B::ShallowBanks, "F 37 1"},
    S{"ShallowBanksMethod1SecondOrder", B::ShallowBanks, "F 37 1\nF 27 1\nK 1 20 10000"},
    S{"ShallowBanksQuasiSteadySecondOrder", B::ShallowBanks,
      "F 37 0\nF 2  WISBM\nK 1 500 10000\nF 27 1"},

    // ---- F 56: bank sliding ----
    S{"F56FlatBedQuasiSteady", B::Sediment, "F 56 1 0.3\nF 37 0\nF 2  WISBM"},
    S{"F56FlatBedMethod1", B::Sediment, "F 56 1 0.3\nF 37 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                   DISCHARGE),
    S{"F56FlatBedMethod2", B::Sediment, "F 56 1 0.3"},
    S{"F56SteepBanksMethod2", B::SteepBanks, "F 56 1 0.3"},
    S{"F56SteepBanksMethod1", B::SteepBanks, "F 56 1 0.3\nF 37 1"},
    S{"F56SteepBanksQuasiSteady", B::SteepBanks, "F 56 1 0.3\nF 37 0\nF 2  WISBM\nK 1 500 10000"},
    // Twenty sweeps: the slide reaches the admitted slope on every grid line.
    S{"F56SweepsSteepBanksMethod2", B::SteepBanks, "F 56 20 0.3"},
    S{"F56SweepsSteepBanksMethod1", B::SteepBanks, "F 56 20 0.3\nF 37 1"},
    S{"F56SweepsSteepBanksQuasiSteady", B::SteepBanks,
      "F 56 20 0.3\nF 37 0\nF 2  WISBM\nK 1 500 10000"},
    S{"SteepBanksWithoutSliding", B::SteepBanks, ""},
    // The flow alone (step W) of a project whose F 37 names the bed-change method of a later
    // sediment step, cut at K 1 before it converges, on a fixed and on a moving surface: a run
    // of its own that ends at K 1 says so.
    S{"SteepBanksFlowStepIterationLimit", B::SteepBanks, "F 2  WM\n-F 33\nK 1 30 10000"}
        .unconverged(FLOW_STEP_CUT, CELLS),
    S{"SteepBanksMovingSurfaceIterationLimit", B::SteepBanks,
      "F 2  WM\n-F 33\nK 1 30 10000\nF 36 2"}
        .unconverged(FLOW_STEP_CUT, CELLS),
    S{"F56AboveSlidingRange", B::SteepBanks, "F 56 200 0.3"},

    // ---- F 151: grid and bed movement ----
    S{"F151Mode1", B::Sediment, "F 151 1 -1.0"},
    S{"F151Mode2", B::Sediment, "F 151 2 -1.0"},
    S{"F151Mode3", B::Sediment, "F 151 3 -1.0"},
    S{"F151Mode4Method1", B::Sediment, "F 151 4 0.05\nF 37 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                    DISCHARGE),
    S{"F151Mode5Method1", B::Sediment, "F 151 5 0.05\nF 37 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                    DISCHARGE),
    S{"F151Mode2QuasiSteady", B::Sediment, "F 151 2 -1.0\nF 37 0\nF 2  WISBM"},
    // The fed bank columns fill up to the minimum depth and no higher: 5 cm, and the default
    // of a fifth of the cells' mean length.
    S{"F151MinimumDepthShallowBanks", B::ShallowBanks, "F 151 0 0.008"}.series(BANK_INFLOW),
    S{"F151DefaultDepthShallowBanks", B::ShallowBanks, "F 151 0 -1.0"}.series(BANK_INFLOW),
    // A quasi-steady step of F 8 1.0 that would raise the deposits of the fed channel by 17 cm:
    // they stop 0.9 m under the surface.
    S{"F151MinimumDepthQuasiSteady", B::Sediment,
      "I 1 1200\nF 8 1.0\nF 151 0 0.9\nF 37 0\nF 2  WISBM"},
    S{"F151Mode4ShallowBanks", B::ShallowBanks, "F 151 4 0.05\nF 37 1\nK 1 10 10000"}.against(
        Compare::FedInflow),
    S{"F151Mode5ShallowBanks", B::ShallowBanks, "F 151 5 0.05\nF 37 1\nK 1 10 10000"}.against(
        Compare::FedInflow),

    // ---- F 41 and F 42: a non-erodible bed above the depth of the scour ----
    // The clear-water inlet of the sediment channel scours 12 mm within the run, its outlet
    // 1 mm: half a millimetre of sand over a fixed bed, and the fixed level of the outlet's bed
    // (the bed falls 20 mm to it along the channel).
    S{"F41ThinLayer", B::Sediment, "F 41 0.0005"},
    S{"F41ThinLayerMethod1", B::Sediment, "F 41 0.0005\nF 37 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                      DISCHARGE),
    S{"F41ThinLayerDepthAveraged", B::Sediment2D, "F 41 0.0005"},
    S{"F42FixedLevel", B::Sediment, "-F 41\nF 42 0.0"},
    S{"F42FixedLevelSizes", B::SedimentSizes, "-F 41\nF 42 0.0"},

    // ---- F 68: variants of the bed-change loops ----
    S{"F68NoFlowMethod2", B::Sediment, "F 68 2"}.refused("F 68 = 2"),
    S{"F68NoFlowMethod1", B::Sediment, "F 68 2\nF 37 1"}.refused("F 68 = 2"),
    S{"F68NoBedChangeMethod2", B::Sediment, "F 68 5"},
    S{"F68NoBedChangeMethod1", B::Sediment, "F 68 5\nF 37 1"},
    S{"F68Value1", B::Sediment, "F 68 1"}.unchanged_from("", UNUSED_LOOP_VARIANT),
    S{"F68Value3", B::Sediment, "F 68 3"}.unchanged_from("", UNUSED_LOOP_VARIANT),
    S{"F68Value4", B::Sediment, "F 68 4"}.unchanged_from("", UNUSED_LOOP_VARIANT),
    S{"F68Value10", B::Sediment, "F 68 10"}.unchanged_from("", UNUSED_LOOP_VARIANT),
    S{"F68Value1Method1", B::Sediment, "F 68 1\nF 37 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .unchanged_from("F 37 1", UNUSED_LOOP_VARIANT),
    S{"F68Value10QuasiSteady", B::Sediment, "F 68 10\nF 37 0\nF 2  WISBM"}.unchanged_from(
        "F 37 0\nF 2  WISBM", UNUSED_LOOP_VARIANT),
    S{"F68Refused", B::Sediment, "F 68 11"}.refused("F 68"),
    S{"F68NoFlowQuasiSteady", B::Sediment, "F 68 2\nF 37 0\nF 2  WISBM"},

    // ---- F 8 and F 23: the quasi-steady step ----
    // The fastest column changes by F 8 of half its depth: the clear-water scour of the sediment
    // channel, and the deposit of the fed one.
    S{"F8QuasiSteady", B::Sediment, "F 8 0.3\nF 37 0\nF 2  WISBM"},
    S{"F8QuasiSteadyDeposit", B::Sediment, "I 1 1200\nF 8 0.05\nF 37 0\nF 2  WISBM"},
    // The fed channel's deposit raised to a hundredth of the water volume.
    S{"F23QuasiSteadyDeposit", B::Sediment, "I 1 1200\nF 23 0.05 0\nF 37 0\nF 2  WISBM"},
    // A net scour is not accelerated: the step stays that of F 8.
    S{"F23QuasiSteadyScour", B::Sediment, "F 23 0.01 0\nF 37 0\nF 2  WISBM"},

    // ---- Options of the sediment formulas and loops that act on nothing the case computes ----
    S{"F8TimeDependent", B::Sediment, "F 8 0.5"}.unchanged_from("", QUASI_STEADY_ONLY),
    S{"F23TimeDependent", B::Sediment, "F 23 0.5 0"}.unchanged_from("", QUASI_STEADY_ONLY),
    S{"F60MeyerPeter", B::Sediment, "F 10 M\nF 60 1 0"}.unchanged_from("F 10 M", VAN_RIJN_ONLY),
    S{"F83MeyerPeter", B::Sediment, "F 10 M\nF 83 0.1 2.0 0.4 1.4"}.unchanged_from("F 10 M",
                                                                                   VAN_RIJN_ONLY),
    S{"F84MeyerPeter", B::Sediment, "F 10 M\nF 84 2"}.unchanged_from("F 10 M", VAN_RIJN_ONLY),
    S{"F83SuspendedReference", B::Sediment, "F 83 0.1 2.0 0.4 1.4"}.unchanged_from(
        "", BED_LOAD_COEFFICIENTS_UNUSED),
    S{"F90WholeShear", B::Sediment, "F 90 1"}.unchanged_from("", GRAIN_SHEAR_WHOLE),
    S{"F103WithoutPlugin", B::Sediment, "F 103 2"}.unchanged_from("", PLUGIN_OPTION_UNUSED),
    S{"F109WithoutCorrection", B::Sediment, "F 109 2.0 1.0 0.5"}.unchanged_from(
        "", SLOPE_CORRECTION_UNUSED),
    S{"F167UniformRoughness", B::Sediment, "F 167 1"}.unchanged_from("",
                                                                     UNIFORM_ROUGHNESS_FILTERED),
    S{"F169HidingOneSize", B::Sediment, "F 169 4 0.0"}.unchanged_from("", ONE_SIZE_NO_HIDING),
    S{"F173MethodTwo", B::Sediment, "F 173 1"}.unchanged_from("", METHOD_ONE_ONLY),
    S{"F302MethodTwo", B::Sediment, "F 302 1"}.unchanged_from("", METHOD_ONE_ONLY),
    S{"F190NoCohesion", B::Sediment, "F 190 1"}.unchanged_from("", NO_COHESION),
    S{"F242OnePass", B::Sediment, "F 242 1"}.unchanged_from("", ONE_PASS_LAYS_THE_CHANGE),
    S{"F260MethodOne", B::Sediment, "F 260 1\nF 37 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .unchanged_from("F 37 1", FLOCCULATION_METHOD_TWO),
    S{"F158NoCrossFlow", B::Sediment, "F 158 1 0.0"}.unchanged_from("", NO_CROSS_FLOW),
    S{"F176NoBedDispersion", B::Sediment, "F 176 1 0.0"}.unchanged_from("", NO_BED_DISPERSION),

    // ---- The sediment options that act where the case gives them something to act on ----
    // F 182 and F 109: the critical shear of a bank sloping across the flow, lowered by the
    // bed-slope factor of its coefficients (a critical Shields parameter of 0.1 brings the
    // bank's stage near 1, where the factor shows); without F 182 the bank keeps the flat
    // bed's critical shear.
    S{"SandBankFlat", B::SandBank, "F 11 2.65 0.1"},
    S{"F182SlopedBank", B::SandBank, "F 11 2.65 0.1\nF 182 1"},
    S{"F182LoweredSlope", B::SandBank, "F 11 2.65 0.1\nF 182 3"},
    S{"F182SparesLastSection", B::SandBank, "F 11 2.65 0.1\nF 182 4"},
    S{"F7LetterBSlopedBank", B::SandBank, "F 11 2.65 0.1\nF 7 B"},
    S{"F109SlopedBank", B::SandBank, "F 11 2.65 0.1\nF 182 1\nF 109 2.0 1.0 0.5"},
    S{"F109FloorSlopedBank", B::SandBank, "F 11 2.65 0.1\nF 182 1\nF 109 1.23 0.78 0.99"},
    // F 169 4: hiding and exposure in a bed of two sizes (0.3 and 0.2 mm, half of each), by
    // the exponent -0.6 of Wu, Wang and Jia (2000), lower the coarser size's critical shear
    // (by 0.89) and raise the finer's (by 1.13), with and without the bank's slope.
    S{"SandBankTwoSizes", B::SandBank, "F 11 2.65 0.1\n" SAND_BANK_SIZES},
    S{"F169HidingSandBank", B::SandBank, "F 11 2.65 0.1\nF 169 4 -0.6\n" SAND_BANK_SIZES},
    S{"F169HidingSlopedBank", B::SandBank,
      "F 11 2.65 0.1\nF 169 4 -0.6\nF 182 1\n" SAND_BANK_SIZES},
    // F 176 mixes the bed layer between its cells, F 158 carries the suspension across the
    // reach: the sediment balance closes with each, on the fed channel and around a pier
    // submerged over the bed (where the bed layer meets gradients across).
    S{"F176BedDispersion", B::SedimentInflow, "F 176 1 0.5"},
    S{"F176BedDispersionPier", B::SedimentInflow, "F 176 1 0.5\n+G 13 3 10 11 4 5 2 3"},
    S{"F176BedDispersionOpenBanks", B::SedimentInflow, "F 176 1 0.5\nK 2 1 1"}.started_from(0.01),
    S{"F158CrossFlow", B::SedimentInflow, "F 158 1 0.01"},
    S{"F158CrossFlowPier", B::SedimentInflow, "F 158 1 0.01\n+G 13 3 10 11 4 5 2 3"},
    // F 304 2 bounds the bed concentration the exchange drives towards, f c_b, by the bed
    // cell's own c and by c_b: on a bed of one size f is 1 and the bound is c_b itself.
    S{"F304CappedOneSize", B::SedimentInflow, "F 304 2"}.unchanged_from("", ONE_SIZE_CAPPED),
    // The same exchanges on a meander with floodplains: bed cells beside banks that curve, and
    // columns of every depth; each size's balance closed with the layers. F 158's rows hold
    // the cross flow the written fluxes carry to rho v A of every grid line between two cells
    // of every cross-section, and to none through the banks (CROSSFLOW).
    S{"SedimentMeander", B::Meander, ""}.kept(MEANDER_SURFACE, LEVELS | PROFILE | POINTS),
    S{"F176BedDispersionMeander", B::Meander, "F 176 1 0.5"}.kept(MEANDER_SURFACE,
                                                                  LEVELS | PROFILE | POINTS),
    S{"F158CrossFlowMeander", B::Meander, "F 158 1 0.01"}.kept(MEANDER_SURFACE,
                                                               LEVELS | PROFILE | POINTS),
    // Banks without wall (K 2 1 1), whose coupling no wall cuts, and a reach started from the
    // inflow's suspension in every cell of conres, the ghost cells beyond the banks among them:
    // the bed layer mixes between its own cells and draws nothing from beyond a bank, or the
    // sediment balance gains what the ghosts hold (F 176 at 2.0: 3.6 m3 of grains over the
    // run from the left bank alone, twice the balance's tolerance).
    S{"F176BedDispersionMeanderOpenBanks", B::Meander, "F 176 1 2.0\nK 2 1 1"}
        .kept(MEANDER_SURFACE, LEVELS | PROFILE | POINTS)
        .started_from(0.001),
    // On a bed of three sizes f < 1 and the bound acts: each size keeps its own balance with the
    // layers, whose fractions after one step follow from the start's and each size's exchange.
    // After one step each size's change of the layers is held to the bound, with c_b of van
    // Rijn recomputed from the files: the bed takes the bed cell's excess over c_b, and nothing
    // where the cell holds between f c_b and c_b (PICKUPFLOOR; the heavy feed lifts the cells
    // of the upper half over c_b).
    S{"F304CappedSizes", B::SedimentSizes, "F 304 2"},
    S{"F304CappedSizesOneStep", B::SedimentSizes, "F 304 2\nK 1 1 10000\n" LAYERED_BED},
    S{"F304CappedSizesOneStepFed", B::SedimentSizes,
      "F 304 2\nK 1 1 10000\nF 33 10.0 100\n" LAYERED_BED}
        .series(HEAVY_FEED),

    // ---- F 48: every output mode ----
    S{"F48Result", B::Channel, "F 48 0"},
    S{"F48BedLevels", B::Channel, "F 48 1"}.kept(OUTPUT_AT_POSITIONS, {}).positions(POSITIONS),
    // A bed that falls across as well as along: a transposed corner shows.
    S{"F48BedLevelsValley", B::Terrain, "F 48 1"}
        .kept(OUTPUT_AT_POSITIONS, {})
        .positions(OFF_CENTRE),
    S{"F48Profiles", B::Channel, "F 48 2"}
        .kept(OUTPUT_FILE, {})
        .positions(POSITIONS)
        .against(Compare::Plain),
    // Columns that differ across the valley, positions off the centres and the grid points: a
    // transposed or misweighted column shows.
    S{"F48ProfilesValley", B::Terrain, "F 48 2"}
        .kept(OUTPUT_FILE, {})
        .positions(OFF_CENTRE)
        .against(Compare::Plain),
    S{"F48ConcentrationProfiles", B::Sediment, "F 48 3"}.positions(POSITIONS),
    // Three sizes on two compositions: each size's profile is its own column of conres.new.
    S{"F48ConcentrationProfilesSizes", B::SedimentSizes, "F 48 3"}.positions(POSITIONS),
    S{"F48Located", B::Channel, "F 48 4"}.kept(OUTPUT_AT_POSITIONS, {}).positions(BANK_POSITION),
    S{"F48Habitat", B::Channel, "F 48 5"},
    // Depths from 0.83 to 1.33 m: the depth classes spread.
    S{"F48HabitatValley", B::Terrain, "F 48 5"}.kept(VALLEY_SECTION, LOGLAW),
    // Columns of unequal plan area, wider at the outer bank: each class holds its own columns'.
    S{"F48HabitatBend", B::Bend, "F 48 5"}.kept(BEND_SECONDARY_FLOW, VERTICAL),
    S{"F48Mode6", B::Channel, "F 48 6"}.kept(NO_FILE_MODE, {}).saying("writes no file of its own"),
    S{"F48Tecplot", B::Channel, "F 48 7"}.kept(OUTPUT_FILE, {}).against(Compare::Plain),
    S{"F48Tecplot3", B::Channel, "F 48 8\n+G 24 3 m 0 0 v 0 0 k 3 0"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    S{"F48Tecplot2", B::Channel, "F 48 9\n+G 24 3 m 0 0 v 0 0 k 3 0"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    S{"F48ParaView3", B::Channel, "F 48 10\n+G 24 3 m 0 0 v 0 0 k 3 0"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    S{"F48ParaView2", B::Channel, "F 48 11\n+G 24 3 m 0 0 v 0 0 k 3 0"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    S{"F48Tecplot3Stresses", B::Channel, "F 48 12"}.kept(OUTPUT_FILE, {}).against(Compare::Plain),
    S{"F48Mode13", B::Channel, "F 48 13"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48TimeSeriesSediment", B::Sediment, "F 48 19"}.positions("T 5 10.2 1.7\nT 10 10.2 1.7\n"),
    S{"F48Forces", B::Channel, "F 48 20\n+G 13 1 10 11 4 5 2 7"}.kept(OUTPUT_AT_POSITIONS, {}),
    S{"F48Mode14", B::Channel, "F 48 14"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode15", B::Channel, "F 48 15"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode16", B::Channel, "F 48 16"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode17", B::Channel, "F 48 17"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode18", B::Channel, "F 48 18"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode21", B::Channel, "F 48 21"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode22", B::Channel, "F 48 22"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode23", B::Channel, "F 48 23"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode24", B::Channel, "F 48 24"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode25", B::Channel, "F 48 25"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode26", B::Channel, "F 48 26"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode27", B::Channel, "F 48 27"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode28", B::Channel, "F 48 28"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode29", B::Channel, "F 48 29"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode30", B::Channel, "F 48 30"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode31", B::Channel, "F 48 31"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode32", B::Channel, "F 48 32"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode33", B::Channel, "F 48 33"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode34", B::Channel, "F 48 34"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode35", B::Channel, "F 48 35"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode36", B::Channel, "F 48 36"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode37", B::Channel, "F 48 37"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode38", B::Channel, "F 48 38"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode39", B::Channel, "F 48 39"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Mode40", B::Channel, "F 48 40"}
        .kept(NO_FILE_MODE, {})
        .saying("writes no file of its own"),
    S{"F48Refused", B::Channel, "F 48 41"}.refused("F 48"),
    S{"F48ParaView3DepthAveraged", B::Channel2D, "F 48 10\n+G 24 2 v 0 0 k 3 0"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    S{"F48Tecplot2DepthAveraged", B::Channel2D, "F 48 9"}
        .kept(OUTPUT_FILE, {})
        .against(Compare::Plain),
    S{"F48ParaView3WaterQuality", B::WaterQuality, "F 48 10\n+G 24 2 q 5 0 q 5 1"},
    S{"F48ParaView3SteadyTracer", B::WaterQuality, "F 48 10\n+G 24 2 q 5 0 q 5 1\n-Q 2\n-G 18"}
        .series(STEADY_TRACER)
        .ranges("0:0:1 1:0:9"),
    S{"F48Tecplot3WaterQuality", B::WaterQuality, "F 48 8\n+G 24 2 q 5 0 q 5 1"},

    // ---- The water-quality kinds of Q ----
    S{"QZeroOrderGain", B::WaterQuality, "+Q 1 0 0.001"}.ranges("0:0:2.12 1:0:9"),
    // A loss at a fixed rate stops where the tracer is used up: ahead of its front (the
    // channel starts clear), and beyond 14 m at 0.03 /s.
    S{"QZeroOrderLoss", B::WaterQuality, "+Q 1 0 -0.001"},
    S{"QZeroOrderLossUsedUp", B::WaterQuality, "+Q 1 0 -0.03"},
    S{"QZeroOrderLossUsedUpSteady", B::WaterQuality, STEADY_LOOP "+Q 1 0 -0.03"},
    // The tracer decays into the oxygen, unit for unit: their sum is carried unchanged.
    S{"QChainSum", B::WaterQuality, "-Q 2\n-Q 1002\n-G 18\n+Q 2 0 0 -0.01\n+Q 2 1 0 0.01"},
    S{"QChainSumFast", B::WaterQuality, "-Q 2\n-Q 1002\n-G 18\n+Q 2 0 0 -0.2\n+Q 2 1 0 0.2"},
    S{"QFirstOrder", B::WaterQuality, "+Q 2 0 0 -0.05"},
    S{"QSecondOrder", B::WaterQuality, "+Q 3 1 0 1 -0.001"},
    // The tracer alone, without the spill, lost in proportion to its square: c0 / (1 + k c0 t).
    S{"QSecondOrderSelf", B::WaterQuality, "-Q 2\n-Q 1002\n-G 18\n+Q 3 0 0 0 -0.02"},
    // The tracer consumed by the oxygen (about 8) at 8 /s, far faster than it crosses a cell.
    S{"QSecondOrderFast", B::WaterQuality, "+Q 3 0 1 0 -1.0"},
    S{"QKind4", B::WaterQuality, "+Q 4 1 0 1 -0.001 0.5"},
    // The oxygen consumed by the tracer at its largest rate, 0.01 /s, wherever there is tracer.
    S{"QKind4Saturated", B::WaterQuality, "+Q 4 1 0 1 -1.0 0.01"},
    // Tracer and oxygen consumed together, unit for unit, the tracer used up in places.
    S{"QKind4BothConsumed", B::WaterQuality, "+Q 4 0 0 1 -0.1 0.02\n+Q 4 1 0 1 -0.1 0.02"},
    S{"QKind4NegativeRate", B::WaterQuality, "+Q 4 1 0 1 -0.001 -0.5"}.refused("Q 4 1"),
    S{"QVerticalFlux", B::WaterQuality, "+Q 5 0 0 -0.001"},
    S{"QVerticalFluxSettling", B::WaterQuality, "+Q 5 0 0 0.01"},
    S{"QVerticalFluxRising", B::WaterQuality, "+Q 5 0 0 -0.01"},
    S{"QSurfaceZeroOrder", B::WaterQuality, "+Q 1001 0 0.001"}.ranges("0:0:2.12 1:0:9"),
    S{"QSurfaceExchange", B::WaterQuality, "+Q 1002 0 0.01 2.0"},
    S{"QSurfaceSecondOrder", B::WaterQuality, "+Q 1003 1 0 1 -0.001"},
    S{"QSurfaceKind4", B::WaterQuality, "+Q 1004 1 0 1 -0.001 0.5"},
    S{"QSurfaceKind4Saturated", B::WaterQuality, "+Q 1004 1 0 1 -1.0 0.01"},
    S{"QSurfaceFirstOrder", B::WaterQuality, "+Q 1012 0 0 -0.001"},
    S{"QBedZeroOrder", B::WaterQuality, "+Q 2001 0 0.001"}.ranges("0:0:2.12 1:0:9"),
    S{"QBedFirstOrder", B::WaterQuality, "+Q 2002 0 0 -0.001"},
    S{"QBedSecondOrder", B::WaterQuality, "+Q 2003 1 0 1 -0.001"},
    S{"QBedKind4", B::WaterQuality, "+Q 2004 1 0 1 -0.001 0.5"},
    S{"QBedKind4Saturated", B::WaterQuality, "+Q 2004 1 0 1 -1.0 0.01"},
    // Every kind in a steady loop, fed with the tracer at 1 and the oxygen at 8: the loads
    // through the ends balance what the reactions make, recomputed from the written fields
    // (REACTIONS); each reaction moves a fifth of the load or more.
    S{"QZeroOrderGainBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 1 0 0.02"},
    S{"QFirstOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 2 1 0 -0.1"},
    S{"QSecondOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 3 1 1 0 -0.02"},
    S{"QKind4Balance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 4 1 0 1 -0.05 0.042"},
    S{"QVerticalFluxSettlingBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 5 0 0 0.02"},
    S{"QVerticalFluxRisingBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 5 0 0 -0.02"}.ranges(
        "0:0:5 1:0:9"),
    S{"QSurfaceZeroOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 1001 0 0.05"},
    S{"QSurfaceExchangeBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 1002 0 0.1 3.0"}.ranges(
        "0:0:3 1:0:9"),
    S{"QSurfaceSecondOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 1003 1 0 1 -0.1"},
    S{"QSurfaceKind4Balance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 1004 1 0 1 -0.2 0.17"},
    S{"QSurfaceFirstOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 1012 0 0 -0.2"},
    S{"QBedZeroOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 2001 0 0.1"}.ranges(
        "0:0:5 1:0:9"),
    S{"QBedFirstOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 2002 1 0 -0.1"},
    S{"QBedSecondOrderBalance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 2003 1 0 1 -0.2"},
    S{"QBedKind4Balance", B::WaterQuality, STEADY_LOOP OXYGEN_IN "+Q 2004 1 0 1 -0.5 0.42"},
    S{"QOtherKind", B::WaterQuality, "+Q 7 0"},
    S{"QRefused", B::WaterQuality, "+Q 10001 0 1.0"}.refused("Q"),
    S{"WaterQualityConservativeTracer", B::WaterQuality, "-Q 2\n-G 18"}
        .series(STEADY_TRACER)
        .ranges("0:0:1 1:0:9"),
    S{"TimeoComponentsAmongFlowPoints", B::WaterQuality, "-Q 2\n-G 18"}
        .series(TRACER_AMONG_FLOW_POINTS)
        .ranges("0:0:1 1:0:9"),
    // A steady loop holds every box whatever its times, the spill of the example too.
    S{"WaterQualitySteady", B::WaterQuality,
      "F 33 1e-20 50\nK 1 500 10000\n+G 17 1 1 2 7 2 6 0 1.0"},
    S{"WaterQualitySteadyDecay", B::WaterQuality, STEADY_LOOP},

    // ---- G 17 and G 18: boxes inside the channel hold their value ----
    S{"G17SteadyInteriorBox", B::WaterQuality, STEADY_LOOP "+G 17 10 11 4 5 2 6 0 1.0"},
    S{"G17SteadyInteriorBoxOxygen", B::WaterQuality, STEADY_LOOP "+G 17 5 6 2 3 4 6 1 12.0"}.ranges(
        "0:0:1 1:0:12"),
    S{"G17TransientInteriorBox", B::WaterQuality, "-G 18\n+G 17 10 11 4 5 2 6 0 1.0"},
    S{"G17TransientInteriorBoxOxygen", B::WaterQuality,
      "-G 18\n+G 17 6 7 5 7 3 6 1 4.0\nF 33 1.0 10\nK 1 120 10000"}
        .series(TRACER_STEP_ONE),
    S{"G18TransientBoxOpenAtTheEnd", B::WaterQuality,
      "-G 18\n+G 18 10 11 4 5 2 6 0 2.0 30.0 1000.0"},
    S{"WaterQualityAfterDepthAveragedFlow", B::WaterQuality, "F 44 1\nK 5 0 0 0 1 0 0"},

    // ---- The bed of the grid against its layers, and the sediment balance with that bed ----
    S{"SedimentInflow", B::SedimentInflow, ""},
    S{"SedimentInflowMethod1", B::SedimentInflow, "F 37 1"}.kept(SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"SedimentInflowDepthAveraged", B::SedimentInflow, "F 44 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                       DISCHARGE),
    S{"SedimentSizes", B::SedimentSizes, ""},
    S{"SedimentSizesMethod1", B::SedimentSizes, "F 37 1"}.kept(SCOUR_IN_ONE_ITERATION, DISCHARGE),
    // F 303: the pickup formula and the layer scheme; the whole suspension is solved.
    S{"F303Pickup", B::SedimentInflow, "F 303 1"},
    S{"F303PickupOnly", B::SedimentInflow, "F 303 2"}.kept(SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F303PickupSizes", B::SedimentSizes, "F 303 1"},
    S{"F303PickupOnlySizes", B::SedimentSizes, "F 303 2"}.kept(SCOUR_IN_ONE_ITERATION, DISCHARGE),
    // F 303 3: no pickup, so the bed only receives: the clear-water reach that scours without
    // it keeps its bed, the fed one gains.
    S{"F303NoPickup", B::Sediment, "F 303 3"},
    S{"F303NoPickupFed", B::SedimentInflow, "F 303 3"},
    S{"F303NoPickupSizes", B::SedimentSizes, "F 303 3"},
    // F 304 1: the bed cell picks up at least what settles from it, so the fed reach, which
    // deposits without it, gives and never takes.
    S{"F304PickupFloor", B::SedimentInflow, "F 304 1"},
    S{"F304PickupFloorSizes", B::SedimentSizes, "F 304 1"},
    // F 302 1: the first loop accepts columns whose bed lies on their fixed bed (F 41 of no
    // depth), which then give nothing and take what settles; F 302 0 refuses the first.
    S{"F302OnFixedBed", B::Sediment, "F 37 1\nF 41 1e-21\nF 302 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                         DISCHARGE),
    S{"F302OnFixedBedFed", B::SedimentInflow, "F 37 1\nF 41 1e-21\nF 302 1"}.kept(
        SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F302OffOnFixedBed", B::Sediment, "F 37 1\nF 41 1e-21"}.refused(
        "The value for cell (2,2) is 0"),
    // F 243: the slope plug-in lays the bed cell by the supply-limited balance of a one-block
    // grid with the active layer as its supply; under an active layer of half a metre (F 106)
    // no step takes all it holds, where that balance is the built-in one, byte for byte.
    S{"F243SlopePluginThickLayer", B::SedimentInflow, "F 37 1\nF 106 0.5\nF 243 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .identical_to("F 243 0"),
    S{"F243SlopePluginThickLayerSizes", B::SedimentSizes, "F 37 1\nF 106 0.5\nF 243 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .identical_to("F 243 0"),
    // F 300: the sweeps and the block correction of the second loop's solver change how fast
    // each step's suspension is reached, not the suspension.
    S{"F300OneSweepPair", B::SedimentInflow, "F 300 1 1"}.against_variant("F 300 10 1"),
    S{"F300OneSweepPairNoBlocks", B::SedimentInflow, "F 300 1 0"}.against_variant("F 300 10 1"),
    S{"F300OneSweepPairSizes", B::SedimentSizes, "F 300 1 1"}.against_variant("F 300 10 1"),
    // F 26: the grains' share of the bed volume; the balance takes the bed change times it.
    S{"F26DenseBed", B::SedimentInflow, "F 26 0.65"},
    S{"F26LooseBedSizes", B::SedimentSizes, "F 26 0.35"},
    S{"F26DenseBedMethod1", B::SedimentInflow, "F 26 0.65\nF 37 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                         DISCHARGE),
    // F 144: the smoothing of the bed between neighbouring grid points moves bed, not volume:
    // the grid holds the bed of its layers.
    S{"F144Smoothing", B::SedimentInflow, "F 144 1 1.0"},
    S{"F144SmoothingSizes", B::SedimentSizes, "F 144 1 1.0"},
    // F 155: the weights with which a column's change goes to its corners (equal parts of the
    // total, a quarter each, weighted to the lee); the grid holds the change whatever they are.
    S{"F155EqualParts", B::SedimentInflow, "F 155 1 0"},
    S{"F155Quarters", B::SedimentInflow, "F 155 2 0"},
    S{"F155Lee", B::SedimentInflow, "F 155 3 0"},
    // F 39: the bed and its layers change F 39 times the exchange of a step.
    S{"F39Double", B::SedimentInflow, "F 39 2.0"},
    S{"F39Half", B::SedimentSizes, "F 39 0.5"},
    S{"F39DoubleMethod1", B::SedimentInflow, "F 39 2.0\nF 37 1"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                      DISCHARGE | VERTICAL),
    // F 78 on the 1:1 bank, fed at 0.001: the bed-load directions of tecplot2.dat (F 48 9)
    // against the near-bed flow turned down the bank by each mobility law, in both loops.
    S{"F78Bank", B::SteepBanks, "F 78 1 0\nF 48 9"}.series(BANK_INFLOW),
    S{"F78Formula2Bank", B::SteepBanks, "F 78 2 0\nF 48 9"}.series(BANK_INFLOW),
    S{"F78Formula3Bank", B::SteepBanks, "F 78 3 0\nF 48 9"}.series(BANK_INFLOW),
    S{"F78BankMethod1", B::SteepBanks, "F 78 1 0\nF 37 1\nF 48 9"}.series(BANK_INFLOW),
    S{"F78Formula2BankMethod1", B::SteepBanks, "F 78 2 0\nF 37 1\nF 48 9"}.series(BANK_INFLOW),
    // F 198: the bank-failure plug-in slumps the 1:1 bank to the angle of repose of F 56, the
    // volume kept, whatever F 56's method.
    S{"F198BankFailure", B::SteepBanks, "F 198 1\nF 56 0 0.3"},
    S{"F198BankFailureFed", B::SteepBanks, "F 198 1\nF 56 0 0.3"}.series(BANK_INFLOW),
    S{"F198BankFailureMethod1", B::SteepBanks, "F 198 1\nF 56 0 0.3\nF 37 1"},
    // The slope limiter of F 240 with the sweeps of F 56, and the plane limiters of F 56.
    S{"F240WithF56Bank", B::SteepBanks, "F 240 1 0 0 0.6 0.6 0 0\nF 56 1 0.3"},
    S{"F240WithF56BankSweeps", B::SteepBanks, "F 240 1 0 0 20 5 0 0\nF 56 4 0.3"},
    S{"F240WithF56BankMethod1", B::SteepBanks, "F 240 1 0 0 0.6 0.6 0 0\nF 56 1 0.3\nF 37 1"},
    S{"F56PlaneLimiterBank", B::SteepBanks, "F 56 200 0.3"},
    S{"F56PlaneLimiterTwoAnglesBank", B::SteepBanks, "F 56 201 0.3"},
    S{"F56PlaneLimiterBankMethod1", B::SteepBanks, "F 56 200 0.5\nF 37 1"},
    // F 27 1 beside a box of every type: the second-order faces keep the load.
    S{"F27Type0Pier", B::SedimentInflow, "F 27 1\n+G 13 0 10 11 4 5 2 7"}.kept(
        SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F27Type1Pier", B::SedimentInflow, "F 27 1\n+G 13 1 10 11 4 5 2 7"}.kept(
        SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F27Type2Pier", B::SedimentInflow, "F 27 1\n+G 13 2 10 11 4 5 2 7"}.kept(
        SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"F27Type3Pier", B::SedimentInflow, "F 27 1\n+G 13 3 10 11 4 5 3 4"},
    S{"F27Type2Sill", B::SedimentInflow, "F 27 1\n+G 13 2 10 11 2 7 2 3"},
    S{"F27Type1PierClearWater", B::Sediment, "F 27 1\n+G 13 1 10 11 4 5 2 7"}.kept(
        SCOUR_IN_ONE_ITERATION, DISCHARGE),
    // F 55 below the inflow concentration: the water still carries what flows in.
    S{"F55BelowInflow", B::SedimentInflow, "F 55 0.005"},
    // Quasi-steady over gravel that the flow does not move: no change, no step.
    S{"QuasiSteadyImmobileGravel", B::Channel, "S 1 0.005 0.3\nB 0 0 0 0 0\nF 37 0\nF 2  WISBMM"},
    S{"QuasiSteadyImmobileGravelTinyInflow", B::Channel,
      "S 1 0.005 0.3\nB 0 0 0 0 0\nF 37 0\nF 2  WISBMM\nI 1 1e-12"},
    // The bed change against the same run with half the step.
    S{"BedChangeHalvedStep", B::Sediment, ""}.against(Compare::HalvedStep),
    S{"BedChangeHalvedStepSizes", B::SedimentSizes, ""}.against(Compare::HalvedStep),
    S{"BedChangeHalvedStepMethod1", B::Sediment, "F 37 1"}
        .kept(SCOUR_IN_ONE_ITERATION, DISCHARGE)
        .against(Compare::HalvedStep),

    // ---- G 13: blocked boxes of every type (a pier, a sill) ----
    // Each type against the one below it: type 0 lays no walls, so the cells beside its sides
    // run faster than beside a box of type 1; a box reaching the surface has no top, and one
    // on the bed no bottom, so types 2 and 3 lay type 1's walls there; over a sill type 2 lays
    // a wall on its top, and under a box hanging from the surface type 3 one on its bottom.
    S{"G13Type0Pier", B::Channel, "+G 13 0 10 11 4 5 2 7"}.against_block_type(
        "G 13 1 10 11 4 5 2 7"),
    S{"G13Type1Pier", B::Channel, "+G 13 1 10 11 4 5 2 7"}.against(Compare::Mirror),
    S{"G13Type2Pier", B::Channel, "+G 13 2 10 11 4 5 2 7"}.against_block_type(
        "G 13 1 10 11 4 5 2 7"),
    S{"G13Type3Pier", B::Channel, "+G 13 3 10 11 4 5 2 7"}.against_block_type(
        "G 13 1 10 11 4 5 2 7"),
    S{"G13Type2SubmergedPier", B::Channel, "+G 13 2 10 11 4 5 2 4"}.against_block_type(
        "G 13 1 10 11 4 5 2 4"),
    S{"G13Type3HangingBox", B::Channel, "+G 13 3 8 12 4 5 5 6"}.against_block_type(
        "G 13 2 8 12 4 5 5 6"),
    // A box hanging from the surface with one cell between it and each bank: each slot cell
    // lies between the bank and the box, with the friction and wall values of both, and the
    // symmetric channel keeps its flow symmetric.
    S{"G13Type1HangingBoxBesideBanks", B::Channel, "+G 13 1 8 12 3 6 5 6"}.against(Compare::Mirror),
    S{"G13Type2HangingBoxBesideBanks", B::Channel, "+G 13 2 8 12 3 6 5 6"}.against(Compare::Mirror),
    // A type 1 box along almost half the channel beside the banks: the water under its upstream
    // part rose into its bottom while p' and the Rhie-Chow faces reached into the box.
    S{"G13Type1LongHangingBox", B::Channel, "+G 13 1 6 14 3 6 5 6"}.against(Compare::Mirror),
    // Its twin on the bed: the water over the block's top fell into it at 0.5 m/s while the
    // differences of the cells over it reached into the block.
    S{"G13Type1LongSubmergedBlock", B::Channel, "+G 13 1 6 14 3 6 2 3"}.against(Compare::Mirror),
    // The same block up to the top cell, one cell of water over it between the box and the open
    // surface: that cell holds no pressure of the water along k. Its forward difference to the
    // ghost above the surface (from the box rule, or from the top wall of type 2) drove its w:
    // the type 2 block diverged (131 m/s at iteration 500), the type 1 block converged with w of
    // 7 to 9 m/s over it. With that difference dropped, the w that the water rising over the
    // block's upstream end carried in stayed along the whole block (0.2 m/s). Under the level
    // moved by continuity a shorter block up to the top cell, and a plate of type 3 under it,
    // ran the surface away within 0.3 s. The shorter block stands off the bed: its bed cells,
    // closed by the bed and the block, are held by their walls alone, and with the weight of
    // their water in their w equation (the pressure difference that holds it dropped) they ran
    // at -1.0 to -1.3 m/s through the bed and the surface away within 0.3 s again.
    S{"G13Type1LongBlockToTheTopCell", B::Channel, "+G 13 1 6 14 3 6 2 5"}.against(Compare::Mirror),
    S{"G13Type2LongBlockToTheTopCell", B::Channel, "+G 13 2 6 14 3 6 2 5"}.against(Compare::Mirror),
    S{"G13BlockToTheTopCellContinuity", B::Channel,
      "+G 13 1 8 12 3 6 3 5\nF 36 1\nF 33 0.1 5\nK 1 300 100000"}
        .against(Compare::Mirror),
    S{"G13Type3PlateUnderTheTopCellContinuity", B::Channel,
      "+G 13 3 10 11 3 6 4 5\nF 36 1\nF 33 0.1 5\nK 1 300 100000"}
        .against(Compare::Mirror),
    S{"G13Type0Sill", B::Channel, "+G 13 0 10 10 2 7 2 2"},
    S{"G13Type1Sill", B::Channel, "+G 13 1 10 10 2 7 2 2"},
    S{"G13Type2Sill", B::Channel, "+G 13 2 10 10 2 7 2 2"}.against_block_type(
        "G 13 1 10 10 2 7 2 2"),
    S{"G13Type3Sill", B::Channel, "+G 13 3 10 10 2 7 2 2"}.against_block_type(
        "G 13 2 10 10 2 7 2 2"),
    // Type 3 lays its bottom wall on the cell below the box, the face towards the box: under a
    // box one cell above the bed the bed cell lies between the bed and the box and takes the
    // walls of both (the symmetric channel keeps its flow symmetric); one two cells above the
    // bed lays it over the cell above the bed cell.
    S{"G13Type3OverBedCell", B::Channel, "+G 13 3 8 12 4 5 3 4"}.against(Compare::Mirror),
    S{"G13Type3OverSecondCell", B::Channel, "+G 13 3 8 12 4 5 4 6"}.against_block_type(
        "G 13 2 8 12 4 5 4 6"),
    // A plate of type 3 across the middle level of the reach closed as a conduit, its top and
    // bottom walls as far from the lid as from the bed: the flow behind it stays symmetric
    // about mid-height.
    S{"G13Type3PlateConduitUniform", B::Uniform,
      "K 2 1 0\nG 3 0 4 9 17 30 43 57 70 83 91 96 100\n+G 13 3 26 29 2 4 7 7"}
        .kept(DUCT, EDDY | KPROFILE | WALLLAW | LOGLAW),
    S{"G13Type0PierDepthAveraged", B::Channel2D, "+G 13 0 10 11 4 5 2 7"},
    S{"G13Type1PierDepthAveraged", B::Channel2D, "+G 13 1 10 11 4 5 2 7"},
    S{"G13Type2PierDepthAveraged", B::Channel2D, "+G 13 2 10 11 4 5 2 7"},
    S{"G13Type3PierDepthAveraged", B::Channel2D, "+G 13 3 10 11 4 5 2 7"},
    S{"G13SillDepthAveraged", B::Channel2D, "+G 13 1 10 10 2 7 2 2"}.unconverged(
        CLOSED_SECTION_2D, DISCHARGE | CELLS | TURBULENCE),
    S{"G13PierWaterQuality", B::WaterQuality, "+G 13 1 10 11 4 5 2 7"},
    S{"G13PierSediment", B::Sediment, "+G 13 1 10 11 4 5 2 7"}.kept(SCOUR_IN_ONE_ITERATION,
                                                                    DISCHARGE),

    // ---- F 50 with sediment: every file the run owns, and a restart from them ----
    S{"F50SedimentWithComponent", B::Sediment, "F 50 1\n+Q 0 0 tracer"},
    S{"F50SedimentWithComponentsDepthAveraged", B::Sediment2D, "F 50 2"},
    S{"F50SedimentQuasiSteadyWithComponent", B::Sediment, "F 50 1\nF 37 0\nF 2  WISBM"},
    S{"SedimentRestart", B::Sediment, "F 50 1\n+Q 0 0 tracer"}.against(Compare::Restart),
    S{"SedimentRestartDepthAveraged", B::Sediment2D, "F 50 1"}.against(Compare::Restart),
    S{"G13Refused", B::Channel, "+G 13 4 10 11 4 5 2 7"}.refused("G 13"),

    // ---- G 2: a dry rectangle of columns; it closes them only under a moving surface ----
    // A third of the width over four cross-sections beside the bank at j = 2, and a variant
    // at the far bank further up (half the width). Under a moving surface the wake of the dry
    // columns reaches the outlet: the outflow takes its profile. Under F 36 1 a box on one bank
    // tilts the level across the inflow end; depth-averaged, the rows with a longer box and with
    // boxes on both banks show that the surface settles whatever the box (the checks of the
    // discharge against the storage and of the level across a section judge it).
    S{"G2FixedSurface", B::Channel, "+G 2 9 12 2 3"},
    S{"G2PressureSurface", B::Channel, OUTFLOW_TAKES_PROFILE "+G 2 9 12 2 3\nF 36 2"},
    S{"G2PressureSurfaceFarBank", B::Channel, OUTFLOW_TAKES_PROFILE "+G 2 5 7 5 7\nF 36 2"},
    // Dry columns that leave a slot one cell wide beside the bank: its cells lie between the
    // bank and the water's edge.
    S{"G2PressureSurfaceSlot", B::Channel, OUTFLOW_TAKES_PROFILE "+G 2 9 12 3 4\nF 36 2"},
    S{"G2ContinuityTransient", B::Channel,
      OUTFLOW_TAKES_PROFILE "+G 2 9 12 2 3\nF 36 1\nF 33 0.1 5\nK 1 1500 100000"}
        .kept(DRAWDOWN_BESIDE_BANK_BOX, LEVELS | POINTS | PROFILE),
    S{"G2PressureSurfaceDepthAveraged", B::Channel2D,
      OUTFLOW_TAKES_PROFILE "+G 2 9 12 2 3\nF 36 2"},
    S{"G2PressureSurfaceFarBankDepthAveraged", B::Channel2D,
      OUTFLOW_TAKES_PROFILE "+G 2 5 7 5 7\nF 36 2"},
    S{"G2ContinuityDepthAveraged", B::Channel2D,
      OUTFLOW_TAKES_PROFILE "+G 2 9 12 2 3\nF 36 1\nF 33 0.1 10\nK 1 1500 100000"},
    S{"G2LongContinuityDepthAveraged", B::Channel2D,
      OUTFLOW_TAKES_PROFILE "+G 2 7 14 2 3\nF 36 1\nF 33 0.1 10\nK 1 1500 100000"},
    S{"G13BothBanksContinuityDepthAveraged", B::Channel2D,
      OUTFLOW_TAKES_PROFILE "+G 13 1 9 12 2 2 2 7\n+G 13 1 9 12 7 7 2 7\nF 36 1\nF 33 0.1 10\n"
                            "K 1 1500 100000"},

    // ---- W 4: walls set and removed on single faces ----
    S{"W4SideInflow", B::Channel,
      "-G 7\n+G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n+G 7 0 2 5 7 2 6 0 0 0.3 0.0 0.0 0.0\n"
      "+G 7 1 -1 2 7 2 6 0 0 1.8 0.0 0.0 0.0\n+W 4 2 0 2 5 7 2 6\nW 1 40.0 1.8 1.0"},
    S{"W4GroyneLowSide", B::Channel, "+W 4 1 1 10 2 4 2 6"},
    // One face given from either cell: on the high faces of cross-section 9, then on the low
    // faces of cross-section 10. Both cells must take the wall, so the two flows are one.
    S{"W4GroyneEitherCell", B::Channel, "+W 4 1 -1 9 2 4 2 6"}.against_variant(
        "-W 4\n+W 4 1 1 10 2 4 2 6"),
    // The same on the faces between cross-sections 10 and 11: the corner cell behind the groyne
    // at the surface by the bank, closed on three sides, may carry water out of all three others
    // in the first iterations.
    S{"W4GroyneHighSide", B::Channel, "+W 4 1 -1 10 2 4 2 6"}.against_variant(
        "-W 4\n+W 4 1 1 11 2 4 2 6"),
    // A groyne from each bank on the same faces, one cell long: the channel narrows to two
    // thirds of its width, symmetric about its centre line, and so must the flow be (the wake
    // of each groyne the mirror of the other's). On the faces 10|11, with the groyne by the
    // right bank given from its downstream cell and the one by the left bank from its upstream
    // cell (a wall flagged on one cell of a face only lets one groyne pass water or momentum
    // the other stops), where the dissipation of the two wakes settles in about 700
    // iterations; and on the faces 19|20, two cells before the outflow end, where each wake
    // reaches the outflow section.
    S{"W4GroynePairMirror", B::Channel, "+W 4 1 1 11 2 2 2 6\n+W 4 1 -1 10 7 7 2 6\nK 1 1000 10000"}
        .against(Compare::Mirror),
    S{"W4GroynePairBeforeOutflowMirror", B::Channel, "+W 4 1 -1 19 2 2 2 6\n+W 4 1 -1 19 7 7 2 6"}
        .against(Compare::Mirror),
    S{"W4Divider", B::Channel, "+W 4 2 1 5 8 14 2 6"},
    S{"W4DividerHighSide", B::Channel, "+W 4 2 -1 5 8 14 2 6"},
    // A wall on the far faces of the bank cells (j = 2) leaves them a slot between two walls of
    // j. Given on those cells, whose bank it must leave, or on the cells across, the flow is
    // one: the slot is rubbed by both walls and passes nothing through either.
    S{"W4SlotBesideBank", B::Channel, "+W 4 2 -1 2 8 14 2 6"}.against_variant(
        "-W 4\n+W 4 2 1 3 8 14 2 6"),
    S{"W4Lid", B::Channel, "+W 4 3 -1 6 8 10 2 7"},
    S{"W4BedFace", B::Channel, "+W 4 3 1 2 8 10 2 7"},
    S{"W4GroyneDepthAveraged", B::Channel2D, "+W 4 1 -1 10 2 4 2 6"},
    S{"W4DividerDepthAveraged", B::Channel2D, "+W 4 2 1 5 8 14 2 6"},
    S{"W4GroyneWaterQuality", B::WaterQuality, "+W 4 1 -1 10 2 4 2 6"},
    // Around a groyne a step of 1 s needs 20 inner iterations to balance its cells.
    S{"W4GroyneSediment", B::Sediment, "+W 4 1 -1 10 2 4 2 6\nF 33 1.0 20"}.kept(
        SCOUR_IN_ONE_ITERATION, DISCHARGE),
    S{"W4Refused", B::Channel, "+W 4 4 1 10 2 4 2 6"}.refused("W 4"),

    // ---- G 7 over part of an end: the faces no record covers keep the default inflow ----
    // Refused at set-up with the remedy when their water cannot balance; F 7 C closes them.
    S{"G7HalfWidthInflowRefused", B::Channel,
      "-G 7\n+G 7 0 1 2 4 2 6 0 0 1.5 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 0 1.5 0.0 0.0 0.0"}
        .refused("F 7 C"),
    S{"G7LowerLevelsInflowRefused", B::Channel,
      "-G 7\n+G 7 0 1 2 7 2 4 0 0 1.5 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 0 1.5 0.0 0.0 0.0"}
        .refused("F 7 C"),
    S{"G7FinerVerticalGridRefused", B::Channel,
      "G 1 21 7 11 1\nG 3 0.0 5.0 10.0 20.0 30.0 40.0 50.0 60.0 70.0 85.0 100.0"}
        .refused("F 7 C"),
    S{"G7HalfWidthInflowClosedEnds", B::Channel,
      "-G 7\n+G 7 0 1 2 4 2 6 0 0 1.5 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
      "F 7 C"},
    S{"G7HalfWidthOutflowClosedEnds", B::Channel,
      "-G 7\n+G 7 0 1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n+G 7 1 -1 5 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
      "F 7 C"},
    S{"G7HalfWidthInflowClosedEndsDepthAveraged", B::Channel2D,
      "-G 7\n+G 7 0 1 2 4 2 6 0 0 1.5 0.0 0.0 0.0\n+G 7 1 -1 2 7 2 6 0 0 1.5 0.0 0.0 0.0\n"
      "F 7 C"},

    // ---- K 9: the SIMPLEC coefficient 1 / (a_P - sum a_nb) of the relaxed momentum equation ----
    // SIMPLEC needs no under-relaxation of the pressure (K 3 fourth value 1.0); with the 0.2 of
    // SIMPLE it converges too, more slowly.
    S{"K9Simplec", B::Channel, "K 9 N\nK 3 0.9 0.9 0.9 1.0 0.9 0.7"},
    S{"K9SimplecPressureRelaxed", B::Channel, "K 9 N\nK 1 2000 10000"},
    S{"K9SimplecPier", B::Channel, "K 9 N\nK 3 0.9 0.9 0.9 1.0 0.9 0.7\n+G 13 1 10 11 4 5 2 7"},
    S{"K9SimplecSurface", B::Channel, "K 9 N\nK 3 0.9 0.9 0.9 1.0 0.9 0.7\nF 36 2"},
    S{"K9SimplecTransient", B::Channel, "K 9 N\nF 33 0.1 5\nK 1 30 10000"},
    S{"K9SimplecDepthAveraged", B::Channel2D, "K 9 N\nK 3 0.9 0.9 0.9 1.0 0.9 0.7"},
    S{"K9SimplecPressureRelaxedDepthAveraged", B::Channel2D, "K 9 N"},
    S{"K9SimplecPierDepthAveraged", B::Channel2D,
      "K 9 N\nK 3 0.9 0.9 0.9 1.0 0.9 0.7\n+G 13 1 10 11 4 5 2 7"},

    // ---- Grids that bend or split ----
    // The bend: the superelevation at the apex against U^2 / g ln(r_o / r_i), every section
    // carrying the inflow, every cell balanced.
    S{"Bend", B::Bend, ""}.kept(BEND_SECONDARY_FLOW, VERTICAL),
    // Depth-averaged: the columns' lateral pressure difference, zero in a straight channel.
    S{"BendDepthAveraged", B::Bend, "F 44 1\nK 5 0 0 0 1 0 0\nK 1 10000 100000"},
    // The bend with its surface moving after every iteration (F 36 2): the levels carry the
    // superelevation.
    S{"F36SurfaceBend", B::Bend, "F 36 2"}.kept(BEND_SURFACE, VERTICAL | PROFILE),
    // F 7 X: the bend's koosurf and xcyc read back over the koordina of a straight channel.
    S{"F7FinishedGridBend", B::Bend, ""}
        .kept(BEND_SECONDARY_FLOW, VERTICAL)
        .against(Compare::FinishedGrid),
    // W 3: two blocks, the flow turning through the joint; the joint, every section of either
    // block and every cell (the seam cells with the joint's faces) balanced.
    S{"W3TwoBlocks", B::Branch, ""},
    // The same blocks mirrored, the joint on the right bank: the mirrored flow of the left one.
    S{"W3TwoBlocksRightBank", B::BranchRight, ""}.against(Compare::MirroredBlocks),
    // The same blocks with the block correction of every equation but epsilon, along i, j and k
    // in three dimensions and along i depth-averaged, whose planes take the seam cells'
    // neighbours in the planes where they lie: the joint, every section and every cell balance
    // as without it.
    // QUICK (K 6 3) for the velocities, and for k and epsilon too: the seam cells take the water
    // of the link faces and their neighbours across them on the line of the joint, and the flow
    // converges; the joint, every section and every cell balance.
    S{"W3TwoBlocksQuickVelocities", B::Branch, "K 6 3 3 3 0 0 0"},
    S{"W3TwoBlocksQuick", B::Branch, "K 6 3 3 3 0 3 3"},
    // Mirrored, the link faces of the right bank: the mirrored flow of the left one.
    S{"W3TwoBlocksRightBankQuick", B::BranchRight, "K 6 3 3 3 0 3 3"}.against(
        Compare::MirroredBlocks),
    // Central differences (K 6 2), with the artificial viscosity that keeps their coefficients
    // positive: the side cells and the seam cells couple through the link faces as two
    // neighbours of a cross-section do, and the seam cells take nothing across the face that
    // joins them by number to the river's last cross-section; the joint passes the inflow, the
    // closed end nothing, every section and every cell balance, and mirrored the joint on the
    // right bank gives the mirrored flow. With the inflow-only sides of an edge of the grid and
    // the seam cells coupled by number the run diverged in its first iteration.
    S{"W3TwoBlocksCentralVelocities", B::Branch, "K 6 2 2 2 0 0 0\nF 14 28"}.kept(
        CENTRAL_ARTIFICIAL_VISCOSITY, LOGLAW),
    S{"W3TwoBlocksCentral", B::Branch, "K 6 2 2 2 0 2 2\nF 14 28"}.kept(
        CENTRAL_ARTIFICIAL_VISCOSITY, LOGLAW),
    S{"W3TwoBlocksRightBankCentral", B::BranchRight, "K 6 2 2 2 0 2 2\nF 14 28"}
        .kept(CENTRAL_ARTIFICIAL_VISCOSITY, LOGLAW)
        .against(Compare::MirroredBlocks),
    S{"W3TwoBlocksK5BlockCorrection", B::Branch, "K 5 1 1 1 1 1 0"},
    S{"W3TwoBlocksK5BlockCorrectionDepthAveraged", B::Branch,
      "F 44 1\nK 5 1 1 0 1 1 0\nK 1 1000 100000"},
    // The same blocks depth-averaged: the joint of the columns and of the levels rebuilt from
    // them.
    S{"W3TwoBlocksDepthAveraged", B::Branch, "F 44 1\nK 5 0 0 0 1 0 0\nK 1 1000 100000"},
    // The same columns with the artificial viscosity of F 14, 0.5 m deep (W 1): the link faces
    // take it by the rule of the columns' i- and j-faces, with the viscosity of the two columns
    // before the area over the distance, whose ratio is the depth on these square columns. Added
    // after it as a conductance of its own, F 14 gave the joint twice the share of its
    // conductance that it gives two columns side by side. The flow converges, and the joint,
    // every section of either block and every rebuilt cell balance; mirrored, the joint on the
    // right bank gives the mirrored flow.
    S{"W3TwoBlocksF14DepthAveraged", B::Branch,
      "F 44 1\nK 5 0 0 0 1 0 0\nF 14 28\nW 1 40.0 1.5 0.5\nK 1 1000 100000"},
    S{"W3TwoBlocksRightBankF14DepthAveraged", B::BranchRight,
      "F 44 1\nK 5 0 0 0 1 0 0\nF 14 28\nW 1 40.0 1.5 0.5\nK 1 1000 100000"}
        .against(Compare::MirroredBlocks),
    // The same columns with SIMPLE's pressure relaxation 1 - 0.9 (Patankar): the flow converges,
    // and the joint, every section of either block and every rebuilt cell balance; mirrored,
    // the joint on the right bank gives the mirrored flow.
    S{"W3TwoBlocksSimplePairDepthAveraged", B::Branch,
      "F 44 1\nK 5 0 0 0 1 0 0\nK 3 0.9 0.9 0.9 0.1 0.9 0.7\nK 1 1000 100000"},
    S{"W3TwoBlocksRightBankSimplePairDepthAveraged", B::BranchRight,
      "F 44 1\nK 5 0 0 0 1 0 0\nK 3 0.9 0.9 0.9 0.1 0.9 0.7\nK 1 1000 100000"}
        .against(Compare::MirroredBlocks),
    // SIMPLEC (K 9 N) under the base's pair: the correction of the neighbouring velocities that
    // SIMPLE leaves out is kept, and the same columns converge; the joint, every section and
    // every rebuilt cell balance, and mirrored the joint on the right bank gives the mirrored
    // flow.
    S{"W3TwoBlocksSimplecDepthAveraged", B::Branch,
      "F 44 1\nK 5 0 0 0 1 0 0\nK 9 N\nK 1 1000 100000"},
    S{"W3TwoBlocksRightBankSimplecDepthAveraged", B::BranchRight,
      "F 44 1\nK 5 0 0 0 1 0 0\nK 9 N\nK 1 1000 100000"}
        .against(Compare::MirroredBlocks),
    // W 5: every cross-section of the reach of uniform flow (1..x+1; 0 is the number of W 1
    // itself) its own Manning-Strickler number, 50 where W 1 says 40: the bed's roughness is
    // Strickler's (26 / 50)^6 = 20 mm, not 75 mm, and the log layer follows the law of the wall
    // of 20 mm.
    S{"W5OwnManningUniform", B::Uniform,
      "W 5 42 1 50 2 50 3 50 4 50 5 50 6 50 7 50 8 50 9 50 10 50 11 50 12 50 13 50 14 50 15 50 16 "
      "50 17 50 18 50 19 50 20 50 21 50 22 50 23 50 24 50 25 50 26 50 27 50 28 50 29 50 30 50 31 "
      "50 32 50 33 50 34 50 35 50 36 50 37 50 38 50 39 50 40 50 41 50 42 50"},

    // F 7 D and J: koordina holds every other cross-section (D), point (J) or both; the lines
    // between take the means of their neighbours, which on the straight evenly falling channels
    // lays the grid of the full file: the same converged flow as the plain run.
    S{"F7HalvedAlong", B::Channel, "F 7 D"}.against(Compare::Plain),
    S{"F7HalvedAcross", B::Channel, "F 7 J"}.against(Compare::Plain),
    S{"F7HalvedBothWays", B::Channel, "F 7 DJ"}.against(Compare::Plain),
    // G 3 and the number of levels: the reach of uniform flow on 21 levels in place of 11, the
    // bed cell as thick (4 % of the depth) and the levels above it halved: the eddy viscosity,
    // k and the law of the wall hold on the finer grid too, each read at the heights of its
    // own levels, and the flow is that of the 11 levels, resolved better.
    S{"G3TwentyOneLevelsUniform", B::Uniform,
      "G 1 41 4 22 1\nG 3 0 4 6.5 9 12 15 18.5 22 26 30 34.5 39 44 49 55 61 67 73 80 87 93.5 "
      "100\n-G 7\n"
      "+G 7 0 1 2 4 2 22 0 0 1.5 0.0 0.0 0.0\n+G 7 1 -1 2 4 2 22 0 0 1.5 0.0 0.0 0.0"}
        .against(Compare::CoarserLevels),
    // ---- Options of the flow on the reach of uniform flow ----
    // F 52: a wind across the reach, 20 m/s with the drag of F 73 0 that rises with the wind,
    // 8 m/s against the other bank with the constant drag of F 73 1.
    S{"F52CrossWindUniform", B::Uniform, "F 52 20 0 1"}.kept(CROSS_CIRCULATION, BANKWALLS),
    S{"F52AlongWindUniform", B::Uniform, "F 52 20 1 0"}.kept(WIND_ALONG, EDDY | KPROFILE | LOGLAW),
    S{"F52CrossWindConstantDragUniform", B::Uniform, "F 52 8 0 -1\nF 73 1"}.kept(CROSS_CIRCULATION,
                                                                                 BANKWALLS),
    // G 10 and G 11: a resistance box across the developed reach (c1 = 1 m, a head loss of
    // some 3 cm), with the linearisation of G 10 and another one of G 11.
    S{"G10ResistanceBoxUniform", B::Uniform, "+G 10 26 27 2 4 2 12 1.0"}.kept(
        BOX_IN_THE_REACH, EDDY | KPROFILE | WALLLAW),
    S{"G11ResistanceBoxUniform", B::Uniform, "+G 11 26 27 2 4 2 12 1.0 3.0"}.kept(
        BOX_IN_THE_REACH, EDDY | KPROFILE | WALLLAW),
    // K 2: both banks walls, the bank at j = 2 alone; F 195: banks of their own roughness.
    S{"K2BankWallsUniform", B::Uniform, "K 2 0 1"}
        .kept(BANK_FRICTION, EDDY | KPROFILE | WALLLAW)
        .against(Compare::Mirror),
    S{"K2OneBankWallUniform", B::Uniform, "K 2 2 1"}.kept(BANK_FRICTION, EDDY | KPROFILE | WALLLAW),
    S{"F195RoughAndSmoothBankUniform", B::Uniform, "K 2 0 1\nF 195 0.3 0.003"}.kept(
        BANK_FRICTION, EDDY | KPROFILE | WALLLAW),
    S{"F195SmoothAndRoughBankUniform", B::Uniform, "K 2 0 1\nF 195 0.003 0.3"}.kept(
        BANK_FRICTION, EDDY | KPROFILE | WALLLAW),
    // The wall-law modes of F 15 and the k-omega models between bank walls: which faces of a
    // bank cell hold its dissipation (omega) at the log layer's value, and at which distance.
    S{"F15NearerOfBankAndBedBankWallsUniform", B::Uniform, "K 2 0 1\nF 15 2"}.kept(
        BANKS_AT_HALF_HEIGHT, EDDY | KPROFILE | WALLLAW | LOGLAW),
    S{"F15BedWallsBankWallsUniform", B::Uniform, "K 2 0 1\nF 15 3"}.kept(BANK_FRICTION,
                                                                         EDDY | KPROFILE | WALLLAW),
    S{"F15BanksAboveRoughnessBankWallsUniform", B::Uniform, "K 2 0 1\nF 15 4"}.kept(
        BANK_FRICTION, EDDY | KPROFILE | WALLLAW),
    S{"F15KFromLogLawBankWallsUniform", B::Uniform, "K 2 0 1\nF 15 11"}.kept(
        BANK_FRICTION, EDDY | KPROFILE | WALLLAW),
    S{"F24Model15BankWallsUniform", B::Uniform, "K 2 0 1\nF 24 15"}.kept(BANK_FRICTION,
                                                                         EDDY | KPROFILE | WALLLAW),
    S{"F24Model16BankWallsUniform", B::Uniform, "K 2 0 1\nF 24 16"}.kept(BANK_FRICTION,
                                                                         EDDY | KPROFILE | WALLLAW),
    // K 2 format 0: the reach as a closed conduit 1 m high (the lid a wall of the bed's
    // roughness), its levels symmetric about mid-depth.
    S{"K2ClosedConduitUniform", B::Uniform, "K 2 1 0\nG 3 0 4 9 17 30 43 57 70 83 91 96 100"}.kept(
        DUCT, EDDY | KPROFILE | WALLLAW | LOGLAW),
    // bedrough: every column 20 mm rough, judged by the law of the wall of that roughness.
    S{"BedroughEveryColumnUniform", B::Uniform, ""}.rough_columns(0.02),
    // F 161: the order of the turbulence equations within an iteration changes its path only.
    S{"F161Order1Uniform", B::Uniform, "F 161 1"}.against(Compare::Plain),
    S{"F161Order2Uniform", B::Uniform, "F 161 2"}.against(Compare::Plain),
    S{"F161Order2", B::Channel, "F 161 2"}.against(Compare::Plain),
    // F 46 and F 113: variants of the pressure force and of the face fluxes, judged by the
    // profiles of uniform flow.
    S{"F46Variant2Uniform", B::Uniform, "F 46 2"},
    S{"F46Variant8Uniform", B::Uniform, "F 46 8"},
    S{"F46Variant11Uniform", B::Uniform, "F 46 11"},
    S{"F113Variant1Uniform", B::Uniform, "F 113 1"},
    // G 8: start boxes of fast, turned water; the steady flow does not remember them, also
    // where a box reaches over the ends, the banks and the bed.
    S{"G8StartBox", B::Channel, "+G 8 8 12 2 7 2 6 1.5 0.3 0.05"}.against(Compare::Plain),
    S{"G8StartBoxOverTheGrid", B::Channel, "+G 8 1 22 1 8 1 7 1.5 0.3 0.05"}.against(
        Compare::Plain),
    S{"G8StartBoxOverBanksAndBed", B::Uniform, "+G 8 6 10 1 5 1 13 0.8 0.2 0.05"}.against(
        Compare::Plain),
    // ---- Solver settings: the path of the iteration, not its answer ----
    // Each against the plain run of its base (Compare::Plain): both converged to F 211, the same
    // flow within F 211 of the largest value. The bundled channels run with the river settings
    // (K 3 0.9 0.9 0.9 0.2 0.9 0.7, K 4 1 1 1 2 1 1, K 5 0 0 0 7 0 0 or, depth-averaged, 0 0 0 1
    // 0 0, F 59 2, F 211 1e-4); the rows take the program's defaults and other values.
    S{"K3Defaults", B::Channel, "K 3 0.8 0.8 0.8 0.2 0.5 0.5\nK 1 3000 10000"}.against(
        Compare::Plain),
    S{"K3PressureHalf", B::Channel, "K 3 0.7 0.7 0.7 0.5 0.7 0.7\nK 1 3000 10000"}.against(
        Compare::Plain),
    S{"K4Defaults", B::Channel, "K 4 1 1 1 5 1 1"}.against(Compare::Plain),
    S{"K4TwoCalls", B::Channel, "K 4 2 2 2 4 2 2"}.against(Compare::Plain),
    S{"K5None", B::Channel, "K 5 0 0 0 0 0 0\nK 1 3000 10000"}.against(Compare::Plain),
    S{"K5AllDirections", B::Channel, "K 5 1 1 1 1 1 1"}.against(Compare::Plain),
    S{"K10Columns", B::Channel, "K 10 C"}.against(Compare::Plain),
    S{"K10Lines", B::Channel, "K 10 L"}.against(Compare::Plain),
    S{"F59Default", B::Channel, "F 59 10"}.against(Compare::Plain),
    S{"F59OneSweep", B::Channel, "F 59 1\nK 1 3000 10000"}.against(Compare::Plain),
    S{"F211Tighter", B::Channel, "F 211 0.00001\nK 1 3000 10000"}.against(Compare::Plain),
    // K 10 acts on the three-dimensional flow only; the depth-averaged flow has point sweeps.
    S{"K3DefaultsDepthAveraged", B::Channel2D, "K 3 0.8 0.8 0.8 0.2 0.5 0.5"}.against(
        Compare::Plain),
    S{"K4TwoCallsDepthAveraged", B::Channel2D, "K 4 2 2 2 4 2 2"}.against(Compare::Plain),
    S{"K5NoneDepthAveraged", B::Channel2D, "K 5 0 0 0 0 0 0"}.against(Compare::Plain),
    S{"F59DefaultDepthAveraged", B::Channel2D, "F 59 10"}.against(Compare::Plain),
    S{"F211TighterDepthAveraged", B::Channel2D, "F 211 0.00001"}.against(Compare::Plain),

    // ---- Restarts and the variants of one discretisation ----
    // A transient run stopped at T and continued from its files to 2T ends where one run to 2T
    // ends (Compare::Continued): on the channel, depth-averaged past a pier, with k-omega (whose
    // omega stands in the epsilon column), with the algebraic stresses (which the run derives
    // from the fields it reads), and under a moving surface (step X before R). A
    // steady run read back and run again is the CONVERGENCE check of every steady row (step R;
    // X and R where the surface moved), the sediment files the SedimentRestart rows above.
    S{"ContinuedTransient", B::Channel, "F 33 0.1 5\nK 1 30 10000"}.against(Compare::Continued),
    S{"ContinuedTransientPierDepthAveraged", B::Channel2D,
      "+G 13 1 10 11 4 5 2 7\nF 33 0.1 5\nK 1 10 100000"}
        .against(Compare::Continued),
    S{"ContinuedTransientKOmega", B::Channel, "F 33 0.1 5\nK 1 30 10000\nF 24 15"}.against(
        Compare::Continued),
    S{"ContinuedTransientAlgebraicStress", B::Channel, "F 33 0.1 5\nK 1 30 10000\nF 220 1"}.against(
        Compare::Continued),
    // Under the level moved by continuity the depth-averaged continued run goes on from the
    // column depths its pressure read back and along the outflow rating of the one run (through
    // the level of W 1), at two steps and numbers of steps. In 3D the rounding of xcyc's levels
    // moves the flow as much as ends laid anew would: that row is kept.
    S{"ContinuedTransientContinuity", B::Channel, "F 33 0.1 5\nK 1 30 100000\nF 36 1"}.kept(
        CONTINUED_LEVELS_ROUNDED, {}),
    S{"ContinuedTransientContinuityDepthAveraged", B::Channel2D,
      "F 33 0.1 5\nK 1 10 100000\nF 36 1"}
        .against(Compare::Continued),
    S{"ContinuedTransientContinuityShortStepDepthAveraged", B::Channel2D,
      "F 33 0.05 5\nK 1 20 100000\nF 36 1"}
        .against(Compare::Continued),
    // G 23 under a moving surface: a box over the middle of the channel holds the lines up to
    // level 3, one further down all but the surface line (level 5 of 6), one across the outflow
    // end its bed line only (as without a box); under the level moved by continuity (3D and
    // depth-averaged) and under the surface moved from the pressure.
    S{"G23HeldLevelsContinuity", B::Channel,
      "+G 23 8 12 2 6 3\n+G 23 15 17 3 5 5\n+G 23 19 21 1 7 1\nF 36 1\nF 33 0.1 5\n"
      "K 1 30 100000"}
        .against(Compare::HeldLevels),
    S{"G23HeldLevelsContinuityDepthAveraged", B::Channel2D,
      "+G 23 8 12 2 6 3\n+G 23 15 17 3 5 5\nF 36 1\nF 33 0.1 5\nK 1 30 100000"}
        .against(Compare::HeldLevels),
    S{"G23HeldLevelsPressureSurface", B::Channel,
      "+G 23 8 12 2 6 3\nF 36 2\nF 33 0.1 5\nK 1 30 100000"}
        .against(Compare::HeldLevels),
    // F 21 between 0 and 1: a smaller factor of the pressure term of the face fluxes, the same
    // flow within the truncation error (steady), and a transient run whose cells balance.
    S{"F21HalfDamping", B::Channel, "F 21 0.5"}.against(Compare::DefaultVariant),
    S{"F21TenthDamping", B::Channel, "F 21 0.1"}.against(Compare::DefaultVariant),
    S{"F21HalfDampingDepthAveraged", B::Channel2D, "F 21 0.5"}.against(Compare::DefaultVariant),
    S{"F21HalfDampingTransient", B::Channel, "F 21 0.5\nF 33 0.1 5\nK 1 30 10000"},
    // F 46 and F 113 where the grid curves (the bend, judged besides by its superelevation) and
    // where its levels slope (the steady flow over the bank falling 1:1, and over the bank under a
    // centimetre of water, whose faces are the shallow ones of F 113 2 and 10).
    S{"F46Variant7Bend", B::Bend, "F 46 7"}
        .against(Compare::DefaultVariant)
        .kept(BEND_SECONDARY_FLOW, VERTICAL),
    S{"F113Variant6Bend", B::Bend, "F 113 6"}
        .against(Compare::DefaultVariant)
        .kept(BEND_SECONDARY_FLOW, VERTICAL),
    S{"F46Variant7SteepBank", B::SteepBanks, BANK_FLOW "F 46 7"}.against(Compare::DefaultVariant),
    S{"F46Variant9SteepBank", B::SteepBanks, BANK_FLOW "F 46 9"}.against(Compare::DefaultVariant),
    S{"F46Variant10SteepBank", B::SteepBanks, BANK_FLOW "F 46 10"}.against(Compare::DefaultVariant),
    S{"F113Variant6SteepBank", B::SteepBanks, BANK_FLOW "F 113 6"}.against(Compare::DefaultVariant),
    S{"F113Variant2ShallowBank", B::ShallowBanks, BANK_FLOW "F 113 2"}.against(
        Compare::DefaultVariant),
    S{"F113Variant10ShallowBank", B::ShallowBanks, BANK_FLOW "F 113 10"}.against(
        Compare::DefaultVariant),
    // ---- Files of the project's own (vegdata, porosity, innflow), F 18 with F 40, F 7 E ----
    // F 115: a reed bed across the section, its drag put in implicitly (1, 3) or explicitly (2):
    // each holds the momentum balance with the drag of its converged velocities, and the implicit
    // and explicit drag give the same flow. Along one bank: the water goes round it.
    S{"F115PlantsAcrossUniform", B::Uniform, "F 115 1"}
        .plants(STAND_ACROSS.c_str())
        .kept(PLANTS_IN_THE_REACH, EDDY | KPROFILE | WALLLAW)
        .against_variant("F 115 2"),
    S{"F115PlantsAcrossExplicitUniform", B::Uniform, "F 115 2"}
        .plants(STAND_ACROSS.c_str())
        .kept(PLANTS_IN_THE_REACH, EDDY | KPROFILE | WALLLAW),
    S{"F115PlantsAcrossImplicit3Uniform", B::Uniform, "F 115 3"}
        .plants(STAND_ACROSS.c_str())
        .kept(PLANTS_IN_THE_REACH, EDDY | KPROFILE | WALLLAW),
    S{"F115PlantsAlongBankUniform", B::Uniform, "F 115 1"}
        .plants(STAND_ALONG_BANK.c_str())
        .kept(PLANTS_ALONG_THE_BANK, EDDY | KPROFILE | WALLLAW | BANKWALLS),
    // innflow: a skewed measured inflow, scaled to the discharge of G 7, forgotten downstream.
    S{"InnflowSkewedUniform", B::Uniform, ""}
        .inflow_profile(SKEWED_INFLOW.c_str())
        .kept(SKEWED_INFLOW_DEVELOPS, BANKWALLS),
    // F 7 P with F 25: a gravel layer under the reach, its Ergun resistance linearised by
    // Newton's factor b = 2 and by 4: the same converged flow.
    S{"F7PorousGravelUniform", B::Uniform, "F 7 P\nF 25 0.35 2.0 0.5 0.8 5"}
        .porous_layer(GRAVEL_LAYER.c_str())
        .kept(LAYER_UNDER_THE_FLOW, LOGLAW | KPROFILE | WALLLAW)
        .against_variant("F 25 0.35 4.0 0.5 0.8 5"),
    // F 18 and F 40: the suspension of the sand reach at 3 m3/s stands in a stable gradient
    // (Ri 0.2 to 0.5 over the depth): the eddy viscosity damped by Munk and Anderson's law.
    S{"F18F40StratifiedSandReachFlood", B::SandReachFlood, "F 18 1\nF 40 1"}.kept(
        STRATIFIED_AFTER_THE_FLOW, EDDY),
    // F 7 E: on a converged channel no cell loses water through every face, so the reversal
    // never acts: the plain flow. A start box of water running back and down along the bank at
    // j = 2 leaves, after the first pressure correction, three cells behind it that lose water
    // through every face, and F 7 E turns their downstream faces: the steady flow still balances
    // every cell and is the plain channel's.
    S{"F7ReversalIdle", B::Channel, "F 7 E"}.against(Compare::Plain),
    S{"F7ReversalOnStartBox", B::Channel, "F 7 E\n+G 8 8 12 2 4 2 6 -3.0 0.0 -0.3"}.against(
        Compare::Plain),

    // ---- Values the reader cannot take whole ----
    S{"W1DecimalCommaDischarge", B::Channel, "-G 7\nW 1 40.0 1,5 1.0"}.refused("W 1"),
    S{"W1DecimalCommaManning", B::Channel, "-G 7\nW 1 40,5 1.5 1.0"}.refused("W 1"),
    S{"W1TooFewValues", B::Channel, "-G 7\nW 1 40.0 2.5"}.refused("W 1"),
    S{"K3DecimalComma", B::Channel, "K 3 0,9 0.9 0.9 0.2 0.9 0.7"}.refused("K 3"),

    // ---- Options that read files of their own: F 49 with G 40 and the timei temperature ----
    // Transient, the surface as laid (F 36 0): the start field against the G 40 profile, and
    // the heat the 20-degree inflow brings against what the cells gain.
    S{"F49TemperatureInflow", B::Channel, TEMPERATURE_PROFILE "F 33 1.0 5\nK 1 20 10000\nF 36 0"}
        .series(HEAT_SERIES.c_str()),
    S{"F49TemperatureInflowShortSteps", B::Channel,
      TEMPERATURE_PROFILE "F 33 0.5 5\nK 1 30 10000\nF 36 0"}
        .series(HEAT_SERIES.c_str()),

    // ---- G 6: the reference point and relaxation of the surface update, its residual limit ----
    // The surface from the pressure (F 36 2, and the periodic update of K 1) settles to the same
    // shape wherever the reference point lies, and that point keeps its start level.
    S{"G6ReferencePointUpstream", B::Channel, "F 36 2\nG 6 3 4 1 1.0 0.01"}.against(
        Compare::Reference),
    S{"G6ReferencePointBank", B::Channel, "F 36 2\nG 6 11 1 1 1.0 0.01"}.against(
        Compare::Reference),
    S{"G6HalfRelaxation", B::Channel, "F 36 2\nG 6 21 4 1 0.5 0.01"}.against(Compare::Reference),
    S{"G6ReferencePointUpstreamDepthAveraged", B::Channel2D, "F 36 2\nG 6 3 4 1 1.0 0.01"}.against(
        Compare::Reference),
    S{"G6PeriodicReferencePointUpstream", B::Channel, "K 1 4000 50\nG 6 3 4 1 1.0 0.01"}.against(
        Compare::Reference),
    S{"G6PeriodicUpdateWaits", B::Channel, "K 1 120 50\nG 6 21 4 1 1.0 1e-7"}
        .unconverged(PERIODIC_UPDATE_WAITS, SURFACEUPDATE)
        .against(Compare::Unmoved),
    S{"G6PeriodicUpdateWaitsDepthAveraged", B::Channel2D, "K 1 70 50\nG 6 21 4 1 1.0 1e-7"}
        .unconverged(PERIODIC_UPDATE_WAITS, SURFACEUPDATE)
        .against(Compare::Unmoved),
    // The depth-averaged flow falls below the limit by the 100th iteration: its update moves
    // the surface, which has not settled when the run ends 20 iterations later.
    S{"G6PeriodicUpdateUnsettledDepthAveraged", B::Channel2D, "K 1 120 50\nG 6 21 4 1 1.0 1e-7"}
        .unconverged(PERIODIC_UPDATE_UNSETTLED, SURFACEUPDATE)
        .saying("had not settled"),

    // ---- Anisotropy of the turbulent stresses: secondary currents in a square duct ----
    // The duct without F 220 has none; F 220 1 (the beta3 and beta4 terms on the eddy viscosity
    // of k-epsilon; 3..9 take the same path), 2 (with the beta6 and beta9 terms) and 10 (the
    // three-dimensional variant with its own eddy viscosity, as every value from 10 up) drive
    // the eight corner cells.
    S{"DuctLinearModel", B::Duct, ""}.kept(SQUARE_DUCT, LOGLAW),
    S{"F220Variant1Duct", B::Duct, "F 220 1"}.kept(SQUARE_DUCT, LOGLAW),
    S{"F220Variant2Duct", B::Duct, "F 220 2"}.kept(SQUARE_DUCT, LOGLAW),
    // F 100: the transposed stresses act where the eddy viscosity varies along a velocity
    // gradient; beside a pier they move the flow by a per cent of its speed. Neither a closed
    // form nor a refined grid tells their size there (with a uniform viscosity, where they
    // vanish, the discrete term still moves the wake by as much), so the row holds them to
    // what the centred pier's symmetry asks: the mirrored flow.
    S{"F100PierMirror", B::Channel, "+G 13 1 10 11 4 5 2 7\nF 100 1"}.against(Compare::Mirror),
    S{"F220Variant10Duct", B::Duct, "F 220 10"}.kept(DUCT_MODEL_RESTART, LOGLAW | CONVERGENCE),
    // 3 to 9 select the two-dimensional model with the terms of 1, every value from 11 the
    // three-dimensional model of 10: each drives the corners and computes what its model's
    // first value computes, to the last digit.
    S{"F220Variant3Duct", B::Duct, "F 220 3"}
        .kept(SQUARE_DUCT, LOGLAW)
        .identical_to("F 220 1", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant4Duct", B::Duct, "F 220 4"}
        .kept(SQUARE_DUCT, LOGLAW)
        .identical_to("F 220 1", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant5Duct", B::Duct, "F 220 5"}
        .kept(SQUARE_DUCT, LOGLAW)
        .identical_to("F 220 1", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant6Duct", B::Duct, "F 220 6"}
        .kept(SQUARE_DUCT, LOGLAW)
        .identical_to("F 220 1", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant7Duct", B::Duct, "F 220 7"}
        .kept(SQUARE_DUCT, LOGLAW)
        .identical_to("F 220 1", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant8Duct", B::Duct, "F 220 8"}
        .kept(SQUARE_DUCT, LOGLAW)
        .identical_to("F 220 1", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant9Duct", B::Duct, "F 220 9"}
        .kept(SQUARE_DUCT, LOGLAW)
        .identical_to("F 220 1", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant11Duct", B::Duct, "F 220 11"}
        .kept(DUCT_MODEL_RESTART, LOGLAW | CONVERGENCE)
        .identical_to("F 220 10", ALGEBRAIC_STRESS_PATHS),
    S{"F220Variant25Duct", B::Duct, "F 220 25"}
        .kept(DUCT_MODEL_RESTART, LOGLAW | CONVERGENCE)
        .identical_to("F 220 10", ALGEBRAIC_STRESS_PATHS),

    // ---- The wall laws of F 228 and of the plug-in (F 120 with F 139 and F 150) ----
    // Each gives the developed column of the reach of uniform flow the log law of its
    // roughness, the eddy viscosity and k of the momentum balance's shear velocity.
    S{"F228SecondWallLawUniform", B::Uniform, "F 228 1"},
    S{"F228SecondWallLawChannel", B::Channel, "F 228 1"},
    S{"F120PluginWallLawUniform", B::Uniform, "F 120 1"},
    S{"F139PluginParametersUniform", B::Uniform, "F 120 1\nF 139 2.5 0.5"}.identical_to(
        "F 120 1", PLUGIN_PARAMETERS),
    S{"F139WithoutPluginChannel", B::Channel, "F 139 2.5 0.5"}.identical_to("", PLUGIN_PARAMETERS),
    S{"F150UndampedClearWaterChannel", B::Channel, "F 150 0 1"}.identical_to("", CLEAR_WATER_KAPPA),
    S{"F150UndampedClearWaterSecondWallLaw", B::Channel, "F 228 1\nF 150 0 1"}.identical_to(
        "F 228 1", CLEAR_WATER_KAPPA),
    S{"F150UndampedClearWaterPlugin", B::Uniform, "F 120 1\nF 150 0 1"}.identical_to(
        "F 120 1", CLEAR_WATER_KAPPA),
    // The bed laws of F 150 inside the roughness layer (the reach's bed cell lies at 0.27 ks):
    // the bed cell's friction under its law carries the momentum balance's shear, under each
    // routine of the wall laws.
    S{"F150LinearBedLawUniform", B::Uniform, "F 150 2 0"},
    S{"F150LinearBedLawSecondWallLaw", B::Uniform, "F 228 1\nF 150 2 0"},
    S{"F150BedFormLawSecondWallLaw", B::Uniform, "F 228 1\nF 150 1 0"},
    S{"F150LinearBedLawPlugin", B::Uniform, "F 120 1\nF 150 2 0"},

    // F 307's factor on the smooth law of F 15 5: the bed cell's friction carries the
    // momentum balance's shear with the factor on it; a height of 0 scales no level's eddy
    // viscosity.
    S{"F307WallFactorSmoothUniform", B::Uniform, "F 15 5\nF 16 0.00001\nF 307 2 0"}.kept(
        WALL_FACTOR, LOGLAW | EDDY | KPROFILE),
    S{"F307WallFactorHalfSmoothUniform", B::Uniform, "F 15 5\nF 16 0.00001\nF 307 0.5 0"}.kept(
        WALL_FACTOR, LOGLAW | EDDY | KPROFILE),
    // Outside the smooth law the factor acts on the eddy viscosity of the levels below its
    // height alone: with a height of 0 on none.
    S{"F307WallFactorRoughChannel", B::Channel, "F 307 2 0"}.identical_to("", WALL_FACTOR_ROUGH),

    // The damping of F 288 is that of the viscous sublayer (y+ below some 100): on a rough bed
    // of river scale it leaves the log layer, its eddy viscosity and k as they are.
    S{"F288RoughWallDampingUniform", B::Uniform, "F 288 1"},
    S{"F197BedStrainChannel", B::Channel, "F 197 1"}.identical_to("", BED_STRAIN_LEVELS),
    // F 189 options whose roughness layer leaves the developed column of the reach its log
    // layer, eddy viscosity and k (the others slow the bed cell below the law of the wall by
    // design, each by its own drag law, which no check here recomputes).
    S{"F189Option3Uniform", B::Uniform, "F 189 3 0.5\nF 59 60"},
    S{"F189Option6Uniform", B::Uniform, "F 189 6 0.5"},
    S{"F189Option8Uniform", B::Uniform, "F 189 8 0.5"},
    S{"F189Option10Uniform", B::Uniform, "F 189 10 0.5"},
    S{"F189Option12Uniform", B::Uniform, "F 189 12 0.5"},

    // ---- F 189: the roughness layer's own physics in the developed column ----
    // Each cell of the layer balances the option's drag (10 to 13), or the a_P / alpha
    // (1/f - 1) u that scaling its velocity or centre coefficient by f leaves (1 to 5), and
    // k's budget of the layer takes the wakes' production (7, 9, 10). F 0.3 tells F from 1 - F.
    // The solver's sweeps run to convergence (F 59 60) where the solved velocity is scaled:
    // its neighbours then enter the solve unscaled.
    S{"F189VelocityLinearUniform", B::Uniform, "F 189 1 0.3\nF 59 60"}.kept(
        BED_ZONE_RESISTANCE, EDDY | KPROFILE | WALLLAW),
    S{"F189VelocityRootUniform", B::Uniform, "F 189 2 0.3\nF 59 60"}.kept(
        BED_ZONE_RESISTANCE, EDDY | KPROFILE | WALLLAW),
    S{"F189CentreAfterCorrectionUniform", B::Uniform, "F 189 4 0.3"}.kept(
        BED_ZONE_RESISTANCE, EDDY | KPROFILE | WALLLAW),
    S{"F189CentreAfterRelaxationUniform", B::Uniform, "F 189 5 0.3"}.kept(
        BED_ZONE_RESISTANCE, EDDY | KPROFILE | WALLLAW),
    // 8 raises the centre coefficient of the cells that run ahead of the layer's linear profile
    // (at F 0.3 the bed cell over the default bed); 6 takes (1 - f) of
    // the exchange with the horizontal neighbours, judged where the inflow's boundary layer
    // grows.
    S{"F189CentreRaisedUniform", B::Uniform, "F 189 8 0.3"}.kept(BED_ZONE_RESISTANCE,
                                                                 EDDY | KPROFILE | WALLLAW),
    S{"F189NeighboursReducedUniform", B::Uniform, "F 189 6 0.3"}.kept(BED_ZONE_RESISTANCE,
                                                                      EDDY | KPROFILE | WALLLAW),
    S{"F189NeighboursReducedRoughColumnsUniform", B::Uniform, "F 189 6 0.3"}
        .rough_columns(0.25)
        .kept(BED_ZONE_RESISTANCE, LOGLAW | EDDY | KPROFILE | WALLLAW),
    S{"F189WakeProductionUniform", B::Uniform, "F 189 7 0.3"}.kept(BED_ZONE_WAKES,
                                                                   KPROFILE | WALLLAW),
    S{"F189WakeProductionCubedUniform", B::Uniform, "F 189 9 0.3"}.kept(BED_ZONE_WAKES, KPROFILE),
    S{"F189LayerDragAboveBedUniform", B::Uniform, "F 189 11 0.3"}.kept(BED_ZONE_RESISTANCE,
                                                                       EDDY | KPROFILE | WALLLAW),
    S{"F189LayerDragFromBedUniform", B::Uniform, "F 189 13 0.3"}.kept(BED_ZONE_RESISTANCE,
                                                                      EDDY | KPROFILE | WALLLAW),
    // A bed of 0.25 m (bedrough) puts four cells in the layer: the drag's and the scaling's
    // profile over the height, and the wakes' budget in three cells.
    S{"F189LayerDragFromBedRoughColumnsUniform", B::Uniform, "F 189 13 0.3"}
        .rough_columns(0.25)
        .kept(BED_ZONE_RESISTANCE, EDDY | KPROFILE | WALLLAW),
    S{"F189CentreAfterRelaxationRoughColumnsUniform", B::Uniform, "F 189 5 0.3"}
        .rough_columns(0.25)
        .kept(BED_ZONE_RESISTANCE, LOGLAW | EDDY | KPROFILE | WALLLAW),
    S{"F189CentreRaisedRoughColumnsUniform", B::Uniform, "F 189 8 0.3"}.rough_columns(0.25).kept(
        BED_ZONE_RESISTANCE, LOGLAW | EDDY | KPROFILE | WALLLAW),
    S{"F189WakeProductionCubedRoughColumnsUniform", B::Uniform, "F 189 9 0.3"}
        .rough_columns(0.25)
        .kept(BED_ZONE_WAKES, KPROFILE),
    // 12 drags below F ks: at 0.5 that lies below the centre of the cell above the bed cell.
    S{"F189LayerDragScaledRoughColumnsUniform", B::Uniform, "F 189 12 0.9"}
        .rough_columns(0.25)
        .kept(BED_ZONE_RESISTANCE, LOGLAW | EDDY | KPROFILE | WALLLAW),
    // ---- F 200: the k scale against the growth of k's imbalance with the flow ----
    // Twice the discharge with k's scale four times and epsilon's eight times (the similar
    // flow of a rough bed): the same normalised residual of k after as many iterations.
    S{"F200KScaleSimilarChannel", B::Channel, "-G 7\nK 1 100 10000\nF 200 1 1e-9 1.0"}
        .unconverged(K_SCALE_HOLDS, {})
        .against_similar("W 1 40.0 3.0 1.0\nF 200 1 4e-9 8.0"),

    // ---- F 106: the active layer's thickness, thinner than the coarsest grain (0.5 mm) ----
    S{"F106ThinActiveLayerSizes", B::SedimentSizes, "F 37 1\nF 106 0.0002"},
    S{"F106ThinActiveLayerSecondLoopSizes", B::SedimentSizes, "F 37 2\nF 106 0.0002"},

    // ---- F 149, F 13 and F 14: the diffusion of the flow's equations ----
    // The diffusion of every flow equation is nu f / Sc: the factors of F 149 doubled on every
    // face with the Schmidt number of F 12 doubled compute the plain case's numbers.
    S{"F149FactorsAgainstSchmidtChannel", B::Channel, "F 149 2 2\nF 12 2"}.identical_to(
        "", DIFFUSION_RATIO),
    // The vertical factor sets the Prandtl number of k's diffusion up the developed column:
    // its budget closes with sigma_k / f; the horizontal factor has nothing to spread along
    // uniform flow and leaves it the uniform flow's column.
    S{"F149VerticalFactorUniform", B::Uniform, "F 149 1.25 1"},
    S{"F149VerticalFactorHalfUniform", B::Uniform, "F 149 0.8 1"},
    S{"F149HorizontalFactorUniform", B::Uniform, "F 149 1 3"},
    // F 32 above every column's depth over the square root of its plan area (0.45 on the
    // reach): every equation diffuses vertically by the square root of that ratio, and the
    // column carries its shear with it.
    S{"F32ShallowColumnsUniform", B::Uniform, "F 32 1.0"}.kept(SHALLOW_COLUMNS, KPROFILE),
    // F 14: an artificial viscosity of 1 kg/(m s), a third of the eddy viscosity of the column,
    // carries its share of the shear.
    S{"F14ArtificialViscosityUniform", B::Uniform, "F 14 1.0"}.kept(ARTIFICIAL_VISCOSITY,
                                                                    KPROFILE | WALLLAW),
    // F 13 adds to the weight of the momentum's diffusion alone: the column carries its shear
    // with (1 + F 13) times the diffusion.
    S{"F13MomentumDiffusionUniform", B::Uniform, "F 13 0.5"}.kept(MOMENTUM_DIFFUSION_ALONE,
                                                                  KPROFILE),
    S{"F13MomentumDiffusionDoubledUniform", B::Uniform, "F 13 1"}.kept(MOMENTUM_DIFFUSION_ALONE,
                                                                       KPROFILE | WALLLAW),

    // ---- F 9: the factor of the inflow's turbulence estimate ----
    S{"F9InflowTurbulenceFour", B::Channel, "F 9 4"}.against(Compare::InflowFactor),
    S{"F9InflowTurbulenceQuarter", B::Uniform, "F 9 0.25"}.against(Compare::InflowFactor),

    // ---- F 200: the scales of the residuals, not a start ----
    // The converged flow is the plain case's.
    S{"F200StartScalesChannel", B::Channel, "F 200 1 0.01 0.001"}.against(Compare::Plain),
    S{"F200StartScalesUniform", B::Uniform, "F 200 1 1e-6 1e-8"}.against(Compare::Plain),
    // Without G 7 records the scales act: a k scale a million times below the inflow's keeps
    // k's residual above F 211 to the limit of K 1, and ten times that scale divides it by ten.
    S{"F200KScaleDecidesChannel", B::Channel, "-G 7\nK 1 100 10000\nF 200 1 1e-9 1.0"}
        .unconverged(K_SCALE_HOLDS, {})
        .against_scales("F 200 1 1e-8 1.0"),

    // ---- Diffusivity options that act only on what a case holds ----
    S{"F194WithoutPlantsChannel", B::Channel, "F 194 0.5"}.identical_to("", PLANT_TURBULENCE),

    // ---- The set-up's data sets in the files of the run ----
    // G 16: the grid lines of a box of columns at its percentages of the depth in xcyc, the
    // others at G 3's; of two boxes the later wins where they overlap.
    S{"G16ColumnBox", B::Channel, "G 16 5 10 2 4 0 5 20 45 75 100"},
    S{"G16OverlappingBoxes", B::Channel,
      "+G 16 3 12 1 7 0 15 35 60 85 100\n+G 16 10 21 5 7 0 2 10 30 60 100"},
    // G 9: the specific energy the log gives a cross-section, recomputed from result and
    // koosurf; in the middle of the reach and at its first section.
    S{"G9EnergySection", B::Channel, "G 9 11"},
    S{"G9EnergySectionInflow", B::Channel, "G 9 2"},
    // G 14: the dumped cell's equation holds with the fields of result, for each of the six
    // equations, under the second-order upwind scheme (its second neighbours dumped apart).
    S{"G14DebugDump", B::Channel,
      "+G 14 1 11 4 3\n+G 14 2 7 2 2\n+G 14 3 15 6 5\n+G 14 4 11 4 3\n+G 14 5 3 3 6\n"
      "+G 14 6 20 7 2"},
    // G 50: the serial switches send single steps of a chunked run to their serial routines:
    // the same converged flow as the serial run.
    S{"G50SerialSwitches", B::Channel, "F 206 2\nG 50 0 1 1 1 1 1 1 0 0 0"}.against(Compare::Plain),
    S{"G50SerialFluxes", B::Channel, "F 206 2\nG 50 0 0 0 1 1 0 1 0 0 0"}.against(Compare::Plain),

    // F 81: the rows of the time-series tables. A hydrograph of as many rows as the tables hold
    // reaches the inflow face step by step; one row more is refused.
    S{"F81RowsOfTheTables", B::Channel, "-G 7\nK 1 40 10000\nF 33 1.0 5\nF 36 0\nF 81 3"}.series(
        HYDROGRAPH),
    S{"F81TablesFull", B::Channel, "-G 7\nK 1 40 10000\nF 33 1.0 5\nF 36 0\nF 81 2"}
        .series(HYDROGRAPH)
        .refused("I data sets"),

    // G 21: the sediment the bed-change loop logs through a cross-section, from either side,
    // recomputed from the files.
    S{"G21FluxSurfaces", B::Sediment, "+G 21 1 11 2 7 2 6\n+G 21 -1 15 2 4 2 3\nF 2  ISM"},

    // G 4, G 5 and G 20: the start concentrations of a cell and of boxes, in the conres.new of
    // a run of no step, there and nowhere else; the total the sum of the sizes.
    S{"G20StartBox", B::Sediment, "K 1 0 10000\n+G 20 5 8 3 5 2 4 1 0.002"}.kept(NO_STEP,
                                                                                 START_ONLY),
    S{"G20StartBoxesSizes", B::SedimentSizes,
      "K 1 0 10000\n+G 20 5 8 3 5 2 4 1 0.002\n+G 20 6 10 2 7 2 3 3 0.004\n"
      "+G 20 7 7 4 4 3 3 1 0.0005"}
        .kept(NO_STEP, START_ONLY),
    S{"G4StartCellSizes", B::SedimentSizes, "K 1 0 10000\nG 4 6 4 3 0.001 0.002 0.003"}.kept(
        NO_STEP, START_ONLY),
    S{"G5StartBoxSizes", B::SedimentSizes,
      "K 1 0 10000\nG 5 12 15 2 4 2 6 0.001 0.002 0.003\n+G 20 13 13 3 3 4 4 2 0.0001"}
        .kept(NO_STEP, START_ONLY),

    // F 212: the extra outputs of the results writer against the result and koosurf of the
    // same call: the bed velocity's direction, the mean velocities and bed shear, the outflow
    // profile innflow.t, the square grid koordina.in; on the channel and on the bend.
    S{"F212BedVelocityDirection", B::Channel, "F 212 1"},
    S{"F212MeanValues", B::Channel, "F 212 2"},
    S{"F212MeanValuesBend", B::Bend, "F 212 2"}.kept(BEND_SECONDARY_FLOW, VERTICAL),
    S{"F212OutflowProfile", B::Channel, "F 212 3"},
    S{"F212OutflowProfileBend", B::Bend, "F 212 3"}.kept(BEND_SECONDARY_FLOW, VERTICAL),
    S{"F212SquareGrid", B::Channel, "F 212 4"},
    S{"F212SquareGridValley", B::Terrain, "F 212 4"}.kept(VALLEY_SECTION, LOGLAW),
    // F 212 8: the share of the bed falling along the flow steeper than a dune's lee, over a
    // step down of the bed (a twentieth of the plan) and a step up (none).
    S{"F212LeeSlopeStepDown", B::Channel, "F 212 8"}.stepped_bed(0.4).kept(
        FLOW_OVER_A_STEP, CELLS | VERTICAL | LOGLAW),
    S{"F212LeeSlopeStepUp", B::Channel, "F 212 8"}.stepped_bed(-0.4).kept(
        FLOW_OVER_A_STEP, CELLS | VERTICAL | LOGLAW),
    // A first cross-section that runs neither along x nor along y: the square turns with it.
    S{"F212SquareGridTurned", B::TurnedChannel, "F 212 4"},
    S{"F212BedVelocityDirectionBend", B::Bend, "F 212 1"}.kept(BEND_SECONDARY_FLOW, VERTICAL),

    // ---- Values read and used nowhere: every file the run writes, byte for byte ----
    S{"F5Unused", B::Channel, "F 5 90.0"}.against(Compare::Identical),
    S{"F35Unused", B::Channel, "F 35 0.9"}.against(Compare::Identical),
    S{"F116Unused", B::Channel, "F 116 3"}.against(Compare::Identical),
    S{"F117Unused", B::Channel, "F 117 2"}.against(Compare::Identical),
    S{"F119Unused", B::Channel, "F 119 1"}.against(Compare::Identical),
    S{"F121Unused", B::Channel, "F 121 4"}.against(Compare::Identical),
    S{"F122Unused", B::Channel, "F 122 1"}.against(Compare::Identical),
    S{"F125Unused", B::Channel, "F 125 2"}.against(Compare::Identical),
    S{"F127Unused", B::Channel, "F 127 1"}.against(Compare::Identical),
    S{"F145Unused", B::Channel, "F 145 5"}.against(Compare::Identical),
    S{"G15Unused", B::Channel, "G 15 3.0"}.against(Compare::Identical),
    S{"G19Unused", B::Channel, "+G 19 6 1 1 5 1 5 7 8"}.against(Compare::Identical),
    // The second values of F 60 and F 78 beside a first one that acts, on the bed-change loop.
    S{"F60SecondUnused", B::Sediment, "F 60 0 1"}.against(Compare::Identical),
    // Unused values beside the options they border, on cases where those options act: F 121
    // beside the switch of the wall-law plug-in (F 120) under the smooth wall law, which the
    // plug-in does not compute; the second value of F 60 beside the first on van Rijn's
    // reference concentration over a bed of 1 cm roughness, where the bed cell's centre lies
    // above the reference level and the first value's Rouse correction acts.
    S{"F121UnusedSmoothWallUniform", B::Uniform, "F 15 5\nF 16 0.00001\nF 121 4"}
        .kept(OWN_ROUGHNESS, LOGLAW)
        .unchanged_from("F 15 5\nF 16 0.00001", UNUSED_BESIDE_ACTING),
    S{"F60SecondUnusedRouseCorrection", B::Sediment, "F 16 0.01\nF 60 0 1"}.unchanged_from(
        "F 16 0.01", UNUSED_BESIDE_ACTING),
    S{"F78SecondUnused", B::Sediment, "F 78 0 5.0"}.against(Compare::Identical),
};

class OptionSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(OptionSweep, MeetsItsChecks) {
    const SweepCase& c = GetParam();
    ProjectDir project;
    if (c.reason[0] != '\0') {
        RecordProperty("reason", c.reason);
    }
    const SweepVerdict verdict = run_sweep_case(c);
    const std::vector<std::string>& findings = verdict.findings;
    // Each row states what judged it. A row whose run no check but the finite numbers judged
    // passes whatever the program computes.
    std::string checks;
    for (const std::string& check : verdict.checks) {
        checks += (checks.empty() ? "" : " ") + check;
    }
    RecordProperty("checks", checks);
    std::cout << "[ checks   ] " << checks << "\n";
    if (checks.empty() || checks == "FINITE") {
        ADD_FAILURE() << "no check judged this row beyond finite numbers: give it one its "
                         "option can fail, or remove it";
    }
    if (c.pending[0] == '\0') {
        for (const std::string& finding : findings) {
            ADD_FAILURE() << finding;
        }
        return;
    }
    // A known fault: the case stays in the table and shows what it finds until the mend.
    if (findings.empty()) {
        ADD_FAILURE() << "meets every check now: the fault \"" << c.pending
                      << "\" is mended; remove the pending note of this case";
    }
    std::cout << "[ pending  ] " << c.pending << "\n";
    for (const std::string& finding : findings) {
        std::cout << "             " << finding << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionSweep, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
