// Exit statuses: the one table of the codes with which the programs end, what each means, and
// the status that a shell or a parent process sees (the code modulo 256, so -3 is seen as 253).
//
// Every end of the process passes one of these to noruk_exit (common/log.h); noruk-batch
// returns one from main. The codes of the negative rows and of 1 and 24 are those the program
// has always ended with, and scripts test them; a new condition takes the code of its row, a
// new row only when no row fits. An error never ends with `done`: a failure reported as success
// would pass every script that runs the program. README's paragraph on exit statuses lists the
// same rows (tests/common/exitstatus_test.cpp holds the two together).
#pragma once

#include <cstddef>

enum class ExitStatus : int {
    done = 0,
    input = 1,
    ended_early = 2,
    calculation_failed = 3,
    initial_velocity = 24,
    internal = 70,
    project_data = -1,
    grid = -2,
    file_access = -3,
    project_file = -4,
    degenerate_input = -5,
    porosity_letter = -6,
    file_value = -7,
    negative_layer = -44,
    negative_inactive_layer = -45,
};

// The code that noruk_exit passes to the system, as the program and its log name it.
constexpr int exit_code(ExitStatus status) {
    return static_cast<int>(status);
}

// The status that the parent process sees: the code modulo 256.
constexpr int shell_status(ExitStatus status) {
    return static_cast<int>(status) & 0xFF;
}

struct ExitStatusRow {
    ExitStatus status;
    const char* name;
    const char* meaning;
};

inline constexpr ExitStatusRow EXIT_STATUSES[] = {
    {ExitStatus::done, "done",
     "the program ended as asked: noruk-batch ran its steps to their end and no calculation "
     "failed; step A of F 2; File > Exit"},
    {ExitStatus::input, "input",
     "an error in control (a value out of range or unreadable, a data set with too few values, "
     "options that exclude each other) or a project that its input makes impossible to compute "
     "(no outflow, unbalanced G 7 discharges, a W 1 or W 2 that lays no water, a blocked box in "
     "a multi-block grid, too many sediment sizes); the window cannot be opened"},
    {ExitStatus::ended_early, "ended_early",
     "noruk-batch: the step sequence ended early (a transient run without a valid timei, step I "
     "with a size without grain diameter, step S without concentrations, without a flow or after "
     "a failed calculation), or an option it does not know (nothing is run)"},
    {ExitStatus::calculation_failed, "calculation_failed",
     "noruk-batch: the step sequence ran to its end but a calculation failed (divergence, a "
     "continuity error, a bad centre coefficient, a value that is not a number)"},
    {ExitStatus::initial_velocity, "initial_velocity",
     "the initial flow of a river cannot be set: a cross-section whose slope, hydraulic radius or "
     "water level is not a positive number, a cell centre at the bed"},
    {ExitStatus::internal, "internal",
     "an internal inconsistency of the program (a routine called for an equation it does not "
     "solve, a residual scale or an array not set up): a fault of the program, not of the "
     "project; the log names the routine"},
    {ExitStatus::project_data, "project_data",
     "a grid file (koordina, koomin) or a restart file (loggfil.pre) that cannot be read whole, "
     "a G 7 surface or a block link that cannot be built, a first water surface that cannot be "
     "laid, a vegdata file that mixes V and A records, a plug-in library that the run selects "
     "and that cannot be loaded; the window's start dialog cancelled"},
    {ExitStatus::grid, "grid",
     "the grid cannot be computed on: sizes beyond the allocated arrays, a collapsed cell face, "
     "a wall cell without height, no turbulence at the inflow"},
    {ExitStatus::file_access, "file_access",
     "a file cannot be opened, read or written (the log boogie, result, timeo, forcelog, "
     "surflog, the sediment logs, a results or grid file) or holds a record that cannot be used "
     "(porosity); the first water surface finds an island or two W 2 sections at one place"},
    {ExitStatus::project_file, "project_file",
     "control, control.new or koordina cannot be opened or written; vegdata holds a value out of "
     "range; the bed fractions of an N data set do not add up to 1"},
    {ExitStatus::degenerate_input, "degenerate_input",
     "a cell of zero or negative plan area, a sediment size without grain diameter, or the F 1 "
     "letter Q (grid generation only) in a flow computation"},
    {ExitStatus::porosity_letter, "porosity_letter",
     "a bed porosity asked for without the F 7 letter P"},
    {ExitStatus::file_value, "file_value",
     "a file read back does not fit the run: a result of other grid sizes, a value that no field "
     "can hold (result, conres), no porosity file"},
    {ExitStatus::negative_layer, "negative_layer",
     "a bed-change loop finds an active bed layer of negative thickness"},
    {ExitStatus::negative_inactive_layer, "negative_inactive_layer",
     "a bed-change loop finds an inactive bed layer of negative thickness"},
};

inline constexpr std::size_t EXIT_STATUS_COUNT = sizeof EXIT_STATUSES / sizeof EXIT_STATUSES[0];
