// The functions of the plug-in libraries, with C linkage so that they are found by name. The
// core binds them at run time through common/plugin.h (plugin_bind<decltype(function)>), and
// each library compiles its definitions against these declarations, so that caller and library
// cannot disagree on an argument. One section per library; the library's file is
// plugins/<library>.cpp and is built as <library>.so beside the programs.
#pragma once

// ---- nearbound: wall laws (F 120 > 0) ----
inline constexpr const char* NEARBOUND_LIBRARY = "nearbound";

// Wall terms of one wall face of cell (i, j, k) in the equation `equation` (1..3 velocities,
// 5 k, 6 epsilon): writes the addition to wap into result[0] and the addition to source into
// result[1], both always. walldistance is the distance of the cell centre from the face, m;
// ks the roughness of the face, m; concentration the sediment volume fraction of the cell;
// facearea the area of the face, m2 (0 in the k and epsilon equations); wallx..wallz the
// wall vector (the face normal for the velocities, the mean normal of the cell's faces of that
// direction for k, zero for epsilon); bedform the bed-form height at a k wall, m.
extern "C" void computeWallLaws(int nearboundswitch, int equation, int nearboundint1,
                                int nearboundint2, int i, int j, int k, double* result,
                                double walldistance, double halfdz, double ks, double concentration,
                                double u, double v, double w, double volume, double kinen,
                                double facearea, double wallx, double wally, double wallz,
                                double bedform, double nearboundA, double nearboundB);

// ---- plantsrc: vegetation sources (F 115 > 0) ----
inline constexpr const char* PLANTSRC_LIBRARY = "plantsrc";

// The three vegetation sources of one cell, all with the same arguments: speed is the velocity
// component of the equation (u, v or w) for the momentum source, the horizontal speed
// sqrt(u2 + v2) for k and epsilon, m/s; volume and height of the cell, m3 and m; vegvalue and
// vegpar1..vegpar4 the vegetation parameters of the cell; kinen and epsilon of the cell.
// computeSourceNavierStoke returns the addition to wap (kg/s) for vegoption 1 and 3, to source
// (N) for vegoption 2; computeSourceKinen and computeSourceEpsilon the addition to source of the
// k and epsilon equations.
extern "C" double computeSourceNavierStoke(int vegoption, int vegmodel, double porosityA,
                                           double speed, double volume, double height,
                                           double vegvalue, double kinen, double epsilon,
                                           double vegpar1, double vegpar2, double vegpar3,
                                           double vegpar4);
extern "C" double computeSourceKinen(int vegoption, int vegmodel, double porosityA, double speed,
                                     double volume, double height, double vegvalue, double kinen,
                                     double epsilon, double vegpar1, double vegpar2, double vegpar3,
                                     double vegpar4);
extern "C" double computeSourceEpsilon(int vegoption, int vegmodel, double porosityA, double speed,
                                       double volume, double height, double vegvalue, double kinen,
                                       double epsilon, double vegpar1, double vegpar2,
                                       double vegpar3, double vegpar4);

// ---- aggreg1: flocculation of suspended sediment (F 260 > 0) ----
inline constexpr const char* AGGREG1_LIBRARY = "aggreg1";

// Flocculation source of size n in cell (i, j, k) over one time step, m3/s of sediment (the
// units of the source of the suspended-sediment equation), to be added to the source of the
// cell. flocculation is F 260; timestep in s; kinen (m2/s2) and epsilon (m2/s3) of the cell;
// planarea (m2) and height (m) of the cell; diameter and fallvelocity the per-size tables
// (sizes 1..nsizes, coarsest first); conc and concold the concentrations [size][i][j][k] of the
// present iteration and of the start of the time step (volume fractions). Called for every
// interior cell, from several threads at once: it reads its arguments and writes nothing.
extern "C" double computeFlocculation1(int flocculation, int n, int i, int j, int k, int nsizes,
                                       int znumber, double timestep, double kinen, double epsilon,
                                       double planarea, double height, double* diameter,
                                       double* fallvelocity, double**** conc, double**** concold);
