// A calculation that failed (it diverged, met a bad coefficient or a continuity error, or left a
// number that is not finite in the fields) still has its state written when a caller asks for
// results: that state shows where the computation broke down. It must never replace the last
// good results, grid and exchange files, since the next run continues from `result` and
// `xcyc`: the failed state goes to files of its own, named "failed_" before the usual name, and
// the run says where each kind of file now stands.
#include "results/results.h"

#include "common/arrays.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The first value of column (i, j) that is not finite, as "<field> at node (i, j, k)", or
// empty.
std::string column_fault(int i, int j) {
    char where[96];
    auto fault = [&](const char* field, int k) {
        std::snprintf(where, sizeof where, "%s at node (%d, %d, %d)", field, i, j, k);
        return std::string(where);
    };
    if (!std::isfinite(xc[i][j]) || !std::isfinite(yc[i][j])) {
        return fault("plan position", 0);
    }
    for (int k = 0; k <= znumber + 1; k++) {
        if (!std::isfinite(zc[i][j][k])) {
            return fault("z", k);
        }
        if (xvel == nullptr) {
            continue;
        }
        const double* values[6] = {&xvel[i][j][k],     &yvel[i][j][k], &zvel[i][j][k],
                                   &pressure[i][j][k], nullptr,        nullptr};
        static const char* const FIELDS[6] = {"u", "v", "w", "p", "k", "epsilon"};
        if (kinen != nullptr && epsilon != nullptr) {
            values[4] = &kinen[i][j][k];
            values[5] = &epsilon[i][j][k];
        }
        for (int n = 0; n < 6; n++) {
            if (values[n] != nullptr && !std::isfinite(*values[n])) {
                return fault(FIELDS[n], k);
            }
        }
    }
    return "";
}

// The iteration count of the first line of a results file, or -1 when it has none.
long iteration_of(const std::string& name) {
    FILE* in = std::fopen(name.c_str(), "r");
    if (in == nullptr) {
        return -1;
    }
    char line[128] = "";
    const bool read = std::fgets(line, sizeof line, in) != nullptr;
    std::fclose(in);
    const std::size_t head = std::strlen(RESULT_FIRST_LINE);
    if (!read || std::strncmp(line, RESULT_FIRST_LINE, head) != 0) {
        return -1;
    }
    char* end = nullptr;
    const long iteration = std::strtol(line + head, &end, 10);
    return end == line + head ? -1 : iteration;
}
} // namespace

std::string failed_state() {
    if (abortflag == 1) {
        const std::string failure = calculation_failure();
        return failure.empty() ? "a calculation failed" : failure;
    }
    if (xc == nullptr || zc == nullptr) {
        return "";
    }
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 1; j <= ynumber + 1; j++) {
            const std::string fault = column_fault(i, j);
            if (!fault.empty()) {
                return "a value that is not finite: " + fault;
            }
        }
    }
    return "";
}

bool fields_failed() {
    return !failed_state().empty();
}

bool grid_failed() {
    if (goodgridrestored == 0) {
        return fields_failed();
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            if (!std::isfinite(xc[i][j]) || !std::isfinite(yc[i][j])) {
                return true;
            }
            for (int k = 0; k <= znumber + 1; k++) {
                if (!std::isfinite(zc[i][j][k])) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::string failed_name(const std::string& name) {
    return FAILED_PREFIX + name;
}

std::string output_name(const std::string& name, bool failed, const std::string& good) {
    if (!failed) {
        return name;
    }
    // A state that holds a number that is not finite is that of a failed calculation, even
    // where the file written does not show the number: the run never ends as a success.
    if (abortflag == 0) {
        calculation_failed("Error: the flow field holds %s\n", failed_state().c_str());
    }
    const std::string failedfile = failed_name(name);
    const std::string& kept = good.empty() ? name : good;
    FILE* goodfile = std::fopen(kept.c_str(), "r");
    if (goodfile == nullptr) {
        notice("The state of a failed calculation is written to '%s'; no good '%s' exists",
               failedfile.c_str(), kept.c_str());
        return failedfile;
    }
    std::fclose(goodfile);
    const long iteration = iteration_of(kept);
    if (iteration >= 0) {
        notice("The state of a failed calculation is written to '%s'; '%s' keeps the last good "
               "results (iteration %ld), from which a run continues",
               failedfile.c_str(), kept.c_str(), iteration);
    } else {
        notice("The state of a failed calculation is written to '%s'; '%s' keeps the last good "
               "one, from which a run continues",
               failedfile.c_str(), kept.c_str());
    }
    return failedfile;
}

std::string state_file(const std::string& name) {
    return output_name(name, fields_failed());
}

std::string grid_file(const std::string& name) {
    return output_name(name, grid_failed());
}
