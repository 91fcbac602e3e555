// Shared state of the tests of the time-dependent bed-change loop (F 37 = 2): a fixture channel
// with a laid uniform flow, its sediment sizes and bed, and recording stand-ins for the routines
// of other families that the loop calls through sedimentlooproutines.
#pragma once

#include "sediment_state.h"

#include <functional>
#include <string>
#include <vector>

namespace timeloop {

// The channel of a loop test: the straight fixture channel (6 x 5 x 5 grid lines, 10 m by 2 m,
// 1 m deep) with `sizes` sediment sizes, F 37 = 2 and the given time step; parameters run
// before the allocation. The flow is laid uniform along x (sedtest::lay_flow); the bed holds
// `erodible` m of sediment above the non-erodible level, every layer fraction 1 / sizes.
struct LoopChannel {
    Channel channel = straight_channel();
    sedtest::Flow flow;
    int sizes = 1;
    double timestep = 10.0; // s
    double erodible = 0.5;  // m
    std::function<void()> parameters;
};

[[nodiscard]] bool build_loop_channel(const LoopChannel& setup);

// Replaces every entry of sedimentlooproutines with a recorder: each records its name in the call
// log; WaterSolve and WaterSolve2D also note MaxIter and IterCount at the call and then advance
// IterCount by one outer iteration, as the flow computations do; writeconres returns
// conres_result.
void install_loop_recorders();

// Names recorded so far, in order.
std::vector<std::string> loop_calls();

// Number of recorded calls of the routine.
int count_calls(const std::string& name);

struct FlowCall {
    long maxiter;
    long itercount;
};
extern std::vector<FlowCall> flowcalls;
extern int conres_result;

// The log lines that start with the text.
std::vector<std::string> log_lines_starting(const std::string& start);

} // namespace timeloop
