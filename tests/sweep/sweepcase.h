// What the files of the option sweep share: the case as the program sees it, the project's files
// read back, what the checks found, and the routines one family calls in another.
#pragma once

#include "sweep.h"

#include "support/project.h"
#include "support/resultfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sweep {

constexpr double RHO = 1000.0; // kg/m3: the face fluxes of `result` are mass fluxes

// A straight reach whose koordina the sweep writes itself: its cross-sections and points,
// length and width (m), the fall of its bed from the first cross-section to the last (m) and
// its rise from the first grid line across (j = 1, the right bank) to the last (m), about the
// level of the centre line, so that the mean depth stays that of the level bed.
struct Reach {
    int sections = 0;
    int points = 0;
    double length = 0.0;
    double width = 0.0;
    double drop = 0.0;
    double rise = 0.0;
};

// The square duct: 1 m by 1 m, its bed level along the 100 m (the lid carries the pressure, so
// no fall is needed to drive the flow), 12 cells each way across. The walls are hydraulically
// rough but thin against the cells: Manning's M = 70 gives ks = (26 / 70)^6 = 2.6 mm, a
// thirtieth of the wall cell's half-height, so the wall laws act in the log layer. Secondary
// currents of the second kind build up over some 20 to 40 hydraulic diameters (Gessner 1973);
// the checks read the section at three quarters of the length, 75 diameters downstream.
const Reach DUCT_REACH{41, 13, 100.0, 1.0, 0.0};

// ---- The bend ----

// The bend: a straight of `straight` cross-sections 1 m apart, `bendcells` cross-sections over
// 180 degrees about the centre (0, 0), and the same straight back; `points` points across the
// width (j = 1 at the outer, right bank: j rises to the left looking downstream). The flow and
// settings are the bundled channel's (its six levels and G 7 records); the checks read the top
// cells' pressure, so the surface stays where the start flow laid it (F 36 0) unless a row
// moves it.
struct BendGeometry {
    int straight = 8;
    int bendcells = 18;
    int points = 7;
    double radius = 6.0; // m, centre line
    double width = 3.0;  // m
    int sections() const { return 2 * straight + bendcells + 1; }
    // The cross-section (cell) at the apex of the bend: its downstream line lies at 90 degrees.
    int apex() const { return straight + bendcells / 2 + 1; }
    // Radius (m) of the centre of the cells j = 2..points, from the outer bank inwards.
    double cell_radius(int j) const {
        return radius + 0.5 * width - (j - 1.5) * width / (points - 1);
    }
};

const BendGeometry BEND;

struct BaseProject {
    const char* example;
    std::string changes;
    const char* timei;  // written over the example's, when given
    double banklevel;   // bed level of the last two points of every cross-section; NaN: as is
    const char* bounds; // ranges of the water-quality components
    const Reach* reach = nullptr; // a koordina the sweep writes over the example's
};

// The data sets of a control file: key ("F 33", "G 7", "S", ...) and the numbers that follow
// it on its line, one entry per line.
struct ControlFile {
    std::multimap<std::string, std::vector<double>> sets;
    // The rest of each line after its key (F 2, Q 0 names), every line of a key kept.
    std::multimap<std::string, std::string> text;

    // The rest of the last line of a key, or "".
    std::string last_text(const std::string& key) const {
        const auto [first, end] = text.equal_range(key);
        return first == end ? std::string() : std::prev(end)->second;
    }

    std::vector<std::vector<double>> all(const std::string& key) const {
        std::vector<std::vector<double>> found;
        for (auto [at, end] = sets.equal_range(key); at != end; ++at) {
            found.push_back(at->second);
        }
        return found;
    }
    double value(const std::string& key, std::size_t index, double otherwise) const {
        const auto found = all(key);
        if (found.empty() || found.back().size() <= index) {
            return otherwise;
        }
        return found.back()[index];
    }
};

// The records of timei that the checks use: the rows of discharges and levels (I and J) and
// the monitoring points (O sets).
struct TimeSeries {
    struct Row {
        double time, inflow, level;
    };
    struct Point {
        char letter;
        int i, j, k, component;
    };
    std::vector<Row> rows;
    std::vector<Point> points; // of the first O set
    bool monitored = false;

    // The inflow (m3/s) and the downstream level (m, negative: none) at a time, interpolated
    // linearly between the rows as the program does.
    Row at(double time) const {
        if (rows.empty()) {
            return {time, NAN, -1.0};
        }
        if (time <= rows.front().time) {
            return rows.front();
        }
        for (std::size_t n = 1; n < rows.size(); n++) {
            if (time <= rows[n].time) {
                const Row& a = rows[n - 1];
                const Row& b = rows[n];
                const double w = (time - a.time) / (b.time - a.time);
                return {time, a.inflow + w * (b.inflow - a.inflow),
                        a.level < 0.0 || b.level < 0.0 ? -1.0 : a.level + w * (b.level - a.level)};
            }
        }
        return rows.back();
    }
};

// The grid points of a grid file (koosurf, and the bed points of koordina), as the reader of
// tests/support gives them.
using GridPoint = SurfacePoint;
using Grid = SurfaceGrid;

// ---- The case as the program sees it ----
struct Setting {
    ControlFile control;
    TimeSeries series;
    bool twodim = false;
    bool transient = false;
    double timestep = 0.0;
    long steps = 0;
    double endtime = 0.0;
    int surfacemode = 0;
    int sedmethod = 0;
    std::string steps_letters;
    bool sediment = false; // step S runs
    double inflow = 0.0;   // m3/s through the upstream end at the end of the run
    struct Lateral {
        int first, last;  // cross-sections (cells) of the surface
        double discharge; // m3/s, positive into the channel
    };
    std::vector<Lateral> lateral;
    double largestinflow = 0.0; // m3/s, the largest of the run
    double outletlevel = 0.0;   // m
    bool monitors = false; // the sweep added its monitors (levels, vertical velocities) to timei
    std::vector<std::array<int, 6>> blocks; // G 13 boxes: i1 i2 j1 j2 k1 k2
    std::vector<std::array<int, 4>> dry;    // G 2 rectangles closed by a moving surface
    bool uniform = false;                   // the reach of uniform flow (Base::Uniform)
    bool sandreach = false;                 // the same over sand (Base::SandReach...)
    bool sandbank = false; // the sand reach with its bed sloping across (Base::SandBank)
    bool bend = false;     // the bend (Base::Bend)
    bool duct = false;     // the square duct (Base::Duct)
    std::vector<std::array<int, 2>> joints; // W 3: first, second of every joint
    double columnks = 0.0; // m, the roughness `bedrough` gives every column; 0: no such file

    // Discharge (m3/s) that the face between the cells i and i+1 carries in steady flow.
    double discharge(int i) const {
        double q = inflow;
        for (const Lateral& l : lateral) {
            const double share = (i - l.first + 1.0) / (l.last - l.first + 1.0);
            q += l.discharge * std::clamp(share, 0.0, 1.0);
        }
        return q;
    }

    // Plan areas (cells i1..i2, j1..j2) of the obstacles: G 13 boxes and W 4 walls inside the
    // grid.
    std::vector<std::array<int, 4>> obstacles;

    // A column within three cells of an obstacle.
    bool near_obstacle(int i, int j) const {
        for (const auto& o : obstacles) {
            if (i >= o[0] - 3 && i <= o[1] + 3 && j >= o[2] - 3 && j <= o[3] + 3) {
                return true;
            }
        }
        return false;
    }

    bool blocked(int i, int j, int k) const {
        for (const auto& b : blocks) {
            if (i >= b[0] && i <= b[1] && j >= b[2] && j <= b[3] &&
                (twodim || (k >= b[4] && k <= b[5]))) {
                return true;
            }
        }
        return false;
    }
};

// What the checks of a case found, and the names of the checks that judged its run: a check
// whose run gave it nothing to judge (no bank, no sediment, a transient run) names none, so a
// row states what it was held to, not what it might have been.
struct Findings {
    std::vector<std::string> faults;
    std::vector<std::string> checks;

    void push_back(std::string fault) { faults.push_back(std::move(fault)); }
    // The check judged the run: its name from the table of checks, once.
    void ran(Check check);
    // The outcome, or a second computation, judged the run.
    void ran(const char* name) {
        if (std::find(checks.begin(), checks.end(), name) == checks.end()) {
            checks.emplace_back(name);
        }
    }
};

// ---- What the flow checks read ----
struct Geometry {
    double width = 0.0;  // m, at the outlet
    double depth = 0.0;  // m, the deepest point of the outlet below the outlet level
    double length = 0.0; // m, along the middle grid line

    double area() const { return width * depth; } // m2 of the outlet section
    // m, hydraulic radius with the banks as walls.
    double radius() const { return area() / (width + 2.0 * depth); }
};

// The files the run wrote (`result`, `koosurf`) and the channel's measures taken from them.
struct FlowRun {
    ResultFile result;
    Grid grid;
    int X = 0, Y = 0, Z = 0; // cells of `result`
    Geometry g;              // of `koosurf` at the outlet level
    double inflow = 0.0;     // kg/s through the upstream end at the end of the run
    double meanspeed = 0.0;  // m/s, Q / (B h) at the outlet
    bool moving = false;     // a transient run whose surface moves (F 36 1..3)
    bool haveresult = false; // `result` was written: the checks of the fields have fields
};

constexpr double WATER_VISCOSITY = 1e-6; // m2/s, the laminar viscosity of the program

// The middle column of the developed reach: its cells from the bed (3D) or the column itself
// (depth-averaged, one entry), with the shear velocity of the momentum balance.
struct UniformColumn {
    double depth = 0.0;            // m
    double ustar = 0.0;            // m/s
    double meanspeed = 0.0;        // m/s, the depth mean of u
    std::vector<double> z;         // m above the bed of each cell centre
    std::vector<double> u, k, eps; // m/s, m2/s2, m2/s3 (or 1/s)
    std::vector<double> nut;       // m2/s, the eddy viscosity of the u equation
    double bankdistance = 0.0;     // m, from the column's centre to the nearer bank
    double planarea = 0.0;         // m2 of the column
};

constexpr double AIR_DENSITY = 1.2; // kg/m3

// The records of conres.new in the order of the file: the cell (i, j, k) and its values (the
// total concentration, then one per size). Empty when the file is missing.
struct ConresRecord {
    int i = 0, j = 0, k = 0;
    std::vector<double> values;
};

// The bed volume (m3, with its pores) that the grid moved since koordina, over the columns whose
// bed cell is fluid (each column takes the mean of its four corners), and the same change
// according to the bed layers of fracres.new (thickness of both layers against the movable
// depth the run started from: down to the fixed bed of F 41 or F 42, else 10000 m).
struct BedVolumes {
    bool grid = false;   // koordina and koosurf read
    bool layers = false; // fracres.new read
    double moved = 0.0;  // m3, from the grid
    double layered = 0.0;
    double swept = 0.0;      // m3: sum of |column change| x area, the bed that moved
    double resolution = 0.0; // m3: what the printed digits of the files leave open
    double pointmove = 0.0;  // m: the largest change of a grid point's bed
};

// ---- The project laid out and its files read back (setup.cpp) ----

BaseProject base_project(Base base);
bool is_number(const std::string& word, double& value);
ControlFile read_control();
double plan_area(const Grid& grid, int i, int j);
std::vector<double> numbers_after(const std::string& line, const std::string& marker);
std::string fmt(const char* pattern, double a, double b = 0.0, double c = 0.0);
Setting read_setting();
bool sediment_monitored(const Setting& s);
std::array<int, 4> grid_sizes(const Setting& s);
void write_reach(const Reach& r);
Setting lay_out(const SweepCase& c, const std::string& extra);
void check_setup_data(const SweepCase& c, const Setting& s, const FlowRun& f, Findings& findings);

// ---- The flow checks (flow.cpp) ----

void check_finite(Findings& findings);
Geometry geometry(const Grid& grid, int xnumber, int ynumber, double level);
void check_levels(const Setting& s, const FlowRun& f, Findings& findings);
void check_surface_profile(const SweepCase& c, const Setting& s, const Grid& grid,
                           Findings& findings);
void check_point_sawtooth(const SweepCase& c, const Setting& s, const Grid& grid,
                          Findings& findings);
void check_inflow_face(const Setting& s, const FlowRun& f, Findings& findings);
void check_discharge(const Setting& s, const FlowRun& f, Findings& findings);
void check_wall_faces(const Setting& s, const FlowRun& f, Findings& findings);
void check_step_inflow(const Setting& s, const FlowRun& f, Findings& findings);
void check_cells(const Setting& s, const FlowRun& f, Findings& findings);
void check_vertical(const Setting& s, const FlowRun& f, Findings& findings);
void check_vertical_growth(const Setting& s, const FlowRun& f, Findings& findings);
void check_log_law(const Setting& s, const FlowRun& f, Findings& findings);
void check_dry_columns(const Setting& s, const FlowRun& f, Findings& findings);
double model_cmu(const Setting& s);
double section_x(const Grid& grid, int i, int middle);
double column_depth(const Grid& grid, int i, int j);
double published_drag(double speed, int law);
UniformColumn uniform_column(const Setting& s, const FlowRun& f);
void check_eddy_viscosity(const Setting& s, const UniformColumn& c, Findings& findings);
void check_kinetic_energy(const Setting& s, const UniformColumn& c, Findings& findings);
double law_of_the_wall(double z, double ks, double ustar);
double bed_roughness(const Setting& s);
void check_wall_law(const Setting& s, const UniformColumn& c, Findings& findings);
void check_turbulence(const Setting& s, const FlowRun& f, Findings& findings);
void check_plug_flow_decay(const Setting& s, const FlowRun& f, Findings& findings);
bool find_uniform_column(const Setting& s, const FlowRun& f, UniformColumn& c, Findings& findings);
bool steady_flow_run(const Setting& s);
bool surface_moves(const Setting& s);
void check_surface_update(const Setting& s, const FlowRun& f, Findings& findings);
void check_slope_limit(const Setting& s, const FlowRun& f, Findings& findings);
void check_start_levels(const Setting& s, const FlowRun& f, Findings& findings);
void check_superelevation(const Setting& s, const FlowRun& f, Findings& findings);
void check_joint_discharge(const Setting& s, const FlowRun& f, Findings& findings);
void read_flow_run(const Setting& s, FlowRun& f, Findings& findings);

// ---- The water-quality checks (waterquality.cpp) ----

void check_first_order_decay(const SweepCase& c, const Setting& s, Findings& findings);
void check_chain_sums(const SweepCase& c, const Setting& s, Findings& findings);
void check_reaction_balance(const SweepCase& c, const Setting& s, Findings& findings);
void check_scheme_order(const SweepCase& c, const Setting& s, Findings& findings);
void check_boxes_held(const SweepCase& c, const Setting& s, Findings& findings);
void compare_boxes_halved_step(const SweepCase& c, const Setting& s, Findings& findings);
bool computes_components(const Setting& s);
void check_components(const SweepCase& c, const Setting& s, Findings& findings);

// ---- The sediment checks (sediment.cpp) ----

double largest_inflow_conc();
std::vector<ConresRecord> read_conres();
void check_bed_concentration(const Setting& s, Findings& findings);
void check_trapped_sediment(const Setting& s, Findings& findings);
void check_sediment_balance(const SweepCase& c, const Setting& s, Findings& findings);
void check_sediment_files(const Setting& s, Findings& findings);
BedVolumes bed_volumes(const Setting& s);
void check_bed_layers(const Setting& s, Findings& findings);
void check_still_bed(const Setting& s, Findings& findings);
std::map<std::tuple<int, int, int>, double> read_concentrations();
void check_transport(const Setting& s, Findings& findings);
void check_fixed_bed(const Setting& s, Findings& findings);
void check_bed_slope(const Setting& s, Findings& findings);
void check_minimum_depth(const Setting& s, Findings& findings);
void check_rouse(const Setting& s, Findings& findings);
void check_quasi_steady_step(const Setting& s, Findings& findings);
void check_pickup_floor(const Setting& s, Findings& findings);
void check_sloped_critical_shear(const Setting& s, Findings& findings);
void check_settling_scheme(const Setting& s, Findings& findings);
void check_cross_flow(const Setting& s, Findings& findings);
std::array<double, 3> bed_normal(const Grid& grid, int i, int j);

// ---- The checks of the flow options and the temperature (optionphysics.cpp) ----

std::vector<double> level_heights(const Setting& s, const Grid& grid, int i, int j, int Z);
std::pair<double, double> column_centre(const Grid& grid, int i, int j);
void check_wind(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings);
void check_box_drag(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings);
void check_banks(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings);
void check_conduit(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings);
void check_secondary_currents(const Setting& s, const ResultFile& r, Findings& findings);
void check_vegetation(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings);
void check_porous_block(const Setting& s, const ResultFile& r, const Grid& grid,
                        Findings& findings);
void check_inflow_profile(const Setting& s, const ResultFile& r, const Grid& grid,
                          Findings& findings);
void check_stratification(const Setting& s, const ResultFile& r, const Grid& grid,
                          Findings& findings);
void check_temperature(const Setting& s, Findings& findings);
void check_coriolis(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings);
void check_bed_zone(const Setting& s, const ResultFile& r, const Grid& grid, Findings& findings);

// ---- The output files (outputs.cpp) ----

void check_position_outputs(const SweepCase& c, const Setting& s, Findings& findings);
void compare_plain(const SweepCase& c, const Setting& s, Findings& findings);

// ---- The second computations (secondruns.cpp) ----

ResultFile run_variant(const SweepCase& c, const std::string& directory, const std::string& extra,
                       Findings& findings);
void same_flow(const ResultFile& a, const ResultFile& b, double criterion, const std::string& what,
               Findings& findings);
void compare_rerun(const SweepCase& c, const Setting& s, Findings& findings);
void compare_refined(const SweepCase& c, const Setting& s, Findings& findings);
void compare_serial(const SweepCase& c, const Setting& s, Findings& findings);
void compare_time_order(const SweepCase& c, const Setting& s, Findings& findings);
void compare_steady(const SweepCase& c, const Setting& s, Findings& findings);
void compare_restart(const SweepCase& c, const Setting& s, Findings& findings);
void compare_continued(const SweepCase& c, const Setting& s, Findings& findings);
void compare_default_variant(const SweepCase& c, const Setting& s, Findings& findings);
void compare_held_levels(const SweepCase& c, const Setting& s, Findings& findings);
void compare_halved_step(const SweepCase& c, const Setting& s, Findings& findings);
void compare_mirror(const SweepCase& c, const Setting& s, Findings& findings);
void compare_fed_inflow(const SweepCase& c, const Setting& s, Findings& findings);
void compare_reference_point(const SweepCase& c, const Setting& s, Findings& findings);
void compare_start_surface(const SweepCase& c, const Setting& s, Findings& findings);
void compare_mirrored_blocks(const SweepCase& c, const Setting& s, Findings& findings);
void compare_finished_grid(const SweepCase& c, const Setting& s, Findings& findings);
void compare_coarser_levels(const SweepCase& c, const Setting& s, Findings& findings);
void compare_variant(const SweepCase& c, const Setting& s, Findings& findings);
std::map<std::tuple<int, int, int>, double> xcyc_levels(int X, int Y, int Z);
void compare_identical(const SweepCase& c, const Setting& s, Findings& findings);
void compare_decay_refined(const SweepCase& c, const Setting& s, Findings& findings);
void compare_inflow_factor(const SweepCase& c, const Setting& s, Findings& findings);
void compare_block_types(const SweepCase& c, const Setting& s, Findings& findings);
void compare_residual_scale(const SweepCase& c, const Setting& s, Findings& findings);
void compare_similar(const SweepCase& c, const Setting& s, Findings& findings);

// ---- The outcome (sweepcase.cpp) ----

std::string first_line(const std::string& text);

} // namespace sweep
