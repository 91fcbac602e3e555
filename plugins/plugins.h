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

// ---- bankfail1: bank sliding (F 198 > 0) ----
inline constexpr const char* BANKFAIL1_LIBRARY = "bankfail1";

// Bank failure after the bed update: receives the run's switches (F 198, F 56 first value, the
// G 23 record count), the grid sizes and number of sediment sizes, the largest admitted bed
// slope (F 56 second value, the tangent of the critical angle), the active-layer thickness, m,
// and the specific gravity of the sediment, then the field arrays themselves: celltype, the
// G 23 top level of each grid point, xc, yc, zc, planarea, the distances between neighbouring
// grid points along i and along j, the G 3 level distribution, normk, xvel, yvel, zvel, conc,
// kinen, BSedDistrib, fallvelocity, BedMove and the bed change per size. It may change any of
// them in place and must leave the grid levels in zc laid on the bed levels it leaves.
extern "C" void computeSlide1(int slideoption2, int slideoption, int CellvalueNo, int xnumber,
                              int ynumber, int znumber, int nsizes, double slidefactor,
                              double ActiveThickness, double sedgravity, int*** celltype,
                              int** toplevel, double** xc, double** yc, double*** zc,
                              double** planarea, double** griddisti, double** griddistj,
                              double* zdistribution, double**** normk, double*** xvel,
                              double*** yvel, double*** zvel, double**** conc, double*** kinen,
                              double*** BSedDistrib, double* fallvelocity, double** BedMove,
                              double*** SizeBedMove);
