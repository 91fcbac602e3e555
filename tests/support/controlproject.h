// Control files for reader tests: a project directory's control file with a grid file that
// matches its grid, and the pattern of a message as the process-end helper copies it to
// standard error (so that EXPECT_EXIT can match it exactly).
#pragma once

#include <string>

// Writes "control" with the given text and a flat "koordina" of xpoints x ypoints grid points
// (x = 2 i m, y = j m): bed levels 0 only, or (withsurface) also the water-surface level 1 m.
void write_control_project(const std::string& control, int xpoints = 5, int ypoints = 5,
                           bool withsurface = false);

// A regular expression that matches the text literally. A message without its own line end
// is followed in the log by the line that names the control-file line, so the pattern then
// requires a line end right behind the text: "Input error for G 3 in control" does not
// match "Input error for G 3 in control - last number must be 100.0".
std::string message_pattern(const std::string& message);
