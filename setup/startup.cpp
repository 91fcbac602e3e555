// Start-up and the batch driver.
//
// startproject clears the run state, learns the grid sizes from G 1, makes sure that a control
// file and a grid file exist, and starts the batch driver. The batch driver reads the project,
// lays the initial flow, joins the blocks, sets up the boundaries and then carries out the step
// letters of F 2, F 20 times over. A computing step (W, D, I, S, Q) waits while a computation
// that the window started runs, since both would work on the one coefficient set.
//
// The seven plug-in libraries are loaded at start-up, before the batch driver starts. Those
// that are missing or incomplete are said once the control file has been read (kread starts the
// log afresh): a run whose control file selects one ends then, before any computation, with the
// loader's report as its error and the code of a missing library; otherwise one notice names
// them all, on standard error and in the log.
#include "setup/setup.h"

#include "common/arrays.h"
#include "common/atomicfile.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/plugin.h"
#include "common/pluginapi.h"
#include "common/progress.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "common/worker.h"
#include "flow2d/flow2d.h"
#include "flow3d/flow3d.h"
#include "flow3d/surfaces.h"
#include "results/results.h"
#include "sediment/sediment.h"
#include "setup/controlfile.h"
#include "setup/terrain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

CalcRoutines calcroutines = {
    .kread = kread,
    .initial_velocity = initial_velocity,
    .initial_tunnel = initial_tunnel,
    .multiblock_init = multiblock_init,
    .readtimei = readtimei,
    .suspinit = suspinit,
    .morphology = morphology,
    .morphology_tsc = morphology_tsc,
    .morphology2_tsc = morphology2_tsc,
    .wqloop = wqloop,
    .readres = readres,
    .readxcyc = readxcyc,
};

namespace {
std::atomic<BatchEnd> batchend{BatchEnd::running};
// Interval at which a step of the batch driver looks again whether the computation that the
// window started has ended.
constexpr std::chrono::milliseconds CLAIM_RETRY{20};

// A plug-in library that could not be loaded at start-up, with its report line and the
// loader's reason alone.
struct PluginFault {
    const char* library;
    std::string line;
    std::string reason;
};
std::vector<PluginFault> pluginfaults;
// Lines that start-up said on standard error before the log existed; the log gets them once
// kread has started it.
std::vector<std::string> startupnotices;

// The data set that selects a library, and whether this run's control file selects it.
struct Selection {
    const char* library;
    bool selected;
    const char* dataset;
};

Selection selection_of(const char* library) {
    const Selection selections[] = {
        {SEDFORMS_LIBRARY, sedroutine > 0, "F 111"},
        {SLOPECONC_LIBRARY, bedgradconc > 0, "F 243"},
        {AGGREG1_LIBRARY, flocculation > 0, "F 260"},
        {BANKFAIL1_LIBRARY, slideoption2 > 0, "F 198"},
        {SHEARTERM1_LIBRARY, stressmodel != 0, "F 207"},
        {PLANTSRC_LIBRARY, vegoption > 0, "F 115"},
        {NEARBOUND_LIBRARY, nearboundswitch > 0, "F 120"},
    };
    for (const Selection& selection : selections) {
        if (std::strcmp(selection.library, library) == 0) {
            return selection;
        }
    }
    return {library, false, "none"};
}

// Opens every plug-in library; one that is missing or incomplete is kept, to be said once the
// control file has told whether the run selects it.
void load_plugins() {
    pluginfaults.clear();
    for (const PluginLibrary& entry : PLUGIN_LIBRARIES) {
        std::string reason;
        std::string line = plugin_load(entry.library, entry.functions, &reason);
        if (!line.empty()) {
            pluginfaults.push_back({entry.library, line, reason});
        }
    }
}

// The libraries that could not be loaded, in one line: the directory once, the libraries of
// each reason together, and the data sets that would select them. A program built or
// installed without its plug-ins computes everything else, and is told so once per run.
std::string unloaded_plugins_line() {
    const std::string path = plugin_path(pluginfaults.front().library);
    std::string line = "plug-in libraries not loaded from " + path.substr(0, path.rfind('/')) + ":";
    std::vector<bool> said(pluginfaults.size(), false);
    for (std::size_t n = 0; n < pluginfaults.size(); n++) {
        if (said[n]) {
            continue;
        }
        line += n == 0 ? " " : "; ";
        for (std::size_t m = n; m < pluginfaults.size(); m++) {
            if (!said[m] && pluginfaults[m].reason == pluginfaults[n].reason) {
                line += std::string(m == n ? "" : ", ") + pluginfaults[m].library + PLUGIN_SUFFIX;
                said[m] = true;
            }
        }
        line += " (" + pluginfaults[n].reason + ")";
    }
    line += "; a run that selects one of them (";
    for (std::size_t n = 0; n < pluginfaults.size(); n++) {
        line += std::string(n == 0 ? "" : ", ") + selection_of(pluginfaults[n].library).dataset;
    }
    return line + ") ends before any computation";
}

// After kread: the start-up notices into the log; then a library that cannot be loaded and that
// the control file selects ends the run, as an error with the loader's report; the others are
// said in one notice.
void check_plugins() {
    for (const std::string& line : startupnotices) {
        if (!boogie_printf("%s\n", line.c_str())) {
            boogie_open_failure();
        }
    }
    for (const PluginFault& fault : pluginfaults) {
        const Selection selection = selection_of(fault.library);
        if (!selection.selected) {
            continue;
        }
        std::fprintf(stderr, "noruk: %s", fault.line.c_str());
        if (!boogie_printf("%s", fault.line.c_str()) ||
            !boogie_printf("Error: %s in control selects the plug-in library %s%s, which cannot "
                           "be used\n",
                           selection.dataset, fault.library, PLUGIN_SUFFIX)) {
            boogie_open_failure();
        }
        set_statustext("Error in plug-in library %s%s", fault.library, PLUGIN_SUFFIX);
        noruk_exit(ExitStatus::project_data);
    }
    if (!pluginfaults.empty()) {
        notice("%s", unloaded_plugins_line().c_str());
    }
}

// A flat rectangular grid: over the extent of the terrain points when they span an area,
// otherwise a channel 10 m long (i) and 5 m wide (j) with its bed at 0.
// A project whose control file stands without its grid is computed on this flat grid: the user
// must hear of it (on standard error now, in the log once kread has begun it afresh), or a run
// on a grid that nobody drew passes for the river's.
void write_default_koordina(bool controlexisted) {
    if (FILE* existing = std::fopen("koordina", "r")) {
        std::fclose(existing);
        return;
    }
    double xmin = 0.0;
    double xmax = DEFAULT_CHANNEL_LENGTH;
    double ymin = 0.0;
    double ymax = DEFAULT_CHANNEL_WIDTH;
    std::string terrainsaid;
    const bool terrain = terrain_extent(xmin, xmax, ymin, ymax, terrainsaid);
    writeflatkoordina(xmin, xmax, ymin, ymax, "0.000000");
    FILE* written = std::fopen("koordina", "r");
    if (written == nullptr) {
        return; // nothing was written: kread ends with its message for the missing grid file
    }
    std::fclose(written);
    // A project started from nothing takes the first control file with this grid; what the
    // terrain points gave is said all the same.
    if (!controlexisted && terrainsaid.empty()) {
        return;
    }
    // Survey coordinates run to millions of metres: the extent keeps its digits.
    char line[1024];
    std::snprintf(line, sizeof line,
                  "koordina: no grid file beside control; wrote the flat first grid (%d "
                  "cross-sections of %d points, x %.12g..%.12g m, y %.12g..%.12g m%s, bed level 0) "
                  "and computes on it%s%s",
                  xnumber, ynumber, xmin, xmax, ymin, ymax,
                  terrain               ? ", the extent of geodata"
                  : terrainsaid.empty() ? ""
                                        : ", the default channel",
                  terrainsaid.empty() ? "" : "; geodata: ", terrainsaid.c_str());
    std::fprintf(stderr, "noruk: %s\n", line);
    startupnotices.push_back(line);
}

// A step sequence that ends before any computation could say so: the ending line of the run
// state gives the cause, as noruk-batch gives it on standard error.
void end_sequence_early(BatchEnd end) {
    batchend = end;
    std::string cause;
    batch_exit_status(cause);
    if (!cause.empty()) {
        set_endingtext("%s", cause.c_str());
    }
}

// The computing steps share the coefficient set with the computations that the window starts:
// a step waits until none runs and raises its busy flag in the same step.
void claim_for_step(std::atomic<int>& busyflag) {
    while (!claim_calculation(busyflag)) {
        std::this_thread::sleep_for(CLAIM_RETRY);
    }
}

void run_step(char letter, int round) {
    switch (letter) {
    case 'A':
        noruk_exit(ExitStatus::done);
    case 'B':
        sedimentlooproutines.bedchange();
        break;
    case 'D':
        claim_for_step(WaterBusy);
        sedimentlooproutines.WaterSolve2D();
        WaterBusy = 0;
        break;
    case 'M':
        writebusy = 1;
        flowroutines.writeres();
        // With numbered results the plain result must leave the start's flow too: the next
        // run pairs it with the koosurf written here.
        writeres_plain_result();
        flowroutines.writexcyc();
        writebusy = 0;
        break;
    case 'Q':
        claim_for_step(WqBusy);
        calcroutines.wqloop();
        WqBusy = 0;
        break;
    case 'R':
        if (round <= 2) {
            readbusy = 1;
            calcroutines.readres();
            readbusy = 0;
        }
        break;
    case 'V':
        if (koordinaformat != 0) {
            calcroutines.initial_velocity();
        }
        break;
    case 'W':
        claim_for_step(WaterBusy);
        solve_flow();
        WaterBusy = 0;
        break;
    case 'X':
        calcroutines.readxcyc();
        break;
    default:
        break;
    }
}

// Step I: the sediment coefficients and the initial concentrations. A size without a grain
// diameter has no sediment formula: suspinit reports it and the sequence ends here (false).
bool run_sediment_setup() {
    claim_for_step(SedimentBusy);
    suspinitdone = 1;
    sediment_coefficients(true);
    calcroutines.suspinit();
    SedimentBusy = 0;
    if (size_without_diameter() != 0) {
        end_sequence_early(BatchEnd::nodiameter);
        return false;
    }
    return true;
}

// Step S: the bed-change method of F 37. False when the sequence must end here.
bool run_sediment_step() {
    claim_for_step(SedimentBusy);
    run_bedchange_method();
    // The bed-change loops leave the flag raised when they return early (no concentrations,
    // a failed flow or coefficient set-up). The computation has ended however it ended, and a
    // flag left raised would refuse every later calculation of the window.
    SedimentBusy = 0;
    if (conc == nullptr) {
        batchend = BatchEnd::noconcentration;
        return false;
    }
    if (frozen_flow_missing()) {
        batchend = BatchEnd::noflow;
        return false;
    }
    if (abortflag == 1) {
        batchend = BatchEnd::aborted;
        return false;
    }
    return true;
}
} // namespace

bool scan_grid_sizes(long limit) {
    FILE* control = open_text("control");
    if (control == nullptr) {
        return false;
    }
    int c = 0;
    for (long taken = 0; taken < limit && (c = std::fgetc(control)) != EOF; ++taken) {
        if (c != 'G') {
            continue;
        }
        int number = 0;
        if (scan_int(control, number) == NumberRead::value && number == 1) {
            // Only sizes that G 1 accepts are kept: nothing is computed from sizes beyond
            // its range (kread then refuses the data set with its message).
            int sizes[4] = {0, 0, 0, 0};
            int n = 0;
            while (n < 4 && scan_int(control, sizes[n]) == NumberRead::value) {
                n++;
            }
            if (n == 4 && grid_sizes_acceptable(sizes[0], sizes[1], sizes[2], sizes[3])) {
                xnumber = sizes[0];
                ynumber = sizes[1];
                znumber = sizes[2];
                nsizes = sizes[3];
            }
            break;
        }
    }
    std::fclose(control);
    return true;
}

bool terrain_extent(double& xminout, double& xmaxout, double& yminout, double& ymaxout,
                    std::string& said) {
    said.clear();
    const TerrainFile terrain = read_terrain_file(TERRAIN_NO_ENDMARK);
    if (!terrain.read.opened) {
        return false;
    }
    said = "read " + terrain_summary(terrain);
    if (terrain.points.empty()) {
        said += "; no point gives an extent";
        return false;
    }
    double xmin = terrain.points.front().x;
    double xmax = xmin;
    double ymin = terrain.points.front().y;
    double ymax = ymin;
    for (const TerrainPoint& p : terrain.points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    if (!(xmax > xmin) || !(ymax > ymin)) {
        said += "; they lie on one line of constant x or y and span no area, so they give no "
                "extent";
        return false;
    }
    xminout = xmin;
    xmaxout = xmax;
    yminout = ymin;
    ymaxout = ymax;
    return true;
}

void writeflatkoordina(double xmin, double xmax, double ymin, double ymax, const char* bedlevel) {
    // Sizes that G 1 would refuse write no grid: kread then ends with the G 1 message.
    if (!grid_sizes_acceptable(xnumber, ynumber, znumber, nsizes)) {
        return;
    }
    AtomicFile koordina("koordina");
    if (!koordina.is_open()) {
        return; // kread ends with its own message for the missing grid file
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            double x = xmin + (i - 1) * (xmax - xmin) / (xnumber - 1);
            double y = ymin + (j - 1) * (ymax - ymin) / (ynumber - 1);
            std::fprintf(koordina.get(), "%d %d %lf %lf %s\n", i, j, x, y, bedlevel);
        }
    }
    koordina.commit();
}

BatchEnd batch_end() {
    return batchend.load();
}

ExitStatus batch_exit_status(std::string& cause) {
    cause.clear();
    // The failure as the log names it; a failure that named none is still a failure.
    std::string failure = calculation_failure();
    if (failure.empty()) {
        failure = "divergence, continuity error or bad coefficient";
    }
    const char* reason = nullptr;
    const ExitStatus status = ExitStatus::ended_early;
    switch (batch_end()) {
    case BatchEnd::completed:
        if (abortflag == 0) {
            return ExitStatus::done;
        }
        // Later steps have run since: no status line tells of the failure any more.
        cause = "a calculation failed: " + failure;
        return ExitStatus::calculation_failed;
    case BatchEnd::timeifailed:
        reason = "transient run without a valid time series file 'timei': no step was run";
        break;
    case BatchEnd::noconcentration:
        reason = "step S found no sediment concentrations: the step sequence ended";
        break;
    case BatchEnd::aborted:
        cause = "a calculation in step S failed: the step sequence ended: " + failure;
        return status;
    case BatchEnd::nodiameter:
        reason = "step I found a sediment size without a grain diameter (data set S): the step "
                 "sequence ended";
        break;
    case BatchEnd::noflow:
        reason = "step S with F 68 = 2 found no computed or read flow to carry the sediment: the "
                 "step sequence ended";
        break;
    case BatchEnd::running:
        reason = "the batch driver ended without finishing its step sequence";
        break;
    }
    cause = reason;
    // The refusal of timei as its log has it: the error, its line and the value.
    if (batch_end() == BatchEnd::timeifailed && !timei_refusal().empty()) {
        cause += ": " + timei_refusal();
    }
    const std::string steptext = status_of_step();
    if (!steptext.empty()) {
        cause += " (status: " + steptext + ")";
    }
    return status;
}

void clear_project_state() {
    batchend = BatchEnd::running;
    // What the control-file reader keeps when a control file does not give it (W 1 discharge
    // and level, the W 2 sections) is a fresh process's until this project's reader sets it.
    discharge = 1.0;
    waterlevel = 1.0;
    W2No = 0;
    clear_run_state();
    clear_progress();
    clear_log_state();
    clear_level_storage3d();
    clear_free_surface_state();
    clear_outflow_rating();
    clear_lowerings();
    clear_flow2d_state();
    clear_results_state();
}

void startproject() {
    clear_project_state();
    clearpointers();

    startupnotices.clear();
    const bool controlexisted = scan_grid_sizes(STARTUP_CONTROL_SCAN);
    if (!controlexisted) {
        xnumber = 4;
        ynumber = 4;
        znumber = 4;
        nsizes = 1;
        manningall = 50.0;
        discharge = 1.0;
        waterlevel = 1.0;
        makecontrol();
    }
    load_plugins();
    write_default_koordina(controlexisted);

    batchend = BatchEnd::running;
    begin_thread(batch_run);
}

void batch_run() {
    calcroutines.kread();
    // A run that was ended while writing leaves its temporary file beside the file it was
    // replacing; the file itself kept its previous content.
    for (const std::string& name : remove_abandoned_files()) {
        const std::string target = name.substr(0, name.rfind(".tmp"));
        notice("Removed '%s', the unfinished '%s' of a run that was ended while writing it; "
               "'%s' was left as it was",
               name.c_str(), target.c_str(), target.c_str());
    }
    check_plugins();
    check_interpol();
    if (koordinaformat != 0) {
        calcroutines.initial_velocity();
    } else {
        calcroutines.initial_tunnel();
    }
    calcroutines.multiblock_init();
    flowroutines.multiblock_setup();
    flowroutines.sinit();
    report_surfaces_on_walls();
    report_surface_discharges();
    report_default_ends();
    report_dry_rectangle();
    gridready = 1;

    if (run_is_transient() && calcroutines.readtimei() != 0) {
        end_sequence_early(BatchEnd::timeifailed);
        return;
    }
    refuse_outflows_beyond_inflow();

    // Only the first ten characters of F 2 are steps; the first is as a rule the blank that
    // follows the number. The computations of one round share timeo; the sequence's thread
    // leaves no round behind, however the sequence ends.
    struct RoundScope {
        ~RoundScope() { timeo_round(0); }
    } roundscope;
    for (int round = 1; round <= runrounds; round++) {
        timeo_round(round);
        for (int n = 0; n < 10; n++) {
            char letter = runletters[n];
            if (letter != '\0' && std::strchr("ABDIMQRSVWX", letter) != nullptr) {
                statustext_stale();
            }
            if (letter == 'S') {
                if (!run_sediment_step()) {
                    return;
                }
            } else if (letter == 'I') {
                if (!run_sediment_setup()) {
                    return;
                }
            } else {
                run_step(letter, round);
            }
        }
    }
    batchend = BatchEnd::completed;
}
