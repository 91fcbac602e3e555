// A straight reach for the tests of the quasi-steady bed-change method: uniform flow along x
// through a box channel with side walls, a parabolic eddy viscosity nu_t = kappa u* z (1 - z/h)
// (or none at all), one or more sediment sizes sharing the active layer equally, and the
// sediment coefficients built from that flow by coeff_generator and coeffe_setup2.
#pragma once

#include <vector>

struct Reach {
    int levels = 10;                 // cells in the vertical
    int sections = 5;                // cells along the flow
    int points = 3;                  // cells across
    double length = 10.0;            // m
    double depth = 1.0;              // m
    double velocity = 0.5;           // m/s
    double shearvelocity = 0.05;     // m/s; 0 leaves the water without mixing
    std::vector<double> fall{0.008}; // fall velocity of every size, m/s
    std::vector<double> grain{1e-4}; // diameter of every size, m
};

// Builds the reach on fresh arrays (sizes, flow, eddy viscosity, bed shear rho u*^2, bed-cell
// half heights, equal fractions in an active layer 0.1 m thick) and fills the sediment
// coefficients. False (with a test failure) when the build failed.
[[nodiscard]] bool build_reach(const Reach& reach);

// A settling basin: a reach of 6 sections and 4 levels with slow flow (m/s) and no mixing over
// a bed that takes nothing up (bed concentration 0); two sizes, the coarse one settling ten
// times faster (0.02 and 0.002 m/s), enter with the concentration 0.002 over the whole first
// cross-section.
void build_settling_basin(double velocity = 0.2);

// Height of the centre of cell k above the bed in column (i, j), m.
double reach_height(int i, int j, int k);

// Sediment load of size n through the i face between cross-sections i and i+1, kg/s
// (upwind concentration).
double section_load(int n, int i);

// Net volume flux of size n into the bed of column (i, j) when its bed cell takes nothing up
// and the water does not mix: what settles out of the bed cell, w A c(2), m3/s.
double settling_flux(int n, int i, int j);
