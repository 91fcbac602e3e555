// noruk-batch: runs a project headless in the current directory.
//
// It does what the program's start-up does without a window (writing a missing control and
// koordina, then starting the batch driver) and waits for the batch driver. While the run goes
// on it prints the status lines and the residual line whenever they change, at most about once
// a second, as the text view shows them in the window.
//
// Exit status: 0 the step sequence ran to its end and no calculation failed; 2 the sequence
// ended early (a transient run without a valid timei, a sediment size without a grain diameter
// at step I, step S without concentrations or after a failed calculation); 3 the sequence ran
// to its end but a calculation failed. A process-ending error of the program keeps its own
// code.
#include "common/constants.h"
#include "common/equation.h"
#include "common/runstate.h"
#include "common/worker.h"
#include "setup/setup.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {
std::string residual_line() {
    char line[256];
    std::snprintf(line, sizeof line, "Iteration %ld  residuals u %.3e v %.3e w %.3e p %.3e k %.3e e %.3e",
                  IterCount.load(), residual[EQ_U], residual[EQ_V], residual[EQ_W],
                  residual[EQ_PCORR], residual[EQ_KINEN], residual[EQ_EPSILON]);
    return line;
}

void show_progress(std::string& laststatus, std::string& laststep, std::string& lastresidual) {
    std::string status = get_statustext();
    std::string step = get_steptext();
    std::string residuals = IterCount.load() > 0 ? residual_line() : std::string();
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

int main() {
    startproject();
    std::string status;
    std::string step;
    std::string residuals;
    while (!wait_workers_for(std::chrono::milliseconds(1000))) {
        show_progress(status, step, residuals);
    }
    show_progress(status, step, residuals);

    const char* cause = nullptr;
    int code = batch_exit_status(cause);
    if (cause != nullptr) {
        std::fprintf(stderr, "noruk-batch: %s (status: %s)\n", cause, get_statustext().c_str());
    }
    return code;
}
