#include "fakeflow.h"

#include "common/arrays.h"
#include "common/calllog.h"
#include "common/control.h"
#include "common/equation.h"
#include "common/grid.h"
#include "common/runstate.h"
#include "flow3d/flow3d.h"
#include "flow3d/iteration.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
FakeFlow script;

void unit_coefficients() {
    for (int i = 2; i <= xnumber; i++) {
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

#define RECORDER(name)                                                                             \
    void record_##name() { calllog_record(#name); }
RECORDER(sinit)
RECORDER(sbound)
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
RECORDER(fluxcorrect)
RECORDER(writeres)
RECORDER(writexcyc)
RECORDER(freesurface)
RECORDER(waterlevel3d)
RECORDER(turb3d)
#undef RECORDER

// The wall law and the solver sweeps run the test's hooks.
void record_wall_laws() {
    if (script.walls) {
        script.walls();
    }
    calllog_record("wall_laws");
}

#define SWEEP(name)                                                                                \
    void record_##name() {                                                                         \
        if (script.sweep) {                                                                        \
            script.sweep();                                                                        \
        }                                                                                          \
        calllog_record(#name);                                                                     \
    }
SWEEP(WaterGaussSeidel)
SWEEP(WaterGaussSOU)
SWEEP(WaterTDMA)
#undef SWEEP

#define COEFFICIENTS(name)                                                                         \
    void record_##name() {                                                                         \
        calllog_record(#name);                                                                     \
        unit_coefficients();                                                                       \
    }
COEFFICIENTS(coeffe_powerlaw)
COEFFICIENTS(coeffe_sou)
COEFFICIENTS(coeffe_scheme2)
COEFFICIENTS(coeffe_quick)
#undef COEFFICIENTS

int record_initial_arrays() {
    calllog_record("initial_arrays");
    return 0;
}
void record_wall_laws2(int, int) { calllog_record("wall_laws2"); }

void record_Residual() {
    calllog_record("Residual");
    residual[equation] =
        script.residual ? script.residual(equation, IterCount.load(), inneriteration) : 1e-2;
}

void record_pcorr_coeffe() {
    calllog_record("pcorr_coeffe");
    for (int i = 2; i <= xnumber; i++) {
        for (int j = 2; j <= ynumber; j++) {
            for (int k = 2; k <= znumber; k++) {
                ae[i][j][k] = aw[i][j][k] = an[i][j][k] = 1.0;
                as[i][j][k] = at[i][j][k] = ab[i][j][k] = 1.0;
            }
        }
    }
    for (int i = 0; i <= xnumber + 1; i++) {
        for (int j = 0; j <= ynumber + 1; j++) {
            for (int k = 0; k <= znumber + 1; k++) {
                source[i][j][k] = 0.0;
            }
        }
    }
    source[3][3][3] = script.defect ? script.defect(IterCount.load()) : 0.0;
}
} // namespace

void install_fake_flow(const FakeFlow& fake, const std::function<void()>& parameters) {
    script = fake;
    Channel channel = straight_channel();
    channel.parameters = parameters;
    ASSERT_TRUE(build_channel(channel));
    for (int eq = 0; eq < NEQUATIONS; eq++) {
        NormResidual[eq] = 1.0;
        residual[eq] = 0.0;
    }
    momrelax = 0.5;
    prelax = 0.3;
    flowroutines = FlowRoutines{
        record_sinit,           record_sbound,          record_metric,
        record_multiblock_setup, record_initial_arrays, record_diffusivity,
        record_coeffe_powerlaw, record_coeffe_sou,      record_coeffe_scheme2,
        record_coeffe_quick,    record_crossdiff,       record_wall_laws,
        record_wall_laws2,      record_wall_mdist,      record_wall_laws_dll,
        record_pressure_source, record_porosity_resistance, record_vegetation,
        record_Residual,        record_BlockCorrection, record_BlockCorrectionOpenMP,
        record_WaterGaussSeidel, record_WaterGaussSOU,  record_WaterTDMA,
        record_rhiechow,        record_pcorr_coeffe,    record_fluxcorrect,
        record_writeres,        record_writexcyc,       record_freesurface,
        record_waterlevel3d,    record_turb3d,
    };
    calllog_clear();
}

std::vector<std::string> recorded_calls() {
    std::vector<std::string> names;
    for (const CallRecord& record : calllog_snapshot()) {
        names.push_back(record.name);
    }
    return names;
}

std::vector<std::string> calls_between(const std::string& from, const std::string& to) {
    const std::vector<std::string> names = recorded_calls();
    auto start = std::find(names.begin(), names.end(), from);
    if (start == names.end()) {
        return {};
    }
    auto end = std::find(start + 1, names.end(), to);
    return std::vector<std::string>(start, end);
}

int count_calls(const std::string& name) {
    const std::vector<std::string> names = recorded_calls();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}
