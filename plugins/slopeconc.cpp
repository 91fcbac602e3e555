// slopeconc: concentration of the bed cell in the suspended passes of the transient bed-change
// loop (F 243 > 0).
//
// Stand-in physics of this project: the library gives the bed cell the concentration of the
// built-in supply-limited balance of a single-block grid (sediment/bedcellrule.h),
//     c = max(S / a_P, min((S + min(A f t_a L / dt, A w_s f c_b)) / Q, f c_b)),
// where A f t_a L / dt (m3/s) would release within the time step dt all of the size held in
// the active layer (plan area A, fraction f, thickness t_a, sediment fraction L of F 26) and
// A w_s f c_b is the bed's pick-up at the fall velocity w_s. The call carries no bed slope, so
// no slope enters; F 243 selects nothing further.
#include "common/pluginapi.h"

#include "sediment/bedcellrule.h"

extern "C" double computeBedGradConc(int bedgradconc, int n, int i, int j, double inflow,
                                     double apsed, double fallvelocity, double planarea,
                                     double fraction, double activethickness, double invactivelayer,
                                     double timestep, double outflow, double bedconc) {
    const double supply = planarea * fraction * activethickness / invactivelayer / timestep;
    const double weighted = fraction * bedconc;
    return supply_limited_concentration(inflow, apsed, outflow, supply,
                                        bed_pickup(planarea, fallvelocity, weighted), weighted);
}
