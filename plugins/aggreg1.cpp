// aggreg1: flocculation of suspended sediment (F 260 > 0), the aggregation of fine grains into
// coarser flocs by turbulent shear.
//
// Stand-in physics of this project, a mass-conserving second-order aggregation. Two flocs of
// size class n (diameter d, volume fraction c) collide in the turbulent shear
// G = sqrt(epsilon / nu) (1/s; Camp and Stein 1943) at the orthokinetic rate of Smoluchowski
// (1917), beta = (4/3) G d^3 per pair, and a collision joins two flocs of the class into one
// of twice their volume. For the volume fraction this gives
//     dc_n/dt = -k_a c_n^2,    k_a = (8 / pi) alpha G    (1/s)
// (number concentration c / (pi d^3 / 6), two flocs lost per collision), independent of the
// diameter; alpha = 0.1 is the collision efficiency of cohesive sediment (a documented
// constant: the data sets give none). What size n loses goes to the next coarser size n - 1
// (sizes are numbered coarsest first); the coarsest size, n = 1, keeps what it gets and loses
// nothing, so the sum of the sources over the sizes of a cell is zero.
//
// The loss is integrated exactly over the time step from the concentration at its start,
// c_old: alone, dc/dt = -k_a c^2 takes c_old to c_old / (1 + k_a c_old dt), so the mean rate of
// the step is k_a c_old^2 / (1 + k_a c_old dt). It never takes more than the class holds, and
// a storage-only equation reproduces the closed-form decay c0 / (1 + k_a c0 t) at any step.
// The source of the cell is that rate times the cell volume (planarea x height), m3/s.
//
// Only the arguments are read and nothing is kept, so the function may run in several threads
// at once. F 260, the present iteration's concentration, the fall velocities and the diameters
// select nothing here; k-omega runs pass omega as epsilon, which this closure does not convert.
#include "common/pluginapi.h"

#include "common/constants.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double COLLISION_EFFICIENCY = 0.1; // alpha, cohesive flocs
constexpr double PI = 3.14159265358979323846;

// Aggregation coefficient k_a (1/s) in a cell of the given turbulent dissipation (m2/s3).
double aggregation_rate(double epsilon) {
    const double shear = std::sqrt(std::max(epsilon, 0.0) / LAMINAR_VISCOSITY);
    return 8.0 / PI * COLLISION_EFFICIENCY * shear;
}

// Mean volume-fraction loss rate (1/s) over the step of a class that starts at cold.
double step_loss(double rate, double cold, double timestep) {
    const double c = std::max(cold, 0.0);
    return rate * c * c / (1.0 + rate * c * std::max(timestep, 0.0));
}

} // namespace

extern "C" double computeFlocculation1(int, int n, int i, int j, int k, int nsizes, int,
                                       double timestep, double, double epsilon, double planarea,
                                       double height, double*, double*, double****,
                                       double**** concold) {
    const double rate = aggregation_rate(epsilon);
    double change = 0.0; // 1/s
    if (n < nsizes) {
        change += step_loss(rate, concold[n + 1][i][j][k], timestep); // from the finer size
    }
    if (n > 1) {
        change -= step_loss(rate, concold[n][i][j][k], timestep); // to the coarser size
    }
    return change * planarea * height;
}
