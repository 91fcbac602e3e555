// Time to a converged answer of the three-dimensional flow on a straight channel.
//
// A user waits for the answer, not for one iteration: this program runs a straight channel
// (60 m long, 4 m wide, 0.8 m deep, 2.88 m3/s, k-epsilon, rough bed of Manning-Strickler 40,
// frictionless banks, G 7 inflow and outflow through the whole ends) from the initial flow of
// the backwater computation until it has converged, through the real program path: control
// file and grid file in a fresh directory, kread, the initial flow, the boundary set-up and
// WaterSolve. After every outer iteration it records two answers an engineer reads off the
// result: the mean bed shear stress over the middle third of the channel (N/m2) and the
// discharge through the middle cross-section (m3/s).
//
// The time to the answer is the first outer iteration from which both stay within 0.1 % of
// their final values, and the wall-clock seconds of WaterSolve up to it. The final values are
// those of the last iteration: the run goes on until both answers have moved less than 1e-5
// relatively over the last 600 iterations (or the largest normalised residual is below 1e-6,
// F 211), or until the iteration limit, which is then reported as such. The program also reports
// when the largest residual first fell below 1e-3, the default criterion of F 211, where a run with
// the defaults would have stopped.
//
// Usage:
//   noruk_time_to_answer [--cells IxJxK] [--threads N] [--settings default|recommended]
//                        [--set "DATA SET LINE"]... [--maxiter N] [--history FILE]
//                        [--log FILE] [--project DIR] [--load N]
// Without --threads, --settings and --set it runs the four cases (default and recommended
// settings, serially and with F 206 = 8), each in a process of its own. --set adds a control
// line (for example --set "K 5 0 0 0 1 0 0") after the settings, so that K 3, K 4, K 5 and F 59
// can be tried; --history writes iteration, seconds, largest residual, bed shear and discharge
// of every iteration; --log keeps a copy of the log boogie of the run; --project runs the
// control and koordina of a project directory (such as examples/channel or examples/channel2d;
// its settings are then the "default" ones) in place of the channel. --load N runs N processes
// that keep a core busy each beside the runs (started before the program chooses how its threads
// wait, and ended with it): the time to the answer on a machine with other work. Every outcome
// line says how the threads waited (common/teamwait.h).
#include "bench/bench_support.h"
#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "common/teamwait.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "setup/setup.h"
#include "support/project.h"

#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double LENGTH = 60.0;    // m
constexpr double WIDTH = 4.0;      // m
constexpr double DEPTH = 0.8;      // m, at the outlet
constexpr double DISCHARGE = 2.88; // m3/s
constexpr double STRICKLER = 40.0; // m^(1/3)/s: ks = (26/40)^6 = 0.075 m
// The bed falls by the friction slope of the uniform flow, V^2 / (M^2 R^(4/3)) with V = 0.9
// m/s and R = h (the perimeter of the backwater computation is the bed alone): the depth is
// 0.8 m all along.
constexpr double BEDSLOPE = 0.00068;

constexpr double ANSWER_BAND = 1.0e-3;     // 0.1 %: the answer is steady
constexpr double FINAL_CRITERION = 1.0e-6; // largest normalised residual of the final state
constexpr double FINAL_DRIFT = 1.0e-5;     // relative drift of the answers over the window
// Iterations over which the drift is taken: longer than the period of the slow oscillation of
// the default settings (about 540 iterations on the 200 x 40 x 25 channel), so that the run
// cannot stop at one of its turning points.
constexpr long FINAL_WINDOW = 600;
constexpr double DEFAULT_CRITERION = 1.0e-3; // F 211 when the control file gives none

// Settings of K 3, K 4, K 5 and F 59 that reach the answer soonest; kept equal to the 3D
// example and the README.
const char* const RECOMMENDED[] = {
    "K 3 0.9 0.9 0.9 0.2 0.9 0.7",
    "K 4 1 1 1 2 1 1",
    "K 5 0 0 0 7 0 0",
    "F 59 2",
};

struct Cells {
    int i = 200;
    int j = 40;
    int k = 25;
};

struct Case {
    Cells cells;
    int threads = 0;
    bool recommended = false;
    std::vector<std::string> extra; // further control lines
    long maxiter = 40000;
    std::string history;
    std::string log;     // where the log boogie of the run is copied
    std::string project; // a project directory (control, koordina) instead of the channel
    int load = 0;        // processes of competing load beside the run
};

struct Sample {
    long iteration;
    double seconds;
    double resmax;
    double bedshear;  // N/m2, mean over the middle third
    double discharge; // m3/s through the middle cross-section
};

struct Outcome {
    bool finished = false; // converged by the final rule
    bool failed = false;   // diverged or stopped on an error
    long iterations = 0;   // to the steady answer
    double seconds = 0.0;  // to the steady answer
    long total = 0;        // iterations run
    double bedshear = 0.0; // final answers
    double discharge = 0.0;
    double periteration = 0.0; // seconds per iteration over the whole run
    // When the largest normalised residual first fell below the default criterion of F 211,
    // where the program itself would have stopped (0 when it never did).
    long residualiterations = 0;
    double residualseconds = 0.0;
    // The machine's load (one-minute mean of runnable processes) before and after the run:
    // wall-clock seconds mean little on a busy machine, iterations are exact.
    double loadbefore = -1.0;
    double loadafter = -1.0;
};

// One-minute load average of the machine, or -1 where the system does not give it.
double machine_load() {
    double load = -1.0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) {
            load = -1.0;
        }
        std::fclose(file);
    }
    return load;
}

// The generated channel's control file without the lines that every case adds.
std::string channel_control(const Case& run) {
    const int xn = run.cells.i + 1;
    const int yn = run.cells.j + 1;
    const int zn = run.cells.k + 1;
    std::string text = "T  Straight channel, time to a converged answer\n";
    char line[512];
    std::snprintf(line, sizeof line, "G 1 %d %d %d 1\n", xn, yn, zn);
    text += line;
    text += "G 3";
    for (int k = 1; k <= zn; k++) {
        std::snprintf(line, sizeof line, " %.6f", 100.0 * (k - 1) / (zn - 1));
        text += line;
    }
    text += "\n";
    std::snprintf(line, sizeof line, "G 7 0 1 2 %d 2 %d 0 0 %.4f 0.0 0.0 0.0\n", yn, zn, DISCHARGE);
    text += line;
    std::snprintf(line, sizeof line, "G 7 1 -1 2 %d 2 %d 0 0 %.4f 0.0 0.0 0.0\n", yn, zn,
                  DISCHARGE);
    text += line;
    std::snprintf(line, sizeof line, "W 1 %.1f %.4f %.4f\n", STRICKLER, DISCHARGE, DEPTH);
    text += line;
    std::snprintf(line, sizeof line, "W 2 3 1 %d %d\n", (xn + 1) / 2, xn);
    text += line;
    text += "K 2 1 1\n"; // frictionless banks; bed levels in koordina, surface from W 1
    text += "F 2  W\n";
    text += "F 24 0\n";
    return text;
}

// The lines every case adds at the end of its control file (a later data set overrides an
// earlier one): the iteration limit, the final criterion, results after every iteration (the
// results writer is where this program reads the answers), the threads and the settings.
std::string case_lines(const Case& run) {
    std::string text;
    char line[512];
    std::snprintf(line, sizeof line, "K 1 %ld 1000000\n", run.maxiter);
    text += line;
    std::snprintf(line, sizeof line, "F 211 %g\n", FINAL_CRITERION);
    text += line;
    text += "F 53 1000 1 1 1\n";
    std::snprintf(line, sizeof line, "F 206 %d\n", run.threads);
    text += line;
    if (run.recommended) {
        for (const char* setting : RECOMMENDED) {
            text += std::string(setting) + "\n";
        }
    }
    for (const std::string& extra : run.extra) {
        text += extra + "\n";
    }
    return text;
}

void write_koordina(const Case& run) {
    FILE* file = std::fopen("koordina", "w");
    if (file == nullptr) {
        return;
    }
    const int xn = run.cells.i + 1;
    const int yn = run.cells.j + 1;
    for (int i = 1; i <= xn; i++) {
        const double x = LENGTH * (i - 1) / (xn - 1);
        for (int j = 1; j <= yn; j++) {
            const double y = WIDTH * (j - 1) / (yn - 1);
            std::fprintf(file, "%d %d %f %f %f\n", i, j, x, y, BEDSLOPE * (LENGTH - x));
        }
    }
    std::fclose(file);
}

// ---- The answers, read after every outer iteration ----

std::vector<Sample>* samples = nullptr;
double startseconds = 0.0;

double middle_bedshear() {
    const int cells = xnumber - 1;
    const int first = 2 + cells / 3;
    const int last = 1 + cells - cells / 3;
    double force = 0.0;
    double area = 0.0;
    for (int i = first; i <= last; i++) {
        for (int j = 2; j <= ynumber; j++) {
            // The bed shear stress as the flow iteration leaves it for the sediment steps.
            force += bedshear[i][j] * planarea[i][j];
            area += planarea[i][j];
        }
    }
    return force / area;
}

// The depth-averaged computation keeps its fluxes at level 0.
double middle_discharge() {
    const int face = (xnumber + 1) / 2;
    double flux = 0.0;
    for (int j = 2; j <= ynumber; j++) {
        if (twodim != 0) {
            flux += flow1[face][j][0];
            continue;
        }
        for (int k = 2; k <= znumber; k++) {
            flux += flow1[face][j][k];
        }
    }
    return flux / 1000.0;
}

double drift(const std::vector<Sample>& list, double Sample::*answer) {
    const std::size_t n = list.size();
    const double last = list[n - 1].*answer;
    double largest = 0.0;
    for (std::size_t m = n - FINAL_WINDOW; m < n; m++) {
        largest = std::max(largest, std::fabs(list[m].*answer - last));
    }
    return largest / std::fabs(last);
}

// Stands in for the results writer, which F 53 calls after every outer iteration.
void observe() {
    std::vector<Sample>& list = *samples;
    const long iteration = IterCount.load();
    if (!list.empty() && list.back().iteration == iteration) {
        return; // the writer's call at the end of the run
    }
    double resmax = 0.0;
    for (int eq = EQ_U; eq <= EQ_EPSILON; eq++) {
        resmax = std::max(resmax, residual[eq]);
    }
    list.push_back(
        {iteration, omp_get_wtime() - startseconds, resmax, middle_bedshear(), middle_discharge()});
    // Stop at the final state (a residual below the criterion of F 211 is WaterSolve's own end;
    // the residual of epsilon may lag far behind the answers).
    if (static_cast<long>(list.size()) > FINAL_WINDOW &&
        drift(list, &Sample::bedshear) < FINAL_DRIFT &&
        drift(list, &Sample::discharge) < FINAL_DRIFT) {
        MaxIter = iteration;
    }
}

void noresults() {}

Outcome evaluate(const std::vector<Sample>& list) {
    Outcome outcome;
    if (list.empty()) {
        return outcome;
    }
    const Sample& final = list.back();
    outcome.total = final.iteration;
    outcome.bedshear = final.bedshear;
    outcome.discharge = final.discharge;
    outcome.periteration = final.seconds / static_cast<double>(list.size());
    std::size_t first = list.size() - 1;
    for (std::size_t m = list.size(); m-- > 0;) {
        const Sample& s = list[m];
        if (std::fabs(s.bedshear - final.bedshear) > ANSWER_BAND * std::fabs(final.bedshear) ||
            std::fabs(s.discharge - final.discharge) > ANSWER_BAND * std::fabs(final.discharge)) {
            break;
        }
        first = m;
    }
    outcome.iterations = list[first].iteration;
    outcome.seconds = list[first].seconds;
    for (const Sample& s : list) {
        if (s.resmax < DEFAULT_CRITERION) {
            outcome.residualiterations = s.iteration;
            outcome.residualseconds = s.seconds;
            break;
        }
    }
    return outcome;
}

// Writes control and koordina of the case into the working directory.
bool write_project(const Case& run) {
    std::string control;
    if (run.project.empty()) {
        control = channel_control(run);
        write_koordina(run);
    } else {
        const std::filesystem::path from = run.project;
        control = read_file(from / "control");
        std::error_code failed;
        std::filesystem::copy_file(from / "koordina", "koordina", failed);
        if (control.empty() || failed) {
            return false;
        }
        if (control.back() != '\n') {
            control += '\n';
        }
    }
    control += case_lines(run);
    FILE* file = std::fopen("control", "w");
    if (file == nullptr) {
        return false;
    }
    std::fputs(control.c_str(), file);
    std::fclose(file);
    return true;
}

// The depth-averaged computation has no results interval: it runs one outer iteration per call,
// as in a bed-change time loop, and the answers are read after each.
void run_depth_averaged() {
    SedMethod = 1;
    convcriterion = 0.0; // the answers decide the end

    IterCount = 1;
    while (abortflag == 0 && IterCount <= MaxIter) {
        const long limit = MaxIter;
        MaxIter = IterCount;
        WaterSolve2D();
        const long done = IterCount.load() - 1;
        if (MaxIter == done) {
            MaxIter = limit;
        }
        IterCount = done;
        observe();
        IterCount = done + 1;
    }
}

Outcome run_case(const Case& run) {
    BenchDirectory directory;
    Outcome outcome;
    if (!directory.enter() || !write_project(run)) {
        outcome.failed = true;
        return outcome;
    }

    // What the start-up and the batch driver do before step W.
    clearpointers();
    abortflag = 0;
    fluxinit = 0;
    IterCount = 0;
    scan_grid_sizes(STARTUP_CONTROL_SCAN);
    kread();
    initial_velocity();
    multiblock_init();
    multiblock_setup();
    sinit();

    const double loadbefore = machine_load();
    std::vector<Sample> list;
    samples = &list;
    flowroutines.writeres = observe;
    flowroutines.writexcyc = noresults;
    WaterBusy = 1;
    startseconds = omp_get_wtime();
    if (twodim != 0) {
        run_depth_averaged();
    } else {
        WaterSolve();
    }
    WaterBusy = 0;
    samples = nullptr;

    outcome = evaluate(list);
    outcome.loadbefore = loadbefore;
    outcome.loadafter = machine_load();
    outcome.failed = abortflag != 0;
    outcome.finished = !outcome.failed && outcome.total < run.maxiter;
    if (!run.log.empty()) {
        std::error_code ignored;
        std::filesystem::copy_file("boogie", run.log,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
    if (!run.history.empty()) {
        if (FILE* file = std::fopen(run.history.c_str(), "w")) {
            std::fprintf(file, "# iteration seconds resmax bedshear discharge\n");
            for (const Sample& s : list) {
                std::fprintf(file, "%ld %.4f %.4e %.8g %.8g\n", s.iteration, s.seconds, s.resmax,
                             s.bedshear, s.discharge);
            }
            std::fclose(file);
        }
    }
    return outcome;
}

void print_outcome(const Case& run, const Outcome& outcome) {
    std::printf("%-11s  F 206 = %d  ", run.recommended ? "recommended" : "default", run.threads);
    if (run.project.empty()) {
        std::printf("%dx%dx%d: ", run.cells.i, run.cells.j, run.cells.k);
    } else {
        std::printf("%s: ", run.project.c_str());
    }
    if (outcome.failed) {
        std::printf("the computation failed (abortflag set)\n");
        return;
    }
    std::printf("%6ld iterations %9.2f s to the answer; bed shear %.5f N/m2, discharge %.5f m3/s;"
                " %.4f s per iteration, %ld iterations run%s\n",
                outcome.iterations, outcome.seconds, outcome.bedshear, outcome.discharge,
                outcome.periteration, outcome.total,
                outcome.finished ? "" : " (iteration limit: not converged)");
    if (outcome.residualiterations > 0) {
        std::printf("    largest residual below %g after %ld iterations, %.2f s", DEFAULT_CRITERION,
                    outcome.residualiterations, outcome.residualseconds);
    } else {
        std::printf("    largest residual never below %g", DEFAULT_CRITERION);
    }
    std::printf("; machine load %.2f before, %.2f after; %d processes of competing load; threads "
                "wait: %s\n",
                outcome.loadbefore, outcome.loadafter, run.load, team_waiting_text().c_str());
    std::fflush(stdout);
}

bool parse_cells(const char* text, Cells& cells) {
    return std::sscanf(text, "%dx%dx%d", &cells.i, &cells.j, &cells.k) == 3 && cells.i >= 3 &&
           cells.j >= 1 && cells.k >= 2;
}

// Environment mark of a process whose competing load is running: the program starts itself
// again to set its waiting, and the second start must not add a second load.
constexpr const char* LOAD_MARK = "NORUK_BENCH_LOAD_STARTED";

// N processes that each burn a core until this process is gone (they watch their parent, which
// stays the same through the program's start again in place).
void start_competing_load(int processes) {
    if (processes <= 0 || std::getenv(LOAD_MARK) != nullptr) {
        return;
    }
    ::setenv(LOAD_MARK, "1", 1);
    const pid_t parent = ::getpid();
    for (int n = 0; n < processes; n++) {
        if (::fork() == 0) {
            volatile double sum = 0.0;
            while (::getppid() == parent) {
                for (int m = 0; m < 1000000; m++) {
                    sum = sum + 1.0e-9 * m;
                }
            }
            ::_exit(0);
        }
    }
}

int usage(int status = 1) {
    std::fprintf(stderr, "usage: noruk_time_to_answer [--cells IxJxK] [--threads N] "
                         "[--settings default|recommended] [--set \"LINE\"]... [--maxiter N] "
                         "[--history FILE] [--log FILE] [--project DIR] [--load N]\n");
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // A competing load first, so that the waiting is chosen on the machine as it will be.
    for (int a = 1; a + 1 < argc; a++) {
        if (std::strcmp(argv[a], "--load") == 0) {
            start_competing_load(std::atoi(argv[a + 1]));
        }
    }
    // The threads wait as the programs' do (common/teamwait.h).
    settle_team_waiting(argv);
    Case run;
    bool onecase = false;
    for (int a = 1; a < argc; a++) {
        const bool hasvalue = a + 1 < argc;
        if (std::strcmp(argv[a], "--help") == 0) {
            return usage(0);
        }
        if (std::strcmp(argv[a], "--cells") == 0 && hasvalue) {
            if (!parse_cells(argv[++a], run.cells)) {
                return usage();
            }
        } else if (std::strcmp(argv[a], "--threads") == 0 && hasvalue) {
            run.threads = std::atoi(argv[++a]);
            onecase = true;
        } else if (std::strcmp(argv[a], "--settings") == 0 && hasvalue) {
            const std::string settings = argv[++a];
            if (settings != "default" && settings != "recommended") {
                return usage();
            }
            run.recommended = settings == "recommended";
            onecase = true;
        } else if (std::strcmp(argv[a], "--set") == 0 && hasvalue) {
            run.extra.emplace_back(argv[++a]);
            onecase = true;
        } else if (std::strcmp(argv[a], "--maxiter") == 0 && hasvalue) {
            run.maxiter = std::atol(argv[++a]);
        } else if (std::strcmp(argv[a], "--history") == 0 && hasvalue) {
            run.history = std::filesystem::absolute(argv[++a]).string();
        } else if (std::strcmp(argv[a], "--log") == 0 && hasvalue) {
            run.log = std::filesystem::absolute(argv[++a]).string();
        } else if (std::strcmp(argv[a], "--load") == 0 && hasvalue) {
            run.load = std::atoi(argv[++a]);
        } else if (std::strcmp(argv[a], "--project") == 0 && hasvalue) {
            run.project = std::filesystem::absolute(argv[++a]).string();
        } else {
            return usage();
        }
    }
    if (onecase) {
        print_outcome(run, run_case(run));
        return 0;
    }
    // Each case in a process of its own: fresh arrays and run state, and a thread pool of the
    // case's own size.
    for (const bool recommended : {false, true}) {
        for (const int threads : {0, 8}) {
            Case each = run;
            each.recommended = recommended;
            each.threads = threads;
            std::fflush(stdout);
            const pid_t child = ::fork();
            if (child == 0) {
                print_outcome(each, run_case(each));
                std::fflush(stdout);
                ::_exit(0);
            }
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child) {
                return 1;
            }
        }
    }
    return 0;
}
