#include "timeloop_support.h"

#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "sediment/sediment.h"
#include "support/calllog.h"
#include "support/project.h"

#include <algorithm>

namespace timeloop {

std::vector<FlowCall> flowcalls;
int conres_result = 0;

bool build_loop_channel(const LoopChannel& setup) {
    Channel channel = setup.channel;
    channel.nsizes = setup.sizes;
    const double step = setup.timestep;
    const std::function<void()> more = setup.parameters;
    // The captured copies outlive setup; more runs after SedimentMethod and timestep are set, so a
    // test's parameters can still override them.
    channel.parameters = [step, more] {
        SedMethod = 2;
        timestep = step;
        if (more) {
            more();
        }
    };
    if (!sedtest::start_channel(channel, setup.flow)) {
        return false;
    }
    for (int i = 1; i <= xnumber; i++) {
        for (int j = 1; j <= ynumber; j++) {
            // The non-erodible level lies erodible metres below the bed cell centre: with the
            // default 0.5 m, half a metre of sediment sits above it.
            bedlevels[3][i][j] = zc[i][j][0] - setup.erodible;
        }
    }
    sedtest::each_column([&](int i, int j) {
        for (int n = 1; n <= nsizes; n++) {
            BSedDistrib[n][i][j] = 1.0 / nsizes;
            InactiveDistrib[n][i][j] = 1.0 / nsizes;
        }
    });
    for (int n = 1; n <= nsizes; n++) {
        // Size n gets diameter 0.001 / n and fall velocity 0.01 / n; with two sizes that is 1 mm
        // at 0.01 m/s and 0.5 mm at 0.005 m/s.
        diameter[n] = 0.001 / n;
        fallvelocity[n] = 0.01 / n;
    }
    return true;
}

namespace {
// Each use defines record_<name>, which only logs the name and does nothing else.
#define RECORDER(name)                                                                             \
    void record_##name() {                                                                         \
        calllog_record(#name);                                                                     \
    }
RECORDER(slopefactor)
RECORDER(coeff_generator)
RECORDER(coeffe_setup2)
RECORDER(bedconc_dll)
RECORDER(bedconc)
RECORDER(sedcapacity)
RECORDER(bedloaddirections)
RECORDER(suspendedpasses)
RECORDER(bedfractions_mtsc)
RECORDER(SedimentGaussSeidel_m2tsc)
RECORDER(SedimentGaussSeidel2D)
RECORDER(bedfractions_m2tsc)
RECORDER(bedfractions_tsc)
RECORDER(bedchange)
RECORDER(sbound)
RECORDER(rhiechow)
RECORDER(sbound2d)
RECORDER(rhiechow2d)
RECORDER(writeres)
RECORDER(writexcyc)
#undef RECORDER

void outer_iteration(const char* name) {
    calllog_record(name);
    flowcalls.push_back({MaxIter, IterCount.load()});
    // IterCount advances only while it does not exceed MaxIter, so with MaxIter 3 and IterCount
    // starting at 1 it stops at 4, the value the convergence test expects.
    if (IterCount <= MaxIter) {
        IterCount++;
    }
    WaterBusy = 0;
}
void record_WaterSolve() {
    outer_iteration("WaterSolve");
}
void record_WaterSolve2D() {
    outer_iteration("WaterSolve2D");
}
int record_writeconres() {
    calllog_record("writeconres");
    return conres_result;
}
} // namespace

void install_loop_recorders() {
    calllog_clear();
    flowcalls.clear();
    // A freshly built table replaces the whole of sedimentlooproutines, so any routine a test
    // installed earlier is dropped.
    sedimentlooproutines = SedimentLoopRoutines{
        .WaterSolve = record_WaterSolve,
        .WaterSolve2D = record_WaterSolve2D,
        .slopefactor = record_slopefactor,
        .coeff_generator = record_coeff_generator,
        .coeffe_setup2 = record_coeffe_setup2,
        .bedloaddirections = record_bedloaddirections,
        .bedconc_dll = record_bedconc_dll,
        .bedconc = record_bedconc,
        .sedcapacity = record_sedcapacity,
        .suspendedpasses = record_suspendedpasses,
        .SedimentGaussSeidel_m2tsc = record_SedimentGaussSeidel_m2tsc,
        .SedimentGaussSeidel2D = record_SedimentGaussSeidel2D,
        .bedfractions_mtsc = record_bedfractions_mtsc,
        .bedfractions_m2tsc = record_bedfractions_m2tsc,
        .bedfractions_tsc = record_bedfractions_tsc,
        .bedchange = record_bedchange,
        .writeconres = record_writeconres,
    };
    // The flow's routines that the loops call are listed in the flow iterations' table.
    flowroutines.sbound = record_sbound;
    flowroutines.rhiechow = record_rhiechow;
    flowroutines.sbound2d = record_sbound2d;
    flowroutines.rhiechow2d = record_rhiechow2d;
    flowroutines.writeres = record_writeres;
    flowroutines.writexcyc = record_writexcyc;
}

std::vector<std::string> loop_calls() {
    std::vector<std::string> names;
    for (const CallRecord& call : calllog_snapshot()) {
        names.push_back(call.name);
    }
    return names;
}

int count_calls(const std::string& name) {
    const std::vector<std::string> names = loop_calls();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

std::vector<std::string> log_lines_starting(const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : lines_of(read_file("boogie"))) {
        // rfind from position 0 matches only at the start of the line.
        if (line.rfind(start, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

} // namespace timeloop
