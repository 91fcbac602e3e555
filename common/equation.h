// The equation being assembled and solved on the shared coefficient set, and the residuals.
#pragma once

#include "common/constants.h"

#include <string>

// Set by the boundary set-up on every call: the von Karman constant of the wall laws, and the
// under-relaxation of k and of epsilon (omega) from K 3, bounded to 0.01 .. 2.
extern double kappa;
extern double relaxk;
extern double relaxe;

extern int equation;                    // 1 u, 2 v, 3 w, 4 p', 5 k, 6 eps/omega, 8 T, 8+n wq
extern double*** f;                     // the field of the current equation
extern double residual[NEQUATIONS];     // normalised residual of the last solve, per equation
extern double NormResidual[NEQUATIONS]; // scale of each residual (set by the boundary set-up)

// Continuity defect of the last pressure correction: the signed sum of the p' sources (kg/s),
// the largest of their absolute values and the first cell that holds it.
struct ContinuityDefect {
    double sum;
    double largest;
    int i, j, k;
};
extern ContinuityDefect continuity;

// Under-relaxation of the pressure coupling, set by the boundary set-up from K 3 and bounded to
// 0.001 .. 2: momrelax that of the momentum equations (equation 1), which the face fluxes undo
// on the velocity-correction coefficient; prelax that of the pressure update (equation 4).
extern double momrelax;
extern double prelax;

// Name of flow equation eq (1..6) in the messages and status lines of the flow computations:
// "u", "v", "w", "p'", "k", "epsilon" ("omega" under the k-omega models); "?" for any other
// number.
const char* equation_name(int eq);

// The line that names what shows a diverged flow computation, for the log below "Solution
// diverged": the first residual of equations 1..6 that is not a number, else a continuity
// defect that is not one (defectfinite false), else the largest residual with its equation.
std::string divergence_line(double largestvalue, int largestequation, bool defectfinite);

// Residual of flow equation eq (1..6) as the divergence test weighs it. The scale of k's and
// epsilon's (omega's) residual is the inflow's value times the mass flux; where the inflow
// carries little turbulence (plug flow, a tiny inflow epsilon) the shear of the reach makes
// thousands of times more, and a sound field would read as diverged. So the turbulence
// residuals are weighed against the larger of that scale and the mass flux times the mean
// magnitude of the field itself over the levels kfirst..klast of the interior columns. A field
// that runs away raises its residual faster than its mean (the sink of epsilon goes with its
// square), and a residual or field that is not a number keeps the residual as it is, so true
// divergence still shows. A residual at or below DIVERGENCE_RESIDUAL is returned as it is.
double divergence_residual(int eq, int kfirst, int klast);

// True when equation eq is assembled and solved in the 13-point form: second-order upwind or
// QUICK (K 6 = 1 or 3) with the second-neighbour coefficient arrays allocated. Every other
// case (power law, scheme 2, K 6 = 4..20, or the arrays missing) uses the 7-point form.
bool thirteenpoint(int eq);
