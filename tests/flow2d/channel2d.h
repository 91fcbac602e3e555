// A straight channel for the depth-averaged flow tests: the fixture grid with its inflow and
// outflow surfaces (G 7) through the whole upstream and downstream ends, the depth-averaged
// switch (F 44) set, and the initial state that the initial-flow routines leave (uniform
// velocity Q / A, every column wet, the section values of the Manning law), followed by the
// boundary set-up, which lays the depth-averaged start values. The computation is the real one.
#pragma once

#include "support/fixture.h"

#include <functional>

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

// A straight channel of constant depth on a bed slope, fine enough for the uniform-flow tests
// (coarser under NORUK_COARSE_FIXTURES).
Channel uniform_flow_channel();

// Builds the channel and lays its initial state and boundaries (sinit). False with a test
// failure recorded when the grid cannot be built.
[[nodiscard]] bool set_up_channel_flow2d(const ChannelFlow2D& flow);

// Mass flux through the faces of grid line i (the cross-section between columns i and i+1)
// of the depth-averaged state, kg/s.
double section_flux2d(int i);

// Mean of a depth-averaged field over the columns of cross-section i.
double section_mean2d(double*** field, int i);

// True when the log "boogie" holds the line "Solution converged".
bool converged2d();
