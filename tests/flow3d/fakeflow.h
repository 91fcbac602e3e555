// A flow iteration on stand-in equation routines: every entry of flowroutines records its call
// (calllog), the coefficient routines give every interior cell unit neighbour coefficients, and
// Residual and the pressure-correction coefficients take their values from a script. The frame
// and the block sequence of WaterSolve can then be checked without the numerics.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FakeFlow {
    // Residual of equation eq in outer iteration iter, inner iteration n (default 1e-2).
    std::function<double(int eq, long iter, int n)> residual;
    // Mass imbalance (kg/s) left in the p' source of cell (3, 3, 3) (default 0).
    std::function<double(long iter)> defect;
    // Neighbour coefficient (kg/s) that the coefficient routines give every interior cell.
    double neighbour = 1.0;
    // Second-neighbour coefficient (kg/s) that they give where those arrays exist.
    double second = 0.0;
    // Run where the wall law would add its terms (nothing when empty).
    std::function<void()> walls = nullptr;
    // Run at every solver sweep, before it is recorded (nothing when empty): a test looks at
    // the assembled equation there or puts in what a solve would leave.
    std::function<void()> sweep = nullptr;
};

// Builds the 6 x 5 x 5 straight channel (channel parameters run before the allocation), sets
// the residual scales and the relaxation copies, and installs the recorders.
void install_fake_flow(const FakeFlow& fake, const std::function<void()>& parameters = nullptr);

// Names of the recorded calls, in order; with a prefix, only names that start with it.
std::vector<std::string> recorded_calls();

// Recorded names from the first call of `from` (inclusive) up to the next call of `to`
// (exclusive), within the whole record.
std::vector<std::string> calls_between(const std::string& from, const std::string& to);

// Number of recorded calls of a name.
int count_calls(const std::string& name);
