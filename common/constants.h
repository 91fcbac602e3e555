// Fixed physical values and numerical conventions shared by every subsystem.
#pragma once

#include <limits>

// Physical constants of the code (SI); no data set changes them.
inline constexpr double GRAVITY = 9.81;             // m/s2
inline constexpr double WATER_DENSITY = 1000.0;     // kg/m3
inline constexpr double LAMINAR_VISCOSITY = 1.0e-6; // m2/s, kinematic

// The face fluxes are mass fluxes (kg/s); the transport of sediment carries volumes of water.
inline constexpr double MASS_TO_VOLUME = 1.0 / WATER_DENSITY; // m3 of water per kg

// A time step above this makes a run transient (time levels stored, inner iterations per time
// step, never ended as converged); at or below it (the default 1e-20 included) the run is
// steady and iterates to convergence, s.
inline constexpr double TRANSIENT_STEP_LIMIT = 1.0e-8;

// A cell whose centre coefficient wap reaches FIXED_WAP holds a given value: sums over cells
// leave it out. A value is fixed by adding FIX_COEFF to wap and FIX_COEFF times the value to
// source, which makes the neighbour terms negligible in double precision.
inline constexpr double FIXED_WAP = 1.0e15;
inline constexpr double FIX_COEFF = 1.0e30;
// Stiffness of the hold on the velocity through the two closed faces of a slot cell, in sums of
// the cell's neighbour coefficients: the velocity left through them is this fraction of the
// one the cell would run at with nothing holding it.
inline constexpr double SLOT_HOLD = 30.0;

// Least k (m2/s2) and epsilon (m2/s3, or omega in 1/s) that the turbulence equations keep after
// each solve, so that the eddy viscosity c_mu k^2 / eps stays defined; the values the cells and
// columns of a blocked box hold.
inline constexpr double KINEN_BOUND = 1.0e-12;
inline constexpr double EPSILON_BOUND = 1.0e-14;

// Equation numbers: index of the per-equation settings (relax, nsweeps, blockcorr, scheme),
// of residual and of NormResidual.
inline constexpr int EQ_U = 1;
inline constexpr int EQ_V = 2;
inline constexpr int EQ_W = 3;
inline constexpr int EQ_PCORR = 4;
inline constexpr int EQ_KINEN = 5;
inline constexpr int EQ_EPSILON = 6;
inline constexpr int EQ_TEMPERATURE = 8;
// Water-quality component n (0..9) is equation EQ_WQ + n; its equations are assembled by the
// scheme of entry EQ_WQ.
inline constexpr int EQ_WQ = 8;
// Entries 0..17: the eight flow equations plus up to ten water-quality components (8 + n).
inline constexpr int NEQUATIONS = 18;

// A residual above this is divergence.
inline constexpr double DIVERGENCE_RESIDUAL = 1.0e10;
// A largest residual at or above this keeps a moving surface where it is for that outer
// iteration (F 36 2 and 3, and 1 in the depth-averaged flow): the pressures and fluxes of a flow
// that far from its balance do not yet tell where the water stands.
inline constexpr double SURFACE_RESIDUAL = 10000.0;
// m/s: no flow of a river or channel comes near this speed (the fastest spillway chutes carry
// some tens of m/s); a velocity beyond it, or one that is not a number, is a diverged flow
// whatever its residuals say.
inline constexpr double DIVERGED_SPEED = 100.0;
// A continuity defect (the sum of the mass defects of the pressure correction) above this share
// of the inflow scale NormResidual of the p' equation ends a steady flow computation.
inline constexpr double CONTINUITY_LIMIT = 1.0e-6;

// The weight of a steady iteration's new face flux in the flux that convects momentum in the
// coefficients of the velocities (convflow1..3): each iteration moves that flux at most half the
// way to the new one. 0.3 to 0.7 held a groyne one cell before the outflow end and two groynes two
// cells apart on the example channel; 0.9 did not.
inline constexpr double CONVECTING_FLUX_WEIGHT = 0.5;
// The least share of its move that a face's convecting flux takes where its moves turn round
// (flow3d/momentum.cpp): the secant of a face whose flux answers its convecting flux with a
// gain of -3 (the recirculation behind a wide box) asks for 0.25; below a tenth the flux would
// lag the flow by tens of iterations.
inline constexpr double CONVECTING_FLUX_LEAST_WEIGHT = 0.1;
// A face's move of its convecting flux smaller than this share of its fluxes is rounding, from
// which its secant learns nothing (flow3d/momentum.cpp): 64 units of the last place.
inline constexpr double CONVECTING_FLUX_ROUNDING = 64.0 * std::numeric_limits<double>::epsilon();

// Stress components of the three-dimensional algebraic Reynolds-stress model (F 220 >= 10):
// total stresses 0..8, eddy viscosity 9, momentum sources 10..12, extra stresses 13..21.
inline constexpr int EARSM3D_COMPONENTS = 22;
// Stress components that the stress plug-in (F 207) fills at least, in the same layout:
// stresses 0..8, eddy viscosity 9, momentum sources 10..12.
inline constexpr int PLUGIN_STRESS_COMPONENTS = 13;
// In that layout: the stress tensor T11..T33 row by row in components 0..8, and the momentum
// sources in x, y and z from component 10 on.
inline constexpr int STRESS_TENSOR_COMPONENTS = 9;
inline constexpr int FIRST_MOMENTUM_SOURCE = 10;

// Serial switches of G 50: the entry of intlist that, set to 1, sends one step of the flow
// iteration back to its serial routine over the whole grid while NumChunks is positive (to
// isolate a step when a chunked run and a serial run part ways).
inline constexpr int SERIAL_COEFFICIENTS = 1;       // convection-diffusion coefficients
inline constexpr int SERIAL_WALL_LAWS = 2;          // wall laws of velocities, k and epsilon
inline constexpr int SERIAL_FACE_FLUXES = 3;        // Rhie-Chow face fluxes
inline constexpr int SERIAL_FLUX_CORRECTION = 4;    // flux, velocity and pressure correction
inline constexpr int SERIAL_TURBULENCE_SOURCES = 5; // production and sinks of k and epsilon
inline constexpr int SERIAL_PCORR_COEFFICIENTS = 6; // coefficients of the pressure correction

// c_mu of the standard k-epsilon model (Launder and Spalding 1974) and of the RNG model (Yakhot
// et al. 1992): the defaults of c_mu (cmu, F 286) and the models' own constants.
inline constexpr double CMU_STANDARD = 0.09;
inline constexpr double CMU_RNG = 0.085;
// rho c_mu of the eddy viscosity rho c_mu k^2 / eps of the k-epsilon models, kg/m3: 90 and 85.
// They are the models' own, as the constants of their k and epsilon equations are: F 286 sets
// the c_mu of the wall laws and the bed shear (cmu and rho sqrt(c_mu)), not these.
inline constexpr double RHO_CMU_STANDARD = WATER_DENSITY * CMU_STANDARD;
inline constexpr double RHO_CMU_RNG = WATER_DENSITY * CMU_RNG;

// Sediment transport: unit weight of water rho g (N/m3) and the von Karman constant of the
// sediment formulas (the wall laws keep their own, kappa).
inline constexpr double UNIT_WEIGHT = 9810.0;
inline constexpr double VON_KARMAN = 0.4;
