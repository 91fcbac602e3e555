// Field test of every transient run (three-dimensional or depth-averaged, whatever F 36 says):
// tells a surface that the numerics have set running away, or a field gone wrong, from a flood
// wave, a surge or the settling of the start state. The residuals cannot
// tell it: a rocking surface is recomputed afresh in every time step and its residuals stay
// small, while a flood wave that doubles the discharge raises them (they are scaled by the inflow
// of the start) with fields that stay sound.
#pragma once

#include <string>
#include <vector>

// What the test has seen of the run so far; the flow iteration keeps it from one time step to
// the next and starts it afresh with the run.
struct SurfaceWatch {
    long steps = 0;              // time steps tested
    double startdepth = 0.0;     // greatest water depth of the grid at the first test, m
    std::vector<double> levels;  // level of every grid point at the last test, m
    long windowsteps = 0;        // time steps tested in the window under way
    double windowspeed = 0.0;    // largest rms speed of the surface in the window under way, m/s
    double lastspeed = 0.0;      // the same in the last complete window (0: none yet), m/s
    int doublings = 0;           // complete windows in a row whose speed at least doubled
    double startvolume = 0.0;    // water under the surface at the first test, m3
    double volume = 0.0;         // the same at the last test, m3
    double imbalance = 0.0;      // water gained beyond what the boundary faces brought, m3
    double passed = 0.0;         // water the boundary faces passed in the step under test, m3
    bool passedkept = false;     // passed holds the step's (keep_passed_water)
    std::vector<double> changes; // level change of every grid point in the last step, m
    std::vector<int> swings;     // steps in a row in which that change flipped its sign
};

// Tests the fields after the surface update of a time step (three-dimensional fields, or those
// of the depth-averaged model in slot k = 0 when it runs) and returns the cause of a run-away, one
// line that names it, or an empty string while the fields are sound:
// - a velocity, pressure, k, epsilon (omega) or level that is not a finite number;
// - a water depth more than four times the deepest water of the grid at the first test;
// - a vertical velocity inside (away from the inflow and outflow cross-sections) more than
//   twice the largest horizontal speed of the grid (three-dimensional fields);
// - on a river grid, a cell faster than water can run from the highest level to the lowest
//   grid level with the fastest inflow (twice that kinetic energy);
// - a cross-section whose discharge departs from the inflow by more than half of it, where the
//   surface is held while a time step solves continuity (F 36 other than 1) and the water
//   enters and leaves only through the two ends of one grid;
// - a grid point whose level moved by more than half the deepest start water within one step;
// - a grid point whose level swings: it changes by more than 5 % of the deepest start water in
//   each of four steps running, the sign flipping from step to step;
// - a reach that has not kept its water: the water under the surface has changed by more than
//   3 % of what it held at the first test beyond what the boundary faces brought in and let
//   out since then (not weighed where the time series holds a level at an end, or across the
//   joints of a multi-block grid);
// - a growing oscillation of the surface: the largest rms speed of the surface in windows of
//   10 s of simulated time (at least 10 time steps) at least doubled from window to window three
//   times in a row and has passed 1e-4 sqrt(g h) (h the deepest start water).
std::string surface_runaway(SurfaceWatch& watch);

// Keeps the water that the boundary faces passed in the step, the net inflow of the step's last
// inner iteration times the step, before the surface update: the update lays the end fluxes of
// the next step on the moved grid, and the step's levels answer the fluxes they were corrected
// with. surface_runaway weighs the reach's water against it, once; without it, against the
// faces as they stand.
void keep_passed_water(SurfaceWatch& watch);

// The test as the flow iterations call it after every time step of a transient run: when
// surface_runaway finds a cause, it is written to standard error and the
// log, after "Solution diverged", and the computation ends as diverged (abortflag set, WaterBusy
// cleared, no results). True when the caller must return; steady runs are not tested.
bool surface_ran_away(SurfaceWatch& watch);

// The end of a transient run whose surface moved by continuity (F 36 1) says, on standard error
// and in the log, when the grid-point levels carry an odd-even saw-tooth along a grid line (four
// points in a row, each off the line through its neighbours by more than half a per cent of the
// deepest water, the sign flipping from point to point): the depths of the columns do not show
// it, koosurf and the views do.
void report_point_sawtooth();
