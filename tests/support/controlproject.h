// Control files for reader tests: a project directory's control file with a grid file that
// matches its grid, the pattern of a message as the process-end helper copies it to standard
// error (so that EXPECT_EXIT can match it exactly), and the tables of control texts that the
// reader must store or refuse.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// Writes "control" with the given text and a flat "koordina" of xpoints x ypoints grid points
// (x = 2 i m, y = j m): bed levels 0 only, or (withsurface) also the water-surface level 1 m.
void write_control_project(const std::string& control, int xpoints = 5, int ypoints = 5,
                           bool withsurface = false);

// Writes the project as write_control_project does and reads it with kread.
void read_control_project(const std::string& control, int xpoints = 5, int ypoints = 5);

// A regular expression that matches the text literally. A message without its own line end
// is followed in the log by the line that names the control-file line, so the pattern then
// requires a line end right behind the text: "Input error for G 3 in control" does not
// match "Input error for G 3 in control - last number must be 100.0".
std::string message_pattern(const std::string& message);

// The line repeated the given number of times: record tables filled up to their limit and one
// record beyond it.
std::string repeat(const std::string& line, int times);

// ---- Cases of a TEST_P table: one control file, one process ----

// A control text (after the head that the table shares) and the checks of what it stored.
struct StoredCase {
    const char* name;
    std::string body;
    void (*check)();
};

// A control text that ends the run with its code (as the parent sees it: code & 0xFF) and
// exactly its message.
struct RefusedCase {
    const char* name;
    std::string body;
    int code;
    std::string message;
};

void PrintTo(const StoredCase& item, std::ostream* out);
void PrintTo(const RefusedCase& item, std::ostream* out);

// Reads head + the case's body in a fresh project directory and runs the case's checks.
void expect_stored(const std::string& head, const StoredCase& item);

// Reads head + the case's body in a fresh project directory: the run must end with the case's
// code and message.
void expect_refused(const std::string& head, const RefusedCase& item);

// ---- Tables of control texts read one after another in one process ----

// Reads a control file of a 5 x 5 x 5 grid with the given number of sediment sizes followed
// by text, as a fresh project: with the grid sizes that the start-up scan would have found and
// an empty array table, so that one process may read one such file after another.
void read_fresh_control(const std::string& text, int sizes = 1);

// A control text and the checks of what it stored.
struct StoredText {
    const char* text;
    void (*check)();
};

// A control text that ends the run with its code (as the parent sees it: code & 0xFF) and a
// message, a regular expression matched against standard error and found literally in the log.
struct RefusedText {
    const char* text;
    const char* message;
    int code = 1;
};

// Each text read by read_fresh_control in a project directory of its own, then checked.
void expect_stored(const StoredText* cases, std::size_t count, int sizes = 1);

// Each text read by read_fresh_control in a project directory of its own must end the run.
void expect_refused(const RefusedText* cases, std::size_t count);
