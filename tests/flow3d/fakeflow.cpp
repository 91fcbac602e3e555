/*
 * Replaces every entry of flowroutines with a recorder that logs its own name, on a straight
 * channel built for the test, and reads that log back. install_fake_flow copies the test's
 * FakeFlow into the file-scope script, which the recorders read each time they are called. The
 * coefficient, residual, sweep, wall-law and p' recorders also write into the global coefficient,
 * residual and source arrays from that script. recorded_calls, calls_between and count_calls all
 * query one snapshot of the call log.
 */
#include "fakeflow.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/calllog.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Copy of the installed FakeFlow; every recorder reads it when called, so a later install changes
// what all following calls produce.
FakeFlow script;

// Fills cross-sections istart..iend (interior j and k only) with script.neighbour on all six
// faces; the second-neighbour arrays are written only when aee is allocated, and only aee is
// checked.
void unit_coefficients(int istart, int iend) {
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = aw[i][j][k] = an[i][j][k] = script.neighbour;
                as[i][j][k] = at[i][j][k] = ab[i][j][k] = script.neighbour;
                if (aee != nullptr) {
                    aee[i][j][k] = aww[i][j][k] = ann[i][j][k] = script.second;
                    ass[i][j][k] = att[i][j][k] = abb[i][j][k] = script.second;
                }
            }
        }
    }
}

// One logging function per name; #name makes the logged string the same as the FlowRoutines member
// it is installed under.
#define RECORDER(name)                                                                             \
    void record_##name() {                                                                         \
        calllog_record(#name);                                                                     \
    }
RECORDER(sinit)
RECORDER(sbound)
RECORDER(sbound2d)
RECORDER(metric)
RECORDER(multiblock_setup)
RECORDER(diffusivity)
RECORDER(crossdiff)
RECORDER(wall_mdist)
RECORDER(wall_laws_dll)
RECORDER(pressure_source)
RECORDER(porosity_resistance)
RECORDER(vegetation)
RECORDER(BlockCorrection)
RECORDER(BlockCorrectionOpenMP)
RECORDER(rhiechow)
RECORDER(rhiechow2d)
RECORDER(fluxcorrect)
RECORDER(writeres)
RECORDER(writexcyc)
RECORDER(freesurface)
RECORDER(waterlevel3d)
RECORDER(turb3d)
#undef RECORDER

// The wall law and the solver sweeps run the test's hooks.
void record_wall_laws() {
    // The hook runs before the record is made, so anything the hook itself records appears ahead
    // of "wall_laws" in the log.
    if (script.walls) {
        script.walls();
    }
    calllog_record("wall_laws");
}

// As with the wall law, the test's sweep hook runs before the sweep's name is logged.
#define SWEEP(name)                                                                                \
    void record_##name() {                                                                         \
        if (script.sweep) {                                                                        \
            script.sweep();                                                                        \
        }                                                                                          \
        calllog_record(#name);                                                                     \
    }
SWEEP(WaterGaussSeidel)
SWEEP(WaterColumnGaussSeidel)
SWEEP(WaterGaussSOU)
SWEEP(WaterTDMA)
#undef SWEEP

#define COEFFICIENTS(name)                                                                         \
    void record_##name() {                                                                         \
        calllog_record(#name);                                                                     \
        unit_coefficients(2, xnumber);                                                             \
    }
COEFFICIENTS(coeffe_powerlaw)
COEFFICIENTS(coeffe_sou)
COEFFICIENTS(coeffe_scheme2)
COEFFICIENTS(coeffe_quick)
#undef COEFFICIENTS

// Chunk kernels: one record per chunk (from the thread that runs it); the coefficient kernels
// give the cells of their chunk the scripted coefficients.
#define CHUNK_COEFFICIENTS(name)                                                                   \
    void record_##name(int istart, int iend) {                                                     \
        calllog_record(#name);                                                                     \
        unit_coefficients(istart, iend);                                                           \
    }
CHUNK_COEFFICIENTS(coeffe_powerlawOpenMP)
CHUNK_COEFFICIENTS(coeffe_souOpenMP)
CHUNK_COEFFICIENTS(coeffe_scheme2OpenMP)
CHUNK_COEFFICIENTS(coeffe_quickOpenMP)
#undef CHUNK_COEFFICIENTS

#define CHUNK_RECORDER(name)                                                                       \
    void record_##name(int, int) {                                                                 \
        calllog_record(#name);                                                                     \
    }
CHUNK_RECORDER(wall_lawsOpenMP)
CHUNK_RECORDER(turb3dOpenMP)
CHUNK_RECORDER(rhiechowOpenMP)
CHUNK_RECORDER(fluxcorrectOpenMP)
#undef CHUNK_RECORDER

void record_rhiechow_closure() {
    calllog_record("rhiechow_closure");
}
void record_fluxcorrect_closure() {
    calllog_record("fluxcorrect_closure");
}

// Always reports 0 after recording.
int record_initial_arrays() {
    calllog_record("initial_arrays");
    return 0;
}
void record_wall_laws2(int, int) {
    calllog_record("wall_laws2");
}

// Asks the script for the current equation, outer iteration and inner iteration; without a script
// every equation gets 1e-2 on every call.
void record_Residual() {
    calllog_record("Residual");
    residual[equation] =
        script.residual ? script.residual(equation, IterCount.load(), inneriteration) : 1e-2;
}

// Unit p' coefficients in the cells of cross-sections istart..iend, and the scripted mass
// imbalance in cell (3, 3, 3) alone; the ghost cross-sections go with the range that holds
// their neighbour.
void pcorr_coefficients(int istart, int iend) {
    // A chunk given no cross-sections touches nothing, not even the ghost sections.
    if (iend < istart) {
        return;
    }
    for (int i = istart; i <= iend; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = aw[i][j][k] = an[i][j][k] = 1.0;
                as[i][j][k] = at[i][j][k] = ab[i][j][k] = 1.0;
            }
        }
    }
    // The ghost sections go to the range that holds their neighbour. A single call over 2..xnumber
    // clears 0..xnumber+1; chunks 2..3 and 4..xnumber clear 0..3 and 4..xnumber+1, so each section
    // is cleared exactly once.
    const int first = istart == 2 ? 0 : istart;
    const int last = iend == xnumber ? xnumber + 1 : iend;
    for (int i = first; i <= last; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                source[i][j][k] = 0.0;
            }
        }
    }
    // Only the range holding cross-section 3 sets the defect, and it does so after its own
    // clearing, which would otherwise wipe it.
    if (istart <= 3 && 3 <= iend) {
        source[3][3][3] = script.defect ? script.defect(IterCount.load()) : 0.0;
    }
}

void record_pcorr_coeffe() {
    calllog_record("pcorr_coeffe");
    pcorr_coefficients(2, xnumber);
}

void record_pcorr_coeffeOpenMP(int istart, int iend) {
    calllog_record("pcorr_coeffeOpenMP");
    pcorr_coefficients(istart, iend);
}
} // namespace

void install_fake_flow(const FakeFlow& fake, const std::function<void()>& parameters) {
    // Copied by value, so the caller's FakeFlow need not outlive this call.
    script = fake;
    Channel channel = straight_channel();
    channel.parameters = parameters;
    // On failure the assertion returns from this function only, leaving the recorders uninstalled;
    // the calling test has to stop on the fatal failure.
    ASSERT_TRUE(build_channel(channel));
    // Every equation starts with a residual scale of 1.0 and a residual of 0.
    for (int eq = 0; eq < NEQUATIONS; eq++) {
        NormResidual[eq] = 1.0;
        residual[eq] = 0.0;
    }
    // Set after the build, so these values override anything the channel parameters set.
    momrelax = 0.5;
    prelax = 0.3;
    // Designated initializers: any FlowRoutines member not named here takes its default value.
    flowroutines = FlowRoutines{
        .sinit = record_sinit,
        .sbound = record_sbound,
        .sbound2d = record_sbound2d,
        .metric = record_metric,
        .multiblock_setup = record_multiblock_setup,
        .initial_arrays = record_initial_arrays,
        .diffusivity = record_diffusivity,
        .coeffe_powerlaw = record_coeffe_powerlaw,
        .coeffe_sou = record_coeffe_sou,
        .coeffe_scheme2 = record_coeffe_scheme2,
        .coeffe_quick = record_coeffe_quick,
        .crossdiff = record_crossdiff,
        .wall_laws = record_wall_laws,
        .wall_laws2 = record_wall_laws2,
        .wall_mdist = record_wall_mdist,
        .wall_laws_dll = record_wall_laws_dll,
        .pressure_source = record_pressure_source,
        .porosity_resistance = record_porosity_resistance,
        .vegetation = record_vegetation,
        .Residual = record_Residual,
        .BlockCorrection = record_BlockCorrection,
        .BlockCorrectionOpenMP = record_BlockCorrectionOpenMP,
        .WaterGaussSeidel = record_WaterGaussSeidel,
        .WaterColumnGaussSeidel = record_WaterColumnGaussSeidel,
        .WaterGaussSOU = record_WaterGaussSOU,
        .WaterTDMA = record_WaterTDMA,
        .rhiechow = record_rhiechow,
        .rhiechow2d = record_rhiechow2d,
        .pcorr_coeffe = record_pcorr_coeffe,
        .fluxcorrect = record_fluxcorrect,
        .writeres = record_writeres,
        .writexcyc = record_writexcyc,
        .freesurface = record_freesurface,
        .waterlevel3d = record_waterlevel3d,
        .turb3d = record_turb3d,
        .coeffe_powerlawOpenMP = record_coeffe_powerlawOpenMP,
        .coeffe_souOpenMP = record_coeffe_souOpenMP,
        .coeffe_scheme2OpenMP = record_coeffe_scheme2OpenMP,
        .coeffe_quickOpenMP = record_coeffe_quickOpenMP,
        .wall_lawsOpenMP = record_wall_lawsOpenMP,
        .turb3dOpenMP = record_turb3dOpenMP,
        .rhiechowOpenMP = record_rhiechowOpenMP,
        .rhiechow_closure = record_rhiechow_closure,
        .pcorr_coeffeOpenMP = record_pcorr_coeffeOpenMP,
        .fluxcorrectOpenMP = record_fluxcorrectOpenMP,
        .fluxcorrect_closure = record_fluxcorrect_closure,
    };
    // Cleared last, so the log holds only calls made after installation.
    calllog_clear();
}

std::vector<std::string> recorded_calls() {
    std::vector<std::string> names;
    // Keeps only the names, in the order they were recorded.
    for (const CallRecord& record : calllog_snapshot()) {
        names.push_back(record.name);
    }
    return names;
}

std::vector<std::string> calls_between(const std::string& from, const std::string& to) {
    const std::vector<std::string> names = recorded_calls();
    // Searches only for the first occurrence of from; if it is absent, the result is empty.
    auto start = std::find(names.begin(), names.end(), from);
    if (start == names.end()) {
        return {};
    }
    // The search for to starts after from, so from == to still works. For the log a, b, c, a, d,
    // calls_between("a", "a") gives a, b, c. If to never follows, the result runs to the end of
    // the log.
    auto end = std::find(start + 1, names.end(), to);
    return std::vector<std::string>(start, end);
}

int count_calls(const std::string& name) {
    const std::vector<std::string> names = recorded_calls();
    // Counts whole-name matches over the entire log.
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}
