// Straight channel flows for the convergence tests, three-dimensional and depth-averaged: the
// fixture grid, inflow and outflow surfaces (G 7) through the whole upstream and downstream
// ends, and the initial state that the initial-flow routines leave (uniform velocity Q / A,
// every column wet, section values of the Manning law), followed by the boundary set-up, which
// lays the depth-averaged start values where F 44 is set. The three-dimensional flow solves no
// turbulence equation (F 24 = 5) and has a constant eddy viscosity (F 34); the depth-averaged
// one takes the model of its F 24. The computation itself is the real one.
#pragma once

#include "support/fixture.h"

#include <functional>

struct ChannelFlow {
    Channel channel;
    double discharge = 1.0;           // m3/s
    double viscosity = 1.0;           // F 34: eddy viscosity added to the laminar one, kg/(m s)
    double manning = 40.0;            // W 1: Manning-Strickler number, m^(1/3)/s
    int banks = 0;                    // K 2 first value: 0 both banks walls, 1 both frictionless
    double criterion = 1.0e-5;        // F 211
    long maxiter = 3000;              // K 1
    std::function<void()> parameters; // further control values before the allocation
};

// A straight channel 40 m long, 2 m wide and 1 m deep carrying 1 m3/s between frictionless
// banks, with a large eddy viscosity (a short development length): in its developed flow the
// bed friction alone carries the pressure drop. Coarser under NORUK_COARSE_FIXTURES.
ChannelFlow frictionless_bank_channel();

// Builds the channel and lays its initial state and boundaries (sinit). False with a test
// failure recorded when the grid cannot be built.
[[nodiscard]] bool set_up_channel_flow(const ChannelFlow& flow);

// Mass flux through the faces of grid line i (the cross-section between cells i and i+1),
// kg/s.
double section_flux(int i);

// Mean of a cell field over the cells of cross-section i.
double section_mean(double*** field, int i);

// True when the log "boogie" holds the line "Solution converged".
bool solution_converged();

// The wall terms of the u equation on the current field, wap and source cleared before, so that
// wap u - source of a cell is the force of its walls on it along x, N.
void u_wall_terms();

// Pressure force (N) on the water between the cell centres of cross-sections first and last:
// the difference of their mean pressures times the flow area of grid line first.
double pressure_force(int first, int last);

// Force of the walls along x (N) on the cells of cross-sections first+1..last, from the wall
// terms of the u equation on the current field (u_wall_terms).
double u_wall_force(int first, int last);

struct ChannelFlow2D {
    Channel channel;
    double discharge = 1.0;           // m3/s
    double manning = 40.0;            // W 1: Manning-Strickler number, m^(1/3)/s
    int model = 7;                    // F 24: 7 Manning-Strickler friction, 0 k-epsilon (log law)
    int banks = 1;                    // K 2 first value: 0 both banks walls, 1 both frictionless
    double criterion = 1.0e-5;        // F 211
    long maxiter = 20000;             // K 1
    std::function<void()> parameters; // further control values before the allocation
};

// A straight channel of constant depth on a bed slope, fine enough for the depth-averaged
// uniform-flow tests (coarser under NORUK_COARSE_FIXTURES).
Channel uniform_flow_channel();

// The uniform-flow channel carrying 2 m3/s with the friction of F 24 model (7 Manning-Strickler,
// 0 k-epsilon with the log law); the other values as ChannelFlow2D has them.
ChannelFlow2D uniform_flow2d(int model);

// Builds the depth-averaged channel (F 44 set) and lays its initial state and boundaries
// (sinit). False with a test failure recorded when the grid cannot be built.
[[nodiscard]] bool set_up_channel_flow2d(const ChannelFlow2D& flow);

// Mass flux through the faces of grid line i (the cross-section between columns i and i+1)
// of the depth-averaged state, kg/s.
double section_flux2d(int i);

// Mean of a depth-averaged field over the columns of cross-section i.
double section_mean2d(double*** field, int i);
