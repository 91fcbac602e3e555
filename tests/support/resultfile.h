// For the tests that run the program: an example project copied with changed control lines,
// noruk-batch run on it, and the results file `result` it left read back (the ten values of every
// node (i, j, k)).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Columns of a node's line in `result`.
enum ResultColumn { RES_U, RES_V, RES_W, RES_K, RES_EPS, RES_VISC, RES_F1, RES_F2, RES_F3, RES_P };

struct ResultFile {
    int xnumber = 0;
    int ynumber = 0;
    int znumber = 0;
    std::map<std::tuple<int, int, int>, std::array<double, 10>> nodes;
    double at(int i, int j, int k, ResultColumn column) const;
};

// Reads `result` of the working directory; an empty table when it is missing.
ResultFile read_result_file(const std::string& name = "result");

// Grid-line levels of a finished grid as xcyc keeps them (m): at(i, j, k) of grid point (i, j),
// i = 1..xnumber, j = 1..ynumber, on grid line k = 1 (the bed) .. znumber (the water surface).
struct GridLevels {
    int xnumber = 0;
    int ynumber = 0;
    int znumber = 0;
    std::vector<double> levels; // i outer, j, k innermost, as the file holds them
    double at(int i, int j, int k) const;
};

// The levels of xcyc of the working directory (or the named file) for a grid of the sizes: the
// last block of the file; empty levels when the file is missing or short.
GridLevels read_xcyc_levels(int xnumber, int ynumber, int znumber,
                            const std::string& name = "xcyc");

// Depth average of a column of the result over water column (i, j), 2 <= i <= xnumber,
// 2 <= j <= ynumber: the mean over the cells k = 2..znumber weighted by their heights, each the
// mean height between grid lines k-1 and k over the column's four corners (i-1..i, j-1..j) of
// the grid.
double column_mean(const ResultFile& result, const GridLevels& grid, int i, int j,
                   ResultColumn column);
// Vertical velocity of water column (i, j) of a result (m/s): the depth average of w.
double column_vertical_velocity(const ResultFile& result, const GridLevels& grid, int i, int j);
// Horizontal speed of water column (i, j) of a result (m/s): the length of the depth-averaged
// velocity (u, v), not the mean of the cells' speeds.
double column_speed(const ResultFile& result, const GridLevels& grid, int i, int j);

// One grid point of the surface grid file koosurf ("i j x y bed level" a line): plan position,
// bed and water level (m).
struct SurfacePoint {
    double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
};
using SurfaceGrid = std::map<std::pair<int, int>, SurfacePoint>;

// Every grid point (i, j) of koosurf (or the named file) of the working directory; lines that
// are not a grid point are skipped; empty when the file is missing.
SurfaceGrid read_koosurf(const std::string& name = "koosurf");

// koosurf of the working directory on another reach of the same grid sizes: every grid point
// moved downstream by dx (m), in the writer's layout, for the readers that must refuse it.
std::string koosurf_moved(double dx);

// Plan area (m2) of the column between grid points (i, j) and (i + 1, j + 1): the quadrilateral
// of its four points, half the cross product of its diagonals.
double column_plan_area(const SurfaceGrid& grid, int i, int j);

// Volume (m3) of a height (m) given at the grid points of a surface grid file, over all its
// columns: each column's plan area times the mean height of its four points (the water of the
// reach for the depth of every point, the bed moved for its change of bed level).
double columns_volume(const SurfaceGrid& grid, const std::function<double(int i, int j)>& height);

// Water level (m) of every grid point (i, j) of koosurf; empty when it is missing.
std::map<std::pair<int, int>, double> surface_levels();

// Discharge (m3/s) through the face on grid line i (i = 1 the inflow face, xnumber the outflow
// face): the mass fluxes f1 of its cells, j = 2..ynumber, k = 2..znumber, of water of 1000 kg/m3;
// of a depth-averaged result (averaged) those of its level k = 0.
double section_discharge(const ResultFile& result, int i, bool averaged = false);

// The member n of a numbered family of files in directory: "directory/stem.0000n".
std::string numbered_file(const std::string& directory, const char* stem, int n);

// Runs noruk-batch (with the given arguments) in the working directory, its standard output in
// stdout.txt and its standard error in stderr.txt; the exit status the shell reports.
int run_noruk_batch(const std::string& arguments = "");

// The control text with each change applied in turn. A line replaces every line of the same key
// letter and number ("F 36 1") where it stands, or is added at the end when there is none (the
// order of the file stays: F 286 after F 24 still overrides the model's c_mu); "+LINE" adds the
// line whatever the text holds (a further record: G 7, G 13, Q, W 4); "-KEY" ("-G 7") removes
// every line of that key.
std::string changed_control(const std::string& control, const std::vector<std::string>& changes);

// A copy of an example project (examples/NAME) in the working directory: its other files as
// they are, and its control file with the given lines (one change a line) applied by
// changed_control.
void copy_example(const std::string& name, const std::string& changes);

// Runs noruk-batch (run_noruk_batch) in the directory, its outputs there, and comes back to the
// working directory; the exit status.
int run_noruk_batch_in(const std::string& directory, const std::string& arguments = "");

// Runs make_meander.py for a reach of the given grid (and the given bends, "" for those of the
// example) into directory (made when missing); true when the script succeeded, its output in
// directory/make.txt.
bool make_meander(const std::string& directory, const std::string& grid,
                  const std::string& bends = "");

// Makes the reach as make_meander does in directory, converges its steady flow there (F 206 1) with
// the control changes (changed_control) applied, and returns the exit status of the run (-1: the
// script failed).
int converge_meander(const std::string& directory, const std::string& grid,
                     const std::string& bends = "", const std::vector<std::string>& changes = {});

// Runs the example channel with the changes (copy_example) in the subdirectory directory of the
// working directory, made when missing, and comes back; the exit status. The directory keeps
// what the run wrote. The files of the directory from are copied in first, then spoil (when
// given) runs in the directory before the program.
int run_channel_in(const std::string& directory, const std::string& changes,
                   const std::string& from = "", void (*spoil)() = nullptr);

// koordina of the working directory (the five-number layout) with the bed of the last two grid
// points of every cross-section (j = y-1 and y, the bank at j = y) at level m; the other points
// as they are.
void raise_bank_points(double level);
