// Recording stand-ins for the calculation routines that the batch driver and the calculation
// threads call: each records its name and the run flags at the moment of the call (calllog),
// and keeps the flag contracts of the routine it replaces.
#pragma once

#include <string>
#include <vector>

// Replaces with a recorder every routine that the batch driver, the thread bodies and the
// window's commands call through the routine tables, but kread.
void install_recorders();

// Names of the recorded calls, in order.
std::vector<std::string> recorded_names();
