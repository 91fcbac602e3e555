#include "results/results.h"

#include "common/calllog.h"

#include <string>

// Tecplot files of the results writer (stand-ins): each records its name and the file name
// it was handed.
void writeres_tecplot() {
    calllog_record("writeres_tecplot tecplot");
}

void writeres_tecplot3(const char* name) {
    calllog_record(("writeres_tecplot3 " + std::string(name)).c_str());
}

void writeres_tecplot2(const char* name) {
    calllog_record(("writeres_tecplot2 " + std::string(name)).c_str());
}
