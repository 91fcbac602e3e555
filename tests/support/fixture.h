// Small channel grids for tests. A test describes the channel (or takes a preset), changes
// what its case needs, and builds it: the builder sets the grid sizes and the control
// parameters, allocates the field arrays through initial_arrays, lays the grid coordinates as
// the grid reader would, and computes the geometry (metric, block joint, cell vectors). A test
// then sets only what differs.
//
//   Channel channel = skewed_channel();
//   channel.parameters = [] { timestep = 1.0; };   // control values before the allocation
//   ASSERT_TRUE(build_channel(channel));
#pragma once

#include <functional>

struct Channel {
    int xnumber = 6;       // cross-sections (grid lines along the flow; cells 2..xnumber)
    int ynumber = 5;       // points per cross-section (cells 2..ynumber)
    int znumber = 5;       // vertical grid lines (cells 2..znumber, k = 2 at the bed)
    int nsizes = 1;        // sediment sizes
    double length = 10.0;  // m, along x from cross-section 1 to cross-section xnumber
    double width = 2.0;    // m, along y from point 1 to point ynumber
    double depth = 1.0;    // m, water depth of every grid line
    double bedslope = 0.0; // m/m, bed fall along x; the surface is parallel to the bed
    double skew = 0.0;     // m of shift along x per metre across: oblique cross-sections
    // Grid lines bunched towards the bed (each layer 1.5 times the one below); otherwise even.
    bool unevenlayers = false;
    // A side channel as a second block (one W 3 joint): the last branchsections cross-sections
    // leave the main channel at right angles, branchspacing apart, from its right side
    // (grid line 1) at the cross-sections branchjoint.. when branchjoint > 0, from its left
    // side (grid line ynumber) at the cross-sections |branchjoint|.. when branchjoint < 0. The
    // main channel then has xnumber - branchsections cross-sections over its length.
    int branchsections = 0;
    int branchjoint = 0;
    double branchspacing = 0.5; // m
    // Sets control parameters after control_defaults() and before the allocation.
    std::function<void()> parameters;
};

// A flat rectangular box channel: 10 m by 2 m, 1 m deep, 6 x 5 x 5 grid lines, even layers.
Channel straight_channel();

// A sloping channel (bed slope 0.01) with oblique cross-sections (skew 0.5) and uneven layers.
Channel skewed_channel();

// A sloping main channel (bed slope 0.01, 9 cross-sections 1 m apart, 5 points over 2 m,
// uneven layers) with a side channel of 3 cross-sections joined at branchjoint (W 3 MBfirst 9,
// MBsecond branchjoint).
Channel branched_channel(int branchjoint);

// Lets the arrays of any earlier channel go (clearpointers, as a project's start does), sets
// control_defaults(), the G 1 sizes, the G 3 distribution (zdistribution), W 1 water
// level and the W 3 joint of a side channel, runs channel.parameters, allocates the arrays,
// fills xc, yc, zc (levels 0..znumber), xc3d, yc3d, bedlevels[0] (bed) and bedlevels[3]
// (bed - 10000 m), and computes the geometry as the batch driver does: metric(), then for a
// side channel multiblock_init(), then multiblock_setup().
// False (with a test failure recorded) when the allocation fails.
[[nodiscard]] bool build_channel(const Channel& channel);

// Plan position and bed level of grid line (i, j) of the channel, 1 <= i <= xnumber,
// 1 <= j <= ynumber: what build_channel lays (for expectations in tests).
double channel_x(const Channel& channel, int i, int j);
double channel_y(const Channel& channel, int i, int j);
double channel_bed(const Channel& channel, int i, int j);

// Writes koordina for a flat grid of the given size (x = 2 i m, y = j m, bed 0) in the
// five-number layout, so that a test of the control-file reader can end with the grid.
void write_flat_koordina(int xnumber, int ynumber);

// A time series of a hydrograph, I rows of 1.5 m3/s at 100 s and 3 m3/s at 200 s (no outflow
// discharge, no levels), after two water-quality rows (M at 0 and 40 s, no discharge) when
// qualityfirst: the flow must take its discharges from the I rows alone.
void lay_hydrograph_after_quality_rows(bool qualityfirst);
