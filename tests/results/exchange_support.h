// Shared set-up of the tests of the exchange files (Tecplot, VTK, block mesh): a tiny skewed
// channel with flow, sediment and bed fields that differ at every cell, and the node geometry
// that the point zones must show, computed from the channel's own description.
#pragma once

#include "support/fixture.h"
#include "support/project.h"

#include <functional>
#include <string>
#include <vector>

// A sloping channel with oblique cross-sections and uneven layers, xnumber = ynumber =
// znumber = 4 unless the test changes it.
Channel tiny_channel();

// A project directory with the tiny channel; build_filled builds it, fills the fields, sets the
// run title "Weir reach" and a grain diameter of 2 mm.
struct ExchangeProject {
    ProjectDir dir;
    Channel channel = tiny_channel();
};
[[nodiscard]] bool build_filled(ExchangeProject& project);

// Fills every cell 0..size+2 of the flow fields (velocities, pressure, k, epsilon, eddy
// viscosities, concentrations of all sizes, water quality when allocated, stresses when
// allocated) and every column of the bed fields with values that tell cells apart; the initial
// bed levels of every column 0..size+1 are those of the grid, the bed shear stress that of the
// wall law from the bed cells.
void fill_exchange_fields();

// The plan centre and the level of grid line k of column (i, j), i = 1..xnumber+1,
// j = 1..ynumber+1, as the mean over its four corner grid points, the edge rows repeating the
// outermost ones.
double expected_centre_x(const Channel& channel, int i, int j);
double expected_centre_y(const Channel& channel, int i, int j);
double expected_level(const Channel& channel, int i, int j, int k);

// Level of node layer k = 1..znumber+1 of the point zones: the bed (grid line 1), the cell
// centres, the water surface (grid line znumber).
double expected_node_level(const Channel& channel, int i, int j, int k);

// "node i j k", for messages.
std::string where(int i, int j, int k);

// Six decimals of "%lf"; six significant digits of "%lg".
inline constexpr double PRINTED_FIXED = 5.0e-7;
void expect_general(double read, double written, const std::string& what);
// Six decimals of the mantissa of "%le".
void expect_exponent(double read, double written, const std::string& what);

// The numbers of a line of text, in order.
std::vector<double> numbers_of(const std::string& line);

// Every entry of the working directory, sorted.
std::vector<std::string> directory_entries();

// An exchange file whose name is taken by a directory cannot be put in place: in a fresh filled
// project, write() ends the process with exit code -3 and the message, and leaves nothing but
// the directory and the log.
void expect_uncreatable_file_ends_the_process(const char* name, const std::function<void()>& write,
                                              const char* message);
