// noruk-batch: runs a project headless in the current directory.
//
// It does what the program's start-up does without a window (writing a missing control and
// koordina, then starting the batch driver) and waits for the batch driver. While the run goes
// on it prints the status lines and the progress line (iterations or time steps against K 1,
// the simulated time, the wall time taken and left, the residuals) whenever they change, at
// most about once a second, as the text view shows them in the window.
//
// Exit status: 0 the step sequence ran to its end and no calculation failed; 2 the sequence
// ended early (a transient run without a valid timei, a sediment size without a grain diameter
// at step I, step S without concentrations, after a failed calculation or with F 68 = 2 but no
// computed flow); 3 the sequence ran to its end but a calculation failed. A process-ending
// error of the program keeps its own code.
//
// Options: --help and --version print and return before anything is read or written; any
// other argument is refused with the usage and status 2, before any file is touched, since a
// start writes a missing control and koordina into the current directory.
#include "common/constants.h"
#include "common/equation.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "common/teamwait.h"
#include "common/worker.h"
#include "setup/setup.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr int USAGE_STATUS = 2;

void print_usage(FILE* out) {
    std::fprintf(out,
                 "usage: noruk-batch [--help | --version]\n"
                 "Runs the project in the current directory without a window: reads control,\n"
                 "koordina and the other input files there, carries out the step letters of\n"
                 "F 2 and writes the log boogie and the results beside them. A missing control\n"
                 "or koordina is written first (a flat 4 x 4 x 4 channel).\n"
                 "Exit status: 0 the steps ran to their end; 2 the sequence ended early;\n"
                 "3 a calculation failed; any other: the program's error code (see boogie).\n");
}

// True when main must return at once with status.
bool handle_options(int argc, char** argv, int& status) {
    if (argc <= 1) {
        return false;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_usage(stdout);
        status = 0;
        return true;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("noruk-batch %s\n", NORUK_VERSION);
        status = 0;
        return true;
    }
    std::fprintf(stderr, "noruk-batch: unknown option '%s'\n", argv[1]);
    print_usage(stderr);
    status = USAGE_STATUS;
    return true;
}
// How far the calculation is against its end (the count and its limit, the simulated time, the
// wall time taken and left), then the residuals of the last iteration.
std::string residual_line() {
    const std::string progress = progress_line();
    if (progress.empty()) {
        return progress;
    }
    char line[256];
    std::snprintf(line, sizeof line, "  residuals u %.3e v %.3e w %.3e p %.3e k %.3e e %.3e",
                  residual[EQ_U], residual[EQ_V], residual[EQ_W], residual[EQ_PCORR],
                  residual[EQ_KINEN], residual[EQ_EPSILON]);
    return progress + line;
}

void show_progress(std::string& laststatus, std::string& laststep, std::string& lastresidual) {
    std::string status = get_statustext();
    std::string step = get_steptext();
    std::string residuals = residual_line();
    if (status != laststatus) {
        std::printf("%s\n", status.c_str());
        laststatus = status;
    }
    if (step != laststep) {
        std::printf("%s\n", step.c_str());
        laststep = step;
    }
    if (residuals != lastresidual) {
        std::printf("%s\n", residuals.c_str());
        lastresidual = residuals;
    }
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    settle_team_waiting(argv);
    int optionstatus = 0;
    if (handle_options(argc, argv, optionstatus)) {
        return optionstatus;
    }
    startproject();
    std::string status;
    std::string step;
    std::string residuals;
    while (!wait_workers_for(std::chrono::milliseconds(1000))) {
        show_progress(status, step, residuals);
    }
    show_progress(status, step, residuals);

    std::string cause;
    int code = batch_exit_status(cause);
    if (!cause.empty()) {
        std::fprintf(stderr, "noruk-batch: %s\n", cause.c_str());
    }
    return code;
}
