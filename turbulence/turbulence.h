// Turbulence models, wall laws and vegetation sources.
//
// What the equation assembly relies on:
// - the wall laws store rhosqrtcmu = rho sqrt(c_mu) when they run, and fix the value of a wall
//   cell that must hold one (epsilon) by adding FIX_COEFF to its wap and FIX_COEFF times the
//   value to its source;
// - turb3d and its chunk twin store the strain-rate term strainterm of every cell, which the
//   local-strain option of diffusivity reads;
// - an extra stress model keeps its eddy viscosity in component 9 of stresscomp, which
//   diffusivity copies into eddyvisc from the second outer iteration on;
// - vegetation reads vegdata into the porous level set and vegvalue when porosityread is 0
//   and sets porosityread = 1; with the flag set it reads nothing.
#pragma once

void wall_laws();
void wall_lawsOpenMP(int istart, int iend);
void wall_laws2(int istart, int iend);
void turb3d();
void turb3dOpenMP(int istart, int iend);
void vegetation();
