// Flow equations and linear solvers: the discretised transport equation on the shared
// coefficient set (diffusivity, convection schemes, cross-derivative stresses), the
// pressure-velocity coupling (Rhie-Chow face fluxes, pressure correction, pressure-gradient
// source), porous resistance, the residual and the linear solvers.
//
// Core routines take no arguments; a chunk kernel (name + OpenMP) takes the cross-sections
// istart..iend of its chunk, and its serial twin runs it over every cross-section.
#pragma once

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

// Moves the second-neighbour coefficients that would reach through a wall or out of the grid
// onto the first neighbour on that side, for the cells of cross-sections istart..iend. Each
// cell is folded once whatever the chunking, so chunks may fold side by side.
void fold_second_neighbours(int istart, int iend);

// ---- Pressure-velocity coupling ----
void rhiechow();
void rhiechowOpenMP(int istart, int iend);
// Whole-grid steps that follow a region of rhiechowOpenMP: zero flux on every wall face and on
// the faces of the blocked boxes (G 13).
void rhiechow_closure();
void rhiechow2d();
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

// ---- Residual and linear solvers ----
// All work in place on f of the current equation with the shared coefficient set.
void Residual();              // residual[equation], reports of large cell residuals
void WaterGaussSeidel();      // gssweeps symmetric point Gauss-Seidel sweeps, 7-point
void WaterGaussSOU();         // gssweeps - 1 symmetric point Gauss-Seidel sweeps, 13-point
void BlockCorrection();       // additive plane corrections along i, j, k (serial)
void BlockCorrectionOpenMP(); // additive plane corrections along i, by strips of j
void WaterTDMA();             // one line-by-line sweep along i, j and k
