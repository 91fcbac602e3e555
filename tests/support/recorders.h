// Recording stand-ins for the calculation routines that the batch driver and the calculation
// threads call: each records its name and the run flags at the moment of the call (calllog),
// and keeps the flag contracts of the routine it replaces.
#pragma once

#include <string>
#include <vector>

// Replaces every entry of calcroutines but kread with a recorder.
void install_recorders();

// Names of the recorded calls, in order.
std::vector<std::string> recorded_names();
