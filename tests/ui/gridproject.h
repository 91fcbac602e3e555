// A project for the tests of the grid and file commands: the example channel of the source
// tree (21 cross-sections of 7 points, 6 grid lines, 1.5 m3/s) in the working directory, read
// and set up as the batch driver does before its steps.
#pragma once

// Copies examples/channel (control, koordina) into the working directory.
void copyexamplechannel();

// Reads the project of the working directory as the batch driver does: the grid sizes of
// G 1, the control file and the grid, the initial flow, the block joints and the boundary
// set-up; then sets gridready. The step letters are not run.
void setupproject();
