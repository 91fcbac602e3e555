#include "results/results.h"

#include "common/calllog.h"

#include <string>

// VTK files of the results writer (stand-ins): each records its name and the file name it was
// handed.
void writeres_paraview3(const char* name) {
    calllog_record(("writeres_paraview3 " + std::string(name)).c_str());
}

void writeres_paraview2(const char* name) {
    calllog_record(("writeres_paraview2 " + std::string(name)).c_str());
}
