// A reach for the tests of the transient bed-change loop (F 37 = 1): the fixture channel with a
// uniform flow along x, the arrays of a transient sediment run, a bed with sediment down to a
// fixed bed, and the loop's routines either recording their calls or running as given.
#pragma once

#include <string>
#include <vector>

struct TscReach {
    int sections = 4;             // cells along the flow
    int points = 3;               // cells across
    int levels = 4;               // cells in the vertical
    int sizes = 1;                // sediment sizes
    double length = 8.0;          // m
    double width = 2.0;           // m
    double depth = 1.0;           // m
    double velocity = 0.5;        // m/s
    double timestep = 10.0;       // s
    double sediment = 1.0;        // m of sediment above the fixed bed
    double eddyviscosity = 0.001; // m2/s
};

// Builds the reach on fresh arrays with F 37 = 1, K 1 steps = 1, equal fractions of the sizes
// in the active layer, diameters 1e-4 m and fall velocities 0.01 m/s, and the initial bed as
// bedlevels[0]. False (with a test failure) when the build failed.
[[nodiscard]] bool build_tsc_reach(const TscReach& reach);

// Every entry of sedimentlooproutines records its call (calllog). The flow steps end as the real
// ones do after one outer iteration (IterCount = MaxIter + 1, WaterBusy = 0); writeconres returns
// 0.
void record_tsc_routines();

// Names recorded since the last calllog_clear, in order.
std::vector<std::string> tsc_calls();

// The suspended passes of a time step without the plug-in paths: every size solved above the
// bed cell from the old time level by the point solver, then its bed cells set by the
// supply-limited balance with their neighbours, the cell above and the active layer.
void balanced_passes();

// Sediment volume (m3, no water) of size n in the fluid cells, and in both bed layers.
double suspended_sediment(int n);
double layer_sediment(int n);

// Sediment volume (m3) that the water carries in one time step through the faces of grid
// line i, with the concentrations of cross-section ic.
double carried_sediment(int n, int i, int ic);
