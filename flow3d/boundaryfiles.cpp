// Input files of the boundary set-up: measured inflow profiles (innflow) and bed roughness
// heights of single columns (bedrough). Both are optional and read on a first call only.
//
// innflow: records "D j k u v w k eps" (upstream cell, with turbulence), "E j k u v w" (upstream
// cell) and "F j k u v w" (cell of the last cross-section), velocities in m/s, k in m2/s2,
// epsilon in m2/s3. bedrough: records "B i j ks", ks in m. Each record stands on a line of its
// own; other text without the record letters is a comment. A record is read whole or the run
// ends with the file, the line, the value and the rule it breaks (common/textfile.h): a
// profile that is not finite, or a turbulence without energy or dissipation, would only show
// as a diverged solution far from its cause. boundary_files_fault gives the same cause
// without ending, for the window, which refuses its command with it.
#include "flow3d/flow3d.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"

#include <cstdio>
#include <string>

namespace {
// Largest velocity component of an inflow profile, m/s: far beyond any flow of a river.
constexpr double PROFILE_SPEED_LIMIT = 100.0;
// Largest k (m2/s2) and epsilon (m2/s3) of a profile: those of a flow far beyond that speed.
constexpr double PROFILE_KINEN_LIMIT = 1.0e4;
constexpr double PROFILE_EPSILON_LIMIT = 1.0e8;
// Largest roughness height of bedrough, m: no bed element of a river stands so high.
constexpr double ROUGHNESS_LIMIT = 100.0;

// A file that is there but holds no record asks for a measured profile or the roughness of
// single columns that it does not give: the run on the defaults would pass for one on the file.
std::string empty_fault(const char* name, const char* layout) {
    return empty_file_text(name, layout, "file", "run without it");
}

// The records of innflow, read whole: the first cause that refuses the file, or the empty
// text. The profile is stored only when store is set and no record refuses the file, so that
// a refused file leaves the fields as they were. opened tells whether there is such a file.
std::string innflow_records(bool store, bool& opened, int& upstream, int& downstream) {
    std::string refusal;
    upstream = 0;
    downstream = 0;
    opened =
        read_records("innflow", "DEF", [&](int letter, FILE* file) {
            const bool turbulence = letter == 'D';
            const TextRecord record(file, "innflow",
                                    turbulence      ? "D j k u v w k eps"
                                    : letter == 'E' ? "E j k u v w"
                                                    : "F j k u v w",
                                    turbulence ? 7 : 5, ExitStatus::file_value, &refusal);
            const int j = record.integer(0, 2, ynumber, "is not a point of the cross-section (j)");
            const int k = record.integer(1, 2, znumber, "is not a cell of the column (k)");
            const int i = letter == 'F' ? xnumber : 1;
            const char* speedrule = "lies beyond +-100 m/s";
            const double u = record.real(2, -PROFILE_SPEED_LIMIT, PROFILE_SPEED_LIMIT, speedrule);
            const double v = record.real(3, -PROFILE_SPEED_LIMIT, PROFILE_SPEED_LIMIT, speedrule);
            const double w = record.real(4, -PROFILE_SPEED_LIMIT, PROFILE_SPEED_LIMIT, speedrule);
            double kin = 0.0;
            double eps = 0.0;
            if (turbulence) {
                // A turbulence without energy or dissipation has no eddy viscosity k^2/eps.
                kin = record.real(5, 0.0, PROFILE_KINEN_LIMIT,
                                  "must lie in 0..1e4 m2/s2 (k, above 0)");
                eps = record.real(6, 0.0, PROFILE_EPSILON_LIMIT,
                                  "must lie in 0..1e8 m2/s3 (eps, above 0)");
                if (!(kin > 0.0)) {
                    record.refuse(5, "must lie above 0 (k)");
                }
                if (!(eps > 0.0)) {
                    record.refuse(6, "must lie above 0 (eps)");
                }
            }
            if (record.refused()) {
                return false;
            }
            if (store) {
                xvel[i][j][k] = u;
                yvel[i][j][k] = v;
                zvel[i][j][k] = w;
                if (turbulence) {
                    kinen[i][j][k] = kin;
                    epsilon[i][j][k] = eps;
                }
            }
            (letter == 'F' ? downstream : upstream)++;
            return true;
        }).opened;
    if (refusal.empty() && opened && upstream + downstream == 0) {
        refusal = empty_fault("innflow", "D j k u v w k eps, E or F j k u v w");
    }
    return refusal;
}

// The records of bedrough, read whole as innflow's are.
std::string bedrough_records(bool store, bool& opened, int& points) {
    std::string refusal;
    points = 0;
    opened =
        read_records("bedrough", "B", [&](int, FILE* file) {
            const TextRecord record(file, "bedrough", "B i j ks", 3, ExitStatus::file_value,
                                    &refusal);
            const int i = record.integer(0, 2, xnumber, "is not a cross-section of the grid (i)");
            const int j = record.integer(1, 2, ynumber, "is not a point of the cross-section (j)");
            // A roughness of 0 puts the log law's origin at the bed: no shear can be
            // computed.
            const double ks = record.real(2, 0.0, ROUGHNESS_LIMIT, "must lie in 0..100 m (ks)");
            if (!(ks > 0.0)) {
                record.refuse(2, "must lie above 0 m (ks)");
            }
            if (record.refused()) {
                return false;
            }
            if (store) {
                roughness[i][j] = ks;
            }
            points++;
            return true;
        }).opened;
    if (refusal.empty() && opened && points == 0) {
        refusal = empty_fault("bedrough", "B i j ks");
    }
    return refusal;
}

} // namespace

std::string boundary_files_fault() {
    bool opened = false;
    int upstream = 0;
    int downstream = 0;
    const std::string innflow = innflow_records(false, opened, upstream, downstream);
    if (!innflow.empty()) {
        return innflow;
    }
    int points = 0;
    return bedrough_records(false, opened, points);
}

// Each file is read whole before a value is stored: a refused file ends the run with its
// cause, and the fields are never left half laid from it.
void readinnflow() {
    bool found = false;
    int upstream = 0;
    int downstream = 0;
    const std::string fault = innflow_records(false, found, upstream, downstream);
    if (!fault.empty()) {
        refuse_records("innflow", fault, ExitStatus::file_value);
    }
    if (!found) {
        boogie_printf("File 'innflow' not used      \n");
        return;
    }
    innflow_records(true, found, upstream, downstream);
    boogie_printf("Have read %d velocity data sets from file 'innflow', upstream cross-section\n",
                  upstream);
    boogie_printf("Have read %d velocity data sets from file 'innflow', downstream cross-section\n",
                  downstream);
    const int cells = (znumber - 1) * (ynumber - 1);
    if (upstream > cells) {
        boogie_printf("Warning: Too many D data sets in 'innflow' file\n");
    } else if (upstream >= 1 && upstream < cells) {
        boogie_printf("Warning: Fewer D data sets in 'innflow' file than cells in the "
                      "cross-section\n");
    }
    if (downstream > cells) {
        boogie_printf("Warning: Too many E data sets in 'innflow' file\n");
    } else if (downstream >= 1 && downstream < cells) {
        boogie_printf("Warning: Fewer E data sets in 'innflow' file than cells in the "
                      "cross-section\n");
    }
    // A measured profile gives the shape of the inflow; the discharge comes from the control
    // file, as for the default inflow it replaces.
    if (upstream >= 1) {
        scale_innflow_profile();
    }
}

void readbedrough() {
    bool found = false;
    int points = 0;
    const std::string fault = bedrough_records(false, found, points);
    if (!fault.empty()) {
        refuse_records("bedrough", fault, ExitStatus::file_value);
    }
    if (!found) {
        boogie_printf("Did not use file 'bedrough'\n");
        return;
    }
    bedrough_records(true, found, points);
    boogie_printf("Have read %d roughness points from file 'bedrough'\n", points);
}
