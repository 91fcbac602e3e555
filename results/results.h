// Results and exchange files: the results writer with its output modes, the results file and
// its reader, the surface grid files koosurf and xcyc, and the Tecplot, VTK and OpenFOAM files
// for outside tools.
//
// Every output file appears complete or not at all: it is written under a temporary name in
// the working directory and renamed over its target when the last byte is on disk. writeres
// and writexcyc set writebusy while they write and give it back as they found it, so a caller
// that brackets several writers (batch step M) stays busy until its last one.
#pragma once

#include "common/atomicfile.h"
#include "common/runstate.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// ---- Results writer ----

// Writes what the output mode (F 48), the numbering (P 10) and the extra output (F 212) ask
// for, plus koosurf at the end of a run (F 36 or F 37 > 0 and IterCount = MaxIter). Leaves
// equation = 1 and eddyvisc holding the diffusivity of the u equation.
void writeres();
// A project starts: the notice on an output mode that writes no file is said again.
void clear_results_state();

// The results file `result` of one flow field under the given name; sets its status line.
// A file that cannot be written ends the process with -3.
void writeres_result(const char* name);

// With numbered results (P 10 not 0), the plain `result` of the state in memory beside the
// numbered ones, for the end of a run: `koosurf` then holds the surface and `result` the flow
// of the same moment, and a run continued from both (steps X and R) starts from a flow field
// that belongs to its surface. Nothing when numbering is off (writeres writes `result`
// itself), when the output mode writes no `result`, or for a failed state (its files go under
// names of their own and the good ones stay).
void writeres_plain_result();

// Families of numbered output names (P 10 not 0).
enum class NumberedFamily { result, tecplot3, tecplot2, paraview3, paraview2 };

// Name of member `number` of a family: the number with at least five digits ("result.00042",
// "tec3_00042.dat", "pav2_123456.vtk").
std::string numbered_name(NumberedFamily family, long number);

// The first member of the family, counted from 0, that does not exist in the working
// directory; after 999999 tries the last name tried, which is then replaced.
std::string next_numbered_name(NumberedFamily family);

// The last member of the family in the working directory (the one before the first free
// name), or empty when there is none.
std::string last_numbered_name(NumberedFamily family);

// ---- A failed calculation keeps the good files ----

// Prefix of the files that hold the state of a failed calculation.
inline constexpr const char* FAILED_PREFIX = "failed_";

// Why the state in memory is that of a failed calculation (abortflag is set, or a coordinate,
// velocity, pressure, k or epsilon is not finite), or empty when it is good.
std::string failed_state();
bool fields_failed(); // failed_state() is not empty
// Whether the grid files must take the failed names: as fields_failed(), except while a loop
// writes the grid of its last good step back (goodgridrestored), when only a grid point that is
// not finite makes the grid failed.
bool grid_failed();

// "failed_" + name.
std::string failed_name(const std::string& name);

// The name under which a writer puts the state: name itself while it is good; when failed,
// the failed name, and a notice (log and standard error) that says where the failed state went
// and that the good file (good, or name when empty: the one a run continues from) is kept. A
// failed state that no calculation has reported yet (a value that is not finite) is reported
// here (abortflag).
std::string output_name(const std::string& name, bool failed, const std::string& good = "");

// The names that every writer of the computed state opens, so that the rule above lives once:
// state_file for the files of the flow field (interres, habitat, sumforce, Tecplot, the extra
// outputs), output_name(name, fields_failed()); grid_file for the files of the grid (koosurf,
// xcyc, spillmid, koordina.new), output_name(name, grid_failed()).
std::string state_file(const std::string& name);
std::string grid_file(const std::string& name);

// ---- Results reader ----

// The first words of the results file the writer writes, before its iteration count.
inline constexpr const char* RESULT_FIRST_LINE = "Results from NORUK - flow, iter = ";

// Reads `result` into the flow fields, derives turbvisc and the bed shear stress, sets
// fluxinit = 1 and readbusy = 0. A file of other grid sizes, or with a value that no field can
// hold, ends the process with -7 (its cause the last line of the log and of standard error),
// a file that cannot be opened with -3; either leaves the fields as they were.
void readres();
// Why `result` cannot be read into this run ("cannot open file 'result'", the grid sizes it
// holds against those of the control file, the line and value that no field can hold), or
// empty when readres would read it. Nothing is read into the fields and nothing is logged.
std::string result_file_fault();

// ---- Surface grid files ----

// Writes koosurf, then xcyc (the finished grid with the solver settings and an estimated
// inflow profile). koosurf that cannot be written is reported and xcyc skipped; xcyc that
// cannot be written ends the process with -3.
void writexcyc();

// koosurf: plan position, bed and surface level of every grid line. When it cannot be written
// completely: status line " cannot open file koosurf", a log line, the previous koosurf left
// as it was, and false. A number (".00012") names the file of a numbered results file.
bool writekoosurf(const char* number = "");

// ---- Habitat table of the File menu ----

// File > Write HABITAT file: habitat5, the plan area in 50 classes of depth and of
// depth-averaged speed; leaves the depth-averaged velocities at level 0 of xvel and yvel.
// Does nothing before the arrays exist; a file that cannot be written ends it silently.
void writehabitat();

// ---- Helpers of the writers ----

// A file that could not be written completely: its status line, and a log line that gives the
// reason (the errno value of the failed call).
void output_failure(const char* statusline, int error);

// ---- Branches of writeres written elsewhere in this folder ----
// Each is handed its file name where it has one; a branch that returns false ends the call of
// writeres (nothing further is written in that call).

// The positions of interpol read through, before any computation, when F 48 writes interres:
// a file that cannot be read whole ends the run (ExitStatus::file_value) with its line and
// value, rather than after the computation at the first writing. Nothing of it is kept.
void check_interpol();
// Why the next writing of interres would refuse interpol (the file, the line, the value and
// the rule, as the run ends with it), or the empty text: empty too when F 48 writes no
// interres or the positions are already read. Nothing is kept. For the window, which refuses
// the command that would write results.
std::string interpol_fault();
void writeres_interres();                  // F 48 = 1..4: values at the positions of interpol
bool writeres_interrestime();              // F 48 = 19: time-tagged positions, appended
void writeres_tecplot();                   // F 48 = 7: tecplot
void writeres_tecplot3(const char* name);  // F 48 = 8, 12: tecplot3.dat (12 with stresses)
void writeres_tecplot2(const char* name);  // F 48 = 9: tecplot2.dat
void writeres_paraview3(const char* name); // F 48 = 10: ParaView3.vtk
void writeres_paraview2(const char* name); // F 48 = 11: ParaView2.vtk
bool writeres_habitat();                   // F 48 = 5: habitat, after result
void writeres_sumforce();                  // F 48 = 20: force and stress summary
bool writeres_spillmid();                  // F 36 = 1 at the end of a run, after koosurf
void writeres_bedvelocity();               // F 212 = 1: bed-velocity direction, to the log
void writeres_meanvalues();                // F 212 = 2: mean velocities and bed shear, to the log
void writeres_innflowt();                  // F 212 = 3: innflow.t
void writeres_koordinain();                // F 212 = 4: koordina.in
void writeres_slopefraction();             // F 212 = 8: boogie.slo

// The numbers a writer puts into one file. The first that is not finite is reported: the
// status line "Non-finite <field> in <file>", a log line naming the field, the node and the
// file, and abortflag, so that a run that wrote it never ends as a success. The file is still
// written: it shows where the computation broke down.
class WrittenValues {
  public:
    explicit WrittenValues(const char* file) : file(file) {}
    // value of field at node (i, j, k); k < 0 for a value of column (i, j); size >= 0 for the
    // sediment size or component of a per-size field.
    void check(double value, const char* field, int i, int j, int k = -1, int size = -1) {
        if (!reported && !std::isfinite(value)) {
            report(value, field, i, j, k, size);
        }
    }
    bool clean() const { return !reported; }

  private:
    void report(double value, const char* field, int i, int j, int k, int size);
    const char* file;
    bool reported = false;
};

// The grid and flow fields from which the exchange and results files are drawn (coordinates,
// levels, velocities, k, epsilon, pressure, diffusivity), at every node i = 1..xnumber+1,
// j = 1..ynumber+1, k = 0..znumber+1: each value passes written.check.
void check_flow_fields(WrittenValues& written);

// ---- Exchange files of the File menu ----

// ParaView.vtk: the three-dimensional point grid with pressure, k, epsilon and velocities.
// Writes nothing (a log line) before the grid and the flow field exist.
void writeparaview();

// blockMeshDict: one hexahedral block per interior column, from the bed and surface levels of
// the grid points, with the bed, side, surface, inlet and outlet patches. Writes nothing (a log
// line) before the grid exists.
void writeblockmesh();

// An exchange file that cannot be created or written completely ends the process: its status
// line (the plain name of its family in quotes), a log line with the reason, exit code -3.
[[noreturn]] void exchange_failure(const char* statusline, int error);

// An exchange file under its name (through AtomicFile: it appears complete or not at all);
// creating or completing it fails with exchange_failure and the given status line.
class ExchangeFile {
  public:
    ExchangeFile(const char* name, const char* failure);
    FILE* get() const { return file.get(); }
    // The numbers written into the file beside the flow fields (the output variables): a writer
    // checks each here, so that the first non-finite one of the file is reported once.
    WrittenValues& values() { return written; }
    // Closes the file and puts it in place. A non-finite value in the fields it was drawn from
    // is reported (WrittenValues); otherwise the status line becomes done, when given.
    void finish(const char* done = nullptr);

  private:
    AtomicFile file;
    const char* failure;
    std::string name;
    WrittenValues written;
};

// ---- Geometry of the point zones (nodes on cell centres, boundary cells included) ----

struct PlanPoint {
    double x, y; // m
};

// Plan centre of column (i, j): the mean of its four corner grid lines i-1..i, j-1..j.
PlanPoint columncentre(int i, int j);
// The interior column whose centre lies nearest to the plan position (x, y), m: the first of
// equally near columns in the order i outer, j inner. False when every centre lies reach (m)
// or farther away.
bool nearestcolumn(double x, double y, double reach, int& inear, int& jnear);
// Mean level of grid line k over the four corners of column (i, j), m.
double levelpoint(int i, int j, int k);
// Centre level of cell (i, j, k): the mean of grid lines k-1 and k over the corners, m.
double cellcentre(int i, int j, int k);
// Level of the node of cell (i, j, k) in a point zone, m: the bed (grid line 1) for the cells
// k <= 1, the water surface (grid line znumber) for k = znumber+1, the cell centre between.
// Level 0 of a depth-averaged run stands for the whole water column: its node lies at mid-depth.
double nodelevel(int i, int j, int k);

// ---- Output variables (G 24 letters) and column values ----

// Value of an output-variable letter at column (i, j), i = 1..xnumber+1, j = 1..ynumber+1, and
// cell level k = 1..znumber, or level 0 of the plan view: in a three-dimensional run the
// column's depth average of each cell quantity (levelvalue), and for u the speed of the
// depth-averaged velocity; size is the sediment size (c, f, j) or water-quality component (q).
// Letters without a value, and arrays that the run has not allocated, give 0.
double outputvalue(char letter, int size, int i, int j, int k);
// The value that an exchange file writes at its node (i, j, k), the centre of column (i, j):
// that of outputvalue, but the letters of a grid line (z, y, v, s, t) give the mean over the
// column's four corner lines.
double nodeoutputvalue(char letter, int size, int i, int j, int k);

// Name of an output variable of letter, level and size: one word for the data names of the VTK
// files, words for the column titles of the Tecplot files; the level or the size shows where
// the letter's name has a number. "Error" for a letter without a name.
enum class NameStyle { vtk, tecplot };
std::string outputname(char letter, int level, int size, NameStyle style);

struct PlotpointRecord;
// The plots show the sediment size of the output variable being written: plotsize becomes the
// size of the record, unless it is a water-quality record, whose number is a component.
void showrecordsize(const PlotpointRecord& record);

// Writes an output value in its printed form: " 0.0" when its magnitude is below 1e-14, else
// " %lg".
void write_outputvalue(FILE* out, double value);

// Writes one number as printf's "%lf" (fixed), "%le" (scientific) or "%lg" (general) with six
// digits would, followed by the separator character (none for '\0').
void write_number(FILE* out, double value, std::chars_format form, char separator);

// Grain diameter (m) at which the cumulative fraction, summed from the finest size, reaches
// fraction, for the bed layer (BSedDistrib or InactiveDistrib) of column (i, j); linear in the
// diameter between the midpoints of two size classes.
double sievediameter(double*** layer, int i, int j, double fraction);
// Porosity of column (i, j) at a level (m), linear between the four porosity levels of the
// column; 0 at and above the top one, the lowest layer's value below the lowest one.
double porosityatlevel(int i, int j, double level);
// Level 0 of the fields is no cell of a three-dimensional run: true unless the depth-averaged
// computation keeps its own values there (F 44 1, or step D the last flow computed).
// Value of a cell field (velocity component, pressure, k, epsilon, diffusivity, concentration,
// ...) that the plots and exports show at level k of column (i, j): the cell's, but at level 0
// of a three-dimensional run (not depth_averaged_flow) the column's depth average, the mean over
// the cells k = 2..znumber weighted by their heights (a plain mean where the column has no heights,
// the ghost columns). A depth-averaged run keeps its level-0 value.
double levelvalue(double*** field, int i, int j, int k);
// Froude number of column (i, j): the depth-averaged horizontal speed by sqrt(g depth); 0 for a
// column without depth.
double froudenumber(int i, int j);
// Depth-averaged horizontal speed of column (i, j), m/s.
double depthaveragedspeed(int i, int j);

// Angle from the bed velocity (cell k = 2) to the surface velocity (k = znumber) of column
// (i, j), degrees, within -90..90; positive when the surface flow is turned anticlockwise.
double secondaryangle(int i, int j);

// ---- Values of the plotted variable (plotvar) ----

// Stress components that the run has allocated (0 without a stress model).
int stresscomponents();

// Value of a letter of the vertical slices (u w p k e d I c q W T) at cell (i, j, k), with the
// sediment size plotsize, the water-quality component plotwq and the stress component
// plotstress; 0 for any other letter and where the run has not allocated the array (or the
// size, component or stress component does not exist).
double cellvalue(char letter, int i, int j, int k);
// Value of a letter of the longitudinal profile at cell (i, j, k): that of cellvalue, except
// the horizontal diffusivity, which the profile takes from the eddy viscosity of the
// turbulence model.
double profilevalue(char letter, int i, int j, int k);
// Value of a plan-view letter at column (i, j): cell quantities at the level plotlevel, bed
// quantities at the bed column, grid-point letters at grid point (i, j); 0 for other letters.
double planvalue(char letter, int i, int j);

// ---- Tecplot exports of the plots (File menu) ----

// tecplot3.dat: the whole grid in block packing, the grid points as nodes and the flow
// variables (and the nine stress components when a stress model is set) cell-centred.
void writetecplot3();
// tecplot2.dat: the slice of the window (plan at plotlevel, cross-section plotsection or
// longitudinal profile plotprofile) as a point zone over its cells with their distances along
// the slice, velocity components and the plotted variable; empty in the other view modes.
void writetecplot2();
// tecplot4.dat: the same slices with the x, y, z coordinates of the nodes.
void writetecplot4();
// Each writes nothing (a log line) before the grid and the flow field exist; a file that
// cannot be created or written completely ends the process with -3.

// Sets writebusy for the lifetime of a writer and gives it back as it was found.
class BusyWrite {
  public:
    BusyWrite() : found(writebusy.exchange(1)) {}
    ~BusyWrite() { writebusy = found; }
    BusyWrite(const BusyWrite&) = delete;
    BusyWrite& operator=(const BusyWrite&) = delete;

  private:
    int found;
};

// Number formatting of the large blocks of the writers, text for text as printf gives it:
// to_chars with a given precision rounds the exact binary value as printf does, and is
// several times faster on the millions of numbers of a large grid. Each appends at out and
// returns the new end; out needs room for 40 characters.

// printf("%*d", width, value)
inline char* put_int(char* out, int value, int width) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    int length = static_cast<int>(result.ptr - digits);
    for (int pad = length; pad < width; pad++) {
        *out++ = ' ';
    }
    std::memcpy(out, digits, static_cast<std::size_t>(length));
    return out + length;
}

// printf("%*.*e", width, precision, value) (scientific) or printf("%*.*f", ...) (fixed).
inline char* put_real(char* out, double value, int width, int precision, std::chars_format form) {
    char digits[400]; // a fixed-point DBL_MAX has 309 digits before the point
    auto result = std::to_chars(digits, digits + sizeof digits, value, form, precision);
    int length = static_cast<int>(result.ptr - digits);
    for (int pad = length; pad < width; pad++) {
        *out++ = ' ';
    }
    std::memcpy(out, digits, static_cast<std::size_t>(length));
    return out + length;
}
