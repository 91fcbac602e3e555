// plantsrc: vegetation sources of the momentum, k and epsilon equations (F 115 > 0).
//
// Stand-in physics of this project: rigid emergent or submerged stems as a drag on the flow
// (Nepf 1999; Lopez and Garcia 2001). Per unit volume the plants take the momentum
//     F = 0.5 rho Cd a |U| u          (N/m3)
// with Cd the drag coefficient of a stem and a its frontal area per unit volume (1/m), and the
// work of that drag becomes turbulence:
//     P_k = 0.5 rho Cd a |U|^3        (W/m3) in the k equation,
//     P_e = C_e (epsilon / k) P_k     (W/m3 per s) in the epsilon equation, C_e = 1.33.
// Parameters of a cell: a = vegvalue; Cd = vegpar1 where a record gives it (B records),
// otherwise 1.0 (a rigid cylinder at stem Reynolds numbers of 1e3 to 1e5). vegmodel and
// porosityA (arguments 2 and 3) select nothing here.
//
// The equations are in mass form, so each result is per cell: times the cell volume. The
// momentum function sees only the velocity component of its equation, so |U| is taken as the
// size of that component (exact for a flow along one grid direction). With vegoption 1 or 3
// the caller adds the result to wap: it is the linearised sink 0.5 rho Cd a |u| V (kg/s), so
// that the drag is implicit and never reverses the flow; with vegoption 2 the caller adds it
// to source: it is then the force -0.5 rho Cd a |u| u V (N). With A or B records the caller
// scales the momentum result by the plan area of the column, so a of those records is the
// frontal area per unit volume and per square metre of plan area.
#include "common/pluginapi.h"

#include "common/constants.h"

#include <cmath>

namespace {

constexpr double STEM_DRAG = 1.0;       // Cd of a rigid cylinder
constexpr double EPSILON_FACTOR = 1.33; // C_e of the epsilon source (Lopez and Garcia 2001)
constexpr double K_GUARD = 1.0e-20;     // k where it divides, m2/s2
constexpr int EXPLICIT_MOMENTUM = 2;    // vegoption whose momentum result goes into source

double drag_coefficient(double vegpar1) {
    return vegpar1 > 0.0 ? vegpar1 : STEM_DRAG;
}

// 0.5 rho Cd a per unit velocity squared, kg/m4.
double drag_factor(double vegvalue, double vegpar1) {
    return 0.5 * WATER_DENSITY * drag_coefficient(vegpar1) * vegvalue;
}

} // namespace

extern "C" double computeSourceNavierStoke(int vegoption, int vegmodel, double porosityA,
                                           double speed, double volume, double height,
                                           double vegvalue, double kinen, double epsilon,
                                           double vegpar1, double vegpar2, double vegpar3,
                                           double vegpar4) {
    const double sink = drag_factor(vegvalue, vegpar1) * std::fabs(speed) * volume; // kg/s
    return vegoption == EXPLICIT_MOMENTUM ? -sink * speed : sink;
}

extern "C" double computeSourceKinen(int vegoption, int vegmodel, double porosityA, double speed,
                                     double volume, double height, double vegvalue, double kinen,
                                     double epsilon, double vegpar1, double vegpar2, double vegpar3,
                                     double vegpar4) {
    const double speed3 = std::fabs(speed) * speed * speed;
    return drag_factor(vegvalue, vegpar1) * speed3 * volume; // W
}

extern "C" double computeSourceEpsilon(int vegoption, int vegmodel, double porosityA, double speed,
                                       double volume, double height, double vegvalue, double kinen,
                                       double epsilon, double vegpar1, double vegpar2,
                                       double vegpar3, double vegpar4) {
    const double work =
        computeSourceKinen(vegoption, vegmodel, porosityA, speed, volume, height, vegvalue, kinen,
                           epsilon, vegpar1, vegpar2, vegpar3, vegpar4);
    return EPSILON_FACTOR * epsilon / (kinen + K_GUARD) * work;
}
