// Flow equations and linear solvers: the discretised transport equation on the shared
// coefficient set (diffusivity, convection schemes, cross-derivative stresses), the
// pressure-velocity coupling (Rhie-Chow face fluxes, pressure correction, pressure-gradient
// source), porous resistance, the residual and the linear solvers.
//
// Core routines take no arguments; a chunk kernel (name + OpenMP) takes the cross-sections
// istart..iend of its chunk, and its serial twin runs it over every cross-section.
#pragma once

// ---- Diffusivity and convection schemes ----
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

// ---- Pressure-velocity coupling ----
void rhiechow();
void rhiechowOpenMP(int istart, int iend);
void rhiechow2d();
void pcorr_coeffe();
void pcorr_coeffeOpenMP(int istart, int iend);
void fluxcorrect();
void fluxcorrectOpenMP(int istart, int iend);
void pressure_source();

// ---- Residual and linear solvers ----
// All work in place on f of the current equation with the shared coefficient set.
void Residual();              // residual[equation], reports of large cell residuals
void WaterGaussSeidel();      // gssweeps symmetric point Gauss-Seidel sweeps, 7-point
void WaterGaussSOU();         // gssweeps - 1 symmetric point Gauss-Seidel sweeps, 13-point
void BlockCorrection();       // additive plane corrections along i, j, k (serial)
void BlockCorrectionOpenMP(); // additive plane corrections along i, by strips of j
void WaterTDMA();             // one line-by-line sweep along i, j and k
