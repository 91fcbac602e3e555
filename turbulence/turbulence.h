// Turbulence models, wall laws and vegetation sources.
//
// What the equation assembly relies on:
// - the wall laws read rhosqrtcmu = rho sqrt(c_mu), set with c_mu (set_cmu), and fix the value
//   of a wall cell that must hold one (epsilon) by adding FIX_COEFF to its wap and FIX_COEFF times
//   the value to its source;
// - turb3d and its chunk twin store the strain-rate term strainterm of every cell, which the
//   local-strain option of diffusivity reads;
// - an extra stress model keeps its eddy viscosity in component 9 of stresscomp, which
//   diffusivity copies into eddyvisc from the second outer iteration on;
// - vegetation reads vegdata into the porous level set and vegvalue when porosityread is 0
//   and sets porosityread = 1; with the flag set it reads nothing.
#pragma once

// ---- Standard wall laws ----
// The wall terms of the equation named by `equation` (u, v, w, k, epsilon) in the wall cells
// of cross-sections istart..iend, by the wall-law mode F 15 and the turbulence model F 24;
// wall_laws over the whole grid.
void wall_laws();
void wall_lawsOpenMP(int istart, int iend);

// The friction of the wall faces in the velocity equations of one momentum step (wallfrictions):
// before the wall law of equation eq, the u equation keeps the friction of every face and v and
// w take it; wall_frictions_done ends the step, and every later call makes its own again. The
// step must not change k, the metric or the roughness between the u and the w equation.
void wall_frictions_for(int eq);
void wall_frictions_done();

// Parts of the standard wall laws that wall_lawsOpenMP hands over to, each for the wall cells
// of cross-sections istart..iend after the clearing:
void wall_clear_selective(int istart, int iend);  // mode 4, k and epsilon: selective clearing
void wall_laws_rough(int istart, int iend);       // modes 2, 3, 4, 11: variants of the rough law
void wall_laws_smooth(int istart, int iend);      // modes 5 to 10
void wall_laws_omega(int istart, int iend);       // epsilon/omega of models 15, 16, modes 5 to 10
void wall_laws_oneequation(int istart, int iend); // one-equation model 14
void wall_freesurface(int istart, int iend);      // F 185: dissipation of the top cells

// ---- Wall and bed shear stress (bedshear.cpp) ----
// The one rule of the shear stress that a wall law exerts, N/m2. The flow iterations fill
// bedshear with bed_shear, the results reader derives it so, the sediment steps and every
// output that names a bed shear read that field or this rule.
// True for the models whose wall cells carry k in local equilibrium (0, 1, 8, 9 and from 15
// on): their shear is rho sqrt(c_mu) k of the wall cell.
bool kinen_wall_model();
// rho (kappa U / ln(30 y / ks))^2 of the rough log law, for the square of the speed along the
// wall speed2 (m2/s2) at the distance y from a wall of roughness ks (m).
double loglaw_shear(double speed2, double distance, double ks);
// Shear on the wall next to cell (i, j, k), at the distance y (m) from its centre, with the
// roughness ks (m) and the square of the speed along it speed2 (m2/s2): rho sqrt(c_mu) k of
// the cell with kinen_wall_model(), else the rough log law (the one-equation model 14 keeps an
// eddy viscosity in kinen, the others no k).
double wall_shear(int i, int j, int k, double distance, double ks, double speed2);
// k (m2/s2) of a cell in local equilibrium under the wall shear stress tau (N/m2), the inverse
// of the rule above: tau / (rho sqrt(c_mu)), with the c_mu of the model (F 24, F 286).
double equilibrium_kinen(double shear);
// True for the models whose bed shear is the rough log law of the bed velocity: the
// one-equation model 14 and the log-law models 3 and 7.
bool loglaw_bed_model();
// Shear (N/m2) that the default wall law exerts on the bed of column (i, j) with the friction
// velocity c_mu^0.25 sqrt(k) of the bed cell's k, rho u* U / u+: that of the models that solve
// no turbulence equation, whose k no equation moves.
double heldk_bed_shear(int i, int j);
// Bed shear stress of column (i, j): with kinen_wall_model() rho sqrt(c_mu) k of its bed cell
// (k = 2), with F 196 above 0 the largest k of the levels 2..F 196 + 2; with loglaw_bed_model()
// the rough log law of the bed cell's velocity and the bed roughness; with the models without a
// turbulence equation heldk_bed_shear.
double bed_shear(int i, int j);

// ---- Other wall-law routines ----
void wall_laws2(int istart, int iend); // the second wall-law routine (F 228)
void wall_mdist();                     // by the nearest wall distance (F 15 = 1)
void wall_laws_dll();                  // through the wall-law plug-in (F 120)

// ---- Explicit algebraic Reynolds-stress models (F 220) ----
// earsm (F 220 = 1..9): half the extra anisotropic stresses 0.5 k a_ij into stresscomp 0..8
// while the u equation is assembled, and minus their divergence (rho V, N) into source of each
// velocity equation. earsm3d (F 220 >= 10): stresscomp 9 = rho nu_t of the model, 10..12 the
// momentum sources, 13..21 the extra stresses k a_ij, 0..8 the total Reynolds stresses, m2/s2.
// Both treat cross-sections istart..iend and hold team barriers: in a parallel region every
// thread of the team calls them once, with its chunk.
void earsm(int istart, int iend);
void earsm3d(int istart, int iend);

// ---- Cell gradients ----
// Component `direction` (GRAD_X, GRAD_Y, GRAD_Z; any other gives 0) of the gradient of the
// cell field at interior cell (i, j, k), unit of the field per metre. gradcell2 is the same
// with the direction last.
inline constexpr int GRAD_X = 1;
inline constexpr int GRAD_Y = 2;
inline constexpr int GRAD_Z = 3;
double gradcell(double*** field, int direction, int i, int j, int k);
double gradcell2(double*** field, int i, int j, int k, int direction);

// ---- Turbulence model sources ----
void turb3d();
void turb3dOpenMP(int istart, int iend);

// ---- Strain rate and the turbulent time scale ----
// S^2 = 2 S_ij S_ij (1/s2) of interior cell (i, j, k) as the production of k sees it: velocity
// gradients from the face interpolations, none across a frictionless wall (F 15 12 to 20).
double strain_rate2(int i, int j, int k);
// Whether the turbulent time scale k / epsilon of the eddy viscosity and of the production is
// bounded: the k-epsilon models (0, 1, 8, 9) between frictionless walls. There no wall makes
// turbulence: k dies out, comes back from the inflow with k / epsilon of some 1000 s, and the
// first vertical shear it meets (a surface update over a shallow floodplain) would produce
// 1e5 to 1e6 times its dissipation. Wall laws tie k / epsilon to the flow's own time scale.
bool time_scale_bound();
// The bound alpha / (sqrt(3) c_mu S) of the time scale (s) under the strain S^2 (1/s2) with the
// model's c_mu; infinite without strain.
double time_scale_limit(double strain2, double modelcmu);

// ---- Vegetation ----
void vegetation();
