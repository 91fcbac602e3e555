// Recording stand-ins for the calculation routines that the batch driver and the calculation
// threads call: each records its name and the run flags at the moment of the call (calllog),
// and keeps the flag contracts of the routine it replaces.
#pragma once

#include <string>
#include <vector>

// Replaces with a recorder every routine that the batch driver, the thread bodies and the
// window's commands call through the routine tables, but kread.
void install_recorders();
// Puts the program's routines back in every table and takes out the test seams (kread's, the
// allocation that fails): a project that a test starts after another test's stand-ins (in one
// process) computes with the real routines and allocates its arrays.
void restore_routines();

// Names of the recorded calls, in order.
std::vector<std::string> recorded_names();
