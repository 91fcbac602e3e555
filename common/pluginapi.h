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

// ---- shearterm1: extra stresses of the momentum equations (F 207 first value not 0) ----
inline constexpr const char* SHEARTERM1_LIBRARY = "shearterm1";

// Fills the stress components stresscomp[c][i][j][k] of every cell, c = 0 to
// max(nstress, PLUGIN_STRESS_COMPONENTS) - 1 (what the array set-up allocates for F 207): 0..8
// the Reynolds stresses rho u_r'u_s' (row-major xx, xy, xz, yx, ..., N/m2), 9 the effective
// viscosity (kg/(m s)) that the diffusivity copies from the second outer iteration on, 10..12
// the extra momentum sources of the u, v and w equations (N), and with nstress = 23 component
// 22, the production of k (W) that the k equation then takes. stressmodel and nstress are the
// first two values of F 207; the arrays are the core's, passed as their top-level pointers, in
// their layout ([i][j][k], last index fastest; normi, normj [i][j][c]; normk [i][j][k][c]; xc,
// yc, planarea [i][j]).
extern "C" void computeStress1(int stressmodel, int nstress, int xnumber, int ynumber, int znumber,
                               double** xc, double** yc, double*** zc, double*** xvel,
                               double*** yvel, double*** zvel, double*** kinen, double*** epsilon,
                               double*** halfdx, double*** halfdy, double*** halfdz,
                               double*** normi, double*** normj, double**** normk, double*** areai,
                               double*** areaj, double*** areak, double*** volume,
                               double** planarea, double**** stresscomp, int*** wallflagi,
                               int*** wallflagj, int*** wallflagk);

// ---- sedforms: bed formulas of the bed concentration (F 111 > 0) ----
inline constexpr const char* SEDFORMS_LIBRARY = "sedforms";

// The six formulas of one bed column (i, j), called in this order per column by bedconc_dll.
// Every function also receives i, j, an integer 0 and the time step sedstep of the sediment
// time loops. d90, d50 and dm are the characteristic and mean diameters of the active layer, m;
// U2 and U3 the horizontal speeds of the bed cell and the cell above it, m/s; depth the water
// depth, m; roughness the bed roughness ks, m.

// Bed shear stress, N/m2, from k of the bed cell (m2/s2), the half height of the bed cell and
// the distance of the centre of the cell above from the bed (m), and its eddy diffusivity.
extern "C" double computeShear(double kinen, double roughness, double d90, double d50,
                               int shearoption, int i, int j, int zero, int sedstep, double dm,
                               double U2, double U3, double halfdz, double distance3,
                               double eddyvisc);
// Critical shear stress of size n (N/m2) on a flat bed: shieldscrit of F 11 (the Shields
// curve where not positive), the kinematic viscosity (m2/s), the specific gravity, the bed
// shear of the flow's wall law (N/m2: rho sqrt(c_mu) k with the k-epsilon and k-omega models);
// diameter[1..nsizes] (m) and fraction[1..nsizes] the sizes of the active layer; F 169 option
// and value.
extern "C" double computeCriticalShear(double shieldscrit, double viscosity, double sedgravity,
                                       double wallshear, int n, int nsizes, double* diameter,
                                       double* fraction, int i, int j, int zero, int sedstep,
                                       int critshearoption, double critshearvalue, double d50,
                                       double dm);
// Factor on the critical shear for the bed slope: bed normal (nx, ny, nz), bed-cell velocity
// (u, v), F 109 first and second values.
extern "C" double computeBedSlopeCorrection(double nx, double ny, double nz, double u, double v,
                                            double slopecorrA, double slopecorrB, int i, int j,
                                            int zero, int sedstep);
// Bed (reference) concentration of one size, volume fraction: bed shear and critical shear
// (N/m2), the diameter (m), F 60, F 84, F 6, the half height of the bed cell (m), the depth,
// G = ((s - 1) g / nu^2)^(1/3) (1/m), the roughness, the two fixed parameters 2.0 and 0.01, the
// fall velocity (m/s), F 55, F 83, R = sqrt((s - 1) g), F 90, the bed-cell velocity (u, v), d50
// and dm.
extern "C" double computeBedConcentration(double tau, double taucrit, double diameter,
                                          int bedconcoption, int bedloadoption, double bedconcA,
                                          double bedconcB, double bedconcC, double halfdz,
                                          double depth, double G, double roughness,
                                          double bedconcpar1, double bedconcpar2,
                                          double fallvelocity, double maxbedconc, double bedloadA,
                                          double bedloadB, double bedloadC, double bedloadD,
                                          double R, int shearoption, double u, double v, double d50,
                                          int i, int j, int zero, int sedstep, double dm);
// Bed-form height, m: the depth, d50, the mean transport stage of the sizes (stage and again
// stage2), the number of sizes, the sediment thickness of both bed layers (m), the time step
// (s), the suspended concentration of the bed cell, its half height, U2, the previous height
// (m), F 26, dm and k of the bed cell.
extern "C" double computeBedForms(double depth, double d50, double stage, int nsizes,
                                  double thickness, double timestep, double bedcellconc,
                                  double halfdz, double U2, double previousheight,
                                  double activelayer, int i, int j, int zero, int sedstep,
                                  double dm, double kinen, double stage2);
// Bed roughness ks, m (called for F 90 >= 2): the sediment thickness of both bed layers (m),
// F 90, d90, F 16, F 103, the bed-form height just computed, the depth and d50.
extern "C" double computeBedRoughness(double thickness, int shearoption, double d90, double ksbed,
                                      int roughnessoption, double bedformheight, double depth,
                                      double d50, int i, int j, int zero, int sedstep, double dm);

// ---- slopeconc: bed-cell concentration of the suspended passes (F 243 > 0) ----
inline constexpr const char* SLOPECONC_LIBRARY = "slopeconc";

// Concentration (volume fraction) of the bed cell of column (i, j) for size n: F 243; the
// sediment inflow S into the bed cell from its neighbours, the cell above and its storage of
// the previous time level (m3/s); its centre coefficient apsed and the coefficient Q of its
// outflow to the neighbours, the cell above and storage (m3/s); the fall velocity (m/s); the
// plan area (m2); the fraction f of the size and the thickness ta (m) of the active layer;
// 1 / F 26; the time step (s); the bed concentration of the size.
extern "C" double computeBedGradConc(int bedgradconc, int n, int i, int j, double inflow,
                                     double apsed, double fallvelocity, double planarea,
                                     double fraction, double activethickness, double invactivelayer,
                                     double timestep, double outflow, double bedconc);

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

// ---- The seven libraries and the functions the program takes from each ----

// Loaded with the program at start-up (common/plugin.h, plugin_load), so that a library that is
// missing or incomplete is named before any computation. The list of a library ends at the
// first null entry.
inline constexpr int PLUGIN_MOST_FUNCTIONS = 6;
struct PluginLibrary {
    const char* library;
    const char* functions[PLUGIN_MOST_FUNCTIONS + 1];
};
inline constexpr PluginLibrary PLUGIN_LIBRARIES[] = {
    {SEDFORMS_LIBRARY,
     {"computeShear", "computeCriticalShear", "computeBedSlopeCorrection",
      "computeBedConcentration", "computeBedForms", "computeBedRoughness", nullptr}},
    {SLOPECONC_LIBRARY, {"computeBedGradConc", nullptr}},
    {AGGREG1_LIBRARY, {"computeFlocculation1", nullptr}},
    {BANKFAIL1_LIBRARY, {"computeSlide1", nullptr}},
    {SHEARTERM1_LIBRARY, {"computeStress1", nullptr}},
    {PLANTSRC_LIBRARY,
     {"computeSourceNavierStoke", "computeSourceKinen", "computeSourceEpsilon", nullptr}},
    {NEARBOUND_LIBRARY, {"computeWallLaws", nullptr}},
};
